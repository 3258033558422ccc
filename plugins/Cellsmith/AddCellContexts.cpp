/*
 * Draws new parts onto the selected plant with the mouse: branches, billboards and airbrush tufts.
 * Mouse moves pick the nearest cell, the first click hangs an empty CellSuite on a new node just
 * before that cell, and later clicks or drags pass through the virtual add_cell, which appends
 * cells to it. The suite sits in the plant while it is being drawn; finish_branch then turns it
 * into an InsertBranchesCommand, and shut_down stores or removes whatever is left half drawn. The
 * billboard tool lays a stalk and then one board, and the airbrush reuses those steps with a tuft.
 * mouse_point is kept in world coordinates, cell data in plant coordinates.
 */
#include "plugins/Cellsmith/AddCellContexts.h"

#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/SelectCellsContext.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/Colors.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "math/Matrix3D.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

namespace
{
/// Calls of the billboard material choice and tufts made while the module
/// is loaded.
unsigned gBillboardCounter = 0;
int32_t gTuftCounter = 0;

/// "New Image File", the title of the picture-sequence choice.
constexpr unsigned kNewImageFileTitle = 14267;
/// Warning style with Yes and No.
constexpr unsigned long kSeriesQuestionFlags = 768;
/// The default pictures of billboards, named even when missing.
constexpr int kDefaultPictures = 4;
/// The density and material of a tuft.
constexpr float kTuftDensity = 10.0f;
inline constexpr const char kTuftMaterial[] = "Airbrush";
/// Added to a preview's size so that it is never empty.
constexpr double kSizeEpsilon = 1e-12;

// The colours by role: the point where the branch attaches, the cells already laid, the line that
// follows the mouse, and the outline of a billboard to come.
const RGB_Color kAddAttachColour(255, 128, 128);
const RGB_Color kAddBranchColour(255, 255, 255);
const RGB_Color kAddRubberColour(128, 128, 128);
const RGB_Color kAddPreviewColour(64, 255, 64);
constexpr float kAttachPointSize = 4.0f;

/// The unit view direction of the port; zero for none.
Vector3D ViewDirection(const WorldViewPort& port)
{
    const Vector3D d = port.getDir();
    const double length = d.length();
    // With a zero direction the projections that use this subtract nothing, so the mouse point
    // stays where it is instead of becoming NaN.
    return length > 0 ? d / length : Vector3D(0, 0, 0);
}

// A texture next to other shaders does not count: the material must hold exactly one shader, and
// that one a texture.
bool IsTextureMaterial(const Shader& material)
{
    return material.getCount() == 1 && material.at(0) &&
           g_cast<TextureShader>(material.at(0)) != nullptr;
}

/// The texture materials picked by the user as pictures of one sequence;
/// only the chosen picture when the whole series is refused.
void AddPickedPictures(MaterialsTable& table, std::vector<int32_t>& candidates)
{
    PixelMapLocation location;
    GString title;
    title.loadString(kNewImageFileTitle);
    // Cancelling leaves the table and the candidates untouched, and the caller falls back on the
    // default pictures.
    if (!GStandardDialog::SelectPixelMapSequence(title.c_str(), location))
        return;
    auto* sequence =
        location.get_sequence() ? g_cast<DiskPMSequence>(location.get_sequence()) : nullptr;
    if (!sequence || sequence->getCount() < 1)
        return;
    const long count = sequence->getCount();
    const bool all = MsgBox::message_box(kSeriesQuestionFlags,
                                         "There are %d images numbered as a series.\nLoad all?",
                                         int(count)) == IDYES;
    // The chosen index is clamped into the series: with 12 pictures an index of 20 gives first =
    // 11 and last = 12, an index of -1 gives 0 and 1. Accepting the series runs from 0 to 12.
    const long first = all ? 0 : std::max(0L, std::min(location.get_index(), count - 1));
    const long last = all ? count : first + 1;
    for (long i = first; i < last; ++i)
    {
        TGVector<GFile> files;
        sequence->collect_all_files(i, files);
        if (files.getCount() < 1)
            continue;
        // The count is read before the insertion because it is the index the new material is about
        // to get.
        candidates.push_back(int32_t(table.getCount()));
        table.insert(Cellsmith::make_texture_material(files[0]));
    }
}
} // namespace

