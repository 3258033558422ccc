/*
 * Builds the set of deformers that sway a plant in wind or current, and passes the drawing calls
 * on to them. build_animation clears the set and fills it again: the trunk first, then main
 * branches going deeper, then the small parts by cell class. Trunk and branch strengths are found
 * by trial: the tree's root is swapped for a reduced copy, the deformers' clocks are stepped, and
 * the amplitude is corrected until the tip swings as far as wanted. In use, prepare lends every
 * deformer the shared scaling and relax takes it back.
 */
#include "scene3d/vegetation/WindManager.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/standalone/FieldError.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/FuzzyCell.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

G3D_IMPLEMENT_ANIMATABLE_META(WindManager, CellDeformer, &::GDefaultBuilder<WindManager>)

namespace
{
// More oscillations than a record may hold.
constexpr uint32_t kMaxStoredOscillations = 4096;
// A calibration measures again until its swing is this near the target.
constexpr int kCalibrationPasses = 3;
// Relative to the target: for a target swing of 2, a measured swing within 0.002 of it ends the
// passes.
constexpr double kCalibrationTolerance = 1e-3;
// Every hundredth calibration step shows one more asterisk.
constexpr int kWindStatusStep = 100;
const char* const kWorkingText = "Working...";

void WindStatus(const std::string& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    MsgBox::put_information("%s", text.c_str());
}

// How a current differs from wind in trees.
constexpr double kCurrentVelocity = 0.02, kCurrentAmplitude = 0.7, kCurrentBias = 1.2;

// The cell deformers of the small parts: their class, the speed, bias and
// amplitude made from the cell's box (S the sum of its three edges, n the
// deformer's own number of sources), and the wave length's factor.
struct WindPartSettings
{
    const char* cellClass;
    // A row with this flag is used only when animate_cells_in_wind is called with stumps set.
    bool stumpsOnly;
    double velocity;    // / n
    double lengthShare; // times S n 0.1
};
} // namespace

WindManager::WindManager() = default;

WindManager::~WindManager()
{
    // The guard is told in the destructor's body, while the members of this object are still
    // whole. There may be no guard.
    if (WindManagerGuard* guard = WindManagerGuard::Get())
        guard->wind_going(*this);
}

void WindManager::apply(CellSuite* suite)
{
    // Only the value 1 counts as on; every other value, nonzero ones too, leaves the cells as they
    // are.
    if (on != 1)
        return;
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
            o->apply(suite);
}

void WindManager::apply(CellData& data)
{
    if (on != 1)
        return;
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
            o->apply(data);
}

void WindManager::prepare(CellTree* tree)
{
    if (on != 1)
        return;
    // The manager's clock is handed down only in local time; otherwise the deformers' own clock
    // values are left alone.
    if (m_use_local_time)
        set_local_time(local_time);
    // The deformers receive a pointer to this member, so it has to outlive the call and cannot be
    // a local. Filling it at each prepare lets changed or animated values take effect.
    m_scaling = WindScaling{amplitude, time_scale, volatility, azimuth};
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
        {
            o->set_scaling(&m_scaling);
            o->prepare(tree);
        }
}

void WindManager::relax()
{
    if (on != 1)
        return;
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
        {
            // The on switch has to keep its value between prepare and relax: with it off, relax
            // returns early and the pointers stay set.
            o->set_scaling(nullptr);
            o->relax();
        }
}

void WindManager::use_local_time(int flag)
{
    m_use_local_time = flag;
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
            o->use_local_time = flag;
}

// Sets the deformers' clocks only. The manager's own local_time is untouched, so a calibration can
// run through its steps without losing it.
void WindManager::set_local_time(double t)
{
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
            o->local_time = t;
}

unsigned char WindManager::build_animation(CellTree* tree, long type)
{
    wind_type = int32_t(type);
    // The old deformers go whatever the type is. NoWind then counts as success with an empty list,
    // while a type not listed below returns 0.
    oscillations.empty();
    if (type == NoWind)
        return 1;
    GWaitCursor wait;
    switch (type)
    {
    case FlexibleTrees:
    case RigidTrees:
        return build_wind_in_trees_for(tree, type);
    case FlexibleCurrent:
    case RigidCurrent:
        return build_current_for(tree, type);
    default:
        return 0;
    }
}

