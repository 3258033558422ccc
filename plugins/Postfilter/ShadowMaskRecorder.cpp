/*
 * Builds a shadow mask from a finished picture and saves it in the recorder's own formats. The
 * renderer's postprocess must run first: it notes the camera and tile, and without a camera the
 * picture's postprocess does nothing. These members are guarded by m_lock, a plain mutex, so code
 * holding it must not call get_camera or get_output_formats. Across instances, gRecording and the
 * ShadowMaskRecording flag follow the scene's filter list.
 */
#include "plugins/Postfilter/ShadowMaskRecorder.h"

#include "plugins/Postfilter/PostfilterModule.h"
#include "plugins/Postfilter/RenderingCamera.h"

#include "animation/MovieController.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <memory>

G_IMPLEMENT_META(ShadowMaskRecorder, GRenderingFilter, &g_hPostfilterModule)

namespace
{
std::atomic<int> gRecorders{0};
/// The recorder of the scene's filters that keeps the recording on.
std::atomic<const ShadowMaskRecorder*> gRecording{nullptr};
} // namespace

ShadowMaskRecorder::ShadowMaskRecorder() : GRenderingFilter(NormalClass)
{
    ++gRecorders;
}

// get_camera locks and releases the other recorder's mutex before the body locks it again for the
// remaining members.
ShadowMaskRecorder::ShadowMaskRecorder(const ShadowMaskRecorder& other)
    : GRenderingFilter(other), m_camera(other.get_camera())
{
    std::lock_guard<std::mutex> hold(other.m_lock);
    m_formats = other.m_formats;
    m_overwrite = other.m_overwrite;
    m_frame_as_extension = other.m_frame_as_extension;
    m_tile_x = other.m_tile_x;
    m_tile_y = other.m_tile_y;
    ++gRecorders;
}

ShadowMaskRecorder& ShadowMaskRecorder::operator=(const ShadowMaskRecorder& other)
{
    if (this == &other)
        return *this;
    GRenderingFilter::operator=(other);
    // Takes both mutexes without deadlock even if two recorders are assigned to each other at
    // once. The self test above keeps one mutex from being locked twice.
    std::scoped_lock hold(m_lock, other.m_lock);
    m_camera = other.m_camera.get();
    m_formats = other.m_formats;
    m_overwrite = other.m_overwrite;
    m_frame_as_extension = other.m_frame_as_extension;
    m_tile_x = other.m_tile_x;
    m_tile_y = other.m_tile_y;
    return *this;
}

ShadowMaskRecorder::~ShadowMaskRecorder()
{
    // The scene's list is not walked here: it may be the one being freed.
    const ShadowMaskRecorder* self = this;
    // Succeeds only if this recorder is the one in gRecording, so destroying a copy leaves another
    // recorder's recording on while others live.
    const bool wasRecording = gRecording.compare_exchange_strong(self, nullptr);
    if (--gRecorders == 0 || wasRecording)
        ShadowMaskCommon::ShadowMaskRecording = false;
}

int ShadowMaskRecorder::Count()
{
    return gRecorders.load();
}

// Picks the first recorder in the scene's list that is not turned off; with no scene or no such
// recorder the flag goes down. It recomputes everything, so extra calls do no harm.
void ShadowMaskRecorder::FollowSceneFilters()
{
    const ShadowMaskRecorder* recording = nullptr;
    if (G3D_Scene* scene = G3D_Object::Scene())
    {
        GRenderingFilterList& list = scene->get_filters();
        for (long i = 0; i < list.getCount() && !recording; ++i)
            if (auto* f = dynamic_cast<ShadowMaskRecorder*>(list.at(i)); f && !f->is_turnoff())
                recording = f;
    }
    gRecording = recording;
    ShadowMaskCommon::ShadowMaskRecording = recording != nullptr;
}

void ShadowMaskRecorder::get_output_formats(CameraOutputFormatList& list) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    list = m_formats;
}

void ShadowMaskRecorder::set_output_formats(const CameraOutputFormatList& list)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_formats = list;
}

Camera* ShadowMaskRecorder::get_camera() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_camera.get();
}

void ShadowMaskRecorder::turn_off(int off)
{
    // The base goes first because the walk below asks is_turnoff.
    GRenderingFilter::turn_off(off);
    FollowSceneFilters();
}

bool ShadowMaskRecorder::can_insert(const GRenderingFilterList* list)
{
    // Copies kept by undo or a browser do not count: the list's own do.
    if (list)
        for (long i = 0; i < list->getCount(); ++i)
            if (auto* other = dynamic_cast<const ShadowMaskRecorder*>(list->at(i)))
                if (other != this)
                    return false;
    return GRenderingFilter::can_insert(list);
}

void ShadowMaskRecorder::preprocess(GRenderer&, bool)
{
    FollowSceneFilters();
}