namespace Cellsmith
{
Shader* make_texture_material(const GFile& file)
{
    auto* material = new Shader(Shader::MaterialShader, file.just_name().c_str());
    material->insert(new AdvancedMaskedTextureShader(file.c_str(), 1, 1, 0, 0, 0));
    return material;
}

// Returns an index into the plant's own material table, creating the table if there is none. The
// texture materials already there are used first; without them the user is asked for pictures, and
// if that yields nothing the default names a0000.tif to a0003.tif are added. Calls can therefore
// open dialogs and lengthen the table.
int32_t next_billboard_material(Plant& plant)
{
    if (!plant.get_materials())
        plant.set_materials(new MaterialsTable);
    MaterialsTable& table = *plant.get_materials();
    std::vector<int32_t> candidates;
    for (long i = 0; i < table.getCount(); ++i)
        if (table.at(i) && IsTextureMaterial(*table.at(i)))
            candidates.push_back(int32_t(i));
    if (candidates.empty())
        AddPickedPictures(table, candidates);
    if (candidates.empty())
        for (int k = 0; k < kDefaultPictures; ++k)
        {
            candidates.push_back(int32_t(table.getCount()));
            table.insert(make_texture_material(GFile(GString::Format("a%04d.tif", k).c_str())));
        }
    // The candidates are taken in turn, and the defaults above guarantee at least one, so the
    // modulo never divides by zero. With four candidates a counter of 5 picks number 1. The
    // counter is shared by all plants, so a new plant does not start at its first texture.
    return candidates[gBillboardCounter++ % candidates.size()];
}

int32_t next_tuft_seed()
{
    return gTuftCounter++;
}
} // namespace Cellsmith

// --- the branch ---------------------------------------------------------------------------------

AddBranchContext::AddBranchContext()
    : placement(Cellsmith::Cursor(IDC_ADD_ON_PLANE), Cellsmith::Cursor(IDC_ADD_ON_SURFACES))
{
}

AddBranchContext::~AddBranchContext() = default;

// Forgets the branch and the pick without deleting anything: the suite stays wherever it hangs in
// the plant.
void AddBranchContext::reset_branch()
{
    branch = nullptr;
    picker.reset();
}

// Called after finish_branch, which has already emptied the branch, so a shut_down during the
// activation would find nothing to store or remove.
void AddBranchContext::make_current_again()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(this, true);
}

// World position of the picked cell's origin. Without a picked cell it is the plant's own origin,
// and without a plant the world's.
Vector3D AddBranchContext::reference_point() const
{
    Plant* edited = picker.plant.get();
    if (!edited)
        return Vector3D(0, 0, 0);
    const Cell* at = picker.cell.get();
    return edited->make_global() * (at ? at->data.origin : Vector3D(0, 0, 0));
}

// Leaves the final world point in mouse_point, which the drawing also uses, and returns it in
// plant coordinates. Unless points are placed on surfaces, the mouse is moved along the view
// direction into the plane through the reference point that faces the viewer. With r = (0,0,0), d
// = (0,0,-1) and a mouse at (3,4,5), the product off & d is -5 and the result is (3,4,0).
Vector3D AddBranchContext::target_point(const Vector3D& mouse, WorldViewPort* port)
{
    mouse_point = mouse;
    if (!placement.on_surfaces && port)
    {
        const Vector3D r = reference_point(), d = ViewDirection(*port);
        // Taken before mouse_point is written again, since add_cell passes mouse_point itself and
        // mouse then refers to the same vector.
        const Vector3D off = mouse - r;
        mouse_point = r + off - d * (off & d);
    }
    Plant* edited = picker.plant.get();
    return edited ? edited->make_global().inversed() * mouse_point : mouse_point;
}

void AddBranchContext::add_cell(WorldViewPort* port)
{
    CellSuite* suite = branch.get();
    const Cell* at = picker.cell.get();
    if (!suite || !at)
        return;
    Cellsmith::append_cell(target_point(mouse_point, port), at->data, *suite, "StumpCell");
}