unsigned char WindManager::build_wind_in_trees_for(CellTree* tree, long type)
{
    // The order matters: a branch is measured against the motion that the trunk's deformer already
    // gives it. The cell deformers come last and so take no part in any calibration.
    build_trunk_oscillations(tree, type == RigidTrees);
    if (tree)
        build_subbranch_oscillations(tree->root);
    animate_cells_in_wind(tree, false);
    // make_trunk_deformer puts its deformers on local time for the calibration; this sets them
    // back once the measuring is over.
    use_local_time(0);
    WindStatus("");
    return 1;
}

unsigned char WindManager::build_current_for(CellTree* tree, long type)
{
    // Only the rigid current gets trunk and branch deformers, and its trunk is calibrated without
    // the rigid divisor. The flexible current moves the small parts alone, stumps included.
    if (type == RigidCurrent)
    {
        build_trunk_oscillations(tree, false);
        if (tree)
            build_subbranch_oscillations(tree->root);
    }
    animate_cells_in_wind(tree, type != RigidCurrent);
    const GBox box = tree ? tree->box : GBox();
    // With box edges 1, 2 and 3 the mean is 2, so a deformer with 4 sources gets length 8. Without
    // a tree the builders have inserted nothing, and the loop has no deformer to change.
    const double mean = (box.getXlen() + box.getYlen() + box.getZlen()) / 3;
    for (long i = 0; i < oscillations.getCount(); ++i)
        if (OscillationsDeformer* o = oscillations.at(i))
        {
            o->velocity = kCurrentVelocity;
            // The amplitude is scaled after calibration, so the deformers keep their proportions
            // to one another. Velocity and length are replaced outright.
            o->amplitude *= kCurrentAmplitude;
            o->bias *= kCurrentBias;
            o->length = mean * o->n_sources;
        }
    use_local_time(0);
    WindStatus("");
    return 1;
}

TrunkOscillations* WindManager::make_trunk_deformer(CellSuite* suite)
{
    // The tree is found through the first cell, so that cell and its tree pointer must exist. A
    // branch of no length could not swing and gets no deformer.
    if (!suite || suite->isEmpty() || !suite->at(0) || !suite->at(0)->data.tree ||
        !(suite->get_length() > 0))
        return nullptr;
    CellTree* tree = suite->at(0)->data.tree;
    const GBox box = tree->bounding_box();
    const double s = box.getXlen() + box.getYlen();
    auto* trunk = new TrunkOscillations;
    // For depth 0, box edges 3 and 2 in x and y, and 4 sources, k is 5, the length 5·0.01·5 = 0.25
    // and the velocity 0.5/5 = 0.1. At depth 1 the velocity doubles and the amplitude halves.
    const double k = trunk->n_sources + 1;
    // Equal start and end depth confine the deformer to the depth of this branch. The caller takes
    // over the new object.
    trunk->start_depth = trunk->end_depth = suite->depth;
    trunk->length = k * 0.01 * s;
    trunk->velocity = (suite->depth + 1) * 0.5 / k;
    trunk->use_local_time = 1;
    trunk->amplitude /= suite->depth + 1;
    return trunk;
}

