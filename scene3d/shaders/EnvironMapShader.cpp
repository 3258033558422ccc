/*
 * Colours a surface by scaling it with ambient and diffuse light plus a specular part made of a
 * highlight and a colour looked up in an environment map. For each sample, doit chooses the cube
 * or the plane look-up, and both read m_maps, whose first slot serves as the UP face and as the
 * plane map. A picture may sit in m_maps and m_field_maps at once, so code that deletes one first
 * checks whether another slot still holds it. Thread-local and class-wide flags make look-ups
 * answer black while maps are being drawn. The write and read methods must keep the same field
 * order and version tests.
 */
#include "scene3d/shaders/EnvironMapShader.h"

#include "base/GCollection.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(EnvironMapShader, Shader, &g_h3DModule)

std::atomic<bool> EnvironMapShader::Busy{false};
Matrix3D EnvironMapShader::mr;

namespace
{
/// The record written when the buffer kind is the depth buffer.
constexpr uint8_t kVersionDepthBuffer = 6;
constexpr uint8_t kEnvironMapShaderVersion = 7;
} // namespace

// Pastes the field name into the track member, its registered string and the accessors, so
// ENVIRON_TRACK(Ka) initialises m_Ka_track and binds it to m_Ka.
#define ENVIRON_TRACK(field)                                                                       \
    m_##field##_track(                                                                             \
        *this, "EnvironMapShader_m_EnvironMap" #field "_track",                                    \
        TrackAccessors<&EnvironMapShader::m_##field, &EnvironMapShader::m_##field>())

EnvironMapShader::EnvironMapShader()
    : Shader(PhotometricShader, "EnvironMapShader"), ENVIRON_TRACK(Ka), ENVIRON_TRACK(Kd),
      ENVIRON_TRACK(Ks), ENVIRON_TRACK(N)
{
    InitCollections();
}

EnvironMapShader::~EnvironMapShader()
{
    // Unlocking empties the field slots but spares a picture that is also m_maps[0]. DeleteCube
    // then finds it no longer stored and deletes it, once.
    maps_lock(LockOff);
    DeleteCube();
}

G_IMPLEMENT_CLASS_CALLBACKS(EnvironMapShader)

Matrix3D EnvironMapShader::Mirror(const Vector3D& n, const Vector3D& point)
{
    // Comes from x' = x - 2(n·(x - point))n, whose constant part is 2(n·point)n. With n = (0, 0,
    // 1) and a point at z = 5, d is 10, so z = 7 lands on 10 - 7 = 3.
    const double d = 2.0 * (n & point);
    return Matrix3D(1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, d * n.x, //
                    -2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z, d * n.y, //
                    -2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z, d * n.z, //
                    0, 0, 0, 1);
}

// ---------------------------------------------------------------- maps and their lock

bool EnvironMapShader::is_stored(const PixelMap* map) const
{
    // Null counts as not stored; callers then reach a delete of null, which does nothing.
    return map && (m_field_maps[0] == map || m_field_maps[1] == map);
}

PixelMap* EnvironMapShader::stored_plane_map(int field) const
{
    return field == 0 || field == 1 ? m_field_maps[size_t(field)] : nullptr;
}

void EnvironMapShader::set_plane_map(PixelMap* picture)
{
    // Setting the picture already in place must not delete it, hence the comparison before the
    // delete.
    if (m_maps[0] != picture && !is_stored(m_maps[0]))
        delete m_maps[0];
    m_maps[0] = picture;
}

void EnvironMapShader::store_plane_map(int field, PixelMap* picture)
{
    PixelMap*& kept = m_field_maps[size_t(field & 1)];
    PixelMap* old = kept;
    // The slot is overwritten before the tests below, so is_stored(old) can only be true if the
    // other field shares the picture.
    kept = picture;
    if (old && old != picture && !is_stored(old) &&
        std::find(m_maps.begin(), m_maps.end(), old) == m_maps.end())
        delete old;
}

