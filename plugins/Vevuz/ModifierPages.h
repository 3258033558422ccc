// The pages of the river's modifiers and of floating objects: a boat's
// wake with its foamy trace, the area of the river a modifier works in, and
// an object floating on a river with its extra animations. Typed values
// reach the object only through each handler's get_data.
#pragma once

#include "plugins/Vevuz/RiverPages.h"

#include "app/object_nodes/ExternalModifierHandlers.h"

class G3D_Object;
class RiverSurfaceModifier;
class SwimmingObject;
class WakeTraceOnRiver;

/// Dialog 14369: the wake's waves, its boat and the automatic tuning.
class WakeTracePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit WakeTracePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The period follows the spacing and speed while they are typed.
    void OnSpacingOrSpeedChanged();
    /// The boat is picked in a view.
    void OnSelectObject();
    /// Fits spacing, speed and generation period as one undoable step.
    void OnAutoTuning();

    WakeTraceOnRiver* wake = nullptr;
    G3D_Object* boat = nullptr;
    GDouble amplitude, spacing, speed, period, flow, generation, every_nth;
    int ignore_flow = 0;
    CString boat_label;

private:
    GNumEditCtrl m_amplitude, m_spacing, m_speed, m_generation, m_everyNth;
    GCheckBoxCtrl m_ignoreFlow;
};

/// Dialog 14377: the foamy trace behind the boat.
class FoamRegionPage : public PEPage
{
public:
    explicit FoamRegionPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    GDouble length, width;
    int enabled = 0;

private:
    GNumEditCtrl m_length, m_width;
    GCheckBoxCtrl m_enabled;
};

/// Dialog 14374: the area of the river a modifier works in and its mesh
/// multiplier.
class SelectAreaOnMeshPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit SelectAreaOnMeshPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// The step in the area follows the typed multiplier.
    void OnMultiplierChanged();
    void show_step(double factor);

    double river_step = 0;
    GDouble multiplier;
    GComboBoxCtrl areas;

private:
    GNumEditCtrl m_multiplier;
};

/// Dialog 14368: the water level, the speed and the frame interval of a
/// floating object.
class SwimmingInRiverPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit SwimmingInRiverPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// Outside the interval, binds the object to the river under it again.
    void OnAssignInitialPosition();

    TGPointer<SwimmingObject> object;
    GDouble level, speed, from, to;
    GNumEditCtrl m_level, m_speed, m_from, m_to;
};

/// Dialog 14371: the kind of procedural animation, swaying and turning.
class ExtraAnimationsPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit ExtraAnimationsPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// Swaying with every kind but vertical displacement, turning with
    /// uniform rotation only.
    void enable_by_type();
    void OnTypeChanged();

    int type = -1;
    GDouble rolling, pitching, period, rotation;
    GNumEditCtrl m_rolling, m_pitching, m_period, m_rotation;

private:
    GRadioButtonCtrl m_vertical, m_along, m_constant, m_uniform;
};

/// "Wake Trace": the wake's page, then its area and its foamy trace.
class WakeTraceOnRiverHandler : public AbstractExtModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class WakeFoamHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Select Area" of any river modifier.
class SelectAreaOnMeshHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Swimming in Vevuz", with its extra animations under it.
class SwimmingObjectHandler : public AbstractExtModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Water Level", "Procedural Animation from" and "... to".
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class SwimmingExtraAnimationsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Rolling" and "Pitching" in degrees, "Swaying Period" in frames.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