unsigned char WindManager::build_trunk_oscillations(CellTree* tree, bool rigid)
{
    if (!tree || !tree->root || tree->root->isEmpty())
        return 0;
    CellSuite* root = tree->root;
    // make_trunk_deformer reaches the tree through the root's first cell, so the pointers are set
    // before it is called.
    for (long i = 0; i < root->getCount(); ++i)
        if (Cell* cell = root->at(i))
            cell->data.tree = tree;
    TrunkOscillations* trunk = make_trunk_deformer(root);
    if (!trunk)
        return 0;
    trunk->apply_to_roots(to_roots != 0);
    oscillations.insert(trunk);

    // The trunk alone in place of the root branch.
    auto* alone = new CellSuite;
    for (long i = 0; i < root->getCount(); ++i)
        if (Cell* cell = root->at(i))
        {
            // The side branch is unhooked while the cell is cloned, so the deep clone takes the
            // cell alone, and is hooked on again at once.
            CellSuite* own = cell->branch;
            cell->branch = nullptr;
            alone->insert(static_cast<Cell*>(cell->clone(true)));
            cell->branch = own;
        }
    const double length = root->get_length();
    tree->root = alone;
    tree->quiet = 1;
    // The swing is measured from where the tip stands without this wind.
    trunk->switch_on(0);
    tree->updateBox();
    trunk->switch_on(1);
    // A single entry makes largest_swing measure every step from this one resting place.
    const std::vector<Vector3D> start{alone->at(alone->getCount() - 1)->data.apex};
    const double target = TrunkSwing * length / (rigid ? RigidTrunkDivisor : 1.0);
    const bool moves =
        target > 0 && calibrate(tree, alone, trunk, "Animating trunk...", start, target);
    tree->quiet = 0;
    WindStatus(kWorkingText);
    // A deformer that moves nothing, or has no swing to aim at, is taken out again. The function
    // still returns 1.
    if (!moves)
        oscillations.free(trunk);
    // The real root goes back before the copy is destroyed, so the tree does not point at freed
    // cells. The last updateBox then replaces the boxes measured on the bare trunk.
    tree->root = root;
    GStreamable::destroy(alone);
    tree->updateBox();
    return 1;
}

double WindManager::largest_swing(CellTree* tree, CellSuite* branch, const char* text,
                                  const std::vector<Vector3D>& reference,
                                  std::vector<Vector3D>* record)
{
    double largest = 0;
    for (int i = 0; i < CalibrationSteps; ++i)
    {
        // All deformers get the step's time, not only the one being calibrated, so their motions
        // are measured together. updateBox then has to run before the tip is read.
        set_local_time(i);
        tree->updateBox();
        const Vector3D tip = branch->at(branch->getCount() - 1)->data.apex;
        if (record)
            record->push_back(tip);
        if (!reference.empty())
        {
            // One reference point serves all steps; a longer list is read step by step and needs
            // an entry for each. An empty list gives 0, which suits a call that only records.
            const Vector3D& from = reference.size() == 1 ? reference[0] : reference[size_t(i)];
            largest = std::max(largest, (tip - from).length());
        }
        if (text && i % kWindStatusStep == 0)
            WindStatus(text + std::string(size_t(i / kWindStatusStep), '*'));
    }
    return largest;
}

bool WindManager::calibrate(CellTree* tree, CellSuite* branch, OscillationsDeformer* deformer,
                            const char* text, const std::vector<Vector3D>& reference, double target)
{
    // The swing grows a little slower than the strength: a further pass
    // corrects what the one before left.
    for (int pass = 0; pass < kCalibrationPasses; ++pass)
    {
        const double largest = largest_swing(tree, branch, text, reference, nullptr);
        // No movement means no amplitude can be worked out, and the caller drops the deformer. The
        // target must be above zero, which both callers test first.
        if (!(largest > 0))
            return false;
        // A swing of 4 against a target of 2 gives f = 2 and halves the amplitude. The correction
        // is made even when f is within the tolerance, and the last one is not measured again.
        const double f = largest / target;
        deformer->amplitude /= f;
        if (std::fabs(f - 1) < kCalibrationTolerance)
            break;
    }
    return true;
}

double WindManager::branch_measure(CellSuite* suite) const
{
    if (!suite || suite->isEmpty() || !suite->at(0) || !suite->at(suite->getCount() - 1))
        return 0;
    // Roots measure 0 unless the wind is meant for them, and main_branch does not choose a branch
    // that measures 0.
    if (!to_roots && OscillationsDeformer::below_root(suite))
        return 0;
    // Rising counts on top of length: a branch of length 2 whose tip stands 1 higher than its
    // origin measures 3, a level one 2. Hanging down counts the same as rising.
    const Vector3D rise = suite->at(suite->getCount() - 1)->data.apex - suite->at(0)->data.origin;
    return suite->get_length() + std::fabs(rise.z);
}

