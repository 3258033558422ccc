/*
 * Keeps six square cameras looking along the world axes from one point and, for the Spherical
 * type, joins their pictures into one longitude-latitude picture. Output formats, overwrite flag
 * and input bitmap set on one face go to all six, with file names stored without the face mark and
 * marked again when read back. render_faces() prepares the view ports on the calling thread, then
 * a worker renders face after face; save_bitmaps() hands each finished picture to the panorama,
 * and the worker assembles and saves the sphere at the end. The pictures are shared under
 * m_pictures_lock, a non-recursive mutex, so code holding it must not call a method that takes it.
 * finish_rendering() has to come before cameras are destroyed or replaced.
 */
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeModule.h"

#include "base/GException.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/CubeEnvironmentIO.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

G_IMPLEMENT_META(Camera_for_Panorama, Camera, &g_hDererozeModule)
G_IMPLEMENT_META(Dereroze, G3D_Object, &g_hDererozeModule)

namespace
{
/// What every face camera is made with.
constexpr float kPanoramaFaceHeight = 0.1f;
constexpr unsigned long kPanoramaFaceResolution = 200;
/// A face's view angle.
constexpr double kPanoramaFaceAngle = std::numbers::pi / 2;
/// The side of the pictures of a new panorama.
constexpr int kPanoramaFirstPictureSide = 2;
/// The marker's size in pixels.
constexpr double kPanoramaMarkerPixels = 15;
/// The oldest record that keeps the type, and the pictures.
constexpr uint8_t kPanoramaTypeRecords = 2;
constexpr uint8_t kPanoramaPictureRecords = 3;

// The direction is in world axes and is used as it stands, so rotating the panorama does not turn
// its faces. The angle goes to set_careen().
struct PanoramaFace
{
    Vector3D direction;
    float careen;
};
/// By face index: up, down, front, back, right, left.
const PanoramaFace kPanoramaFaces[Dereroze::kFaces] = {
    {Vector3D(0, 0, 1), float(std::numbers::pi / 2)},
    {Vector3D(0, 0, -1), float(std::numbers::pi / 2)},
    {Vector3D(0, 1, 0), 0},
    {Vector3D(0, -1, 0), 0},
    {Vector3D(1, 0, 0), 0},
    {Vector3D(-1, 0, 0), 0},
};

// The caller owns the result; the panorama keeps it in a picture slot and deletes it from there.
PixelMap* NewPanoramaPicture()
{
    return new PixelMap(kPanoramaFirstPictureSide, kPanoramaFirstPictureSide,
                        AbstractImage::RGBAlpha);
}

/// The list with every file name passed through `rename`.
template <class Rename>
CameraOutputFormatList RenamedFormats(const CameraOutputFormatList& list, Rename rename)
{
    CameraOutputFormatList copy(list);
    for (long i = 0; i < copy.getCount(); ++i)
        copy.item(i)->set_filename(rename(copy.item(i)->get_filename()), false);
    return copy;
}

/// A frame's file name without its face mark, the frame number kept:
/// pano_FT0001.tif becomes pano0001.tif.
GFile PanoramaBaseOfFrameFile(const GFile& file)
{
    // The frame number stands behind the face mark, so it comes off first, or the mark would not
    // be at the end of the name. The steps for the example are pano_FT0001, pano_FT, pano,
    // pano0001.
    const int frame = CubeEnvironmentIO::get_num_of_frame(file);
    if (frame == CubeEnvironmentIO::kNoFrame)
        return CubeEnvironmentIO::base_file_name_toload_faces(file);
    const GFile base =
        CubeEnvironmentIO::base_file_name_toload_faces(CubeEnvironmentIO::remove_num_faces(file));
    return CubeEnvironmentIO::file_name_for_frame(frame, base);
}

/// The panorama whose record this thread reads: face camera records stand
/// only inside it.
thread_local Dereroze* tPanoramaBeingRead = nullptr;

// Cameras go through GStreamable::destroy(), not a plain delete. Null is accepted, so empty slots
// need no test by the caller.
void DeletePanoramaObject(G3D_Object* object)
{
    if (object)
        GStreamable::destroy(object);
}

/// The cosine and sine of every column's longitude: column 0 at 2 pi
/// falling to 0 at the last.
struct PanoramaLongitudes
{
    // The step divides by width - 1, so the first and last columns both look along the same
    // direction, 2 pi and 0. With 8 columns the step is 2 pi / 7 and column 7 comes out at 0, up
    // to rounding.
    explicit PanoramaLongitudes(int width)
    {
        // A lone column looks along the first one's direction.
        const float dphi = width > 1 ? float(2 * std::numbers::pi / (width - 1)) : 0.0f;
        for (int x = 0; x < width; ++x)
        {
            const float phi = float(2 * std::numbers::pi) - float(x) * dphi;
            cosines.push_back(std::cos(phi));
            sines.push_back(std::sin(phi));
        }
    }
    std::vector<float> cosines, sines;
};

/// Rows [from, to) of the longitude-latitude picture, 4a x 2a, from the
/// six face pictures: row 0 straight up, the last straight down; each
/// pixel takes the face its direction leaves the cube through (ties to z,
/// then y, then x) and that face's nearest texel.
void AssemblePanoramaRows(const std::array<const PixelMap*, Dereroze::kFaces>& faces,
                          const PanoramaLongitudes& longitudes, PixelMap& sphere, int from, int to)
{
    const int width = sphere.get_width(), height = sphere.get_height();
    // Bands are rounded up, so the last ones can end, or even start, past the picture. A band that
    // starts past it gets from >= to and does nothing.
    to = std::min(to, height);
    const float dtheta = height > 1 ? float(std::numbers::pi / (height - 1)) : 0.0f;
    for (int y = from; y < to; ++y)
    {
        // Latitude falls evenly from pi/2 in row 0 to -pi/2 in the last row, both ends included.
        const float theta = float(std::numbers::pi / 2) - float(y) * dtheta;
        const float ct = std::cos(theta), vz = std::sin(theta);
        for (int x = 0; x < width; ++x)
        {
            const float vx = ct * longitudes.cosines[size_t(x)],
                        vy = ct * longitudes.sines[size_t(x)];
            // The search starts from the z face, and the strict comparisons below let a later axis
            // win only when it is really larger. That gives the tie order z, y, x.
            int face = vz < 0 ? 1 : 0;
            float largest = std::fabs(vz);
            if (std::fabs(vy) > largest)
            {
                face = vy < 0 ? 3 : 2;
                largest = std::fabs(vy);
            }
            if (std::fabs(vx) > largest)
                face = vx < 0 ? 5 : 4;
            // p points right and q up in the face's picture, and m is the component along the
            // face's axis. The signs must agree with the directions and careen angles in
            // kPanoramaFaces, or a face would come out mirrored or turned against its neighbours.
            float p = 0, q = 0, m = 0;
            switch (face)
            {
            case 0:
                p = -vy, q = -vx, m = vz;
                break;
            case 1:
                p = -vy, q = vx, m = vz;
                break;
            case 2:
                p = vx, q = vz, m = vy;
                break;
            case 3:
                p = -vx, q = vz, m = vy;
                break;
            case 4:
                p = -vy, q = vz, m = vx;
                break;
            default:
                p = vy, q = vz, m = vx;
                break;
            }
            const PixelMap* picture = faces[face];
            // A missing or empty face picture leaves its pixels as the new sphere picture had
            // them; the other faces are still drawn.
            if (!picture || picture->get_width() <= 0 || picture->get_height() <= 0)
                continue;
            // Dividing by the largest component projects the direction onto the cube's side, so p
            // / M and q / M lie in -1..1. The zero test only guards the division.
            const float M = std::fabs(m);
            int u = 0, w = 0;
            if (M != 0)
            {
                const int W = picture->get_width(), H = picture->get_height();
                // Maps -1..1 to texels 0..W-1, rounding to the nearest. For direction (0.4, 0.8,
                // 0.4) and a 200 x 200 front face, p / M and q / M are 0.5, so u = floor(149.25 +
                // 0.5) = 149 and w = floor(49.75 + 0.5) = 50. The vertical axis is flipped because
                // row 0 is the top. The clamp catches rounding just past an edge.
                u = std::clamp(int(std::floor((p / M + 1) * 0.5f * float(W - 1) + 0.5f)), 0, W - 1);
                w = std::clamp(int(std::floor((1 - (q / M + 1) * 0.5f) * float(H - 1) + 0.5f)), 0,
                               H - 1);
            }
            sphere.set_rgba_direct(x, y,
                                   picture->get_format() == AbstractImage::RGBAlpha
                                       ? picture->get_rgba_direct(u, w)
                                       : picture->get_rgba(u, w));
        }
    }
}
} // namespace

