/*
 * Lays branches down cell by cell, thins them, finds or makes their materials, and keeps the
 * insertion of one branching node reversible. A new cell takes its origin, frame, material and
 * tree from the last cell of the suite, so cells have to be appended in order along the branch.
 * Tapering counts and scales the cells present, so it belongs after the last append. The insertion
 * record moves its node in and out of the holder, and its destructor kills a node that is out at
 * that moment.
 */
#include "plugins/Cellsmith/CellBuilding.h"

#include "plugins/Cellsmith/CellOperations.h"

#include "base/GRTTIObject.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The cross sections of a branch's base, as a share of its length.
constexpr float kBaseShare = 0.02f;
/// A side branch starts thinner than a trunk.
constexpr float kSideBranchShare = 0.7f;
/// What is left of the cross section at the tip.
constexpr float kTipSection = 1e-11f;
/// The colour of a material made for a label.
const RGB_Color kNamedMaterialColour(80, 200, 128);
const double kHalfTurn = std::acos(-1.0);

/// The frame turned so that its first axis runs along d, then d itself.
void TurnAlong(Axis& frame, const Vector3D& d)
{
    // d must not be zero, since it is divided by its length; append_cell tests this first. The
    // turn leaves the lengths of y and z as they are, while x takes the length of d.
    const double length = frame.x.length();
    const Vector3D towards = d / d.length();
    Matrix3D turn;
    if (length > Cellsmith::kTiny)
    {
        const Vector3D from = frame.x / length;
        // When no shortest turn is given, the sign of the dot product decides: negative means x
        // points against d and is reversed by a half turn about z; otherwise the frame stays as it
        // is.
        if (Cellsmith::shortest_turn(from, towards, turn))
            frame.Rotate(turn);
        else if ((from & towards) < 0)
            frame.Rotate(Matrix3D::rot(frame.z.normalized(), kHalfTurn));
    }
    frame.x = d;
}
} // namespace