// Needs a plant from an earlier mouse move. On success the plant already contains the new node and
// suite, so the tool must later either finish the branch or take the node out again. The click
// that starts a branch does not call add_cell.
bool AddBranchContext::start_branch(const GPoint& point, WorldViewPort* port)
{
    Plant* edited = picker.plant.get();
    if (!edited || !port)
        return false;
    // The selection tool lets go of the plant while its cells change; finish_branch hands it back.
    if (SelectCellsContext* cells = Cellsmith::selection_context())
    {
        cells->clear_selection();
        cells->set_plant(nullptr, false);
    }
    mouse_point = placement.point(point, port);
    picker.pick(edited->make_global().inversed() * mouse_point, *port, true);
    Cell* at = picker.cell.get();
    CellSuite* holder = picker.cell_suite.get();
    if (picker.index < 0 || !at || !holder)
        return false;
    auto* suite = new CellSuite;
    branch = suite;
    CellData data(at->data);
    // The node copies the picked cell but ends where it begins, so it has no length of its own and
    // just carries the branch.
    data.apex = data.origin;
    auto* node = new Cell(data);
    node->branch = suite;
    // Inserting at the picked index pushes the picked cell one place on, so picker.index now names
    // the node: for index 3 the node is at 3 and the picked cell at 4. finish_branch and shut_down
    // find the node by this index.
    holder->at_insert(picker.index, node);
    if (with_stalk)
    {
        auto* stalk = new JumpCell(node->data, 0.0f);
        stalk->data.previous = node->data.previous;
        suite->insert(stalk);
    }
    return true;
}

void AddBranchContext::finish_branch(bool leaving_tool)
{
    // Kept in locals because reset_branch empties the picker before the command runs, and the
    // plant is still needed afterwards.
    Plant* edited = picker.plant.get();
    CellSuite* holder = picker.cell_suite.get();
    if (!edited)
        return;
    auto* command = new InsertBranchesCommand;
    command->leaving_tool = leaving_tool;
    auto record = std::make_unique<BranchInsertion>();
    record->plant = edited;
    record->branch = branch.get();
    // The index may be -1 or past the end of the holder; the record then gets a null node.
    record->node = holder && picker.index >= 0 && picker.index < holder->getCount()
                       ? holder->at(picker.index)
                       : nullptr;
    record->holder = holder;
    record->index = picker.index;
    command->records.push_back(std::move(record));
    // Stored: no longer the branch being drawn when the editor's own tool
    // comes back.
    reset_branch();
    command->Do();
    edited->invalidate();
    if (SelectCellsContext* cells = Cellsmith::selection_context())
        cells->set_plant(edited, false);
    setDragging(false);
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(false);
}

void AddBranchContext::shut_down()
{
    // The node before the nearest cell and the stalk are there from the
    // first click; the cells drawn after them make it a branch.
    if (CellSuite* suite = branch.get(); suite && picker.plant.get())
    {
        // A suite with one cell holds just its stalk, whether start_branch or stalk_laid put it
        // there, and is taken back like an empty one.
        if (suite->getCount() > 1)
        {
            Cellsmith::taper_radii(*suite);
            finish_branch(true);
        }
        else if (CellSuite* holder = picker.cell_suite.get();
                 holder && picker.index >= 0 && picker.index < holder->getCount())
        {
            Cell* node = holder->at(picker.index);
            // Comparing the suite makes sure that this is the node start_branch inserted, not
            // another cell that has moved to the index. It leaves the holder before it is killed,
            // so the holder keeps no dangling pointer.
            if (node && node->branch == suite)
            {
                holder->remove(node);
                Cell::Kill(node);
                picker.plant.get()->invalidate();
            }
        }
    }
    reset_branch();
    setDragging(false);
    PlantEditorContext::shut_down();
}

// Before the first click the pick follows the mouse. Once a branch exists the pick is frozen, so
// the branch stays attached to the cell it started from, and moves add cells only during a drag.
void AddBranchContext::onMouseMove(unsigned, GPoint point, WorldViewPort* port)
{
    if (isShift() || isCtrl() || isAlt() || !port)
        return;
    set_viewport(port);
    picker.plant = Cellsmith::selected_plant();
    Plant* edited = picker.plant.get();
    if (!edited)
        return;
    mouse_point = placement.point(point, port);
    if (isDragging())
        add_cell(port);
    else if (!branch.get())
        picker.pick(edited->make_global().inversed() * mouse_point, *port, true);
    context_redraw_all(true);
}

