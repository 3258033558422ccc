// Camera: the scene object through which pictures are made. A projector
// manager with an output resolution split into parts, supersampling, video
// fields, an alpha channel, output formats, an input bitmap, its own view
// window and the registry of the scene's cameras.
//
// `Camera` adds the resolution (40 to 65536), parts (1 to 64 each way), supersampling (1 to 16),
// fields, alpha, output formats (`CameraOutputFormatList` of a writer and a file each), an input
// bitmap and the registry of cameras in the scene (flag 0x800); it reads records of versions 0 to
// 15 and writes 15. `GetParameters(i, j)` is the view of part (i, j) as a window of the whole
// picture; supersampled parts are whole blocks of output pixels. Frame names follow
// `MakeFramePath`; `CheckFilePaths` and `CheckFileNames` ask their questions with the string-table
// texts 12040 to 12050 and never empty the list of formats.
//
// A finished picture takes its file's name through `PictureGate` (`cameras/PictureGate.h`), which a
// render job sets. `render_frame` renders through the camera's own view port (a `GProjection`
// frame, or without an application a view port of the camera's own), part by part and field by
// field, and hands the view port's save buffer to `save_bitmaps`: writers that write parts get each
// part in place, the others the whole frame put together from its parts; every file is written
// beside its target and renamed over it when complete, so a cancelled frame leaves the old
// pictures. `RenderViewport` runs inline or on a `GWinThread` whose start the caller awaits;
// titles, activation and closing of the window from the worker are posted.
#pragma once

#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/cameras/CameraPath.h"
#include "scene3d/module/Forward.h"
#include "scene3d/projection/Camera3DS.h"
#include "scene3d/projection/Projector_Manager.h"

#include "platform/windef.h"

#include <atomic>
#include <climits>
#include <cstdint>

class CFrameWnd;
class GFieldRenderingInfo;
class PixelMap;

class Camera : public Projector_Manager
{
public:
    enum InputBitmapType : unsigned char
    {
        NoInputBitmap = 0,
        StaticInputBitmap = 1,
        SeriesInputBitmap = 2,
    };
    enum : unsigned long
    {
        LockedRegime = 4473,
    };
    /// The payload of projector call-back reason 2.
    struct PartInfo
    {
        Camera* camera;
        unsigned long part_x;
        unsigned long part_y;
    };
    /// No frame: the path stays as it is.
    static const long NoFrame = LONG_MIN;

    Camera();
    Camera(const Vector3D& center, const Vector3D& target, float careen, float raster_angle,
           float height, unsigned long width, unsigned long height_px, long unused = 0);
    explicit Camera(const Camera3DS* c);
    explicit Camera(StreamableInit init);
    ~Camera() override;

    void Initialize();
    Camera3DS GetCamera3DS();

    // --- view -----------------------------------------------------------------------------
    void SetEye(const Vector3D& p);
    void SetTarget(const Vector3D& p) { set_target(p); }
    void SetRoll(float a) { set_careen(a); }
    void SetFOV(float a) { set_raster_angle(a); }
    float GetFOV() const { return get_raster_angle(); }
    float GetRoll() const { return get_careen(); }
    Vector3D GetTarget() { return get_target(); }
    void locate(const Vector3D& p, const Vector3D&) override { SetEye(p); }
    float get_focus_distance() override;
    float CalcFOV(float focus, float height, float aspect) override;

    // --- resolution and parts -------------------------------------------------------------
    virtual void set_viewport_resolution(unsigned long w, unsigned long h);
    void get_viewport_resolution(unsigned long* w, unsigned long* h) const
    {
        *w = m_resolution_x;
        *h = m_resolution_y;
    }
    GPoint get_viewport_resolution(bool supersampled) const;
    double get_pixel_aspect_ratio() const;
    GRect get_viewport_part_rect(unsigned long i, unsigned long j, bool supersampled) const;
    ProjectorInfo GetParameters(unsigned long i, unsigned long j);
    /// The request of part (i, j) of a frame in `field` for the camera's
    /// view port: the part's view and the whole picture's, supersampled in
    /// film mode or while the port shows a supersampled picture; a picture
    /// for the files in film mode; threads of its own for the types above
    /// the automatic redraw. The one source of the port's view while a
    /// frame is made: nothing of the camera changes to make it.
    ViewRequest frame_request(const WorldViewPort& port, unsigned long i, unsigned long j,
                              const GFieldRenderingInfo& field);