void EnvironMapShader::maps_lock(LockState state)
{
    if (state == LockOff && m_lock != LockOff)
        for (PixelMap*& kept : m_field_maps)
        {
            PixelMap* old = kept;
            // Cleared before the test so that a picture shared by both fields is deleted once: the
            // first pass still finds it in the second slot and leaves it, the second pass deletes
            // it.
            kept = nullptr;
            if (old && old != m_maps[0] && !is_stored(old))
                delete old;
        }
    m_lock = state;
}

void EnvironMapShader::SetResolution(int v)
{
    m_resolution = std::clamp(v, kMinResolution, kMaxResolution);
}

void EnvironMapShader::SetFOV(float v)
{
    // A NaN fails both tests and takes the smallest angle.
    m_fov = v > kMaxFOV ? kMaxFOV : (v >= kMinFOV ? v : kMinFOV);
}

PixelMap* EnvironMapShader::GetFace(int face) const
{
    return face >= 0 && face < kFaces ? m_maps[size_t(face)] : nullptr;
}

void EnvironMapShader::SetFace(int face, PixelMap* picture)
{
    if (face < 0 || face >= kFaces)
    {
        // Ownership passes even for a face out of range, so the caller must not use or delete the
        // picture after the call.
        delete picture;
        return;
    }
    if (m_maps[size_t(face)] != picture && !is_stored(m_maps[size_t(face)]))
        delete m_maps[size_t(face)];
    m_maps[size_t(face)] = picture;
}

void EnvironMapShader::DeleteCube()
{
    for (PixelMap*& map : m_maps)
    {
        if (!is_stored(map))
            delete map;
        // The slot is emptied even when the picture survives, which leaves m_field_maps as its
        // sole holder here.
        map = nullptr;
    }
}

void EnvironMapShader::attaching_to_object(G3D_Object* object, bool attach)
{
    Shader::attaching_to_object(object, attach);
    m_object = attach ? object : nullptr;
}

void EnvironMapShader::prepare_to_draw(G3D_Object*, GRenderer&) {}

// ---------------------------------------------------------------- look-up

Vector3D EnvironMapShader::ReflectionVector(const Vector3D& to_eye, const Vector3D& normal)
{
    const Vector3D incident = -to_eye;
    // The normal must have unit length. For to_eye = (1, 0, 1) and normal (0, 0, 1), the incident
    // ray is (-1, 0, -1), the dot product is -1 and the result is (-1, 0, 1).
    return incident - normal * (2.0 * (normal & incident));
}

int EnvironMapShader::MajorAxis(const Vector3D& r)
{
    const double ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
    // The strict test lets x win only when it beats both others: (2, 2, 1) goes to BACK and (1, 1,
    // 1) to UP. A zero vector also ends at UP.
    if (ax > std::max(ay, az))
        return r.x >= 0 ? RIGHT : LEFT;
    if (az >= ay)
        return r.z >= 0 ? UP : DOWN;
    return r.y >= 0 ? BACK : FRONT;
}

void EnvironMapShader::CubeMapCoordinates(const Vector3D& r, int face, int width, int height,
                                          int& px, int& py)
{
    // s runs to the right and t upwards on the face, while m is the component along its axis.
    // Dividing by |m| brings both into -1..1, provided the face is the one MajorAxis gave for r.
    double s = 0, t = 0, m = 0;
    switch (face)
    {
    case UP:
        s = -r.y, t = -r.x, m = r.z;
        break;
    case DOWN:
        s = -r.y, t = r.x, m = r.z;
        break;
    case BACK:
        s = r.x, t = r.z, m = r.y;
        break;
    case FRONT:
        s = -r.x, t = r.z, m = r.y;
        break;
    case RIGHT:
        s = -r.y, t = r.z, m = r.x;
        break;
    case LEFT:
        s = r.y, t = r.z, m = r.x;
        break;
    default:
        break;
    }
    // Reached by a zero direction or an unknown face; the corner pixel avoids a division by zero.
    if (m == 0.0)
    {
        px = py = 0;
        return;
    }
    const double am = std::fabs(m);
    // Adding 0.5 before truncating rounds to the nearest pixel. On a 64 x 64 RIGHT face, r = (2,
    // -1, 1) gives s/am = t/am = 0.5, so px = int(47.75) = 47 and py = int(16.25) = 16.
    px = int(std::trunc((s / am + 1.0) * 0.5 * (width - 1) + 0.5));
    py = int(std::trunc((1.0 - (t / am + 1.0) * 0.5) * (height - 1) + 0.5));
}

