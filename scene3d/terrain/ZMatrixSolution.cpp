// The terrain's side of the diffusion solution: gathering the skeleton
// lines and the coarse-to-fine run of the solver.
#include "scene3d/terrain/ZMatrix.h"

#include "image/GTools.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/DiffusionSolution.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <memory>

namespace
{
// The progress display of a run whose caller gives none.
class ShownProgress : public SolutionProgress
{
public:
    ShownProgress(const GString& format, const char* label) : m_progress(format)
    {
        // A null label becomes an empty name.
        m_progress.set_object_name(label ? label : "");
    }
    void info(double fraction) override { m_progress.info(fraction); }

private:
    RenderingProgress m_progress;
};

GString Text(const GRTTIObject& object, unsigned id, const char* fallback)
{
    GString text;
    // A string that loads but is empty counts as missing, so the caller still gets a usable
    // format.
    if (!object.load_string(text, id) || text.isEmpty())
        text = fallback;
    return text;
}

int FirstLevel(int p)
{
    // With p = 10 the run starts at level 5, a 33-node grid; with p = 3 it starts and ends on the
    // terrain's own 9-node grid.
    return std::min(p, 5);
}

// Iterations of each level: half of the previous, at least 1.
int LevelIterations(int& k)
{
    // k belongs to the caller and carries over, so this must be called exactly once per level,
    // coarsest first: 20 gives 10, 5, 2, 1, 1.
    k /= 2;
    if (k < 1)
        k = 1;
    return k;
}

bool SameModificator(const PLine& a, const PLine& b)
{
    // Identity is by pointer, and two empty pointers do not match, so a line whose modificator is
    // gone equals nothing.
    return a.get() && a.get() == b.get();
}
} // namespace

bool ZMatrix::check_segment(const Vector3D& a, const Vector3D& b) const
{
    const double xl = get_x(0), xh = get_x(static_cast<unsigned short>(get_nu() - 1));
    const double yl = get_y(0), yh = get_y(static_cast<unsigned short>(get_nv() - 1));
    // Bounds are inclusive, so an end on the border counts; height plays no part.
    auto inside = [&](const Vector3D& p)
    { return xl <= p.x && p.x <= xh && yl <= p.y && p.y <= yh; };
    return inside(a) || inside(b);
}

bool ZMatrix::check_line(LandscapeModificator* m)
{
    G3D_Object* owner = m ? m->get3Downer() : nullptr;
    if (!owner)
        return false;
    if (!owner->isSubobject(get_owner()) && !owner->isSubobject(this))
        return false;
    const int n = m->getSegmentsCount();
    if (n <= 0)
        return false;
    // Segments are brought into the terrain's coordinates, the ones get_x and get_y are compared
    // in.
    const Matrix3D t = owner->transform_to(*this);
    for (int k = 0; k < n; ++k)
    {
        Vector3D a, b;
        m->getSegment(k, a, b);
        if (check_segment(t * a, t * b))
            return true;
    }
    return false;
}

void ZMatrix::collect_lines(std::vector<PLine>& lines)
{
    // A terrain outside the scene (a preview) is shaped by its own lines.
    GResponder* top = this;
    // Climbs to the root owner: the whole scene is walked only if that root is the current scene.
    while (top->get_owner())
        top = top->get_owner();
    G3D_Scene* scene = Scene();
    G3D_Object* walked = scene && top == scene ? static_cast<G3D_Object*>(scene) : this;
    for (G3D_Object_Traverser it(walked, true); it(); ++it)
    {
        G3D_Object* object = it.object();
        if (!object || object->auxiliary())
            continue;
        for (GBehaviour* b = object->get_behaviours(); b; b = b->get_next())
        {
            auto* m = g_cast<LandscapeModificator>(b);
            if (m && m->influenceOnLandscape() && !m->land_is_excluded(this))
                InsertSkeletonLine(lines, PLine(m, 0, m->get_serial()));
            // A behaviour linked to itself ends the list; without this test the loop would not
            // stop.
            if (b->get_next() == b)
                break;
        }
    }
    // Going backwards keeps the indices still to visit valid after an erase, and the test before
    // the decrement copes with an empty list.
    for (size_t k = lines.size(); k-- > 0;)
    {
        auto* m = dynamic_cast<LandscapeModificator*>(lines[k].get());
        if (!check_line(m))
            lines.erase(lines.begin() + long(k));
    }
}

