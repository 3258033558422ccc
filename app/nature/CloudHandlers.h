// The clouds, stars and cloud drift in the property editor: the pages of
// the sky's cloud depth (14151), a cloud layer's altitude (14110), the
// stars (14170) and the drift of a cloud noise (14067, CCloudsBlowingDialog),
// their handlers, and the drift preview that plays the clouds' motion in
// the preview window on the animator bar's player thread.
//
//   handler                  object              children
//   GCloudsHandler           NewSkyWithClouds    cloud noise, cloud colours
//   GCloudsLayerHandler      Clouds              cloud noise, cloud colours
//   GStarsHandler            NewSkyWithClouds
//   GCloudsBlowingHandler    CloudsNoise
//
// Previews stop before what they animate is destroyed: the sky, a layer
// or a noise on its way out stops a drift preview of its noise first and
// waits for the player thread (CloudsNoiseGuard).
#pragma once

#include "app/controls/TablePages.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/GEditorHandler.h"
#include "app/nature/CCloudsBlowingDialog.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

MRV_DECLARE_TABLE_PAGE(CCloudsCommonDialog)
MRV_DECLARE_TABLE_PAGE(ccloudslayerdialog)
MRV_DECLARE_TABLE_PAGE(CStarsGeneratorDialog)

/// The preview window's view port set to show `object` alone in software
/// rendering; a camera without a view angle looks from the origin along x.
/// Null without a preview window or its view port.
WorldViewPort* PreviewAlone(G3D_Object& object);

class GCloudsHandler : public TableObjectHandler<CopyPasteHandler, NewSkyWithClouds>
{
public:
    unsigned get_menu_idr() override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// 0 switches the clouds; the answer is 1 while they are off.
    int turn_off(int mode) override;
    /// The sky's cloud noise and its cloud colours with their track.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class GCloudsLayerHandler : public TableObjectHandler<CopyPasteHandler, Clouds>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class GStarsHandler : public TableObjectHandler<GEditorHandler, NewSkyWithClouds>
{
public:
    unsigned get_menu_idr() override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// 0 switches the stars; the answer is 1 while they are off.
    int turn_off(int mode) override;
    G_DECLARE_META()
};

class GCloudsBlowingHandler : public TableObjectHandler<GEditorHandler, CloudsNoise>
{
public:
    unsigned get_menu_idr() override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// 0 switches the blowing; the answer is 1 while it is off.
    int turn_off(int mode) override;
    /// View-port changes do not refresh the page.
    int check_before_update(PE_Extension* extension) override;

    /// The drift played in the preview window, on the sky or the layer of
    /// the parent node alone; nothing unless the noise blows.
    void OnPePreview();
    void OnUpdatePePreview(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// Plays a cloud noise's drift: the noise runs on its own clock, which the
/// player advances, while the preview plays, and on the scene's after it.
/// Both switches are made on the GUI thread (before the run and when the
/// player is deleted), never by the player thread.
class CloudsDriftPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    CloudsDriftPreviewPlayer(CloudsNoise* noise, GProjection* window);
    /// The noise back on the scene's clock, while it lives.
    ~CloudsDriftPreviewPlayer() override;

    /// False once the noise is gone; else the noise on its own clock.
    bool initialize() override;
    bool conditions_valid() override;

    CloudsNoise* noise() const;

private:
    GPointer m_noise;
    CloudsNoise* m_rawNoise;
};