namespace
{
/// What a missing map reflects on this thread (EnvironMapShader::StandIn);
/// null: black.
thread_local const GFColor* tMissingMap = nullptr;
/// A map is being drawn on this thread (EnvironMapShader::DrawingMap).
thread_local bool tDrawingMap = false;

GFColor MissingMap()
{
    return tMissingMap ? *tMissingMap : GFColor();
}
} // namespace

bool EnvironMapShader::IsBusy()
{
    return tDrawingMap || Busy.load();
}

EnvironMapShader::DrawingMap::DrawingMap() : m_before(tDrawingMap)
{
    // The former value is restored at the end rather than false, so nested markers keep the outer
    // one in force.
    tDrawingMap = true;
}

EnvironMapShader::DrawingMap::~DrawingMap()
{
    tDrawingMap = m_before;
}

EnvironMapShader::StandIn::StandIn(const GFColor& colour) : m_before(tMissingMap), m_colour(colour)
{
    tMissingMap = &m_colour;
}

EnvironMapShader::StandIn::~StandIn()
{
    tMissingMap = m_before;
}

GFColor EnvironMapShader::GetCubeColor(const SurfaceLocalParameters& s, GRenderer& renderer) const
{
    // A cube that is never generated still answers while another map is drawn; the plane look-up
    // makes no such exception.
    if (IsBusy() && m_generate != Never)
        return GFColor();
    const GTransformation& world = renderer.fromLocalToWorld();
    // Both vectors are normalised again because the transformation may scale them and
    // ReflectionVector relies on a unit normal.
    const Vector3D n = world.normalToTransformedCS(s.normal).normalized();
    const Vector3D v = world.dirToTransformedCS(s.eye_direction).normalized();
    const Vector3D r = ReflectionVector(v, n);
    const int face = MajorAxis(r);
    const PixelMap* map = m_maps[size_t(face)];
    if (!map || !map->has_pixels())
        return MissingMap();
    int px = 0, py = 0;
    CubeMapCoordinates(r, face, map->get_width(), map->get_height(), px, py);
    return GFColor(map->get_pixel(px, py));
}

GFColor EnvironMapShader::GetPlaneColor(const SurfaceLocalParameters& s, GRenderer& renderer) const
{
    float alpha = 0.0f;
    return GetPlaneColor(s, renderer, alpha);
}