// ---------------------------------------------------------------- face camera

Camera_for_Panorama::Camera_for_Panorama() = default;

// The target along +x is only a start value: the panorama's constructor calls update_face() next,
// which sets the real direction. The owner is a plain back pointer, since the panorama owns the
// camera.
Camera_for_Panorama::Camera_for_Panorama(int face, Dereroze* owner, const Vector3D& location,
                                         float height, unsigned long resolution)
    : Camera(location, location + Vector3D(1, 0, 0), 0, float(kPanoramaFaceAngle), height,
             resolution, resolution, 1),
      m_face(face), m_owner(owner)
{
}

Camera_for_Panorama::~Camera_for_Panorama() = default;

// The requested ratio is ignored. A face must stay square to cover exactly one side of the cube.
void Camera_for_Panorama::set_aspect_ratio(float)
{
    Camera::set_aspect_ratio(1.0f);
}

// The height is ignored and the width used for both, which keeps the face square.
void Camera_for_Panorama::set_viewport_resolution(unsigned long width, unsigned long)
{
    Camera::set_viewport_resolution(width, width);
}

// Setting the list on one face sets it on all six. The face mark is stripped first, so all cameras
// hold the same base names and get_output_formats() can add each one's own mark.
void Camera_for_Panorama::set_output_formats(const CameraOutputFormatList& list)
{
    const CameraOutputFormatList base = RenamedFormats(
        list, [](const GFile& f) { return CubeEnvironmentIO::base_file_name_toload_faces(f); });
    if (!m_owner)
    {
        Camera::set_output_formats(base);
        return;
    }
    // The call names Camera:: explicitly. Without it each camera would enter this override again
    // and loop over all six without end.
    for (int i = 0; i < Dereroze::kFaces; ++i)
        if (Camera_for_Panorama* c = m_owner->camera(i))
            c->Camera::set_output_formats(base);
}