CellSuite* WindManager::main_branch(const std::vector<CellSuite*>& sorted) const
{
    if (sorted.size() < 2)
        return nullptr;
    const int32_t deepest = sorted.back()->depth;
    // The search starts one depth below the first branch, so the branch it was called for cannot
    // be its own main branch. A deeper level is tried only when the level above has no branch with
    // a measure over 0.
    for (int32_t depth = sorted.front()->depth + 1; depth <= deepest; ++depth)
    {
        CellSuite* best = nullptr;
        double most = 0;
        for (CellSuite* suite : sorted)
            if (suite->depth == depth)
                if (const double m = branch_measure(suite); m > most)
                    best = suite, most = m;
        if (best)
            return best;
    }
    return nullptr;
}

namespace
{
// The path of branches from `from` down to `to`, both included; empty when
// `to` does not grow below `from`.
bool WindPathTo(CellSuite* from, CellSuite* to, std::vector<CellSuite*>& path)
{
    path.push_back(from);
    if (from == to)
        return true;
    for (long i = 0; i < from->getCount(); ++i)
        if (Cell* cell = from->at(i); cell && cell->branch && WindPathTo(cell->branch, to, path))
            return true;
    // Takes back the push above, so a side branch that does not lead to the target leaves nothing
    // in the path.
    path.pop_back();
    return false;
}

// Deep copies of the cells along the path only: every side branch off the
// path is left out. The copy of the path's last branch is `deepest`.
CellSuite* WindPrunedCopy(const std::vector<CellSuite*>& path, CellSuite*& deepest)
{
    CellSuite* top = nullptr;
    Cell* carrier = nullptr;
    for (size_t k = 0; k < path.size(); ++k)
    {
        auto* copy = new CellSuite;
        // The depth is carried over because deformers are set up for given depths; the copy has to
        // answer to the same ones as the original.
        copy->depth = path[k]->depth;
        Cell* next = nullptr;
        for (long i = 0; i < path[k]->getCount(); ++i)
        {
            Cell* cell = path[k]->at(i);
            if (!cell)
                continue;
            CellSuite* own = cell->branch;
            cell->branch = nullptr;
            auto* clone = static_cast<Cell*>(cell->clone(true));
            cell->branch = own;
            copy->insert(clone);
            // Remembers the clone of the cell that carries the next branch of the path. For a path
            // root, A, B, the copy of A is hung on the clone of the root cell that held A, and B's
            // copy on A's.
            if (k + 1 < path.size() && own == path[k + 1])
                next = clone;
        }
        if (carrier)
            carrier->branch = copy;
        else
            top = copy;
        carrier = next;
        deepest = copy;
    }
    // The caller owns the whole chain through its top. An empty path gives null and leaves deepest
    // unset.
    return top;
}
} // namespace

unsigned char WindManager::build_subbranch_oscillations(CellSuite* suite)
{
    if (!suite || suite->isEmpty() || !suite->at(0) || !suite->at(0)->data.tree)
        return 0;
    WindStatus(kWorkingText);
    CellTree* tree = suite->at(0)->data.tree;
    CellSuite* main = main_branch(sorted_branches(suite));
    std::vector<CellSuite*> path;
    // This ends the recursion: with no branch left to choose below suite, there is nothing more to
    // animate.
    if (!main || !WindPathTo(tree->root, main, path))
        return 0;
    CellSuite* root = tree->root;
    CellSuite* deepest = nullptr;
    CellSuite* copy = WindPrunedCopy(path, deepest);
    tree->root = copy;
    tree->updateBox();
    tree->quiet = 1;
    // The motion the branch already has from the deformers built so far.
    std::vector<Vector3D> before;
    // Taken before the new deformer is inserted. Calibration compares tips step by step with this
    // record, so it measures only what the new deformer adds.
    largest_swing(tree, deepest, nullptr, {}, &before);
    unsigned char result = 0;
    if (TrunkOscillations* own = make_trunk_deformer(main))
    {
        own->apply_to_roots(to_roots != 0);
        oscillations.insert(own);
        const double d = suite->depth;
        // The share of the branch's length rises with the depth d of the parent: d = 0 gives
        // TrunkSwing, d = 1 lies halfway between TrunkSwing and 1, and deeper levels come closer
        // to the full length.
        const double target = deepest->get_length() * (TrunkSwing + (1 - TrunkSwing) * d / (d + 1));
        result = target > 0 && calibrate(tree, deepest, own, "Animating branch...", before, target);
        if (!result)
            oscillations.free(own);
    }
    tree->quiet = 0;
    tree->root = root;
    GStreamable::destroy(copy);
    tree->updateBox();
    // Goes on below the main branch only after this level got a working deformer, and only once
    // the real root is back, since the next level searches the full tree. What it returns does not
    // change this level's result.
    if (result)
        build_subbranch_oscillations(main);
    return result;
}