// Compares a fresh collection with the lines stored by the last run_solution: a different count, a
// stored line that is gone or no longer collected, or a set change flag each mean a new solution
// is due.
bool ZMatrix::lines_changed()
{
    // Without a square grid no solution runs: its lines change nothing.
    if (get_power_two() == -1)
        return false;
    std::vector<PLine> lines;
    collect_lines(lines);
    if (lines.size() != m_lines.size())
        return true;
    for (const PLine& stored : m_lines)
    {
        if (!stored.get())
            return true;
        const auto now = std::find_if(lines.begin(), lines.end(),
                                      [&](const PLine& l) { return SameModificator(l, stored); });
        if (now == lines.end())
            return true;
        if (auto* m = dynamic_cast<LandscapeModificator*>(now->get()); m && m->get_changed())
            return true;
    }
    return false;
}

void ZMatrix::clear_line_changes()
{
    // run_solution stores the lines but does not call this itself; while a flag stays set,
    // lines_changed keeps returning true.
    for (const PLine& l : m_lines)
        if (auto* m = dynamic_cast<LandscapeModificator*>(l.get()))
            m->set_changed(false);
}

void ZMatrix::remove_deleted_lines(const std::vector<PLine>& lines)
{
    for (size_t k = m_lines.size(); k-- > 0;)
    {
        const PLine& stored = m_lines[k];
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const PLine& l) { return SameModificator(l, stored); });
        if (!found)
            m_lines.erase(m_lines.begin() + long(k));
    }
}

void ZMatrix::update_lines(const std::vector<PLine>& lines)
{
    m_lines = lines;
}

void ZMatrix::define_report(bool forSmoothing)
{
    const int p = get_power_two();
    if (p == -1)
        return;
    LinearDiffusionEquationSolution::set_reporting(true);
    uint32_t total = 0;
    // Counts grid lines solved: two iterations of two half sweeps, each over the 2^p - 1 lines
    // between the borders.
    if (forSmoothing)
        total = 2u * 2u * ((1u << p) - 1u);
    else
    {
        // Works on a copy of m_iterations and must halve it as run_solution does. With p = 6 and 8
        // iterations: level 5 gives 4 * 2 * 31 = 248, level 6 gives 2 * 2 * 63 = 252, total 500.
        int k = m_iterations;
        for (int level = FirstLevel(p); level <= p; ++level)
            total += uint32_t(LevelIterations(k)) * 2u * ((1u << level) - 1u);
    }
    LinearDiffusionEquationSolution::set_total_value(total);
    LinearDiffusionEquationSolution::set_current_value(0);
}

