// EnvironMapShader: the photometric shader that reflects the surroundings
// of its object, through a cube map (six square faces seen from the centre
// of the object's box) or a plane map (the scene mirrored in the object's
// plane). The colour looked up is lit with ambient, diffuse and highlight
// light. Objects can be left out of the maps. Maps are owned by the shader
// and can be loaded from and saved to files (EnvironMapFiles.cpp).
//
// Environment maps (`EnvironMapShader.h`, `EnvironMapFiles.cpp`): `EnvironMapShader`
// ("EnvironMapShader", type 0x8000) owns six cube faces (`UP`, `DOWN`, `BACK`, `FRONT`, `RIGHT`,
// `LEFT`) or one plane map; `doit` lights the colour the reflection reaches (the major axis, ties
// going to z, then y) or the plane map's bilinear colour shifted by the normal's tilt, with
// ambient, diffuse and highlight; while `Busy` is set a generated map answers black. Setters clamp,
// and so does reading; its record (version 7, 6 with the depth buffer; 0 to 5 read) refuses numbers
// that are not finite. Cube description files name six faces that are always taken from the
// description's folder by base name; saving writes faces and description beside their targets and
// moves them in only when all seven are written, putting any old files back on failure; panorama
// strips, plane pictures and the cross of `DisplayMap` go through the image library's codecs.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/RendererType.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class GBox;
class GCollection;
class GFile;
class Projector;

class EnvironMapShader : public Shader
{
public:
    /// The cube faces in the order of the maps.
    enum Face
    {
        UP = 0,
        DOWN = 1,
        BACK = 2,
        FRONT = 3,
        RIGHT = 4,
        LEFT = 5,
    };
    static constexpr int kFaces = 6;
    enum MapType
    {
        CubeMap = 0,
        PlaneMap = 1,
    };
    enum Generate
    {
        Never = 0,
        FirstFrame = 1,
        EveryFrame = 2,
    };
    enum BufferKind
    {
        ZBuffer = 0,
        ABuffer = 1,
        ABufferAntialiased = 2,
    };
    /// Off, record the plane maps of the two fields, replay them.
    enum LockState
    {
        LockOff = 0,
        LockRecord = 1,
        LockReplay = 2,
    };
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;
    static constexpr float kMinFOV = 90.0f;
    static constexpr float kMaxFOV = 92.0f;

    EnvironMapShader();
    ~EnvironMapShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    void attaching_to_object(G3D_Object* object, bool attach) override;

    // Setters clamp as the property page does.
    void SetKa(float v) { m_Ka = Unit(v); }
    void SetKd(float v) { m_Kd = Unit(v); }
    void SetKs(float v) { m_Ks = Unit(v); }
    void SetN(float v) { m_N = v >= 0.0f ? v : 0.0f; }
    void SetResolution(int v);
    void SetFOV(float v);
    void set_map_scale(double v) { m_map_scale = v >= 0.0 ? v : 0.0; }
    void SetGenerate(uint16_t v) { m_generate = v; }
    void SetBufferKind(uint16_t v) { m_buffer_kind = v; }
    void SetType(uint16_t v) { m_map_type = v; }
    void draw_hidden_object(bool on) { m_draw_hidden = on; }

    float GetKa() const { return m_Ka; }
    float GetKd() const { return m_Kd; }
    float GetKs() const { return m_Ks; }
    float GetN() const { return m_N; }
    int GetResolution() const { return m_resolution; }
    float GetFOV() const { return m_fov; }
    uint16_t GetGenerate() const { return m_generate; }
    uint16_t GetType() const { return m_map_type; }
    uint16_t GetBufferKind() const { return m_buffer_kind; }
    double get_map_scale() const { return m_map_scale; }
    GDoubleAnimationTrack& ka_track() { return m_Ka_track; }
    GDoubleAnimationTrack& kd_track() { return m_Kd_track; }
    GDoubleAnimationTrack& ks_track() { return m_Ks_track; }
    GDoubleAnimationTrack& n_track() { return m_N_track; }
    bool draw_hidden_object() const { return m_draw_hidden; }
    LockState maps_lock() const { return m_lock; }
    /// Sets the lock state; back to off, the plane maps kept per video
    /// field go, but for the one in use.
    void maps_lock(LockState state);
    /// The plane map kept for a video field (0 or 1) while locked.
    PixelMap* stored_plane_map(int field) const;
    /// The object the shader was last attached to (null when detached).
    G3D_Object* GetObject() const { return m_object; }