// The stored names are unmarked; the mark is added only to the list handed out. The face is found
// by looking this camera up in its owner, and is -1 for a camera without one.
void Camera_for_Panorama::get_output_formats(CameraOutputFormatList& list) const
{
    Camera::get_output_formats(list);
    const int face = m_owner ? m_owner->face_index_of(this) : -1;
    list = RenamedFormats(list, [face](const GFile& f)
                          { return CubeEnvironmentIO::file_name_for_face(face, f); });
}

// As with the formats, one face's setting becomes that of all six; a camera without an owner
// changes only itself.
void Camera_for_Panorama::set_output_overwrite(bool overwrite)
{
    if (!m_owner)
        return Camera::set_output_overwrite(overwrite);
    for (int i = 0; i < Dereroze::kFaces; ++i)
        if (Camera_for_Panorama* c = m_owner->camera(i))
            c->Camera::set_output_overwrite(overwrite);
}

void Camera_for_Panorama::set_input_bitmap_type(InputBitmapType type)
{
    if (!m_owner)
        return Camera::set_input_bitmap_type(type);
    for (int i = 0; i < Dereroze::kFaces; ++i)
        if (Camera_for_Panorama* c = m_owner->camera(i))
            c->Camera::set_input_bitmap_type(type);
}

void Camera_for_Panorama::set_input_bitmap_path(const char* path)
{
    // A null path counts as an empty one. The mark is removed so that a path picked from any
    // face's file serves all six.
    const GFile base = CubeEnvironmentIO::base_file_name_toload_faces(GFile(path ? path : ""));
    if (!m_owner)
        return Camera::set_input_bitmap_path(base.c_str());
    for (int i = 0; i < Dereroze::kFaces; ++i)
        if (Camera_for_Panorama* c = m_owner->camera(i))
            c->Camera::set_input_bitmap_path(base.c_str());
}

// The stored path is stripped again before it is marked, so a name that already carries a mark
// does not end up with two.
GFile Camera_for_Panorama::get_input_bitmap_path() const
{
    const int face = m_owner ? m_owner->face_index_of(this) : -1;
    return CubeEnvironmentIO::file_name_for_face(
        face, CubeEnvironmentIO::base_file_name_toload_faces(Camera::get_input_bitmap_path()));
}