// Solves on a coarse sampling of the terrain, writes the heights back, interpolates the nodes
// between them as the next level's start, and repeats with half the spacing until the full grid is
// solved in place.
void ZMatrix::run_solution(SolutionProgress* progress)
{
    const int p = get_power_two();
    if (get_option_rebuild_skin(0) || p == -1)
        return;
    // The interrupted flag and the progress counts are class-wide.
    const SolutionLock solutionLock;
    // A stop left over from an earlier run would otherwise end this one after its first level.
    Solution::ClearInterrupted();
    define_report(false);
    std::vector<PLine> lines;
    collect_lines(lines);
    remove_deleted_lines(lines);
    update_lines(lines);
    // With no lines the heights stay as they are and the terrain counts as up to date.
    if (m_lines.empty())
    {
        m_dirty = 0;
        return;
    }
    // Declared outside the block because progress keeps a raw pointer to it until the end.
    std::unique_ptr<ShownProgress> shown;
    if (!progress)
    {
        shown =
            std::make_unique<ShownProgress>(Text(*this, 12208, "Skin done %.1lf%%."), get_label());
        progress = shown.get();
    }
    Math::SetRand(1);
    const BoundaryCondition zero;
    int k = m_iterations;
    for (int level = FirstLevel(p); level <= p; ++level)
    {
        // d is the stride in terrain nodes: p = 10 at level 5 gives d = 32 and n = 33, sampling
        // nodes 0, 32, ... 1024. A short holds n up to level 14 (16385).
        const int d = 1 << (p - level);
        const short n = short((1 << level) + 1);
        const Step_Dimension sx{get_dx() * float(d), n}, sy{get_dy() * float(d), n};
        // The time step grows with the node spacing, so it halves at each finer level.
        const float tau = float(double(get_dx()) * d * m_stepFactor);
        const bool half = level > 12;
        const short iterations = short(LevelIterations(k));
        GTools::ResetInterrupt();
        if (level < p)
        {
            std::unique_ptr<ZMatrix> sub(create_submesh(short(level - p)));
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    (*sub)[a][b] = (*this)[a * d][b * d];
            {
                // The inner scope destroys the solution before the submesh it works on is shut
                // down.
                Solution s(this, sub.get(), nullptr, sx, sy, tau, zero, zero, true, false, false,
                           half);
                s.main_loop(iterations, progress);
            }
            // An interrupted level is dropped: the terrain keeps the heights from before it.
            if (!Solution::Interrupted())
            {
                for (int a = 0; a < n; ++a)
                    for (int b = 0; b < n; ++b)
                        (*this)[a * d][b * d] = (*sub)[a][b];
                // Refinement: the nodes the next level samples.
                const int f = d, g = d / 2;
                const int nu = get_nu(), nv = get_nv();
                for (int u = 0; u <= nu - 1; u += f)
                    for (int v = 0; v < nv - 1; v += f)
                        (*this)[u][v + g] = ((*this)[u][v] + (*this)[u][v + f]) * 0.5f;
                for (int v = 0; v <= nv - 1; v += f)
                    for (int u = 0; u < nu - 1; u += f)
                    {
                        (*this)[u + g][v] = ((*this)[u][v] + (*this)[u + f][v]) * 0.5f;
                        // The last v line has no cell beyond it, so v + f would leave the grid.
                        if (v < nv - 1)
                            (*this)[u + g][v + g] = ((*this)[u][v] + (*this)[u + f][v] +
                                                     (*this)[u][v + f] + (*this)[u + f][v + f]) *
                                                    0.25f;
                    }
            }
            sub->shut_down();
        }
        else
        {
            Solution s(this, this, nullptr, sx, sy, tau, zero, zero, true, false, false, half);
            s.main_loop(iterations, progress);
            if (!Solution::Interrupted())
            {
                // smoothArea follows freezeAll, and only a positive result leads to two more
                // iterations.
                s.freezeAll();
                if (s.smoothArea() > 0)
                    s.main_loop(2, progress);
            }
        }
        if (Solution::Interrupted())
        {
            // m_lines already holds the new lines, so m_dirty is what records that the heights are
            // unfinished.
            m_dirty = 1;
            return;
        }
    }
    m_dirty = 0;
    progress->info(1.0);
}

// One pass on the full grid in place, without coarse levels. It neither collects lines nor touches
// m_dirty.
void ZMatrix::smoothing(SolutionProgress* progress)
{
    const int p = get_power_two();
    if (p == -1)
        return;
    const SolutionLock solutionLock;
    object_modified();
    define_report(true);
    std::unique_ptr<ShownProgress> shown;
    if (!progress)
    {
        shown = std::make_unique<ShownProgress>(Text(*this, 12207, "Smoothing done %.1lf%%."),
                                                get_label());
        progress = shown.get();
    }
    const BoundaryCondition zero;
    const Step_Dimension sx{get_dx(), short(get_nu())}, sy{get_dy(), short(get_nv())};
    Solution s(this, this, nullptr, sx, sy, float(double(get_dx()) * m_stepFactor), zero, zero,
               true, true, false, p > 12);
    // The count must match the two iterations define_report assumes for smoothing, or the
    // percentage goes wrong.
    s.main_loop(2, progress);
    progress->info(1.0);
}
