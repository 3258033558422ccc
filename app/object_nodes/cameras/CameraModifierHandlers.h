// The nodes of a camera's modifiers under its "External Modifiers" node:
//
//   handler                           page
//   CameraFollowingRoadHandler        the road to follow, "Build Camera Path!" (14095)
//     CameraPathAlongRoadHandler      where camera and target sit (14094)
//     CameraKeyframesAlongRoadHandler which road points become keys (14092)
//   CameraCollisionDetectorHandler    the landing page, relabelled (14082)
//
// The follow-road settings are only a recipe: "Build Camera Path!" turns
// them into keys on the camera's and its target's location tracks, one
// undo step (CameraPathAlongRoad).
//
// A camera's "Follow Road" modifier (`CameraAlongRoadAnimator`) is only a recipe; nothing moves
// while it is attached. Its settings, on the "Path" and "Keyframes" nodes:
//
// - setting — page shows; stored as
// - road — the scene's roads, the nearest marked until one is applied; a weak pointer
// - start frame S, frames per key F, use each nth k — whole numbers; F and k at least 1; as shown
// - reversed motion — a check; the cells walked from the last, ends swapped
// - target offset T — frames; truncated to whole frames
// - height above surface H — scene units; as shown
// - lateral shift L — a fraction of the road's width (as it is on a road of no width); scene units
// - angle to horizon A — degrees; radians
//
// "Build Camera Path!" (`CameraPathAlongRoad`) turns the recipe into keys:
//
// 1. The cells are copied in road order (or reversed); of those between the first and the last only
// the numbers that are multiples of k stay. With n cells left (at least 2) the keys lie at frames S
// + m·F for m = 0 … n.
//
// 2. Key m < n sits on the start of cell m, L across and H up; its target lies on cell j = m + T
// div F at (T mod F) / F of its length (before the first cell its start, past the last the last end
// point). The last key sits on the end of the last cell, its target T / F cells beyond. The target
// is then turned about the camera through A around axis 1.
//
// 3. The points go from the road's frame into each track's: the road's world transform, then the
// inverse of the parent's transform at the key's own frame; the camera's key is its shift, so the
// offset of its projection centre from that shift is taken off.
//
// 4. One compound command removes the keys of both tracks in [S, E] and sets the new ones; undo
// brings the old keys back. The vista points at the road's ends then record the camera at S and E,
// outside the undo step.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GNumEdit.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class CameraFollowingRoadHandler : public AbstractExtModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps follow-road animators only.
    void set_object(GObject* object) override;
    /// New path and key-frame nodes each time, so that none outlives the
    /// node list that frees them.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The scene's roads, the animator's (else the one nearest the camera)
    /// selected.
    void set_data(PEPage& page) override;
    /// The selected road becomes the animator's; none selected, none.
    int get_data(PEPage& page) override;
    CameraAlongRoadAnimator* animator() const;
    G_DECLARE_META()
};

/// The base of the path and key-frame nodes: the parent's animator, copy
/// and paste.
class AlongRoadNodeHandler : public CopyPasteHandler
{
public:
    /// Keeps follow-road animators only.
    void set_object(GObject* object) override;
    CameraAlongRoadAnimator* animator() const;
};

class CameraPathAlongRoadHandler : public AlongRoadNodeHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Only with a road: the shift across in road widths, the angle in
    /// degrees.
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

class CameraKeyframesAlongRoadHandler : public AlongRoadNodeHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

class CameraCollisionDetectorHandler : public AbstractExtModifierHandler
{
public:
    /// The landing page, its help 14335.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps collision detectors; anything else is ignored.
    void set_object(GObject* object) override;
    /// The detector's lands selected, its height, the label "Height above
    /// selected surfaces".
    void set_data(PEPage& page) override;
    /// The height and the chosen lands to the detector, its last lift 0.
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    CameraCollisionDetector* detector() const;
    G_DECLARE_META()
};

/// Dialog 14095.
class CameraFollowingRoadPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    CameraFollowingRoadPage(CameraFollowingRoadHandler* handler, CWnd* parent);
    ~CameraFollowingRoadPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// "Build Camera Path!": the page applied, then, after the question,
    /// the path built.
    void OnBuildPath();
    GListBoxCtrl& roads() { return m_roads; }

private:
    CameraFollowingRoadHandler* m_handler;
    GListBoxCtrl m_roads;
};

/// Dialog 14094: the edits over the drawing that labels them.
class CameraPathAlongRoadPage : public PEPage
{
public:
    explicit CameraPathAlongRoadPage(CWnd* parent);
    ~CameraPathAlongRoadPage() override;
    void DoDataExchange(CDataExchange* dx) override;

    /// The file that replaces the built-in drawing when present.
    static constexpr const char* kPictureFile = "CameraPathAlongRoad.bmp";
    static constexpr double kMaxHeight = 1e9, kMaxOffset = 1000000;

    GDouble height = 0, offset = 0, angle = 0, shift = 0.5;
    int link = 0, unused = 0;

private:
    GBitmapStretcher m_picture;
    GNumEditCtrl m_angle, m_height, m_shift, m_offset;
    GCheckBoxCtrl m_link, m_unused;
};

/// Dialog 14092.
class CameraKeyframesAlongRoadPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    CameraKeyframesAlongRoadPage(CameraKeyframesAlongRoadHandler* handler, CWnd* parent);
    ~CameraKeyframesAlongRoadPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// "Total frames" and "Last Frame" from the other fields.
    void compute();
    /// A typed value recomputes the read-only fields.
    void OnValueChanged();

    /// "Max" when the animator has no road.
    static constexpr int kDefaultCells = 10;

    int cells = 0, each = 0, frames = 0, total = 0, start = 0, last = 0, reversed = 0;

private:
    CameraKeyframesAlongRoadHandler* m_handler;
    GNumEditCtrl m_each, m_frames, m_start;
    GCheckBoxCtrl m_reversed;
    bool m_exchanging = false;
};

/// The keys of a camera and its target along a road.
class CameraPathAlongRoad
{
public:
    /// One stretch of the road, in the road's coordinates.
    struct Cell
    {
        Vector3D start, end;
        /// The stretch itself, and across the road as long as it is wide.
        Vector3D along, across;
    };
    struct Key
    {
        long frame;
        Vector3D camera, target;
    };

    /// The numbers of the cells used of `count` with each `nth`: the first,
    /// the last and those between whose number is a multiple of nth.
    static std::vector<int> UsedCells(int count, int nth);
    /// The keys of the cells (used ones only), in the road's coordinates.
    static std::vector<Key> Keys(const std::vector<Cell>& cells, const CameraAlongRoadAnimator& a);
    /// The road's cells in the animator's order and thinning.
    static std::vector<Cell> CellsOf(Road& road, const CameraAlongRoadAnimator& a);
    /// Replaces the keys of [S, E] on both tracks in one undo step, then
    /// records the camera at the road's vista points. False when nothing
    /// changed.
    static bool Build(CameraAlongRoadAnimator& animator, Camera& camera);
};