// Saves the face's own files first, then, for a Spherical panorama, records the picture for the
// sphere. The result is true only if both the face and any sphere saved here succeeded.
bool Camera_for_Panorama::save_bitmaps(const PixelMap& picture, const CameraOutputFormatList& list,
                                       unsigned long part_x, unsigned long part_y)
{
    bool ok = Camera::save_bitmaps(picture, list, part_x, part_y);
    if (!m_owner || m_owner->type() != Dereroze::Spherical)
        return ok;
    // Several parts give the face's picture once the last is in.
    const PixelMap* whole = &picture;
    if (m_film_mode && m_parts_x * m_parts_y > 1)
    {
        // Only the last part goes on: with 2 x 3 parts that is part_x 1, part_y 2. Earlier parts
        // have saved what they need and return.
        if (part_x + 1 != m_parts_x || part_y + 1 != m_parts_y)
            return ok;
        whole = m_assembled;
    }
    if (!whole)
        return ok;
    // The panorama takes ownership of the copy, so the renderer's own picture may change or go
    // away afterwards.
    m_owner->set_face_picture(m_face, new PixelMap(*whole));
    CameraOutputFormatList base = RenamedFormats(list, &PanoramaBaseOfFrameFile);
    // True only while the worker renders all faces. Each face then just leaves its formats, the
    // latest replacing the earlier. A face rendered by itself goes on below and rebuilds the
    // sphere at once from its new picture and the five already kept.
    if (m_owner->m_all_faces.load())
    {
        // The worker assembles the picture once, after the sixth face.
        std::lock_guard<std::mutex> hold(m_owner->m_pictures_lock);
        m_owner->m_spherical_formats = std::make_unique<CameraOutputFormatList>(base);
        return ok;
    }
    // The sphere's call stands first, so it is saved even if the face's own files failed.
    return m_owner->save_spherical(*this, base) && ok;
}

void Camera_for_Panorama::write(opstream& os)
{
    os.writeByte(version);
    Camera::write(os);
    os.writeStreamablePointer(m_owner, false);
    os.writeDWord(uint32_t(m_face));
}

void Camera_for_Panorama::read(ipstream& is)
{
    // The version byte is consumed but not used; it has to be read to keep the stream in step with
    // write().
    is.readByte();
    Camera::read(is);
    // Refused before its owner is met: alone, the camera would make a
    // panorama that nobody owns.
    if (!tPanoramaBeingRead)
        throw InvalidPStream_Exception();
    Dereroze* owner = is.readPointer<Dereroze>();
    const int32_t face = int32_t(is.readDWord());
    is.check();
    // A record that names another panorama, or a face outside 0..5, is refused before either field
    // is changed.
    if (owner != tPanoramaBeingRead || face < 0 || face >= Dereroze::kFaces)
        throw InvalidPStream_Exception();
    m_owner = owner;
    m_face = face;
}

// ---------------------------------------------------------------- panorama

Dereroze::Dereroze()
{
    // Face 0 must be made first, because update_face() takes every face's height and resolution
    // from camera 0.
    for (int i = 0; i < kFaces; ++i)
    {
        m_cameras[i] = new Camera_for_Panorama(i, this, Vector3D(0, 0, 0), kPanoramaFaceHeight,
                                               kPanoramaFaceResolution);
        m_face_pictures[i] = NewPanoramaPicture();
        update_face(i);
    }
    // Comes after the loop because set_label() also labels the cameras, and these must exist by
    // then.
    set_label(NamesMapper::user_name_for(gMetaClass_));
    m_spherical_picture = NewPanoramaPicture();
    set_options(kIdleOption, true);
}

Dereroze::~Dereroze()
{
    // The worker uses the cameras and pictures freed below, so it has to be over first.
    finish_rendering();
    for (Camera_for_Panorama*& c : m_cameras)
    {
        DeletePanoramaObject(c);
        c = nullptr;
    }
    for (PixelMap*& p : m_face_pictures)
    {
        delete p;
        p = nullptr;
    }
    delete m_spherical_picture;
}

Camera_for_Panorama* Dereroze::camera(int face) const
{
    return face >= 0 && face < kFaces ? m_cameras[face] : nullptr;
}

