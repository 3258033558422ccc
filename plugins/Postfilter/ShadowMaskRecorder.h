// The shadow mask recorder: while a recorder in the scene's filters is on,
// lights cast no shadows into the picture; after each rendering the
// recorder works out, per pixel, how much light the shadows take away and
// hands that mask to the camera that rendered the frame, for its own
// output files.
#pragma once

#include "base/GObject.h"
#include "render/GRenderingFilter.h"
#include "scene3d/cameras/CameraOutputFormat.h"

#include <mutex>

class Camera;

class ShadowMaskRecorder : public GRenderingFilter
{
public:
    ShadowMaskRecorder();
    /// The filter, the binding, the formats, both flags and the tile; a
    /// copy has its own lock.
    ShadowMaskRecorder(const ShadowMaskRecorder& other);
    ShadowMaskRecorder& operator=(const ShadowMaskRecorder& other);
    ~ShadowMaskRecorder() override;

    void get_output_formats(CameraOutputFormatList& list) const;
    void set_output_formats(const CameraOutputFormatList& list);
    void set_output_overwrite(bool on) { m_overwrite = on; }
    bool get_output_overwrite() const { return m_overwrite; }
    void set_use_framenumber_as_extension(bool on) { m_frame_as_extension = on; }
    bool use_framenumber_as_extension() const { return m_frame_as_extension; }
    Camera* get_camera() const;

    /// Recognises the camera and the tile of the rendering.
    void postprocess(GRenderer& renderer, bool flag) override;
    /// Builds the mask of the picture and hands it to the camera.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// The lights lose their shadows again as the recording follows.
    void turn_off(int off) override;
    /// Not into a list that holds another recorder.
    bool can_insert(const GRenderingFilterList* list) override;
    /// Before a rendering's strips draw: the recording follows the scene.
    void preprocess(GRenderer& renderer, bool flag) override;

    /// The mask of a finished picture: per channel 1 - shadowed light over
    /// unshadowed light of the switched-on lights, at every raster point
    /// of a pixel, averaged; black where no surface is. Null when the
    /// picture is empty.
    static Z_Buffer* BuildMask(const Z_Buffer& picture, const RFilterInfo& info);
    /// Recording is on while the scene's filters hold a recorder that is
    /// not turned off.
    static void FollowSceneFilters();
    /// Recorders that exist.
    static int Count();

    /// Version 0: the filter, the two flags, the formats.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    TGPointer<Camera> m_camera;
    CameraOutputFormatList m_formats;
    bool m_overwrite = true;
    bool m_frame_as_extension = true;
    long m_tile_x = 0, m_tile_y = 0;
    mutable std::mutex m_lock;
};
