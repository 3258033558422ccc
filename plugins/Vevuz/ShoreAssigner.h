// ShoreAssigner: what a shore or bottom-line context carries to check a
// line against the rules of a shore (not the other shore, open, two
// vertices or more, crossing neither shore) and to assign it as one undo
// step, thinned first when it is long. It owns nothing.
#pragma once

class CWnd;
class ProjectableBrokenLine3D;
class RiverCreationWizard;
class RiverSurface;

class ShoreAssigner
{
public:
    /// The shore assigned is thinned while it has more vertices.
    static constexpr int kMaxShoreVertices = 32;
    /// The page's controls: the shores' labels and the two buttons.
    static constexpr int kLeftLabel = 1079, kRightLabel = 1080;
    static constexpr int kClearShores = 1170, kReverseFlow = 1171;
    /// The texts of the refusals (the module's strings).
    static constexpr unsigned kOtherShore = 23, kClosed = 42, kSinglePoint = 43, kCrossing = 44,
                              kBottomCrossing = 58;

    /// True when the line may become the shore on `side`; otherwise the
    /// reason in a warning box, and false.
    bool check_shore(ProjectableBrokenLine3D* line) const;
    /// Assigns the line on `side`: a macro of the thinning steps and the
    /// assignment, one undo step; then the page shows it.
    void assign_shore(ProjectableBrokenLine3D* line);
    /// Any segment of a crosses any segment of b, seen from above.
    static bool lines_cross(ProjectableBrokenLine3D& a, ProjectableBrokenLine3D& b);

    CWnd* page = nullptr;
    RiverSurface* river = nullptr;
    RiverCreationWizard* wizard = nullptr;
    int side = 0;
};
