// The pages of the conditions that confine scattered objects: where they
// may be (PlacingConditionsDialog: a band of heights, a band of slope
// angles and a sector of slope exposures, with the terrain's range shown
// beside the heights) and what they keep away from (DistribCondPEPage: the
// areas and scene objects marked in a scene tree and a radius). The pages
// hold values only; their owners' handlers copy them to and from the
// conditions.
//
// The exported pages of the conditions that confine scattered objects: the placing conditions
// (`PlacingConditionsDialog`: heights, slope angles and slope exposure over the picture
// "PlacingConditions.bmp", the azimuth an arrow edit) and the distribution conditions
// (`DistribCondPEPage`: marked areas and objects in a scene tree and a radius); they hold values
// only, their handlers belong to the nature editors and the plug-ins.
#pragma once

#include "app/browsers/SceneTreeCtrl.h"
#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GNumEdit.h"

class PlacingConditionsDialog : public PEPage
{
    DECLARE_DYNAMIC(PlacingConditionsDialog)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr double kMaxAzimuth = 360.0;
    static constexpr double kMaxSlopeAngle = 180.0;
    static constexpr double kMaxThreshold = 90.0;

    /// Owners pass a null parent and create the window on the placing
    /// conditions' dialog.
    explicit PlacingConditionsDialog(CWnd* parent);
    ~PlacingConditionsDialog() override;

    /// A click on "Ignore All" greys or frees the edits at once.
    void OnIgnore();

    GCheckBoxCtrl m_ignoreCheck;
    GArrowEdit m_azimuthEdit;
    CEdit m_lowestTerrainEdit;
    CEdit m_highestTerrainEdit;
    GNumEditCtrl m_thresholdEdit;
    GNumEditCtrl m_minHeightEdit;
    GNumEditCtrl m_minSlopeEdit;
    GNumEditCtrl m_maxHeightEdit;
    GNumEditCtrl m_maxSlopeEdit;
    GNumEditCtrl m_azimuthRangeEdit;
    GBitmapStretcher m_picture;

    int m_ignore = 0;
    GDouble m_azimuth = 0;
    GDouble m_azimuthRange = 0;
    GDouble m_maxSlopeAngle = 0;
    GDouble m_maxHeight = 0;
    GDouble m_minSlopeAngle = 0;
    GDouble m_minHeight = 0;
    GDouble m_highestTerrainHeight = 0;
    GDouble m_lowestTerrainHeight = 0;
    GDouble m_threshold = 0;

protected:
    /// Loading enables the nine edits exactly when the flag is clear.
    void DoDataExchange(CDataExchange* dx) override;
};

class DistribCondPEPage : public PEPage
{
    DECLARE_DYNAMIC(DistribCondPEPage)
public:
    static constexpr double kMaxRadius = 10000.0;

    explicit DistribCondPEPage(CWnd* parent);
    ~DistribCondPEPage() override;

    /// The tree shows the scene without acting on it, all expanded.
    BOOL OnInitDialog() override;

    GNumEditCtrl m_radiusEdit;
    /// The marks are read and set by the owner through the tree.
    GSceneTreeCtrl m_tree;
    GCheckBoxCtrl m_ignoreCheck;
    int m_ignore = 0;
    GDouble m_radius = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
