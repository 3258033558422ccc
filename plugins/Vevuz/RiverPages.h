// A river in the property editor: the root node "Vevuz" with its colour,
// the landscape and water level, the shores, the mesh settings, the frame
// rate and the flow parameters with the speed profile under them. Typed
// values reach the river only through each handler's get_data, after the
// page's checks; only the mesh step applies while it is typed.
#pragma once

#include "plugins/Vevuz/VevuzModule.h"

#include "app/controls/PageControls.h"
#include "app/controls/SplineEditor.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "gui/dialogs/GNumEdit.h"

class ProjectableBrokenLine3D;
class RiverSurface;
class ZMatrix;

namespace RiverPageText
{
/// A speed below this computes no period.
constexpr double kLeastSpeed = 1e-12;
/// Degrees per radian, computed once.
extern const double kDegreesPerRadian;
/// The child, bound to the object, appended to the node's children.
void AppendChild(GEditorHandlerCollection& children, GEditorHandler* child, GObject* object);
/// Empty, "-", "-0", "-0," and "-0." are numbers still being typed.
bool is_incomplete_number(const char* text);
/// A computed value as a read-only field shows it: two decimals.
double two_decimals(double value);
/// The value in the read-only field, "%.2lf" of its two decimals.
void ShowTwoDecimals(CWnd& page, int id, double value);
/// A numeric edit exchanged as a double, checked within [lo, hi].
void NumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double lo,
                    double hi);
/// A number without a range check.
void FreeNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value);
void Enable(CWnd& page, int id, bool on);
/// The edit's text as a number; false while it is still being typed.
bool TypedNumber(CWnd& page, int id, double& value);
/// The page made on the module's dialog, or null (and the page deleted).
template <class Page> Page* PageOn(Page* page, unsigned dialog, CWnd* parent)
{
    if (!page->Create(g_hVevuzModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}
} // namespace RiverPageText

/// Dialog 14084: the landscape the river belongs to and its water level.
class HeightAboveSurfacePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit HeightAboveSurfacePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The height above the selected landscape follows the typed level.
    void OnLevelChanged();
    ZMatrix* selected_land();

    GDouble level, above_land;
    GListBoxCtrl lands;

private:
    GNumEditCtrl m_levelEdit;
};

/// Dialog 2264: the two shores, their tensions and the spline segments.
class ChannelDefinitionPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit ChannelDefinitionPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    void OnLeftShore();
    void OnRightShore();
    void OnReverseFlow();
    void OnClearShores();
    /// "Clear Shores" with a shore, "Reverse Flow" with both.
    void enable_buttons();

    RiverSurface* river = nullptr;
    ProjectableBrokenLine3D* left = nullptr;
    ProjectableBrokenLine3D* right = nullptr;
    CString left_label, right_label;
    GDouble left_tension, right_tension, segments;

private:
    void pick_shore(int side);
    GNumEditCtrl m_leftTension, m_rightTension, m_segments;
};

/// Dialog 14376: the mesh step and how the mesh is drawn.
class RiverSettingsPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit RiverSettingsPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The step reaches the river while it is typed, once it is a number
    /// of at least the least step.
    void OnMeshStepChanged();
    void OnWireOrAuto();
    void enable_details();

    RiverSurface* river = nullptr;
    GDouble mesh_step, details;
    int vertices = 0, wire = 0, automatic = 0, invisible = 0;

private:
    GNumEditCtrl m_meshStep, m_details;
    GCheckBoxCtrl m_wire, m_auto, m_invisible;
};

/// Dialog 14370: the time scale of the procedural animation.
class FrameRateControlPage : public PEPage
{
public:
    explicit FrameRateControlPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    GDouble time_scale{1.0};

private:
    GNumEditCtrl m_timeScale;
};

/// Dialog 2263: the flow speed, the ripples and how they are drawn.
class FlowParametersPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit FlowParametersPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The period with mesh waves, the spacings with shader waves.
    void enable_by_type();
    void OnTypeChanged();

    GDouble max_speed, amplitude, across, along, period, seed{2718281828.0};
    int type = -1;

private:
    GNumEditCtrl m_maxSpeed, m_amplitude, m_across, m_along, m_period, m_seed;
    GRadioButtonCtrl m_mesh, m_shader;
};

/// Dialog 14379: the speed profile's graph and its tension.
class SpeedProfilePage : public PEPage
{
public:
    explicit SpeedProfilePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    SplineEditor graph;
    GDouble tension;

private:
    GNumEditCtrl m_tension;
};

/// Dialog 14384: the button that starts the river wizard on the river.
class CreateRiverWizardPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    CreateRiverWizardPage(RiverSurface* river, CWnd* parent);
    void OnStartWizard();
    void enable_start();

    RiverSurface* river;
};

/// "Vevuz": the river's root, with no page of its own. Moving, scaling,
/// rotating, duplicating and the trajectory are off for a river.
class StreamcourseEditorHandler : public ModifyObjectHandler
{
public:
    void set_object(GObject* object) override;
    void load_toolbar(GToolBarLoader& loader) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void OnUpdateDisabled(CCmdUI* ui);
    void OnUpdateAreaCreation(CCmdUI* ui);
    void OnAreaCreation();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// The base of the river's pages' handlers: they keep only a river.
class RiverPageHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    RiverSurface* river() const;

    G_DECLARE_META()
};

class SelectLandscapeHandler : public RiverPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};

class StreamcourseHandler : public RiverPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};

class RiverSettingsHandler : public RiverPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};

class RiverFrameRateHandler : public RiverPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;

    G_DECLARE_META()
};

class FlowParametersHandler : public RiverPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The speed profile.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

/// The river's speed profile; anything but a simple spline is ignored.
class SpeedProfileHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// Built by class name only; a non-river object clears it.
class CreateRiverWizardHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