GFColor EnvironMapShader::GetPlaneColor(const SurfaceLocalParameters& s, GRenderer& renderer,
                                        float& alpha) const
{
    alpha = 0.0f;
    // Tested before the wait below, so a thread that is itself drawing a map returns instead of
    // waiting for that rendering to end.
    if (IsBusy())
        return GFColor();
    if (const GForkRendering* pending = m_pending.load(std::memory_order_acquire))
        pending->wait_ended();
    const PixelMap* map = m_maps[0];
    if (!map || !map->has_pixels())
        return MissingMap();
    // A map of a locked rendering covers the whole picture, else the part
    // the renderer's strip belongs to.
    const ProjectorInfo& part = renderer.get_full_projector_info(GRenderer::FullViewport);
    int width = part.getXResolution(), height = part.getYResolution();
    GPoint origin = renderer.get_origin_in_full_viewport(GRenderer::FullViewport);
    // When the strip does not fit the viewport, the raster is taken as the whole map. With 600
    // rows, an origin at row 580 and a raster 40 high, 620 exceeds 600 and the origin becomes 0.
    if (origin.x + renderer.raster_width() > width || origin.y + renderer.raster_height() > height)
    {
        width = renderer.raster_width();
        height = renderer.raster_height();
        origin = GPoint(0, 0);
    }
    if (m_lock != LockOff)
    {
        // The part of a camera's frame is a window of the whole picture:
        // its place there is read from the two windows.
        const ProjectorInfo& full = renderer.get_full_projector_info(GRenderer::PictureViewport);
        width = full.getXResolution();
        height = full.getYResolution();
        origin = renderer.get_origin_in_full_viewport(GRenderer::PictureViewport);
        const double pw = full.getPixelWidth(), ph = full.getPixelHeight();
        if (pw > 0 && ph > 0)
        {
            const ProjectorInfo& part = renderer.get_full_projector_info(GRenderer::FullViewport);
            // Turns the distance between the windows' left edges into columns: edges at 1.0 and
            // -1.0 with pixels 0.01 wide add 200.
            origin.x += int32_t(std::lround((part.getLeft() - full.getLeft()) / pw));
            origin.y += int32_t(std::lround((full.getTop() - part.getTop()) / ph));
        }
    }
    // The fractions passed on below divide by width - 1 and height - 1, which must not be zero.
    if (width <= 1 || height <= 1)
        return GFColor();
    GPoint pixel(int32_t(s.output.x), int32_t(s.output.y));
    // An undisturbed normal is exactly (0, 0, 1) and uses the sample's own pixel. A normal with x
    // = 0.1 moves the position by 1 unit along x before it is projected again.
    if (s.normal.x != 0.0 || s.normal.y != 0.0 || s.normal.z != 1.0)
        pixel = renderer.Point(s.position + Vector3D(s.normal.x, s.normal.y, 0.0) * kTiltReach);
    // A tilt can push the pixel off the map, so it is held at the border. Rows are counted from
    // the other end: picture row 0 reads py = height - 1.
    const int px = std::clamp(int(pixel.x + origin.x), 0, width - 1);
    const int py = std::clamp(height - 1 - int(pixel.y + origin.y), 0, height - 1);
    return PixelMapTools::BilinearApproximation(*map, float(px) / float(width - 1),
                                                float(py) / float(height - 1), alpha, false, false);
}

bool EnvironMapShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const GFColor E = m_map_type == CubeMap    ? GetCubeColor(s, renderer)
                      : m_map_type == PlaneMap ? GetPlaneColor(s, renderer)
                                               : GFColor();
    const GFColor H = Shader::phong(s, renderer, m_N);
    const GFColor D = Shader::diffuse(s, renderer);
    const GFColor& A = ShadingLight::Ambient();
    // The old colour multiplies the whole sum, so it tints the reflection too. With weights 0.5,
    // 0.25 and 0.9, A = 0.2, D = 0.8, E = 0.3 and H = 0.1, the factor is 0.1 + 0.2 + 0.36 = 0.66.
    s.output.color.red *= m_Ka * A.red + m_Kd * D.red + m_Ks * (E.red + H.red);
    s.output.color.green *= m_Ka * A.green + m_Kd * D.green + m_Ks * (E.green + H.green);
    s.output.color.blue *= m_Ka * A.blue + m_Kd * D.blue + m_Ks * (E.blue + H.blue);
    return true;
}

// ---------------------------------------------------------------- excluded objects

void EnvironMapShader::remove_deleted_objects()
{
    m_excluded.erase(
        std::remove_if(m_excluded.begin(), m_excluded.end(), [](const GPointer& p) { return !p; }),
        m_excluded.end());
}

void EnvironMapShader::get_excluded_objects(GCollection* objects)
{
    remove_deleted_objects();
    if (!objects)
        return;
    for (auto it = m_excluded.rbegin(); it != m_excluded.rend(); ++it)
        objects->insert(it->get());
}