    /// The first map (the plane map, or the UP face).
    PixelMap* GetMap() const { return m_maps[0]; }
    /// A face of the cube (null outside 0..5 or when missing).
    PixelMap* GetFace(int face) const;
    /// Takes the picture over as the face; the face held before is deleted.
    void SetFace(int face, PixelMap* picture);
    /// Deletes the six maps (a plane map kept for a video field stays with
    /// the fields).
    void DeleteCube();

    /// Renders the maps that are due for the object as the projector sees
    /// it: nothing while another map is being rendered, or when the
    /// projector does not see the object's box. Generate "First Frame"
    /// becomes "Never" after it. Defined beside the view ports' rendering
    /// (scene3d/viewports/EnvironMapRendering.cpp).
    /// A plane map made anew is drawn by the threads of `picture` (the
    /// rendering that looks it up) ahead of its own strips, when given: its
    /// look-ups wait until it is done.
    void prepare_maps(G3D_Object* object, Projector& projector, RendererType type,
                      GForkRendering* picture = nullptr);

    /// The centre of the object's box and the object's rotation at the last
    /// preparation, and the last plane-map mirror.
    const Vector3D& centre() const { return m_centre; }
    const Matrix3D& object_rotation() const { return m_rotation; }
    const Matrix3D& mirror() const { return m_mirror; }
    /// The rotation part of the last plane-map mirror of any shader.
    static Matrix3D* getMirror() { return &mr; }
    /// The reflection through the plane through `point` with unit normal n.
    static Matrix3D Mirror(const Vector3D& n, const Vector3D& point);

    /// Reasons of the class-wide call-backs around each rendered map; the
    /// information is a `MapRendering`.
    enum MapReason
    {
        MapStarts = 0,
        MapEnds = 1,
    };
    struct MapRendering
    {
        EnvironMapShader* shader;
        const EMRenderInfo* info;
    };
    G_DECLARE_CLASS_CALLBACKS()

    /// Drops the objects destroyed meanwhile, then inserts the others
    /// (as GObject*) into the collection, the last first.
    void get_excluded_objects(GCollection* objects);
    /// Replaces the excluded objects by the collection's (GObject*), taken
    /// the last first; null items are skipped.
    void set_excluded_objects(GCollection* objects);

    // Map files. Errors are shown in message boxes and give false.
    /// Asks for a file of the map type (cube or plane) and loads it;
    /// generate becomes "Never" on success, the maps go on a failure, and
    /// a cancelled box changes nothing.
    bool LoadMap(int type);
    bool LoadMap() { return LoadMap(m_map_type); }
    /// Asks for a file and saves the maps there: a cube as a ".cub"
    /// description with its faces or as a panorama strip, a plane map as a
    /// picture. Nothing without a first map.
    bool SaveMap();
    /// The file box for a map of the type: "*.cub" for cubes (and, to save,
    /// the pictures), the pictures for plane maps, each picture pattern only
    /// when a registered codec reads (or writes) it. False when cancelled.
    static bool PromptLoadSave(GFile& file, bool load, int type);
    /// Reads a cube description file and its six faces; the maps read
    /// before an error stay.
    bool LoadCubeMap(GFile& file);
    /// Reads one picture as the plane map.
    bool LoadPlaneMap(GFile& file);
    /// Writes the description and its six faces beside it; nothing of an
    /// old cube changes unless all seven files are written.
    bool SaveCubeMap(GFile& file);
    /// BACK, RIGHT, FRONT and LEFT side by side in one picture.
    bool SavePanoramicMap(GFile& file);
    bool SavePlaneMap(GFile& file);
    /// Writes the picture in the format of the file's extension.
    static bool SavePixelMap(PixelMap* picture, GFile& file);
    /// The six faces as a cross in a new picture (null without a first face).
    PixelMap* DisplayMap() const;

    /// The base part, version 7 (6 with the depth buffer), the settings,
    /// the excluded objects, the maps when not generated, the tracks, the
    /// map scale, draw-hidden and the buffer kind.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Set while an environment map is being rendered: post filters leave
    /// such renderings alone and every environment map answers black.
    static std::atomic<bool> Busy;
    /// `Busy`, or a map being drawn by this thread.
    static bool IsBusy();
    /// Marks this thread as drawing a map while it lives.
    struct DrawingMap
    {
        DrawingMap();
        ~DrawingMap();
        DrawingMap(const DrawingMap&) = delete;
        DrawingMap& operator=(const DrawingMap&) = delete;
        bool m_before;
    };

