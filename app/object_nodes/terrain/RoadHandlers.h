// The nodes of road template lines, roads and the road-on-mesh shader:
//
//   handler                                  object          page
//   RoadTemplateHandler                      the line        none; tool bar 57350
//     StretchedObjectsTemplateEditorHandler  the line        the line page
//     PedestrianGeodesicCurveHandler         the line        the path page (14179)
//     LandSelectorHandler                    the line        the lands to align with
//   RoadHandler                              the road        none; the plant tool bar
//     RoadBasicParametersHandler             the road        the road page (14089)
//     MaterialsTableEditorHandler            its materials
//     ExternalModifiersHandler               the road
//   RoadOnMeshShaderHandler                  the shader      the text page (14091)
//
// The path page refines the line (each pass nearly doubles its nodes) and
// optimises it between walking time and effort, one undo step a build;
// "Build NEW road!" starts a road along the line, one undo step.
//
// A road is built in two stages. A road template line is refined against the lands it aligns with:
// "Build path" runs N passes, each a subdivision (an open line of n nodes becomes 2n − 1) and an
// optimisation between walking time and effort, as one `BuildPathCommand` that keeps the old and
// new node positions; the page refuses an N that would take the line past its 65535 nodes, and an
// Escape stops the build before its next pass. A `Road` is then laid along the line as a chain of
// cells, one per stretch between road points: each cell has a start and an end point, axis 0 along
// the stretch and axis 1 across the road, as long as the road is wide.
//
// The road template line's node (`RoadTemplateHandler`, registered for `RoadTemplateLine`: the road
// template's line page, the path page, the lands it leaves alone) and the path page
// (`PedestrianGeodesicCurvePage`, dialog 14179: trade-off, water flag, node counts; "Build NEW
// road!" runs a `CreateRoadCommand` with the line as parent and template, one undo step).
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/SkeletonLineHandlers.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/TGVector.h"
#include "gui/dialogs/GNumEdit.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class RoadTemplateHandler : public SkeletonLineHandler
{
public:
    /// Keeps template lines only.
    void set_object(GObject* object) override;
    /// The common nodes, the line page of a road template, the path page,
    /// the lands to align with.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class PedestrianGeodesicCurveHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The trade-off and the water flag to the line.
    int get_data(PEPage& page) override;
    /// The line's nodes, trade-off and water flag.
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    RoadTemplateLine* line() const;
    G_DECLARE_META()
};

/// Dialog 14179.
class PedestrianGeodesicCurvePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    PedestrianGeodesicCurvePage(PedestrianGeodesicCurveHandler* handler, CWnd* parent);

    /// Loading shows the trade-off in hundredths (the slider's steps).
    void DoDataExchange(CDataExchange* dx) override;
    /// A road along the handler's template line, as a child of it.
    void OnBuildNewRoad();
    /// Refined N times and optimised, one undo step; then N is 0.
    void OnBuildPath();
    /// The page applied, then the line optimised as it is, one undo step.
    void OnOptimizeNow();
    void OnLambdaChanged();
    void OnRefineChanged();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);

    /// The node count after n passes over a line of `count` nodes.
    static unsigned long FinalCount(unsigned long count, unsigned n);
    /// The most passes that keep a line of `count` nodes within a line's
    /// node count.
    static unsigned MaxRefinements(unsigned long count);

    unsigned refine = 0;
    GDouble lambda;
    int bypass_water = 0, vista_segments = 0, each_frame = 0, lock_curve = 0;
    unsigned current = 0, final_count = 0;

private:
    /// The path command with the page's settings, run.
    void run_build(bool refining);

    PedestrianGeodesicCurveHandler* m_handler;
    bool m_lambdaTyped = false;
    GCheckBoxCtrl m_bypassCheck, m_vistaCheck, m_eachFrameCheck, m_lockCheck;
    CButton m_build, m_newRoad, m_optimize;
    GSliderCtrl m_slider;
    GNumEditCtrl m_lambda, m_refine;
};

/// Refines and optimises a template line; undo puts the nodes back as
/// they were, their number too.
class BuildPathCommand : public GeneralCommand
{
public:
    /// The mask of a build, and of its undo and redo.
    static constexpr unsigned long kBuildMask = 0x3E, kUndoMask = 0x403E;

    BuildPathCommand();
    ~BuildPathCommand() override;
    /// Keeps the line and the positions of its nodes.
    void set_line(RoadTemplateLine* line);
    void set_refine(bool on, int passes)
    {
        m_refine = on;
        m_passes = passes;
    }
    void set_snap_to_ends(bool on) { m_snap = on; }

    /// Fails when the line is gone.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    /// The line's nodes replaced by `points`; false when it is gone.
    bool restore(const TGVector<Vector3D>& points);
    static void TakePoints(RoadTemplateLine& line, TGVector<Vector3D>& points);

    TGPointer<RoadTemplateLine> m_lineRef;
    RoadTemplateLine* m_line = nullptr;
    TGVector<Vector3D> m_old{4}, m_new{4};
    int m_passes = 0;
    bool m_snap = false, m_refine = false;
};

class RoadHandler : public PlantHandler
{
public:
    /// Scene objects, as the modifying handler keeps them.
    void set_object(GObject* object) override;
    /// The road page, the road's materials, the external modifiers.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class RoadBasicParametersHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The page to the road; a new width, mound width, speed limit or
    /// steps height marks the road for rebuilding.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    Road* road() const;

    /// km/h to m/s.
    static constexpr double kKmhToMs = 0.2777777777777778;
    /// m/s to km/h.
    static constexpr double kMsToKmh = 3.6;

    G_DECLARE_META()
};

/// Dialog 14089.
class RoadBasicParametersPage : public PEPage
{
public:
    explicit RoadBasicParametersPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    int smooth_end = 0, smooth_start = 0;
    GDouble mound_width, road_width, height, sidewalk;
    unsigned density = 0;
    /// The speed limit in km/h.
    GDouble steps, speed, critical_opacity;

    GNumEditCtrl& width_edit() { return m_width; }
    GNumEditCtrl& mound_edit() { return m_mound; }
    GNumEditCtrl& height_edit() { return m_height; }
    GNumEditCtrl& opacity_edit() { return m_opacity; }

private:
    GCheckBoxCtrl m_endCheck, m_startCheck;
    GNumEditCtrl m_opacity, m_density, m_steps, m_speed, m_width, m_mound, m_sidewalk, m_height;
};

class RoadOnMeshShaderHandler : public ShaderEditorHandler
{
public:
    /// The page of one text on dialog 14091.
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};