int Dereroze::face_index_of(const Camera* c) const
{
    for (int i = kFaces - 1; i >= 0; --i)
        if (m_cameras[i] == c)
            return i;
    return -1;
}

void Dereroze::update_face(int face)
{
    orient_face(face);
}

// Camera 0 is the model: its height and resolution are copied to whichever face is being set.
// Changing the size on another face therefore lasts only until its next update.
void Dereroze::orient_face(int face)
{
    Camera_for_Panorama* c = camera(face);
    Camera_for_Panorama* first = camera(0);
    if (!c || !first)
        return;
    const float h = first->get_height();
    // The distance at which a square of side h fills 90 degrees, which is half of h: a height of
    // 0.1 gives 0.05. The frame's center is moved that far from the panorama's position along the
    // face's direction.
    const float f = float(h * 0.5 / std::tan(kPanoramaFaceAngle / 2));
    unsigned long w = 0, r = 0;
    first->get_viewport_resolution(&w, &r);
    const PanoramaFace& d = kPanoramaFaces[face];
    // Only the position is taken from the global transform; the directions stay along the world
    // axes.
    const Vector3D location = make_global() * Vector3D(0, 0, 0);
    c->set_center(location + d.direction * f);
    c->set_dir(d.direction);
    c->set_height(h);
    c->set_focus_distance(f);
    c->set_careen(d.careen);
    c->set_viewport_resolution(r, r);
}

// The label is treated as a file name so that a camera's label carries the same mark as its files.
// The extension is cut off the end afterwards. A null label counts as empty.
GString Dereroze::face_label(int face) const
{
    GFile marked =
        CubeEnvironmentIO::file_name_for_face(face, GFile(get_label() ? get_label() : ""));
    const GString ext = marked.get_extension();
    const GString name = marked.get_name();
    return name.left(name.length() - ext.length());
}

void Dereroze::set_label(const char* label)
{
    // The panorama's label must be set first, since face_label() builds the cameras' labels from
    // it.
    G3D_Object::set_label(label);
    for (int i = 0; i < kFaces; ++i)
        if (m_cameras[i])
            m_cameras[i]->set_label(face_label(i).c_str());
}

// Takes ownership of the picture in every case: an index out of range deletes it. Null is allowed
// and empties the slot.
void Dereroze::set_face_picture(int face, PixelMap* picture)
{
    if (face < 0 || face >= kFaces)
    {
        delete picture;
        return;
    }
    std::lock_guard<std::mutex> hold(m_pictures_lock);
    delete m_face_pictures[face];
    m_face_pictures[face] = picture;
}

// Returns a copy made under the lock, because a render thread may delete the kept picture at any
// moment. A bad index or empty slot gives an empty picture.
PixelMap Dereroze::face_picture(int face) const
{
    std::lock_guard<std::mutex> hold(m_pictures_lock);
    const PixelMap* p = face >= 0 && face < kFaces ? m_face_pictures[face] : nullptr;
    return p ? PixelMap(*p) : PixelMap();
}

PixelMap Dereroze::spherical_picture() const
{
    std::lock_guard<std::mutex> hold(m_pictures_lock);
    return m_spherical_picture ? PixelMap(*m_spherical_picture) : PixelMap();
}

void Dereroze::assemble_spherical(unsigned threads)
{
    // Held until the sphere is swapped in, so no face picture can be deleted while the helpers
    // read it. The helpers themselves must not take this lock.
    std::lock_guard<std::mutex> hold(m_pictures_lock);
    // The height of face 0 alone sets the size: 200 gives a sphere of 800 x 400. Without that
    // picture the old sphere is kept.
    const int a = m_face_pictures[0] ? m_face_pictures[0]->get_height() : 0;
    if (a <= 0)
        return;
    auto* sphere = new PixelMap(4 * a, 2 * a, AbstractImage::RGBAlpha);
    const std::array<const PixelMap*, kFaces> faces{m_face_pictures[0], m_face_pictures[1],
                                                    m_face_pictures[2], m_face_pictures[3],
                                                    m_face_pictures[4], m_face_pictures[5]};
    // hardware_concurrency() may return 0 when it cannot tell, hence the lower limit of one
    // thread.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, unsigned(2 * a));
    const PanoramaLongitudes longitudes(4 * a);
    // Bands of rows: each thread writes its own.
    std::vector<std::thread> helpers;
    // Rounded up so that the bands cover all rows. With 10 rows and 4 threads a band is (10 + 3) /
    // 4 = 3 rows, and the last, 9 to 12, is cut at 10.
    const int band = (2 * a + int(threads) - 1) / int(threads);
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(
            [&, t] {
                AssemblePanoramaRows(faces, longitudes, *sphere, int(t) * band, int(t + 1) * band);
            });
    AssemblePanoramaRows(faces, longitudes, *sphere, 0, band);
    // The helpers refer to locals of this method and to the new picture, so all must end before
    // the picture is published.
    for (std::thread& helper : helpers)
        helper.join();
    delete m_spherical_picture;
    m_spherical_picture = sphere;
}