    void set_viewport_rendering_type(int t) { m_rendering_type = t; }
    int get_viewport_rendering_type() const { return m_rendering_type; }
    void set_alpha_channel(bool b) { m_alpha_channel = b; }
    bool get_alpha_channel() const { return m_alpha_channel; }
    void set_anti_alias(bool b) { m_anti_alias = b; }
    bool get_anti_alias() const { return m_anti_alias; }
    /// Factors from 1 to 16.
    void set_anti_alias_resize(unsigned short f);
    unsigned short get_anti_alias_resize() const { return m_anti_alias_resize; }
    void set_redraw_mode(int m) { m_redraw_mode = m; }
    int get_redraw_mode() const { return m_redraw_mode; }
    /// Parts from 1 to 64 in each direction.
    void set_viewport_parts_by_x(unsigned long n);
    void set_viewport_parts_by_y(unsigned long n);
    unsigned long get_viewport_parts_by_x() const { return m_parts_x; }
    unsigned long get_viewport_parts_by_y() const { return m_parts_y; }
    bool get_film_mode() const { return m_film_mode; }
    void set_film_mode(bool b) { m_film_mode = b; }
    bool get_field_rendering() const { return m_field_rendering; }
    void set_field_rendering(bool b) { m_field_rendering = b; }
    bool is_locked() const { return m_locked; }
    void set_is_rendering(bool b) { m_is_rendering = b; }
    bool is_rendering() const { return m_is_rendering; }
    float get_range_near() const { return m_range_near; }
    float get_range_far() const { return m_range_far; }

    // --- outputs --------------------------------------------------------------------------
    virtual void set_output_formats(const CameraOutputFormatList& list);
    virtual void get_output_formats(CameraOutputFormatList& list) const;
    const CameraOutputFormatList& output_formats() const { return m_output_formats; }
    virtual void set_output_overwrite(bool b) { m_output_overwrite = b; }
    bool get_output_overwrite() const { return m_output_overwrite; }
    virtual void set_use_framenumber_as_extension(bool b) { m_use_framenumber_as_extension = b; }
    bool get_use_framenumber_as_extension() const { return m_use_framenumber_as_extension; }
    virtual GFile get_input_bitmap_path() const { return m_input_path; }
    virtual void set_input_bitmap_path(const char* p) { m_input_path = p ? p : ""; }
    virtual void set_input_bitmap_type(InputBitmapType t) { m_input_type = t; }
    InputBitmapType get_input_bitmap_type() const { return m_input_type; }
    virtual double get_input_bitmap_scale() const { return m_input_scale; }
    virtual void set_input_bitmap_scale(double s) { m_input_scale = s; }

    virtual GFile MakeFramePath(GFile path, long frame, bool frame_as_extension);
    static GFile MakeOutputPath(Camera& camera, const CameraOutputFormat& format, long frame,
                                bool frame_as_extension);
    virtual void collect_output_formats_for_frame(CameraOutputFormatList& list, long frame);
    /// Writes the picture (or, for several parts, its part (i, j)) into every
    /// format's file; false when any of them failed.
    virtual bool save_bitmaps(const PixelMap& picture, const CameraOutputFormatList& list,
                              unsigned long part_x, unsigned long part_y);
    /// Why the last picture handed to save_bitmaps was not written (the
    /// message shown then); empty when it was.
    const GString& get_output_error() const { return m_output_error; }
    bool CheckFilePaths();
    static bool CheckAllFilePaths();
    /// Some camera marked for rendering has an output it can write: a format
    /// with a writer and a file name.
    static bool AnyCameraToRender();
    bool CheckFileNames(long frame, bool& ask);
    static bool CheckAllFileNames(long frame, bool& ask);

    // --- registry -------------------------------------------------------------------------
    static void GetCameraList(GCollection& c);
    static int GetActiveCamerasNumber();
    static void remove_from_list(Camera* camera);
    static void restore_on_list(Camera* camera);
    static bool UseDOSFileFormat;

    // --- view windows ---------------------------------------------------------------------
    /// 0: the own window's view port; 1: the attached one; else the first
    /// that exists.
    WorldViewPort* GetWVP(int which) const;
    /// Detaches the camera from the view port it is shown in (which gets
    /// its own alpha channel and axes back); with a view port, the camera
    /// becomes its owner and gives it its view. Answers the view port
    /// attached before.
    WorldViewPort* AttachWVP(WorldViewPort* port);