// The plant must still be the selected one that the last mouse move stored; otherwise the click is
// refused. The first accepted click starts the branch, later ones lay cells.
bool AddBranchContext::onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (!isReservedKeys())
        return BaseViewportContext::onLButtonDown(flags, point, port);
    Plant* edited = picker.plant.get();
    if (!edited || edited != Cellsmith::selected_plant() || !port)
        return false;
    set_viewport(port);
    if (branch.get())
    {
        mouse_point = placement.point(point, port);
        add_cell(port);
        // The add_cell of the billboard and airbrush tools may have finished the branch and reset
        // it; a drag started then would have nothing to extend.
        if (branch.get())
            setDragging(true);
    }
    else if (!start_branch(point, port))
        return false;
    context_redraw_all(false);
    return true;
}

// The first right click stores the branch and keeps the tool ready for another one; a right click
// with no branch in progress returns to the plant editor.
void AddBranchContext::onRButtonDown(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
    if (CellSuite* suite = branch.get())
    {
        Cellsmith::taper_radii(*suite);
        finish_branch();
        make_current_again();
        return;
    }
    reset_branch();
    setDragging(false);
    if (ContextManager* manager = ContextManager::Get())
    {
        manager->activate_context(GString(Cellsmith::kPlantEditorContext), true);
        manager->ContextRedrawAll(false);
    }
}

void AddBranchContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port)
{
    placement.on_key(key);
    // Escape does not touch the branch here; storing or removing it is left to shut_down.
    if (key == VK_ESCAPE)
        if (ContextManager* manager = ContextManager::Get())
        {
            manager->activate_context(GString(Cellsmith::kPlantEditorContext), true);
            manager->ContextRedrawAll(false);
        }
    AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
}

void AddBranchContext::onSetCursor(const GPoint&)
{
    SetCursor(placement.cursor());
}

bool AddBranchContext::stop_dragging(const GPoint& point)
{
    return AbstractDraggingContext::stop_dragging(point);
}

// Expects last in plant coordinates with the plant's matrix set on the renderer, so the world
// mouse point is brought into the same system.
void AddBranchContext::draw_rubber(GRenderer& renderer, const Vector3D& last)
{
    Plant* edited = picker.plant.get();
    const Vector3D mouse = edited ? edited->make_global().inversed() * mouse_point : mouse_point;
    renderer.putLine(last, mouse, kAddRubberColour);
}

void AddBranchContext::do_draw(GRenderer& renderer, RendererType type)
{
    SelectionContext::do_draw(renderer, type);
    Plant* edited = picker.plant.get();
    const Cell* at = picker.cell.get();
    if (!edited || !at)
        return;
    const GTransformation before = renderer.fromLocalToWorld();
    // World coordinates at first, for the attachment point and for the plain line to the mouse
    // when no cell is laid yet.
    renderer.setLocalCSMatrix(Matrix3D());
    const Vector3D p = edited->make_global() * at->data.origin;
    CellSuite* suite = branch.get();
    if (suite)
    {
        auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
        if (gl)
            gl->setPointSize(kAttachPointSize);
        renderer.putPixel(p, kAddAttachColour);
        if (gl)
            gl->setPointSize(1.0f);
    }
    if (suite && suite->getCount() > 0)
    {
        // Cell ends are stored in plant coordinates, hence the change of matrix. The lines chain
        // from the picked cell's origin through each apex, and the last apex is where the rubber
        // line begins.
        renderer.setLocalCSMatrix(edited->make_global());
        Vector3D last = at->data.origin;
        for (long i = 0; i < suite->getCount(); ++i)
        {
            const Vector3D end = suite->at(i)->data.apex;
            renderer.putLine(last, end, kAddBranchColour);
            last = end;
        }
        draw_rubber(renderer, last);
    }
    else
        renderer.putLine(p, mouse_point, kAddRubberColour);
    renderer.setLocalCSTransform(before);
}

// --- the billboard ------------------------------------------------------------------------------

AddBillboardContext::AddBillboardContext()
{
    // The suite starts empty, because here the user places the stalk's end with a click of its own
    // through stalk_laid.
    with_stalk = false;
}

