// The shadow map of a parallel, spot or volumetric light: a shadow mask
// whose view follows its light by the light's kind, which prepares a sky
// shadow (how much the clouds of the sky dim the light) and which can lend
// its view to a view port, so that the user looks through the light.
//
// `ShadowMap` follows its light by the light's kind (a camera that moved by more than 0.001 drops
// the map), makes the sky shadow (clouds mask) when a sky is not excluded, lends its view to a view
// port (`AttachWVP`, `refresh`) and reads every record version from 0 to 23. Stored maps whose size
// is not the projector's, or whose counts are absurd, are refused before anything is allocated.
// Lookups (`get_intensity`, `get_intensity_if_seen`, `sees`, a cube face asking its neighbours)
// read the map as a `GPublished<ShadowDepthMap>` with no lock; only a mask without a map reads its
// own projector, under a shared guard against `set_view`.
#pragma once

#include "scene3d/Freshener.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/module/Forward.h"

#include <memory>

class PixelMap;
class UCharMatrix;

class ShadowMap : public ShadowMaskCommon, public Freshener
{
public:
    /// Parallel, without a light (the class builder's map).
    ShadowMap();
    ShadowMap(LightSource* light, bool perspective);
    ~ShadowMap() override;

    /// Version 23.
    void write(opstream& os) override;
    /// Versions 0 to 23.
    void read(ipstream& is) override;
    void old_read(ipstream& is, unsigned char version);

    /// Under the map's mutex (at most 300 ms of waiting, else false):
    /// follows the light, renders the map and, when some sky is not
    /// excluded, the sky shadow.
    bool init_map(Projector& view, LightSource& light) override;
    /// The view follows the light by its kind; a view that moved drops the
    /// depth map.
    void light_source_changed(LightSource& light) override;
    /// An orthographic camera is taken and fitted over the whole scene.
    void initial_view(const CameraParameters_Info& c);

    /// The view port that looks through the map; returns the one attached
    /// before.
    WorldViewPort* AttachWVP(WorldViewPort* viewport);
    WorldViewPort* GetWVP() const;
    /// Some view port of the scene has this map as its owner.
    bool is_wvp_owner() const;
    /// The attached view port moved: the map (and its light) follow.
    void refresh(WorldViewPort* viewport) override;

    LightSource* get_light() const { return m_light; }
    void set_light(LightSource* light) { m_light = light; }
    bool sky_shadow() const { return m_sky_shadow != 0; }
    const UCharMatrix* clouds_mask() const { return m_clouds_mask.get(); }
    const CameraParameters_Info& last_camera() const { return m_last_camera; }
    /// Two cameras differ by more than 0.001 in a vector or relatively in
    /// height or field of view.
    static bool CamerasDiffer(const CameraParameters_Info& a, const CameraParameters_Info& b);

    G_DECLARE_META()

protected:
    void remove_deleted_object() override;
    /// A sky or clouds object is visible and not excluded.
    bool need_sky_shadow();
    void collect_skies();
    void prepare_sky_shadow(Projector& view);
    CameraParameters_Info getCameraInfoToDrawSky() const;
    void make_sky_buffer(PixelMap& sky, Projector& view);
    void make_clouds_buffer(const PixelMap& sky, Projector& view);
    static void on_light_changed(GCallBackReason reason, void* sender, void* data);

private:
    std::unique_ptr<UCharMatrix> read_clouds_mask(ipstream& is) const;

    unsigned char m_sky_shadow = 0;
    std::vector<TGPointer<G3D_Object>> m_skies;
    CameraParameters_Info m_last_camera;
    LightSource* m_light = nullptr;
    std::unique_ptr<UCharMatrix> m_clouds_mask;
    GPointer m_viewport;
};