namespace Cellsmith
{
Cell* append_cell(const Vector3D& end, const CellData& templ, CellSuite& suite,
                  const char* class_name)
{
    CellData work(templ);
    // A fresh cell has no cell before it.
    work.previous = nullptr;
    work.cell = nullptr;
    Cell* last = suite.getCount() > 0 ? suite.at(suite.getCount() - 1) : nullptr;
    if (last)
    {
        work.origin = last->data.apex;
        work.axes = last->data.axes;
        work.rest_axes = last->data.rest_axes;
        work.material = last->data.material;
        work.tree = last->data.tree;
        work.previous = &last->data;
        last->data.cell = last;
    }
    const Vector3D d = end - work.origin;
    // Tested before anything is built, so there is no cell to release here.
    if (d.length() < kTiny)
        return nullptr;
    TurnAlong(work.axes, d);
    if (!last)
    {
        // Only the first cell derives its cross section from its length: a cell 4 long gets y and
        // z axes of 2. Later cells carry over the lengths of the cell before.
        const double half = d.length() / 2;
        if (work.axes.y.length() > kTiny)
            work.axes.y = work.axes.y.normalized() * half;
        if (work.axes.z.length() > kTiny)
            work.axes.z = work.axes.z.normalized() * half;
    }
    work.rest_axes = work.axes;
    GRTTIObject* built = GMetaClass::BuildByName(class_name);
    Cell* cell = built ? g_cast<Cell>(built) : nullptr;
    if (!cell)
    {
        // An object that is not a Cell was built all the same, so it is destroyed through its own
        // meta-class.
        if (built)
            built->getMetaClass()->destroyObject(built);
        return nullptr;
    }
    cell->data.origin = work.origin;
    cell->data.apex = end;
    // A cell with none before it names itself as previous, so the link is not null.
    cell->data.previous = work.previous ? work.previous : &cell->data;
    cell->data.axes = work.axes;
    cell->data.rest_axes = work.rest_axes;
    cell->data.material = work.material;
    cell->data.tree = work.tree;
    cell->data.cell = cell;
    suite.insert(cell);
    cell->update_apex();
    return cell;
}

// The factors multiply the axes already there, so a second call on a branch of several cells thins
// it further towards the tip.
void taper_radii(CellSuite& suite)
{
    double length = 0;
    long n = 0;
    for (long i = 0; i < suite.getCount(); ++i)
    {
        const Cell* cell = suite.at(i);
        length += (cell->data.apex - cell->data.origin).length();
        n += is_node(cell) ? 0 : 1;
    }
    // An empty suite also ends here, so there is a first cell to read below.
    if (n == 0)
        return;
    const Cell* first = suite.at(0);
    // Dividing by the first y axis turns the wanted size into a factor: a length of 10 and a y
    // axis of 0.5 give 0.2 / 0.5 = 0.4.
    float base = float(kBaseShare * length / (first->data.rest_axes.y.length() + 1e-12) + 1e-12);
    const CellTree* tree = first->data.tree;
    if (tree && tree->root != &suite)
        base *= kSideBranchShare;
    float f = 1;
    long k = 0;
    for (long i = 0; i < suite.getCount(); ++i)
    {
        Cell* cell = suite.at(i);
        // A node does not advance k: it takes the factor of the cell before it, or 1 at the start.
        if (!is_node(cell))
        {
            ++k;
            const double share = double(k) / double(n);
            // With a base of 0.4 and n = 4 the factors are about 0.375, 0.3 and 0.175, then
            // kTipSection alone, which keeps the last cross section from becoming zero.
            f = float((1 - share) * (1 + share) * base + kTipSection);
        }
        cell->data.rest_axes.y = cell->data.rest_axes.y * f;
        cell->data.rest_axes.z = cell->data.rest_axes.z * f;
        cell->data.axes = cell->data.rest_axes;
    }
}

Shader* make_material(const char* label, const RGB_Color& colour)
{
    auto* material = new Shader(Shader::MaterialShader, label);
    material->insert(new PhongPhotometricShader(1, 1, 0, 1));
    material->insert(new ConstantColorShader(colour));
    return material;
}

void material_by_name(Cell& cell, const char* name)
{
    auto* plant = cell.data.tree ? g_cast<Plant>(cell.data.tree) : nullptr;
    if (!plant)
        return;
    if (!plant->get_materials())
        plant->set_materials(new MaterialsTable);
    MaterialsTable& table = *plant->get_materials();
    const long found = table.find_by_label(GString(name));
    if (found >= 0)
    {
        cell.data.material = int32_t(found);
        return;
    }
    // The count is read before the insertion: in a table of three materials the new one gets index
    // 3.
    cell.data.material = int32_t(table.getCount());
    table.insert(make_material(name, kNamedMaterialColour));
}
} // namespace Cellsmith

bool BranchInsertion::usable() const
{
    return holder.get() && node.get() && branch.get() && index >= 0;
}

void BranchInsertion::redo()
{
    if (!usable())
        return;
    CellSuite& into = *holder.get();
    Cell* cell = node.get();
    // A node already in its holder is left alone, so a repeated redo does not insert it twice. The
    // place is limited to the present count in case the holder has become shorter.
    if (!into.contains(cell))
        into.at_insert(std::min(long(index), into.getCount()), cell);
    if (CellTree* tree = plant.get())
    {
        if (cell->branch)
            tree->updateBoxFor(cell->branch);
        tree->invalidate();
    }
}

void BranchInsertion::undo()
{
    if (!usable())
        return;
    CellSuite& from = *holder.get();
    if (from.contains(node.get()))
        from.remove(node.get());
    if (CellTree* tree = plant.get())
        tree->invalidate();
}

BranchInsertion::~BranchInsertion()
{
    if (!usable())
        return;
    Cell* cell = node.get();
    CellSuite* suite = branch.get();
    // A node still in its holder stays with the plant. A branch the node no longer points to
    // cannot be reached through it and is destroyed separately.
    const bool out = !holder.get()->contains(cell);
    if (cell->branch != suite)
        GStreamable::destroy(suite);
    if (out)
        Cell::Kill(cell);
}
