// The nodes and pages of the picture, sun and ramp layers and of the sky's
// rotation:
//
//   BitmapSkyHandler (BitmapSkyLayer)          -
//     LayerDepthHandler                        107
//     BitmapSkyPixelMapHandler "Bitmap File"   14015 of the application
//     BitmapSkyMappingHandler "Placement"      102
//     SkyMotionHandler "Sky Rotation"          112 (the layer's own rotation)
//   DiskWithHaloLayerHandler (SunDiskWithHalo) -
//     LayerDepthHandler, PickLightHandler
//     DiskWithHaloHandler "Disk & Halo"        105
//       SpikesAroundSunHandler                 120
//   RampLayerHandler (RampLayer)               -
//     LayerDepthHandler
//     SkyRampHandler "Color Gradient"          110
//   RandomStarsLayerHandler (RandomStars)      -
//     LayerDepthHandler, RandomStarsHandler, SkyMotionHandler (the layer's
//     own rotation)
//   MoonEditorHandler (Moon)                   -
//     LayerDepthHandler, PickLightHandler, the moon's pages
//     (SkyMoonPages.h)
//   GenericCloudsHandler (GenericCloudsLayer)  -
//     (their pages: SkyCloudPages.h)
//
// Sizes of the sun are shown in degrees and kept in half-turns; the sunset
// altitude likewise, as the layer reads it; the ramp's horizon angle is
// shown in degrees and kept as its sine.
#pragma once

#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyPageTable.h"

#include "app/controls/ArrowEdit.h"
#include "app/nature/GradientHandler.h"
#include "app/object_nodes/SkyGradientEditor.h"

class PixelMapLocation;
class PixelMapLocationAnimationTrack;

/// The picture page (dialog 14015 of the application) of a layer's
/// picture: the location and its track stored, shown, the name edit paired
/// with the track. Storing is refused (0) when the page does not validate.
int StoreSkyPicture(GEditorHandler& handler, PEPage& page, PixelMapLocation& location,
                    PixelMapLocationAnimationTrack& track);
void ShowSkyPicture(GEditorHandler& handler, PEPage& page, const PixelMapLocation& location,
                    PixelMapLocationAnimationTrack& track);
void PairSkyPicture(PEPage& page, PixelMapLocationAnimationTrack& track);

class BitmapSkyHandler : public SkyLayerEditorHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class BitmapSkyPixelMapHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The picture, and a loop or linear interpolator by "Loop".
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

class BitmapSkyMappingHandler : public SkyTableHandler<GEditorHandler>
{
public:
    void set_object(GObject* object) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
};

class SkyMotionHandler : public SkyTableHandler<GEditorHandler>
{
public:
    void set_object(GObject* object) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    /// The time fields read 0.
    void shown(SkyTablePage& page) override;
};

class DiskWithHaloLayerHandler : public SkyLayerEditorHandler, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class DiskWithHaloHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    /// The sun's prepared drawing follows the edit.
    void stored() override;
};

class SpikesAroundSunHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    void stored() override;
    /// The spikes' edits only while "Enable" is checked.
    void shown(SkyTablePage& page) override;
};

class RampLayerHandler : public SkyLayerEditorHandler, public VariatorNode
{
public:
    /// Only a ramp layer; anything else drops the object.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class RandomStarsLayerHandler : public SkyLayerEditorHandler, public VariatorNode
{
public:
    /// Only a star layer; anything else drops the object.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class MoonEditorHandler : public SkyLayerEditorHandler, public VariatorNode
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class GenericCloudsHandler : public SkyLayerEditorHandler, public VariatorNode
{
public:
    /// Only a clouds layer; anything else drops the object.
    void set_object(GObject* object) override;
    /// The placement, noise, photometry and wind of the layer.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The ramp's page: the sky gradient editor with the ramp's opacity, its
/// linear switch and the bank of its horizon.
class SkyRampPage : public CSkyGradientEditor
{
public:
    explicit SkyRampPage(CWnd* parent);
    ~SkyRampPage() override;

    GDouble m_opacity, m_bank_angle, m_bank_azimuth;
    int m_linear = 0;

    GNumEditCtrl& opacity_edit() { return m_opacityEdit; }
    GNumEditCtrl& bank_angle_edit() { return m_bankAngleEdit; }
    GArrowEdit& bank_azimuth_edit() { return m_bankAzimuthEdit; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_opacityEdit, m_bankAngleEdit;
    GArrowEdit m_bankAzimuthEdit;
    GCheckBoxCtrl m_linearCheck;
};

class SkyRampHandler : public CopyPasteHandler, public VariatorNode
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The gradient only when it was edited since the page showed it.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Only a ramp layer (with its gradient's track); anything else drops
    /// the object.
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

private:
    GradientPageSnapshot m_gradient;
};