void ShadowMaskRecorder::postprocess(GRenderer& renderer, bool)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Cleared first, so a rendering that no camera matches does not keep the previous camera and
    // tile.
    m_tile_x = m_tile_y = 0;
    m_camera.reset();
    Camera* camera = FindRenderingCamera(renderer);
    if (camera && (camera->get_viewport_parts_by_x() > 1 || camera->get_viewport_parts_by_y() > 1))
    {
        // The camera was matched by its first tile's view, so the tile is found by its centre,
        // compared exactly. If the centre equals that of GetParameters(1, 0), the tile is 1, 0;
        // without a match it stays 0, 0.
        const Vector2D centre = renderer.getProjectorInfo().getCenter();
        for (unsigned long i = 0; i < camera->get_viewport_parts_by_x(); ++i)
            for (unsigned long j = 0; j < camera->get_viewport_parts_by_y(); ++j)
                if (camera->GetParameters(i, j).getCenter() == centre)
                {
                    m_tile_x = long(i);
                    m_tile_y = long(j);
                }
    }
    m_camera = camera;
}

// The caller owns the returned mask; an empty picture gives null.
Z_Buffer* ShadowMaskRecorder::BuildMask(const Z_Buffer& picture, const RFilterInfo& info)
{
    const int W = picture.get_width(), H = picture.get_height();
    if (W <= 0 || H <= 0)
        return nullptr;
    auto mask = std::make_unique<Z_Buffer>(picture);
    GRenderer renderer;
    renderer.setProjectorInfo(info.projector_info);
    // Points sampled per pixel on each axis: a raster 1280 wide over a picture 640 wide gives 2. A
    // raster smaller than the picture still gives 1.
    const int sx = std::max(1, renderer.raster_width() / W);
    const int sy = std::max(1, renderer.raster_height() / H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const float d = picture.GetDepth(x, y);
            // Written as a negation so that a NaN depth also counts as background, which becomes
            // black.
            if (!(d < FLT_MAX))
            {
                mask->set_pixel(x, y, RGB_Color(0, 0, 0));
                continue;
            }
            GFColor m;
            for (int k = 0; k < sx; ++k)
                for (int l = 0; l < sy; ++l)
                {
                    const Vector3D P =
                        renderer.fromZPixelToWorld(GPoint(x * sx + k, y * sy + l), d);
                    // This thread's queries see shadows, then none; the
                    // flag that other strips read meanwhile stays as it is.
                    GFColor S, U;
                    {
                        ShadowMaskCommon::ShadowsOnThisThread shadows(true);
                        for (int i = 0; i < LightSource::getCount(); ++i)
                            S += LightSource::at(i)->get_intensity(renderer, P);
                    }
                    {
                        ShadowMaskCommon::ShadowsOnThisThread none(false);
                        for (int i = 0; i < LightSource::getCount(); ++i)
                            U += LightSource::at(i)->get_intensity(renderer, P);
                    }
                    // The share of light lost to shadow, per channel: 0.25 with shadows against 1
                    // without gives 0.75, and a fully lit point gives about 0. The small term
                    // keeps the division finite where no light arrives.
                    m += GFColor(1.0f - S.red / (U.red + 1e-12f),
                                 1.0f - S.green / (U.green + 1e-12f),
                                 1.0f - S.blue / (U.blue + 1e-12f));
                }
            // With 2 by 2 points, one fully shadowed and three lit, the pixel becomes 0.25.
            m /= float(sx * sy);
            mask->set_pixel(x, y, RGB_Color(m));
            mask->SetDepth(x, y, d);
        }
    return mask.release();
}

void ShadowMaskRecorder::postprocess(Z_Buffer& z, const RFilterInfo& info)
{
    // This getter and the next lock m_lock themselves, so both must finish before it is taken
    // below.
    Camera* camera = get_camera();
    if (!camera)
        return;
    CameraOutputFormatList list;
    get_output_formats(list);
    if (list.getCount() == 0)
        return;
    MsgBox::put_information("Computing Shadow Mask..");
    // Held until the files are saved, so the tile and the flags cannot change halfway; a setter
    // called meanwhile waits.
    std::lock_guard<std::mutex> hold(m_lock);
    std::unique_ptr<Z_Buffer> mask(BuildMask(z, info));
    MsgBox::put_information("");
    if (!mask)
        return;
    const MovieController* movie = MovieController::Get();
    const long frame = movie ? movie->getCurrentFrame() : 0;
    // Runs backwards so that freeing an entry does not shift those still to come. An entry is
    // dropped if its path is empty, or if the file exists and overwriting is off.
    for (long i = list.getCount() - 1; i >= 0; --i)
    {
        CameraOutputFormat* format = list.item(i);
        const GFile path = Camera::MakeOutputPath(*camera, *format, frame, m_frame_as_extension);
        if (path.is_empty() || (!m_overwrite && path.exists()))
            list.at_free(i);
        else
            format->set_filename(path, false);
    }
    camera->save_bitmaps(*mask, list, (unsigned long)m_tile_x, (unsigned long)m_tile_y);
}

void ShadowMaskRecorder::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    std::lock_guard<std::mutex> hold(m_lock);
    os.writeByte(m_overwrite ? 1 : 0);
    os.writeByte(m_frame_as_extension ? 1 : 0);
    os.writeStreamable(&m_formats);
}

void ShadowMaskRecorder::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    // The values go into locals and reach the members only after both stream checks, so a
    // truncated stream leaves the recorder's own settings as they were.
    const uint8_t overwrite = is.readByte();
    const uint8_t frame = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    CameraOutputFormatList formats;
    is.readStreamable(&formats);
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_overwrite = overwrite != 0;
        m_frame_as_extension = frame != 0;
        m_formats = formats;
    }
    // The off state just loaded may change which recorder of the scene comes first.
    FollowSceneFilters();
}