// Must be called without m_pictures_lock, which both assembling and copying take for themselves.
// The camera serves only for its saving code; naming Camera:: keeps the sphere from being taken
// for a face's picture in the override.
bool Dereroze::save_spherical(Camera_for_Panorama& c, const CameraOutputFormatList& list)
{
    assemble_spherical();
    const PixelMap sphere = spherical_picture();
    // Written whole: the picture is no part of the face's frame.
    const bool film = c.m_film_mode.exchange(false);
    GScopeExit restore([&] { c.m_film_mode = film; });
    return c.Camera::save_bitmaps(sphere, list, 0, 0);
}

bool Dereroze::rendering() const
{
    // A wait of zero only asks: a nonzero result means the thread has not ended. An ended thread
    // gives false here, although its object remains until finish_rendering().
    return m_face_thread != nullptr && WaitForSingleObject(m_face_thread->m_hThread, 0) != 0;
}

// Returns null if a render is still running or the thread cannot be created. The thread object
// stays the panorama's, and finish_rendering() deletes it, so the caller must not.
GWinThread* Dereroze::render_faces()
{
    if (rendering())
        return nullptr;
    // Clears away the thread object and view port frames of an earlier render that has already
    // ended.
    finish_rendering();
    for (int face = kFaces - 1; face >= 0; --face)
    {
        update_face(face);
        m_cameras[face]->PrepareViewportToRender();
        // A view port of the camera's own shows the scene.
        WorldViewPort* port = m_cameras[face]->GetWVP(0);
        // Only an empty list is filled, so a port that already has objects to render keeps its own
        // choice.
        if (port && port->rendering_list().getCount() == 0 && Scene())
        {
            G3D_ObjectListToRender list;
            list.mask(G3D_ObjectListToRender::WithSubObjects);
            list.insert(Scene());
            port->set_rendering_list(list);
        }
    }
    m_cancel = false;
    m_all_faces = true;
    // Started suspended so that automatic deletion is off and m_face_thread is set before the
    // worker can run. Otherwise a quick worker could end and delete the object that rendering()
    // still asks about.
    auto* thread = new GWinThread(&RenderFacesWorker, this, CREATE_SUSPENDED);
    if (!thread->m_hThread)
    {
        delete thread;
        // The worker normally clears this flag at its end, but here it will never run.
        m_all_faces = false;
        return nullptr;
    }
    thread->m_bAutoDelete = FALSE;
    m_face_thread = thread;
    thread->ResumeThread();
    return thread;
}

unsigned Dereroze::RenderFacesWorker(void* data)
{
    auto* self = static_cast<Dereroze*>(data);
    GScopeExit done([self] { self->m_all_faces = false; });
    // Cancelling is noticed between faces; the loop does not break off a face already begun.
    for (int face = 0; face < kFaces && !self->m_cancel.load(); ++face)
        self->m_cameras[face]->RenderPreparedViewport(true, true);
    std::unique_ptr<CameraOutputFormatList> formats;
    {
        std::lock_guard<std::mutex> hold(self->m_pictures_lock);
        // Moved out under the lock and used after it is released, as save_spherical() takes the
        // lock itself. The move also leaves nothing behind for the next render, even when this one
        // was cancelled.
        formats = std::move(self->m_spherical_formats);
    }
    if (formats && !self->m_cancel.load() && self->m_type == Spherical)
        self->save_spherical(*self->m_cameras[kFaces - 1], *formats);
    return 0;
}