AddBillboardContext::~AddBillboardContext() = default;

// True only when exactly the stalk is there, so the caller may add its final cell. On an empty
// suite it lays the stalk and answers false, which makes that click end there; the next click or
// drag move places the board or tuft.
bool AddBillboardContext::stalk_laid()
{
    CellSuite* suite = branch.get();
    const Cell* at = picker.cell.get();
    if (!suite || !at || !picker.plant.get())
        return false;
    if (suite->getCount() == 0)
        Cellsmith::append_cell(target_point(mouse_point, get_viewport()), at->data, *suite,
                               "JumpCell");
    else if (suite->getCount() == 1)
        return true;
    return false;
}

void AddBillboardContext::done()
{
    finish_branch();
    make_current_again();
}

void AddBillboardContext::add_cell(WorldViewPort* port)
{
    if (!stalk_laid())
        return;
    CellSuite& suite = *branch.get();
    Plant& edited = *picker.plant.get();
    Cell* board = Cellsmith::append_cell(target_point(mouse_point, port), picker.cell->data, suite,
                                         "FlipBoardCell");
    // The branch stays open with its stalk, so another click can try again.
    if (!board)
        return;
    board->data.material = Cellsmith::next_billboard_material(edited);
    done();
}

// Once the stalk is laid, shows a square-on outline instead of the line. It also sets size, which
// the airbrush's add_cell reads, so the size of a tuft comes from the last preview drawn.
void AddBillboardContext::draw_rubber(GRenderer& renderer, const Vector3D& last)
{
    CellSuite* suite = branch.get();
    Plant* edited = picker.plant.get();
    WorldViewPort* port = get_viewport();
    if (!suite || suite->getCount() != 1 || !edited || !port)
    {
        AddBranchContext::draw_rubber(renderer, last);
        return;
    }
    const Matrix3D to_plant = edited->make_global().inversed();
    // Normalised again because the plant's matrix may scale; the projection below is right only
    // for a unit vector.
    Vector3D d = to_plant.get_rotate() * ViewDirection(*port);
    if (d.length() > 0)
        d = d / d.length();
    Vector3D v = to_plant * mouse_point - last;
    // Removes the depth along the view, so size is the distance seen on screen: v = (3,4,5) with d
    // = (0,0,1) becomes (3,4,0), giving a size of 5.
    v = v - d * (v & d);
    size = float(v.length() + kSizeEpsilon);
    if (!preview)
        preview = std::make_unique<FlipBoard>();
    Vector3D corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = last + preview->GetFBVertices(k) * double(size);
    for (int k = 0; k < 4; ++k)
        renderer.putLine(corner[k], corner[(k + 1) % 4], kAddPreviewColour);
}

// --- the airbrush -------------------------------------------------------------------------------

AddAirbrushContext::AddAirbrushContext() = default;

AddAirbrushContext::~AddAirbrushContext() = default;

void AddAirbrushContext::add_cell(WorldViewPort* port)
{
    if (!stalk_laid())
        return;
    Cell* built = Cellsmith::append_cell(target_point(mouse_point, port), picker.cell->data,
                                         *branch.get(), "FuzzyCell");
    auto* tuft = built ? g_cast<FuzzyCell>(built) : nullptr;
    if (!tuft)
        return;
    tuft->needleCount = kTuftDensity;
    Cellsmith::material_by_name(*tuft, kTuftMaterial);
    CellData& data = tuft->data;
    // The axes are brought to unit length first so that scaling sets their length to size instead
    // of multiplying what append_cell left. With size 5 each axis is 5 long and the apex lies 5
    // from the origin along x.
    data.axes.normalise();
    data.axes.x = data.axes.x * double(size);
    data.axes.y = data.axes.y * double(size);
    data.axes.z = data.axes.z * double(size);
    data.apex = data.origin + data.axes.x;
    tuft->length = 1.0f;
    tuft->seed = Cellsmith::next_tuft_seed();
    // Copied after the scaling, so the rest axes have the tuft's final size too.
    data.rest_axes = data.axes;
    // Comes last because it stores the branch and resets it; the tuft must be complete by then.
    done();
}
