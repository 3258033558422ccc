// The road template line's nodes:
//
//   handler                                  object          page
//   RoadTemplateHandler                      the line        none; tool bar 57350
//     StretchedObjectsTemplateEditorHandler  the line        the line page
//     PedestrianGeodesicCurveHandler         the line        the path page (14179)
//     SelectExcludedLandHandler              the line        the lands it leaves alone
//
// The path page's "Build NEW road!" starts a road along the line, one undo
// step.
#pragma once

#include "app/editor/PEPage.h"
#include "app/object_handlers/SkeletonLineHandlers.h"
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/module/Forward.h"

class RoadTemplateHandler : public SkeletonLineHandler
{
public:
    /// The common nodes, the line page of a road template, the path page,
    /// the excluded lands.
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
    RoadTemplateLine* line() const;
    G_DECLARE_META()
};

/// Dialog 14179.
class PedestrianGeodesicCurvePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    PedestrianGeodesicCurvePage(PedestrianGeodesicCurveHandler* handler, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    /// A road along the handler's template line, as a child of it.
    void OnBuildNewRoad();

    GDouble lambda;
    unsigned refine = 0, current = 0, final_count = 0;
    int bypass_water = 0, vista_segments = 0, each_frame = 0, lock_curve = 0;

private:
    PedestrianGeodesicCurveHandler* m_handler;
    GNumEditCtrl m_lambda, m_refine;
    CSliderCtrl m_slider;
};
