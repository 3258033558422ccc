// The rainbow's node in the property editor (ZivaBowEditorHandler, with a
// preview of the rainbow before the scene's sky) and its pages: its
// gradient (the colour-gradient page with "Swap colors" and "Default
// gradient", each an undoable step), its parameters (radius and
// width as lengths in the rainbow's own scale, angles and fades in degrees
// from 0 to 180, opacity and border factor from 0 to 1), each field bound
// to its track; and its behaviour (fixed destination, the destination
// taken from the first view port, the board's shaders).
//
// Its node `ZivaBowEditorHandler` (registered as the bow's editor: the renderable object's
// children, then its three pages; the preview of the bow and the scene's first sky,
// software-rendered; rotation not offered) and its pages: `ZivaBowHandler` (parameters, lengths in
// the bow's own scale, angles 0–180 and factors 0–1 refused beyond with the bow unchanged, fields
// bound to tracks, eight curve-editor entries), `RainbowGradientHandler` (the application's
// gradient handler on the module's dialog 101, whose "Swap colors" and "Default gradient" are each
// one undoable `RainbowGradientCommand`), `ZivaBowBehaviourHandler` (fixed destination, depth of
// the centre in the first view port); kept picture `rainbow-page.png` (the gradient page beside the
// preview).
#pragma once

#include "app/controls/ControlCommands.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/nature/CGradientEditor.h"
#include "app/nature/GradientHandler.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GNumEdit.h"

class ZivaBow;
class ZivaBowHandler;
class ZivaBowBehaviourHandler;

class ZivaBowParametersPage : public PEPage
{
public:
    explicit ZivaBowParametersPage(CWnd* parent);

    GDouble m_radius, m_width;
    double m_start_angle = 0, m_stop_angle = 0, m_start_fade = 0, m_end_fade = 0;
    double m_opacity = 0, m_border = 0;

    /// The edits by control id, for the tracks.
    GNumEditCtrl* edit(int id);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    GBitmapStretcher m_picture;
    GNumEditCtrl m_radiusEdit, m_widthEdit, m_startAngleEdit, m_stopAngleEdit, m_startFadeEdit,
        m_endFadeEdit, m_opacityEdit, m_borderEdit;
};

class ZivaBowHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The eight tracks for the curve editor, labelled, lengths without an
    /// upper limit, angles from 0 to 180, factors from 0 to 1.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class ZivaBowBehaviourPage : public PEPage
{
public:
    ZivaBowBehaviourPage(ZivaBowBehaviourHandler& handler, CWnd* parent);

    int m_apply_shaders = 0;
    int m_fixed = 0;
    GDouble m_destination;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFixedClicked();
    void OnFixFromViewport();
    DECLARE_MESSAGE_MAP()

private:
    ZivaBowBehaviourHandler& m_handler;
    GNumEditCtrl m_destinationEdit;
};

class ZivaBowBehaviourHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class RainbowGradientHandler;

/// The rainbow's node: the renderable object's children, then its
/// parameters, gradient and behaviour.
class ZivaBowEditorHandler : public RenderableObjectEditorHandler
{
public:
    /// Only a rainbow; anything else leaves the handler as it was.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The rainbow and the scene's first sky in the preview window.
    void OnPePreview();
    /// A rainbow faces the camera: it is not rotated.
    void OnUpdateRotate(CCmdUI* ui);
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// The gradient page (dialog 101): the gradient editor and two buttons.
class RainbowGradientPage : public CGradientEditor
{
    DECLARE_MESSAGE_MAP()
public:
    explicit RainbowGradientPage(CWnd* parent);
    void set_handler_of_buttons(RainbowGradientHandler* handler);

protected:
    void OnSwapColors();
    void OnDefaultGradient();

private:
    TGPointer<RainbowGradientHandler> m_buttons;
};

/// The rainbow's gradient: the application's gradient handler on the
/// module's page.
class RainbowGradientHandler : public GGradientHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// The rainbow whose gradient this is (the parent node's object).
    ZivaBow* rainbow() const;
    G_DECLARE_META()
};

/// A gradient the page's buttons gave the rainbow, as one undoable step:
/// the gradient before and after.
class RainbowGradientCommand : public GeneralControlCommand
{
public:
    RainbowGradientCommand();
    void set_gradients(const OrderedColorCollection& before, const OrderedColorCollection& after);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()

private:
    bool apply(const OrderedColorCollection& gradient);
    OrderedColorCollection m_before, m_after;
};
