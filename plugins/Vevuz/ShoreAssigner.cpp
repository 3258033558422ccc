/*
 * Vets a broken line as a river's left or right shore, then assigns it through a macro command.
 * check_shore stops at the first rule that fails and shows its warning. assign_shore repeats none
 * of those rules, just the null tests, so check_shore has to come first. Both work on the river
 * and side set from outside, and the page is refreshed after the macro has run.
 */
#include "plugins/Vevuz/ShoreAssigner.h"

#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"

#include "app/commands/GeneralCommand.h"
#include "app/editor/PEPage.h"
#include "math/Vector2D.h"
#include "plugins/Spinecraft/SkeletonCommands.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <vector>

namespace
{

std::vector<Vector2D> PlanVertices(ProjectableBrokenLine3D& line)
{
    std::vector<Vector2D> out;
    for (unsigned short i = 0; i < line.points_number(); ++i)
    {
        // Global coordinates are needed because the two lines compared may have different local
        // frames. z is dropped, so heights play no part.
        const Vector3D v = line.make_global_vector(i);
        out.emplace_back(v.x, v.y);
    }
    return out;
}

double Distance(const Vector2D& a, const Vector2D& b)
{
    return Vector2D::norm(a - b);
}
} // namespace

bool ShoreAssigner::check_shore(ProjectableBrokenLine3D* line) const
{
    if (!line || !river)
        return false;
    auto refuse = [](unsigned id)
    {
        RiverWarnings::ShowNow(id);
        return false;
    };
    ProjectableBrokenLine3D* left = river->get_left_shore();
    ProjectableBrokenLine3D* right = river->get_right_shore();
    if ((side == RiverSurface::kLeftSide && line == right) ||
        (side == RiverSurface::kRightSide && line == left))
        return refuse(kOtherShore);
    if (line->get_closed())
        return refuse(kClosed);
    if (line->points_number() < 2)
        return refuse(kSinglePoint);
    if (!left && !right)
        return true;
    // Just the opposite shore is tested: the one on this side is about to be replaced, so crossing
    // it is allowed.
    if ((side == RiverSurface::kLeftSide && right && lines_cross(*line, *right)) ||
        (side == RiverSurface::kRightSide && left && lines_cross(*line, *left)))
        return refuse(kCrossing);
    return true;
}

// Two segments count as crossing when each end is nearer to the other
// segment's ends than the segments are long, a test on sums of distances
// rather than an exact intersection. It refuses some shores that do not
// touch; rivers and projects were made under it, so it stays.
bool ShoreAssigner::lines_cross(ProjectableBrokenLine3D& a, ProjectableBrokenLine3D& b)
{
    const std::vector<Vector2D> pa = PlanVertices(a), pb = PlanVertices(b);
    for (size_t i = 1; i < pa.size(); ++i)
        for (size_t j = 1; j < pb.size(); ++j)
        {
            const Vector2D &a1 = pa[i - 1], &a2 = pa[i], &b1 = pb[j - 1], &b2 = pb[j];
            // Segments (0,0)-(2,2) and (0,2)-(2,0) have s = 5.66 and both pairings sum to 4, so
            // they cross. (0,0)-(2,0) and (0,1)-(2,1) have s = 4 and sums of 2 and 4.47, so they
            // do not.
            const double s = Distance(a2, a1) + Distance(b2, b1);
            if (Distance(a1, b1) + Distance(a2, b2) < s && Distance(a1, b2) + Distance(a2, b1) < s)
                return true;
        }
    return false;
}

void ShoreAssigner::assign_shore(ProjectableBrokenLine3D* line)
{
    if (!line || !river)
        return;
    auto* macro = new GeneralCommand;
    // The macro has not run yet, so the count is halved here instead of read from the line: 100
    // vertices give 50, then 25, hence two thinning steps. They go in before the assignment.
    for (int n = line->points_number(); n > kMaxShoreVertices; n /= 2)
        macro->insert(new UnFractalSkeletonCommand(line));
    auto* assign = new AssignRiverShoreCommand(side);
    assign->river = river;
    assign->new_shore = line;
    assign->old_shore =
        side != RiverSurface::kLeftSide ? river->get_right_shore() : river->get_left_shore();
    macro->insert(assign);
    AbstractCommand::Run(macro);

    auto* shown = dynamic_cast<PEPage*>(page);
    if (!shown)
        return;
    shown->SetDlgItemText(side == RiverSurface::kLeftSide ? kLeftLabel : kRightLabel,
                          line->get_label());
    // Read after the macro, so that the buttons follow the new state: one shore is enough to
    // clear, reversing needs both.
    const bool left = river->get_left_shore() != nullptr;
    const bool right = river->get_right_shore() != nullptr;
    if (CWnd* clear = shown->GetDlgItem(kClearShores))
        clear->EnableWindow(left || right);
    if (CWnd* reverse = shown->GetDlgItem(kReverseFlow))
        reverse->EnableWindow(left && right);
}
