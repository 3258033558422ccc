// The sky and a cloud layer in the property editor: the sky's node with a
// title page (14146), its preview and the nodes of its gradient, clouds,
// stars and drift; the sky's gradient page (CSkyGradientEditor on 14188)
// with the gradient's depth and the horizon's angle; and the cloud layer's
// node with its preview.
//
//   GSkyEditorHandler (NewSkyWithClouds)   GCloudsEditorHandler (Clouds)
//     GSkyHandler        14188               GCloudsLayerHandler  14110
//     GCloudsHandler     14151                 noise, colours
//       noise, colours                       GCloudsBlowingHandler 14067
//     GStarsHandler      14170
//     GCloudsBlowingHandler 14067
#pragma once

#include "app/nature/GradientHandler.h"
#include "app/object_nodes/ObjectHandlers.h"

class GSkyHandler : public GEditorHandler
{
public:
    /// A CSkyGradientEditor of 50 slots.
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// A sky, with its gradient's track; anything else none.
    void set_object(GObject* object) override;
    /// 0 switches the gradient's drawing; the answer is 1 while it is off.
    int turn_off(int mode) override;
    void set_track(GOrderColorAnimationTrack* track) { m_gradient.set_track(track); }

    G_DECLARE_META()

private:
    GradientPageSnapshot m_gradient;
};

class GSkyEditorHandler : public ModifyObjectHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The sky alone in the preview window.
    void OnPePreview();
    /// Moving, scaling, rotating, duplicating and the position track are
    /// not offered for a sky.
    void OnUpdateModificationCommands(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class GCloudsEditorHandler : public ModifyObjectHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void OnPePreview();
    void OnUpdateManipulationCommands(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
