// The pages of the star field and of the cloud layers:
//
//   RandomStarsLayerHandler (RandomStars)
//     RandomStarsHandler "Random Stars"            111
//   GenericCloudsHandler (GenericCloudsLayer)
//     CloudsLayerMappingHandler "Placement"        113 (the layer's mapping)
//     CloudsVNoiseHandler "Noise"                  115 (the layer's noise)
//     CloudsPhotometryHandler "Photometry"         114 (the layer's photometry)
//     CloudsVNoiseAnimationHandler "Wind Animation" 116 (the noise again)
//
// The stars' two colours are shown as the brightest and the darkest star
// colour (base + spread, base); the clouds' obertones weight is shown as
// a logarithm, the glow radius in degrees of the cosine kept.
#pragma once

#include "plugins/sky/SkyPageTable.h"

#include "app/controls/PageControls.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"
#include "image/Colors.h"

class CloudsVNoise;

class RandomStarsHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    /// Each colour button keys both colour tracks.
    void map_controls_to_tracks(PEPage& page) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    /// Per component the darker colour the base, the difference the spread.
    void stored() override;

private:
    GFColor m_brightest, m_darkest;
};

class CloudsLayerMappingHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    /// The turn's cosine and sine follow the angle.
    void stored() override;
};

class CloudsPhotometryHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    void stored() override;

private:
    double m_glowDegrees = 0.0;
};

class CloudsVNoiseHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    void stored() override;

private:
    double m_obertonesWeight = 0.0;
};

/// The wind: its direction, speed and turbulence. Its menu switches the
/// noise's animation; "Preview" shows the layer alone in the preview
/// window, playing the wind while the noise is animated.
class CloudsVNoiseAnimationHandler : public SkyTableHandler<GEditorHandler>
{
public:
    void set_object(GObject* object) override;
    unsigned get_menu_idr() override;
    /// 1 asks (1: not animated); 0 switches the animation.
    int turn_off(int mode) override;
    void OnPePreview();
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    /// The wind's velocity follows.
    void stored() override;
};

/// Plays the wind of a noise in the preview window on the noise's own
/// clock; the noise follows the global clock again when the run ends. A
/// noise that goes stops the run first.
class CloudsWindPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    CloudsWindPreviewPlayer(CloudsVNoise* noise, GProjection* window);
    ~CloudsWindPreviewPlayer() override;
    bool initialize() override;
    bool conditions_valid() override;
    /// The noise while it lives.
    CloudsVNoise* noise() const;

private:
    TGPointer<CloudsVNoise> m_noise;
};