void Dereroze::set_state(unsigned long bits, unsigned char on)
{
    // Hiding or removing the panorama ends its render first. The worker itself is exempt, since it
    // would wait for its own end forever.
    if (!on && (bits & (GResponder::sfExposed | GResponder::sfInserted)) && rendering() &&
        m_face_thread->m_nThreadID != GetCurrentThreadId())
        finish_rendering();
    G3D_Object::set_state(bits, on);
}

// Asks the worker to stop, waits until it has, then frees the thread object and closes the frames.
// Does nothing without a thread, so it may be called repeatedly.
void Dereroze::finish_rendering()
{
    if (!m_face_thread)
        return;
    m_cancel = true;
    HANDLE h = m_face_thread->m_hThread;
    // Messages sent to this thread meanwhile are answered.
    while (MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0)
    {
        MSG msg;
        // PeekMessage delivers the waiting sent messages itself, and PM_NOREMOVE leaves posted
        // ones in the queue. Without it a worker blocked in SendMessage to this thread would never
        // end, nor would this wait.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    delete m_face_thread;
    m_face_thread = nullptr;
    // Closes what render_faces() prepared, and only now that the worker no longer draws into it.
    for (Camera_for_Panorama* c : m_cameras)
        if (c)
            c->CloseViewportFrame();
}

// Makes an ordinary camera with the face's present settings. The panorama keeps no pointer to it,
// and later changes to the face do not reach it. Returns null for a bad index.
Camera* Dereroze::create_face_camera(int face)
{
    Camera_for_Panorama* source = camera(face);
    if (!source)
        return nullptr;
    update_face(face);
    auto* c = new Camera(Vector3D(0, 0, 0), Vector3D(1, 0, 0), 0, float(kPanoramaFaceAngle),
                         kPanoramaFaceHeight, kPanoramaFaceResolution, kPanoramaFaceResolution, 1);
    unsigned long w = 0, h = 0;
    source->get_viewport_resolution(&w, &h);
    c->set_viewport_resolution(w, h);
    c->set_field_rendering(source->get_field_rendering());
    c->set_anti_alias(source->get_anti_alias());
    c->set_anti_alias_resize(source->get_anti_alias_resize());
    c->set_alpha_channel(source->get_alpha_channel());
    c->set_viewport_parts_by_x(source->get_viewport_parts_by_x());
    c->set_viewport_parts_by_y(source->get_viewport_parts_by_y());
    c->set_viewport_rendering_type(source->get_viewport_rendering_type());
    CameraOutputFormatList formats;
    // These names come with the face mark already added, which an ordinary camera would not do by
    // itself. The same holds for the input bitmap path below.
    source->get_output_formats(formats);
    c->set_output_formats(formats);
    c->set_output_overwrite(source->get_output_overwrite());
    c->set_use_framenumber_as_extension(source->get_use_framenumber_as_extension());
    c->set_input_bitmap_type(source->get_input_bitmap_type());
    c->set_input_bitmap_path(source->get_input_bitmap_path().c_str());
    c->set_label(source->get_label());
    c->set_height(source->get_height());
    c->set_raster_angle(source->get_raster_angle());
    c->set_center(source->get_center());
    c->SetTarget(source->get_target());
    c->set_careen(source->get_careen());
    return c;
}

// Returns null without a main window, a camera for the index or a view port. The face is updated
// first so that the window opens from the panorama's present position.
WorldViewPort* Dereroze::open_face_viewport(int face)
{
    Camera_for_Panorama* c = camera(face);
    CWinApp* app = AfxGetApp();
    if (!c || !app || !app->m_pMainWnd)
        return nullptr;
    update_face(face);
    GProjection* frame = GProjection::CreateFrameWindow(app->m_pMainWnd, c->GetParameters(0, 0),
                                                        false, RUNTIME_CLASS(WorldViewPort), true);
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return nullptr;
    port->lock_resolution(true);
    port->set_renderer_type(RendererType::Wireframe);
    port->draw_axes(false);
    // Kept when the frame names its view again.
    frame->SetExplicitTitle(c->get_label() ? c->get_label() : "");
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return port;
}

void Dereroze::draw(GRenderer& renderer, RendererType type)
{
    if (type != RendererType::Skeleton && type != RendererType::Wireframe &&
        type != RendererType::OpenGL)
        return;
    RGB_Color color;
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector || !selector->get_color(color, this, 0))
        color = get_pal(0);
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    const Vector3D at = make_global() * Vector3D(0, 0, 0);
    const ProjectorInfo& info = renderer.getProjectorInfo();
    double k = 1;
    // In perspective the marker grows with depth to keep its size on screen. With focus distance
    // 0.05, depth 0.15 and pixel width 0.001, k is 4 and the side is 15 * 0.001 * 4 = 0.06. Other
    // projections keep k at 1.
    if (info.isPerspective() && info.focus_distance() > 0)
        k = renderer.getDepth(at) / info.focus_distance() + 1;
    const double s = kPanoramaMarkerPixels * info.getPixelWidth() * k;
    const GBox box(at - Vector3D(s, s, s) * 0.5, Vector3D(s, 0, 0), Vector3D(0, s, 0),
                   Vector3D(0, 0, s));
    renderer.putBox(box, color);
    const RGBA_Color line(color);
    for (const auto& [from, to] : {std::pair{0, 6}, {1, 7}, {2, 4}, {3, 5}})
        renderer.putLine(box.get_vertex(from), box.get_vertex(to), line);
}