CellTree* WindManager::get_preview_plant_for(CellTree* tree)
{
    if (!tree || !tree->root || tree->root->isEmpty())
        return nullptr;
    GWaitCursor wait;
    // The plant cloned without its cells: its deformers are copied along.
    CellSuite* root = tree->root;
    // An empty suite stands in as root during the clone, so the deep copy does not duplicate all
    // the cells. The real root is put back before the result is tested.
    auto* none = new CellSuite;
    tree->root = none;
    auto* clone = g_cast<CellTree>(tree->clone(true));
    tree->root = root;
    GStreamable::destroy(none);
    if (!clone)
        return nullptr;
    clone->current_suite = nullptr;
    // Down the main branches as far as they go.
    CellSuite* last = nullptr;
    for (std::vector<CellSuite*> sorted = sorted_branches(root);;)
    {
        // A list of one holds just the branch itself. Once the last branch has nothing below it,
        // it comes up again as next and ends the loop; a plant with only a root branch ends with
        // last at the root.
        CellSuite* next = sorted.size() == 1 ? sorted.front() : main_branch(sorted);
        if (!next || next == last)
            break;
        last = next;
        sorted = sorted_branches(next);
    }
    std::vector<CellSuite*> path;
    CellSuite* deepest = nullptr;
    CellSuite* copy =
        last && WindPathTo(root, last, path) ? WindPrunedCopy(path, deepest) : nullptr;
    // Reached when no main branch was found or no path leads to it. The half-made clone is then
    // destroyed here, as the caller gets nothing to own.
    if (!copy)
    {
        GStreamable::destroy(clone);
        return nullptr;
    }
    GStreamable::destroy(clone->root);
    clone->root = copy;
    // The preview takes the full plant's undisturbed box, not one made from the few cells it
    // keeps.
    clone->cells_box = clone->undisturbed_box = tree->undisturbed_box;
    return clone;
}

std::vector<CellSuite*> WindManager::sorted_branches(CellSuite* suite)
{
    std::vector<CellSuite*> all;
    std::function<void(CellSuite*)> collect = [&](CellSuite* s)
    {
        if (!s)
            return;
        // Each branch is listed before those growing from it, and a null branch adds nothing.
        all.push_back(s);
        for (long i = 0; i < s->getCount(); ++i)
            if (Cell* cell = s->at(i))
                collect(cell->branch);
    };
    collect(suite);
    // Shallow before deep, then short before long; equal ones keep the order in which they were
    // collected. main_branch relies on the first and last entries having the least and greatest
    // depth.
    std::stable_sort(all.begin(), all.end(),
                     [](const CellSuite* a, const CellSuite* b)
                     {
                         if (a->depth != b->depth)
                             return a->depth < b->depth;
                         return a->get_length() < b->get_length();
                     });
    return all;
}

