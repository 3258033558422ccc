// A scene light in the property editor. The light's node shows no page of
// its own; below it stand, in order, its parameters (kind, colour,
// intensity, the cone's falloff and hotspot, targeting, the cone shown),
// its position and target, the objects it excludes, the shadow nodes of
// its kind (ShadowHandlers.h) and the nodes of its base class. Spot lights
// and kind 3 load the "Spot Light" tool bar.
//
// Typed values are the framework's undoable control commands; switching
// the targeting and changing the kind are compound undo steps of their own
// that select the light again, so that its tree is rebuilt for the new
// state. The pages follow changes made elsewhere (a drag in a view port)
// while they are shown, but not while they apply their own values.
//
// `GUniformLightSource3DHandler` (on `ProjectorManagerEditorHandler`, registered for
// `UniformLightSource3D`) shows no page (a spot light's tree and parameters page:
// `build/screenshots/light-editor.png`); its children are, in order:.
//
// The parameters page keeps falloff and hotspot in step inside its data exchange: the angle just
// typed wins and both edits show the result; the list's kind hides "Targeted" and "Show cone"
// (point) and the cone (all but spot). The pages refresh from call-backs (the projector managers'
// list, and reason 7 of `G3D_Object` for a moved light or target) only while shown and not busy
// applying. "Targeted" and the kind list (on close-up) are compound steps: `SwitchTargetingCommand`
// (off first when "Point" is chosen for a targeted light), `SwitchLightTypeCommand`, and the light
// selected again (taken out of the selection first only when it is in it, since a selection command
// that changes nothing fails the whole step), so that the tree is rebuilt for the new state.
// Entering a position changes only the light's translation; rotation and scale stay.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/meshes/MeshHandlers.h"
#include "scene3d/module/Forward.h"

class GUniformLightSource3DHandler : public ProjectorManagerEditorHandler
{
public:
    void set_object(GObject* object) override;
    /// Parameters, position, excluded objects, the shadows by kind, then
    /// the base's nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Kinds 2 and 3 only.
    void load_toolbar(GToolBarLoader& loader) override;

    G_DECLARE_META()
};

/// Dialog 14160. Falloff and hotspot in degrees, 0 to 180; the one typed
/// last wins when the hotspot would exceed the falloff.
class CUniformLightGeneralDialog : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CUniformLightGeneralDialog(CWnd* parent);
    ~CUniformLightGeneralDialog() override;

    BOOL OnInitDialog() override;
    /// The page read, filled from the light and written; nothing while
    /// busy.
    void update_fields();
    /// "Targeted" clicked: a compound step when the state changes.
    void OnCheckTargeted();
    /// The kind list closed: a compound step when another kind is chosen.
    void OnChangeLightType();

    GEditorHandler* handler = nullptr;
    bool busy = false;
    GNumEditCtrl m_intensityEdit;
    GNumEditCtrl m_hotspotEdit;
    GNumEditCtrl m_falloffEdit;
    GColorButtonCtrl m_color;
    GDouble falloff = 0;
    GDouble hotspot = 0;
    GDouble intensity = 0;
    GCheckBoxCtrl m_showConeCheck;
    CButton m_targetedButton;
    CComboBox m_kindList;
    CStatic m_falloffLabel;
    CStatic m_hotspotLabel;
    int show_cone = 0;
    int targeted = 0;
    /// The kind the list shows.
    int kind = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    UniformLightSource3D* light() const;
    static void OnLightChanged(GCallBackReason reason, void* sender, void* data);
};

/// Dialog 14731: the light's position and its target's, both in the light's
/// parent frame.
class CUniformLightPositionDialog : public PEPage
{
public:
    explicit CUniformLightPositionDialog(CWnd* parent);
    ~CUniformLightPositionDialog() override;

    void update_fields();

    GEditorHandler* handler = nullptr;
    bool busy = false;
    bool targeted = false;
    int kind = 0;
    GNumEditCtrl m_edits[6];
    /// Position X, Y, Z, then target X, Y, Z.
    GDouble values[6];
    CStatic m_targetLabel;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    static void OnMatrixChanged(GCallBackReason reason, void* sender, void* data);
};

class GUniformLightParametersHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// Colour, intensity and, for spot lights, falloff and hotspot.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// 14115.
    unsigned get_menu_idr() override;
    /// Switches the light (1 asks); 1 when it is off.
    int turn_off(int mode) override;
    G_DECLARE_META()
};

class GUniformLightPositionHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    /// Only the translation of the light (and of its target) changes.
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The position, and the target's while the light aims at it.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};