    /// While it lives, a map that is not there reflects `colour` on this
    /// thread instead of black: a preview's texture shades a mirror whose
    /// picture only a rendering makes.
    class StandIn
    {
    public:
        explicit StandIn(const GFColor& colour);
        ~StandIn();
        StandIn(const StandIn&) = delete;
        StandIn& operator=(const StandIn&) = delete;

    private:
        const GFColor* m_before;
        GFColor m_colour;
    };

    G_DECLARE_META()

protected:
    /// How far, in scene units, a tilted normal moves the plane-map look-up.
    static constexpr double kTiltReach = 10.0;
    /// I − 2(n·I)n with I the direction from the eye.
    static Vector3D ReflectionVector(const Vector3D& to_eye, const Vector3D& normal);
    /// The face the direction points to.
    static int MajorAxis(const Vector3D& r);
    /// The pixel of a face of width x height that the direction reaches.
    static void CubeMapCoordinates(const Vector3D& r, int face, int width, int height, int& px,
                                   int& py);
    /// The reflected colour of a sample from the cube map.
    GFColor GetCubeColor(const SurfaceLocalParameters& s, GRenderer& renderer) const;
    /// The mirrored colour of a sample from the plane map, shifted by the
    /// tilt of its normal (ten units at most), so that ripples distort it.
    GFColor GetPlaneColor(const SurfaceLocalParameters& s, GRenderer& renderer) const;
    GFColor GetPlaneColor(const SurfaceLocalParameters& s, GRenderer& renderer, float& alpha) const;

    // Map rendering (scene3d/viewports/EnvironMapRendering.cpp).
    void PrepareCubeMap(EMRenderInfo& info);
    /// The face rendered from the centre along its axis.
    PixelMap* BuildCubeFace(EMRenderInfo& info, int face);
    void PreparePlaneMap(EMRenderInfo& info, const GBox& box, GForkRendering* picture);
    /// The columns and rows (x, y, width, height) of a plane map of
    /// `columns` x `rows` that the object's look-ups can reach through
    /// `view`, with a pixel to spare around them; false when that is not
    /// known to be less than the whole map.
    bool PlaneMapWindow(const EMRenderInfo& info, int columns, int rows,
                        std::array<int, 4>& window) const;
    /// Leaves the scene's lines, projector managers, view targets and
    /// lights out of the maps.
    void InitCollections();
    /// Every object of the scene but the excluded ones and the attached
    /// object, in traversal order.
    void get_draw_object_list(G3D_Object_List& list);

private:
    static float Unit(float v) { return v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f); }
    void remove_deleted_objects();
    bool is_stored(const PixelMap* map) const;
    /// Makes the picture the plane map; the one before goes unless a video
    /// field keeps it.
    void set_plane_map(PixelMap* picture);
    /// Keeps the picture for the field; what the field kept before goes.
    void store_plane_map(int field, PixelMap* picture);
    bool cube_error(const GFile& file, unsigned text_id, int line, const char* detail,
                    const char* line_text);

    float m_Ka = 0.5f, m_Kd = 0.25f, m_Ks = 0.9f, m_N = 3.0f;
    int m_resolution = 64;
    float m_fov = 91.0f;
    uint16_t m_generate = FirstFrame;
    uint16_t m_map_type = CubeMap;
    uint16_t m_buffer_kind = ZBuffer;
    double m_map_scale = 1.0;
    bool m_draw_hidden = false;
    LockState m_lock = LockOff;
    G3D_Object* m_object = nullptr;
    std::array<PixelMap*, kFaces> m_maps{};
    std::array<PixelMap*, 2> m_field_maps{};
    /// The plane map last drawn only in its water's window (compared, never
    /// read).
    const PixelMap* m_windowedMap = nullptr;
    /// The plane map's rendering while it is drawn beside the picture.
    std::atomic<const GForkRendering*> m_pending{nullptr};
    Vector3D m_centre;
    Matrix3D m_rotation;
    Matrix3D m_mirror;
    static Matrix3D mr;
    std::vector<GPointer> m_excluded;
    OwnerBoundTrack<GDoubleAnimationTrack, EnvironMapShader> m_Ka_track, m_Kd_track, m_Ks_track,
        m_N_track;
};