void WindManager::animate_cells_in_wind(CellTree* tree, bool stumps)
{
    if (!tree)
        return;
    WindStatus(kWorkingText);
    static constexpr WindPartSettings kParts[] = {
        {"HermitLeaf", false, 3.0, 1.0},
        {"TapeCell", false, 1.5, 3.0},
        {"StumpCell", true, 1.5, 3.0},
        {"FuzzyCell", false, 2.5, 1.0},
    };
    // Index of the FuzzyCell row. This and the tests for k == 0 and k == 2 below are tied to the
    // order of the table, so moving a row means changing them too.
    constexpr size_t kNeedles = 3;
    bool made[std::size(kParts)] = {};
    // Each class gets at most one deformer, with values from the first matching cell in this
    // order, so a shallow, short branch decides for the deeper ones.
    for (CellSuite* suite : sorted_branches(tree->root))
        for (long i = 0; i < suite->getCount(); ++i)
        {
            Cell* cell = suite->at(i);
            if (!cell)
                continue;
            const char* name = cell->getMetaClass()->getName();
            for (size_t k = 0; k < std::size(kParts); ++k)
            {
                const WindPartSettings& part = kParts[k];
                if (made[k] || (part.stumpsOnly && !stumps) || std::string(name) != part.cellClass)
                    continue;
                made[k] = true;
                // Needles along their cells move with it: the first needle
                // cell met decides for all.
                if (k == kNeedles &&
                    static_cast<FuzzyCell*>(cell)->needleKind == FuzzyCell::AlongCell)
                    continue;
                auto* wind = new CellOscillations;
                wind->cell_class = part.cellClass;
                wind->apply_to_roots(to_roots != 0);
                const GBox box = cell->bounding_box();
                const double s = box.getXlen() + box.getYlen() + box.getZlen();
                const double n = wind->n_sources;
                wind->velocity = part.velocity / n;
                // With box edges summing to 2 and 4 sources, a leaf gets length 2·4·0.1 = 0.8 and
                // velocity 3/4, while a tape cell gets three times that length and half that
                // velocity.
                wind->length = s * n * 0.1 * part.lengthShare;
                if (k == 0)
                {
                    // Leaves: a bias that grows with the leaf, gusts with
                    // its length's share of its box.
                    wind->bias = (s + 1) * 0.1;
                    // A leaf with s = 2 and x edge 1 gets bias 0.3 and amplitude (0.5 + 1)·0.5 =
                    // 0.75. A box of no size would divide by zero and takes 0.5 instead.
                    wind->amplitude = s > 0 ? (box.getXlen() / s + 1) * 0.5 : 0.5;
                }
                else
                    wind->bias = k == 2 ? 0.25 : 0.3;
                oscillations.insert(wind);
            }
        }
}

void WindManager::write(opstream& os)
{
    os.writeByte(version);
    CellDeformer::write(os);
    os.writeByte(on);
    os << amplitude << time_scale << azimuth << volatility;
    os << m_amplitude_track << m_time_scale_track << m_azimuth_track << m_volatility_track;
    // The count comes before the pointers because read uses it to know how many to take.
    os.writeDWord(uint32_t(oscillations.getCount()));
    for (long i = 0; i < oscillations.getCount(); ++i)
        os.writeStreamablePointer(oscillations.at(i), true);
    os << int(wind_type);
    os.writeByte(to_roots);
}

void WindManager::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    CellDeformer::read(is);
    on = is.readByte();
    is >> amplitude >> time_scale >> azimuth >> volatility;
    is >> m_amplitude_track >> m_time_scale_track >> m_azimuth_track >> m_volatility_track;
    const uint32_t count = is.readDWord();
    is.check();
    // Tested before the old list is cleared, so a refused count leaves the present oscillations in
    // place. 4096 is still accepted.
    if (count > kMaxStoredOscillations)
        throw InvalidPStream_Exception(
            mrv::FieldError("WindManager", "oscillation count", count, "is too many oscillations"));
    oscillations.empty();
    for (uint32_t i = 0; i < count; ++i)
    {
        // The holder keeps the object until its class is proved, so the throw below does not leak
        // it. It is released only just before the list takes it over.
        GOwned<GStreamable> item(is.readOwnedPointer());
        auto* o = g_cast<OscillationsDeformer>(item.get());
        if (!o)
            throw InvalidPStream_Exception("WindManager: an oscillation is of another class");
        item.release();
        oscillations.insert(o);
    }
    // A version 0 record ends before these two, so they get their defaults first and are then read
    // if present.
    wind_type = NoWind;
    to_roots = 0;
    if (stored != 0)
    {
        int type = 0;
        is >> type;
        // Any nonzero byte becomes 1.
        to_roots = is.readByte() != 0 ? 1 : 0;
        is.check();
        wind_type = type;
    }
}