void EnvironMapShader::set_excluded_objects(GCollection* objects)
{
    // Clearing comes before the null test, so a null collection empties the list. Items a, b, c
    // are held as c, b, a, and get_excluded_objects inserts them as a, b, c again.
    m_excluded.clear();
    if (!objects)
        return;
    for (long i = objects->getCount() - 1; i >= 0; --i)
        if (auto* object = static_cast<GObject*>(objects->at(i)))
            m_excluded.emplace_back(object);
}

// ---------------------------------------------------------------- record

void EnvironMapShader::write(opstream& os)
{
    Shader::write(os);
    os.writeByte(m_buffer_kind != ZBuffer ? kEnvironMapShaderVersion : kVersionDepthBuffer);
    os.writeWord(uint16_t(m_resolution));
    os << m_fov << m_Ka << m_Kd << m_Ks << m_N;
    os.writeWord(m_map_type);
    os.writeWord(m_generate);
    // Must precede the count, so that destroyed objects are neither counted nor written.
    remove_deleted_objects();
    os.writeDWord(uint32_t(m_excluded.size()));
    for (const GPointer& p : m_excluded)
        os.writePointer(dynamic_cast<const GStreamable*>(p.get()));
    // Generated maps are left out of the record; read repeats this test on the generate value to
    // know whether six pointers follow.
    if (m_generate == Never)
        for (PixelMap* map : m_maps)
            os.writePointer(map);
    os << m_Ka_track << m_Kd_track << m_Ks_track << m_N_track;
    os << m_map_scale;
    os.writeByte(m_draw_hidden ? 1 : 0);
    if (m_buffer_kind != ZBuffer)
        os.writeByte(uint8_t(m_buffer_kind));
}

void EnvironMapShader::read(ipstream& is)
{
    Shader::read(is);
    const uint8_t v = is.readByte();
    const int resolution = is.readWord();
    // The plain settings wait in locals until is.check() has run, whereas the excluded objects,
    // maps and tracks are replaced as they are read.
    float fov = 0, ka = 0, kd = 0, ks = 0, n = 0;
    is >> fov >> ka >> kd >> ks >> n;
    const uint16_t type = is.readWord();
    const uint16_t generate = is.readWord();
    is.checkFinite({fov, ka, kd, ks, n});
    double scale = 1.0;
    if (v == 0)
    {
        // Version 0 holds one more number here; it is read only to keep the following fields in
        // step.
        float dropped = 0;
        is >> dropped;
    }
    if (v >= 2)
    {
        const uint32_t count = is.readDWord();
        is.checkCount(count);
        std::vector<GPointer> excluded;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Object references of the scene; anything else is skipped.
            GStreamable* object = is.readPointer();
            if (object && object->isKindOf("G3D_Object"))
                excluded.emplace_back(object);
        }
        m_excluded = std::move(excluded);
    }
    // The present maps go for every version, even when the record brings none.
    DeleteCube();
    if (v >= 3 && generate == Never)
        for (PixelMap*& map : m_maps)
            map = is.readOwnedPointer<PixelMap>();
    if (v >= 4)
        is >> m_Ka_track >> m_Kd_track >> m_Ks_track >> m_N_track;
    if (v >= 5)
    {
        is >> scale;
        is.checkFinite({scale});
    }
    // Records before version 6 lack this byte and get true, unlike a new shader, which starts with
    // false.
    bool hidden = true;
    if (v >= 6)
        hidden = is.readByte() != 0;
    // Versions below 7 carry no kind, which matches write choosing version 6 for the depth buffer.
    uint16_t kind = ZBuffer;
    if (v >= 7)
        kind = is.readByte();
    is.check();
    SetResolution(resolution);
    SetFOV(fov);
    SetKa(ka);
    SetKd(kd);
    SetKs(ks);
    SetN(n);
    m_map_type = type;
    m_generate = generate;
    set_map_scale(scale);
    m_draw_hidden = hidden;
    m_buffer_kind = kind;
}
