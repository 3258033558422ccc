// The surf's pages: a river's surf with its wave bunching, backward flow
// (with the wet sand's material), Surf Manager and area; a sea's surf with
// its wave bunching, breakers and their velocities. The pages are tables
// of their dialogs' controls (WaterNumbersPage).
#pragma once

#include "plugins/Vevuz/PerturbationPages.h"

#include "app/object_nodes/ExternalModifierHandlers.h"

/// "Surf" of a river, with its area, wave bunching, Surf Manager and
/// backward flow under it.
class SurfOnRiverSurfaceHandler : public AbstractExtModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    /// Switching a disabled surf of a river on marks the river first.
    int turn_off(int query) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class FiniteFrontsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Backward Flow": the wet sand's speeds and switch, and the smoothing
/// of the landscape under the surf as one undoable step.
class FoamParticlesHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void OnSmooth();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// "Surf Manager": one strength from quiet to storm, applied as one
/// undoable step.
class SurfWizardHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    /// The strength follows the slider at once.
    void OnSlider();
    /// The Surf Manager's values as one SurfWizardCommand.
    void OnApply();

    G_DECLARE_META()
};

/// "Surf on Sea", with its wave bunching and breakers under it. Values
/// reach the sea's surf only while it is bound to a sea.
class SurfOnSeaHandler : public AbstractExtModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    int turn_off(int query) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class WaveFrontHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};

/// "Breakers": the sea surf's droplets, their colour and opacity.
class WaterDroppletsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class DroppletVelocityHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    G_DECLARE_META()
};