void Dereroze::idle()
{
    G3D_Object::idle();
    if (!m_needs_fixup)
        return;
    // Records of older versions can leave cameras and their targets inserted in some parent. They
    // are taken out here, once; read() only sets the flag that asks for it.
    for (Camera_for_Panorama* c : m_cameras)
    {
        if (!c)
            continue;
        if (GResponder* parent = c->get_owner())
            parent->remove(c);
        if (ViewTarget* t = c->target())
            if (GResponder* parent = t->get_owner())
                parent->remove(t);
    }
    m_needs_fixup = false;
    set_options(kIdleOption, false);
}

void Dereroze::write(opstream& os)
{
    // The worker changes cameras and pictures, so it must end before they are written.
    finish_rendering();
    os.writeByte(version);
    G3D_Object::write(os);
    for (Camera_for_Panorama* c : m_cameras)
        os.writeStreamablePointer(c, false);
    os.writeDWord(uint32_t(m_type));
    std::lock_guard<std::mutex> hold(m_pictures_lock);
    for (PixelMap* p : m_face_pictures)
        os.writeStreamablePointer(p, false);
    os.writeStreamablePointer(m_spherical_picture, false);
}

// The old camera is destroyed, so pointers to it become invalid. The new one must not be null;
// read() skips null records and keeps the existing camera.
void Dereroze::replace_camera(int face, Camera_for_Panorama* c)
{
    DeletePanoramaObject(m_cameras[face]);
    m_cameras[face] = c;
    // Whatever the record said, the camera belongs to this face.
    c->m_owner = this;
    c->m_face = face;
}

void Dereroze::read(ipstream& is)
{
    finish_rendering();
    const uint8_t v = is.readByte();
    if (v > version)
        throw OldVersionOfClass_Exception(v, "Dereroze");
    G3D_Object::read(is);
    {
        // The previous value is put back even when reading throws, so nested panoramas each check
        // their cameras against the right owner.
        Dereroze* outer = tPanoramaBeingRead;
        tPanoramaBeingRead = this;
        GScopeExit restore([outer] { tPanoramaBeingRead = outer; });
        for (int i = 0; i < kFaces; ++i)
            if (auto* c = is.readOwnedPointer<Camera_for_Panorama>())
                replace_camera(i, c);
    }
    if (v >= kPanoramaTypeRecords)
    {
        const int32_t type = int32_t(is.readDWord());
        is.check();
        // Checked before the conversion, so a bad number never reaches m_type. Records older than
        // version 2 skip this and leave the type as it was.
        if (type != Cubic && type != Spherical)
            throw InvalidPStream_Exception();
        m_type = PanoramaType(type);
    }
    if (v >= kPanoramaPictureRecords)
    {
        // set_face_picture() takes the lock on each call, so the lock for the sphere may be taken
        // only after this loop. A null picture in the record empties its slot.
        for (int i = 0; i < kFaces; ++i)
            set_face_picture(i, is.readOwnedPointer<PixelMap>());
        PixelMap* sphere = is.readOwnedPointer<PixelMap>();
        std::lock_guard<std::mutex> hold(m_pictures_lock);
        delete m_spherical_picture;
        m_spherical_picture = sphere;
    }
    is.check();
    if (v < version)
    {
        m_needs_fixup = true;
        set_options(kIdleOption, true);
    }
}
