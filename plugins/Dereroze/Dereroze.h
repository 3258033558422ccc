// Dereroze: a panorama, a point of the scene that owns six face cameras,
// one for each face of a cube centred on the point, each with a square
// 90-degree view. Their pictures are named by the cube-face convention
// (name_UP ... name_LF); in the type Spherical the six face pictures are
// also assembled into one longitude-latitude picture 4a wide and 2a high.
// The faces render one after the other on a worker thread that the
// panorama keeps and joins before it is saved or destroyed.
//
// The panorama `Dereroze`, a point owning six `Camera_for_Panorama` faces (`UP`, `DN`, `FT`, `BK`,
// `RT`, LF: square 90-degree views from its location, camera 0's height and resolution ruling all
// six, outputs and input shared and marked by face, labels Name_UP ...); `render_faces` prepares
// the faces on the GUI thread and renders them on one `GWinThread` the panorama keeps, joined
// (after a cancel between faces) before a save, an undo of its creation and in its destructor; face
// pictures under a lock; in the type Spherical the 4a x 2a longitude-latitude picture is assembled
// once per rendering (row bands on every core) and written through the base camera's `save_bitmaps`
// under the unmarked names; old records repaired once on idle.
#pragma once

#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class Dereroze;
class GWinThread;
class PixelMap;

/// A face camera of a panorama: square pictures, outputs and input shared
/// with the other five faces, file names marked with its face.
class Camera_for_Panorama : public Camera
{
public:
    static constexpr uint8_t version = 1;

    Camera_for_Panorama();
    Camera_for_Panorama(int face, Dereroze* owner, const Vector3D& location, float height,
                        unsigned long resolution);
    ~Camera_for_Panorama() override;

    int face() const { return m_face; }
    Dereroze* owner() const { return m_owner; }

    /// Always 1.
    void set_aspect_ratio(float ratio) override;
    /// width x width: the height is ignored.
    void set_viewport_resolution(unsigned long width, unsigned long height) override;
    /// Sets the list, names without face marks, on all six faces.
    void set_output_formats(const CameraOutputFormatList& list) override;
    /// The names marked with this camera's face.
    void get_output_formats(CameraOutputFormatList& list) const override;
    void set_output_overwrite(bool overwrite) override;
    GFile get_input_bitmap_path() const override;
    void set_input_bitmap_path(const char* path) override;
    void set_input_bitmap_type(InputBitmapType type) override;
    /// Writes the face's files; in the type Spherical the picture also
    /// becomes the owner's face picture, and a face rendered alone has the
    /// longitude-latitude picture assembled and written at once.
    bool save_bitmaps(const PixelMap& picture, const CameraOutputFormatList& list,
                      unsigned long part_x, unsigned long part_y) override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

private:
    friend class Dereroze;
    int32_t m_face = 0;
    Dereroze* m_owner = nullptr;
};

class Dereroze : public G3D_Object
{
public:
    enum PanoramaType : int32_t
    {
        Cubic = 0,
        Spherical = 1,
    };
    static constexpr int kFaces = 6;
    static constexpr uint8_t version = 5;
    /// The responder option that brings idle calls.
    static constexpr unsigned long kIdleOption = 2048;

    /// Six face cameras at the origin, 200 x 200 each, and 2 x 2 pictures.
    Dereroze();
    ~Dereroze() override;

    /// Brings one face camera up to date (orient_face).
    virtual void update_face(int face);
    /// The face camera's eye at the panorama's location, looking along the
    /// face's axis with a 90-degree view; camera 0's height and
    /// resolution rule all six.
    virtual void orient_face(int face);
    /// The label with the face's mark: Hall_UP ... Hall_LF.
    virtual GString face_label(int face) const;
    /// Prepares the six faces here and renders them on the panorama's
    /// worker thread, one after the other; null when a rendering runs.
    virtual GWinThread* render_faces();

    /// Relabels the face cameras too.
    void set_label(const char* label) override;
    /// The index of the camera among the faces; -1 when it is none.
    int face_index_of(const Camera* camera) const;
    Camera_for_Panorama* camera(int face) const;
    PanoramaType type() const { return m_type; }
    void set_type(PanoramaType type) { m_type = type; }

    /// Takes the picture (null clears the face).
    void set_face_picture(int face, PixelMap* picture);
    /// Copies, taken under the pictures' lock; an empty picture for none.
    PixelMap face_picture(int face) const;
    PixelMap spherical_picture() const;
    /// Builds the longitude-latitude picture from the six face pictures,
    /// on as many threads (0: one a core).
    void assemble_spherical(unsigned threads = 0);
    /// True while the worker renders the faces.
    bool rendering() const;
    /// Asks the worker to stop after the face it renders and waits for it.
    void finish_rendering();
    /// Leaving the scene waits for the worker first, which reads the
    /// panorama and the scene while it renders.
    void set_state(unsigned long bits, unsigned char on) override;

    /// A copy of face camera `face` that belongs to the scene, not to the
    /// panorama; the caller owns it.
    Camera* create_face_camera(int face);

    /// A window of the main frame that looks through the face; null
    /// without a main frame.
    WorldViewPort* open_face_viewport(int face);

    /// A box marker of about 15 pixels in the line drawings.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Once after an old stream: takes the face cameras and their targets
    /// out of the scene tree.
    void idle() override;
    bool needs_fixup() const { return m_needs_fixup; }

    /// Version 5: the object, six face cameras, the type, six face
    /// pictures and the spherical picture. A rendering is finished first.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    friend class Camera_for_Panorama;
    static unsigned RenderFacesWorker(void* panorama);
    /// Assembles the spherical picture and writes it through the camera
    /// into the formats' files.
    bool save_spherical(Camera_for_Panorama& camera, const CameraOutputFormatList& list);
    void replace_camera(int face, Camera_for_Panorama* camera);

    PanoramaType m_type = Cubic;
    std::array<Camera_for_Panorama*, kFaces> m_cameras{};
    std::array<PixelMap*, kFaces> m_face_pictures{};
    PixelMap* m_spherical_picture = nullptr;
    bool m_needs_fixup = false;

    /// Guards the pictures and the kept formats.
    mutable std::mutex m_pictures_lock;
    /// The worker of render_faces, kept until it is joined.
    GWinThread* m_face_thread = nullptr;
    std::atomic<bool> m_all_faces{false};
    std::atomic<bool> m_cancel{false};
    /// The longitude-latitude outputs of the rendering that runs.
    std::unique_ptr<CameraOutputFormatList> m_spherical_formats;
};