    // --- rendering (CameraRendering.cpp) -------------------------------------------------
    GProjection* GetViewportFrame() const;
    /// Opens (or brings up) the camera's own view window; false when none
    /// can be made.
    bool OpenViewportFrame();
    bool CreateViewportFrame();
    /// Closes the own view window: destroyed on its own thread, else asked
    /// to close by a posted WM_CLOSE.
    void CloseViewportFrame();
    void RenderViewport(bool inline_rendering, bool close_after);
    bool PrepareViewportToRender();
    void RenderPreparedViewport(bool inline_rendering, bool close_after);
    static unsigned RenderViewportThread(void* job);
    bool StartOfFilm();
    void EndOfFilm();
    /// Renders one frame; true when it was rendered completely.
    virtual bool render_frame(long frame, bool fields_allowed, bool always_load_bitmap);
    void update_viewport(bool redraw, unsigned long i, unsigned long j);
    /// Renders a request in the camera's view port and waits for it.
    void update_viewport(const ViewRequest& request);
    virtual void load_bitmap(WorldViewPort* port, long frame, unsigned long i, unsigned long j);
    void load_input_bitmap();
    void check_renderer_type(int type);
    void movie_recording(bool on) override;
    void update_dependencies() override { update_viewport(true, 0, 0); }
    /// The last title given to the own view window.
    GString get_window_title() const;

    // --- regimes and events ---------------------------------------------------------------
    void handle_event(GEvent& e) override;
    unsigned long get_regime() const override;
    void set_regime(unsigned long regime) override;
    void set_state(unsigned long bits, unsigned char on) override;
    bool used_status_line_command(unsigned long c) override;
    G3D_Dragger* start_drag3D(GEvent& event) override;
    void ToggleLocked();
    virtual void enable_edit_comands(bool) {}
    void fresh(Projector* p) override;
    void set_label(const char* label) override;
    CameraPath_Info2 path_info() const
    {
        return CameraPath_Info2(m_careen, m_height, m_raster_angle);
    }

    // --- drags (the own view window follows) ----------------------------------------------
    /// The own view port draws skeletons while the camera or its target is
    /// dragged (unless the redraw mode is 0) and is drawn again afterwards;
    /// with redraw mode 2 it is drawn after every step.
    void InitDragging();
    void StopDragging();
    void TargetDragStart() override;
    void TargetDragFinish() override;
    void TargetDragging() override;
    void when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to) override;
    /// The message of the scene (event 2048) that a camera has changed.
    static const unsigned long kCameraChangedMessage = 1113;
    struct Changed
    {
        Camera* camera;
        Vector3D target;
        CameraPath_Info2 path;
    };
    /// Tells the scene with a `Changed` record.
    void camera_changed();

    /// The line types: the camera, the line to its target and its cone in
    /// the selector's colours.
    void draw(GRenderer& renderer, RendererType type) override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    static void ProjectorChanged(GCallBackReason reason, void* sender, void* data);
    static void ClockMoved(GCallBackReason reason, void* sender, void* data);
    void register_callbacks();

    bool m_locked = false;
    int m_redraw_mode = 1;
    /// The view port that looks through the camera, and the settings it
    /// had before, given back when it is detached.
    GPointer m_attached;
    bool m_attachedAlpha = false;
    bool m_attachedAxes = true;
    // The own view window: a frame, or without an application a view port
    // of the camera's own.
    GProjection* m_frame = nullptr;
    HWND m_frameWnd = nullptr;
    WorldViewPort* m_ownPort = nullptr;
    // The whole frame, put together from its parts for writers that write
    // whole pictures only.
    PixelMap* m_assembled = nullptr;
    char m_title[256] = {0};
    float m_range_near = 0;
    float m_range_far = 0;
    std::atomic<bool> m_is_rendering{false};
    int m_rendering_type = 5;
    unsigned long m_resolution_x = 320;
    unsigned long m_resolution_y = 240;
    bool m_anti_alias = false;
    unsigned short m_anti_alias_resize = 1;
    CameraOutputFormatList m_output_formats;
    GString m_output_error;
    bool m_output_overwrite = false;
    bool m_use_framenumber_as_extension = false;
    GFile m_input_path;
    InputBitmapType m_input_type = NoInputBitmap;
    double m_input_scale = 1.0;
    unsigned long m_parts_x = 1;
    unsigned long m_parts_y = 1;
    bool m_alpha_channel = false;
    std::atomic<bool> m_film_mode{false};
    bool m_field_rendering = false;

    static unsigned long gRegime;
    static unsigned short gLabelCounter;

private:
    /// The picture's raster, supersampled or not.
    GPoint raster(bool supersampled) const;
    /// Part (i, j) of that raster: of the parts, or the whole picture.
    GRect part_of(unsigned long i, unsigned long j, bool supersampled, bool inParts) const;
    /// The view of part r of a picture of raster R.
    ProjectorInfo view_of(const GRect& r, const GPoint& R);
    // Parts of read(), by the era of the record.
    void read_inline_placement(ipstream& is, double scale);
    void read_with_output_mask(ipstream& is, uint8_t version, double scale);
    void read_input_and_depth_paths(ipstream& is, uint8_t version);
    void read_with_output_formats(ipstream& is, uint8_t version, double scale);
    void read_resolution(ipstream& is);
    void read_anti_alias(ipstream& is);
    void read_ranges(ipstream& is, double scale);
};
