// Editing a cascade: the undoable pick of its river (the river binding of
// the waterfall plug-in with the cascade as its target), the editor
// handler of the cascade's node and its page, on which the user picks the
// river, moves the waterfall's centre across the river's end, places the
// waterfall and adds or removes the river's tongue.
//
// The editing (`RarazorEditing.h`): `AssignRiverCommand` and `AssignRiverContext`, the waterfall
// plug-in's river pick with the cascade as its target, `SimpleCascadeEditorHandler` and
// `SimpleCascadePage` (dialog 104: the pick, the two sliders over the control's own range, "Locate
// the Waterfall" adding the tongue once or removing it by an `AddExternalModifierCommand`); strings
// 1 and 64500; `rarazor_page_app` shows the cascade's page and the waterfall's Physics and Waves
// pages on an Xvfb screen (`rarazor-page.png`, `cataract-page-physics.png`,
// `cataract-page-waves.png`), and a rendering of a river bent into its waterfall is kept as
// `rarazor-cascade.png`.
#pragma once

#include "plugins/Cataract/RiverAssignment.h"

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ExternalModifierHandlers.h"

class RiverSurface;
class RiverTail;
class SimpleCascade;

class AssignRiverCommand : public RiverAssignCommand
{
public:
    RiverSurface* river_of(GObject* object) const override;
    APP_ACTION_FRAME()

protected:
    bool bind(GObject* object, RiverSurface* river) override;
};

class AssignRiverContext : public RiverAssignContext
{
public:
    GString getDefaultContext() const override { return GString("AssignRiverContext"); }
    APP_ACTION_FRAME()

protected:
    RiverAssignCommand* new_command() const override { return new AssignRiverCommand; }
};

class SimpleCascadePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit SimpleCascadePage(CWnd* parent);
    ~SimpleCascadePage() override;

    void DoDataExchange(CDataExchange* dx) override;

    /// The sliders' positions over their range: the centre offset -1 ... 1
    /// and the tongue length 0 ... 1, and back (truncated).
    double centre_offset() const;
    double tongue_length() const;
    void show_centre_offset(double offset);
    void show_tongue_length(double length);
    /// The first tongue of the river, or null.
    static RiverTail* TailOf(RiverSurface& river);

    /// "Select  Vevuz": the river pick with the cascade as its target.
    void OnSelectRiver();
    /// "Locate the Waterfall": places the owner, then adds the tongue when
    /// ticked and missing, or removes it when unticked, by a command.
    void OnLocate();
    /// At the end of a slider's scroll: the tongue's length or the
    /// cascade's centre offset follow it.
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);

    GCheckBoxCtrl tongue;
    GSliderCtrl length_slider;
    GSliderCtrl offset_slider;
    RiverSurface* river = nullptr;
    SimpleCascade* cascade = nullptr;
    int tongue_check = 0;
};

class SimpleCascadeEditorHandler : public AbstractExtModifierHandler
{
public:
    /// The page on dialog 104 of the module, with the cascade and its river.
    PEPage* get_editor(CWnd* parent) override;
    /// 0 without a cascade or when the exchange fails; else the page's
    /// river, offset, length and tongue switch into the cascade, 1.
    int get_data(PEPage& page) override;
    /// The cascade into the page, the river's label beside the button.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};
