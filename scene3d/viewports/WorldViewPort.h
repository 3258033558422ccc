// The world view port: a view of the scene that is its own camera (a
// Projector) and drives the drawing and rendering of what it shows. Its
// window, messages and input are ViewPortWindow's; its process-wide
// settings, call-backs and rendering hooks are in ViewPortSettings. Its
// OpenGL and line drawings are so far recorded requests; software
// renderings run on threads (WorldViewPortRendering.cpp).
#pragma once

#include "base/GObject.h"
#include "base/GString.h"
#include "base/Locks.h"
#include "image/Colors.h"
#include "math/GBox.h"
#include "math/Projector.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/ViewPortBuffers.h"
#include "scene3d/viewports/ViewPortWindow.h"

#include <atomic>
#include <optional>
#include <vector>

class CWnd;
class GMetaClass;
class GFieldRenderingInfo;
class GObjectPlace;
class A_Buffer;
class PixelMap;
class Z_Buffer;
class OpenGLRenderer;
class GRenderer;
class ipstream;
class opstream;

class WorldViewPort : public ViewPortWindow, public GObject, public Projector
{
    DECLARE_DYNCREATE(WorldViewPort)
public:
    /// Registered as "MFCWorldViewPort", found by derivation; made only by
    /// the framework's dynamic creation.
    G_DECLARE_META()

    /// The kinds of view.
    enum WVP_Config_Type
    {
        WVP_Front = 0,
        WVP_Back,
        WVP_Left,
        WVP_Right,
        WVP_Top,
        WVP_Bottom,
        WVP_User,
        WVP_Perspective
    };

    /// The option flags of the flag word.
    enum Flags : uint32_t
    {
        DrawAxes = 0x1,
        ShouldSaveBuffer = 0x2,
        PassEventsToObjects = 0x8,
        LockViewport = 0x10,
        LockResolution = 0x20,
        BackgroundRendering = 0x40,
        AlwaysDepthBuffered = 0x100,
        AlphaChannel = 0x200,
        DrawGridFlag = 0x400,
        DrawBackgroundMapFlag = 0x800,
        DisableViewport = 0x1000,
        DrawBackgroundColor = 0x2000
    };

    /// The buffer the renderer fills (ViewPortBuffers).
    typedef ViewPortBuffers::BufferType BufferType;
    using enum ViewPortBuffers::BufferType;

    /// A top view (the framework's dynamic creation).
    WorldViewPort();
    /// A perspective view, else a top view.
    explicit WorldViewPort(bool perspective);
    ~WorldViewPort() override;
    WorldViewPort(const WorldViewPort&) = delete;
    WorldViewPort& operator=(const WorldViewPort&) = delete;

    /// The background for a renderer type: the class-wide colour for the
    /// line types, else the own colour when draw_background_color is on,
    /// else the scene's.
    virtual RGB_Color get_background_color(RendererType rendererType);
    RGB_Color get_background_color() const { return m_ownBackground; }
    void set_background_color(const RGB_Color& c) { m_ownBackground = c; }

    /// Runs the call-backs posted for this view port (kCallbackMessage),
    /// in order.
    void run_posted_callbacks();

    /// The active view port of the main window; null when there is none.
    static WorldViewPort* First();
    static WorldViewPort* GetFirst();
    /// The view port that the window's command routing makes active.
    static WorldViewPort* GetFirst(CWnd* window);

    /// The scene document; null without one.
    CScene* GetDocument() const;
    /// The document's scene; null without a document.
    G3D_Object* getRootObject() const;

    /// The object the view port looks through (a camera or a light); null
    /// for a free view port. An owner that is a Freshener is refreshed
    /// after every change of the camera. Returns the previous owner.
    GObject* set_owner(GObject* owner);
    /// Null once the owner is destroyed.
    GObject* get_owner() const { return m_owner.get(); }
    /// The last owner set, even after it was destroyed (never dereference
    /// it then).
    GObject* get_real_owner() const { return m_realOwner; }

    /// The OpenGL renderers of live view ports, whose display lists
    /// ViewPortSettings::ogl_invalidate_object_lists deletes; a view port
    /// adds its own while it lives.
    static void AddOpenGLRenderer(OpenGLRenderer* renderer);
    static void RemoveOpenGLRenderer(OpenGLRenderer* renderer);

    /// Waits until no view port renders; true when none was cancelled.
    static bool WaitRendering();
    /// Cancels every view port's rendering.
    static void CancelRendering();
    static bool RenderingWasCanceled();

    // The camera.
    void new_viewport_parameters(const CameraParameters_Info& c);
    void camera(const CameraParameters_Info& c);
    void new_height(double height);
    void new_parameters(const WorldViewPort& other);
    void set_raster_angle(double angle);
    void rotate_around_x(double angle);
    void rotate_around_y(double angle);
    /// Zooms into a rectangle of the window (pixels).
    void looking_glass(const GRect& r);
    /// The camera that frames the objects of the list; the default scene's
    /// when their bounds make no view.
    CameraParameters_Info look_overall_parameters(const G3D_Object_List& list, bool wideMargin);
    /// The camera that frames a box of the view's frame.
    CameraParameters_Info look_overall_parameters(GBasicBox box, bool wideMargin);
    void look_at_scene(bool wideMargin, bool redraw);
    void look_at_group(const G3D_Object_List& list, bool wideMargin, bool redraw);
    void look_at_object(G3D_Object* object, bool wideMargin, bool redraw);
    /// Frames the visible selected objects with a wide margin.
    void look_at_selected(bool redraw);
    int get_type() const;
    void set_type(int type);
    const CameraParameters_Info& getOldCPInfo() const { return m_oldCamera; }
    void setOldCPInfo(const CameraParameters_Info& c) { m_oldCamera = c; }
    const ProjectorInfo& getInitialProjectorInfo() const { return m_initialInfo; }
    /// The view of the owner (a camera, a light's shadow map), taken as
    /// setViewportInfo takes it but without telling the owner back: the
    /// view is the owner's own.
    void show_owner_view(const GViewportInfo& view);
    /// The same for a request of the owner's: its view with its raster,
    /// its whole picture as the initial projector information, its field.
    void show_owner_view(const ViewRequest& request);
    /// The request of the port's own view: its projection, the whole
    /// picture (the initial projector information once it has a raster),
    /// its field and its own off-screen and background settings.
    ViewRequest own_view() const;

    // The window size.
    void resize_viewport(GPoint size, bool fitParent);
    /// The picture is rendered this many times larger in each direction
    /// and shown reduced.
    unsigned pixel_compressing_ratio() const { return m_compressing; }
    void pixel_compressing_ratio(unsigned ratio) { m_compressing = ratio ? ratio : 1; }
    int compressed_X_size() const { return get_resolution().x / int(m_compressing); }
    int compressed_Y_size() const { return get_resolution().y / int(m_compressing); }
    GPoint compressed_size() const { return GPoint(compressed_X_size(), compressed_Y_size()); }

    // Options.
    uint32_t get_flag() const { return m_flags.load(); }
    void set_flag(uint32_t mask, bool on);
    bool draw_axes() const { return m_flags & DrawAxes; }
    void draw_axes(bool on) { set_flag(DrawAxes, on); }
    bool should_save_buffer() const { return m_flags & ShouldSaveBuffer; }
    void should_save_buffer(bool on) { set_flag(ShouldSaveBuffer, on); }
    bool pass_events_to_objects() const { return m_flags & PassEventsToObjects; }
    void pass_events_to_objects(bool on) { set_flag(PassEventsToObjects, on); }
    void lock_viewport(bool on) { set_flag(LockViewport, on); }
    /// Locked, or disabled when alsoDisabled, or rendering.
    bool viewport_locked(bool alsoDisabled) const;
    /// The resolution follows the window unless locked.
    bool resolution_locked() const { return m_flags & LockResolution; }
    void lock_resolution(bool on) { set_flag(LockResolution, on); }
    bool background_rendering() const { return m_flags & BackgroundRendering; }
    void background_rendering(bool on) { set_flag(BackgroundRendering, on); }
    bool always_depth_buffered() const { return m_flags & AlwaysDepthBuffered; }
    void always_depth_buffered(bool on) { set_flag(AlwaysDepthBuffered, on); }
    bool alpha_channel() const { return m_flags & AlphaChannel; }
    void alpha_channel(bool on) { set_flag(AlphaChannel, on); }
    bool draw_grid() const { return m_flags & DrawGridFlag; }
    void draw_grid(bool on) { set_flag(DrawGridFlag, on); }
    bool draw_background_map() const { return m_flags & DrawBackgroundMapFlag; }
    void draw_background_map(bool on) { set_flag(DrawBackgroundMapFlag, on); }
    bool viewport_disabled() const { return m_flags & DisableViewport; }
    /// Also asks for a new caption.
    void disable_viewport(bool on);
    bool draw_background_color() const { return m_flags & DrawBackgroundColor; }
    void draw_background_color(bool on) { set_flag(DrawBackgroundColor, on); }

    // The state kept in the project's windows block: version 1, then the
    // disabled, axes, grid and background-map bytes.
    virtual void save_state(opstream& os);
    /// Version 0 carries no state and resets it.
    virtual void load_state(ipstream& is);
    virtual void reset_state();
    /// That state as a value, so that a reader without a view port (a
    /// window that cannot be made) reads it all the same.
    struct StoredState
    {
        bool disabled = false;
        bool axes = true;
        bool grid = true;
        bool background_map = true;
    };
    /// Reads a stored state: empty for version 0, which carries none;
    /// InvalidPStream_Exception for a record cut short.
    static std::optional<StoredState> ReadState(ipstream& is);
    /// Applies a state read; an empty one resets the state.
    void apply_state(const std::optional<StoredState>& state);

    /// Keeps the depth range and the camera distance of a parallel view
    /// such that the whole scene lies in front of the camera.
    virtual void update_viewport_parameters(RendererType rendererType);

    void viewport_location_changed() override;
    void resolution_changed() override;

    // The buffers (owned): the one the renderer fills and the finished
    // picture when it differs from it.
    BufferType getBufferType() const { return m_pictures.type(); }
    PixelMap* getBuffer() const { return m_pictures.buffer(); }
    PixelMap* getSaveBuffer() const { return m_pictures.save_buffer(); }
    /// The buffer when it carries depths, else null.
    Z_Buffer* get_depth_buffer() const;
    /// The buffer when it is an A-buffer, else null.
    A_Buffer* get_a_buffer() const;
    /// Takes the buffer; the old one and the save buffer are deleted.
    void setBuffer(PixelMap* buffer) { m_pictures.set_buffer(buffer); }
    /// Takes the save buffer; the old one is deleted unless it is the buffer.
    void setSaveBuffer(PixelMap* picture) { m_pictures.set_save_buffer(picture); }
    /// The save buffer when there is one, else the buffer.
    PixelMap* get_picture(bool = false) const { return m_pictures.picture(); }
    /// Replaces the buffer by one of the type at the view's resolution.
    void prepare_buffer(BufferType type);
    /// The buffer type of view ports at their first update; setting it
    /// rebuilds the buffer of every visible view port.
    static void SetBuffered(BufferType type);
    static BufferType GetBuffered();

    // Pictures.
    /// Writes the picture to an image file by the writer its name calls
    /// for, asking for the writer's options when ask; false when there is
    /// no picture, no writer fits or writing fails (the old file stays).
    virtual bool save_picture(const char* name, bool ask);
    /// Asks for a picture file and saves the picture there.
    void save_picture_as();
    /// As save_picture_as with a depth buffer; without one, says so.
    void save_depth_buffer_as();
    /// "~MRVTMP.JPG" in a folder of the user's own, made with a unique name
    /// in the temporary folder on the first call; empty when it cannot be
    /// made.
    static const GString& GetLastRenderedPictureFileName();
    /// That name once its folder was made, else empty; makes nothing.
    static GString PeekLastRenderedPictureFileName();
    /// Removes that picture and its folder, when they were made.
    static void RemoveLastRenderedPicture();
    /// Saves the picture as the last rendered one when that is asked for.
    void saveLastRenderedPicture();
    /// Preview view ports of the application answer otherwise.
    virtual bool need_apply_filters() { return true; }
    virtual bool need_apply_shadows() { return true; }
    virtual bool isPreviewWVP() { return false; }

    // The background map (owned).
    PixelMap* get_background_map() const { return m_pictures.background_map(); }
    /// Where the background map was loaded from.
    const GObjectPlace& get_background_place() const { return m_pictures.background_place(); }
    void set_background_place(const GObjectPlace& place);
    GString get_background_filename() const;
    /// The place of a file; null or empty, no place.
    void set_background_filename(const char* name);
    /// Asks for a picture file and makes it the background map.
    void load_background_map();
    /// A copy of the buffer becomes the background map; an A-buffer is
    /// resolved into a depth buffer first.
    void update_background_map_in_memory();
    /// Takes the picture; null clears the map.
    void set_background_map(PixelMap* map);
    /// Loads the picture of an object file or image. Only pictures are
    /// built: a file holding any other class is refused with a message and
    /// the map stays. Null clears the map and its file.
    bool set_background_map(const char* name);
    void delete_background_map();

    // The objects shown (not owned).
    G3D_ObjectListToRender& rendering_list() { return *m_renderingList; }
    /// Copies the objects and the mask out.
    void get_rendering_list(G3D_ObjectListToRender& list) const;
    /// Copies the objects and the mask in; with sub-objects drawn, objects
    /// below another object of the list are dropped.
    virtual void set_rendering_list(const G3D_ObjectListToRender& list);
    /// The scene's root with its sub-objects, or nothing.
    void reset_rendering_list(bool withRoot);

    // View changes.
    UndoBuffer& undo_buffer() { return *m_undo; }
    void Undo();
    void Redo();
    bool canUndo() const;
    bool canRedo() const;

    // Rendering options.
    /// The software renderer uses an A-buffer (else a depth buffer).
    bool UseABuffer() const { return m_useABuffer; }
    void UseABuffer(bool on) { m_useABuffer = on; }
    bool UseAntiAliasing() const { return m_useAntiAliasing; }
    void UseAntiAliasing(bool on) { m_useAntiAliasing = on; }
    /// A rendering first prepares the shadow maps of its lights.
    bool GetPrepareShadowMaps() const { return m_prepareShadowMaps; }
    void SetPrepareShadowMaps(bool on) { m_prepareShadowMaps = on; }
    const GFieldRenderingInfo& field_info() const { return *m_fieldInfo; }
    void field_info(const GFieldRenderingInfo& info);
    /// While set, the back-buffer layers of the OpenGL picture stay.
    bool direct_command() const { return m_directCommand != 0; }
    void direct_command(bool on) { m_directCommand = on ? 1 : 0; }
    const ProjectorInfo& get_initial_projector_info() const { return m_initialInfo; }
    void set_initial_projector_info() { m_initialInfo = getProjectorInfo(); }
    void set_initial_projector_info(const ProjectorInfo& info) { m_initialInfo = info; }

    // Drawing: requests are recorded.
    void draw_scene(bool force);
    void invalidate_scene();
    int redraw_requests() const { return m_redrawRequests; }
    /// A redraw of the parts named by the mask bits; recorded.
    void mask_redraw(unsigned long mask);
    unsigned long last_redraw_mask() const { return m_lastRedrawMask; }
    bool need_redraw_scene() const { return m_needRedraw; }
    void need_redraw_scene(bool on) { m_needRedraw = on; }
    bool need_update_caption() const { return m_needCaption; }
    void need_update_caption(bool on) { m_needCaption = on; }
    bool need_recalculate_grid() const { return m_needGrid; }
    RendererType get_renderer_type() const { return m_rendererType; }
    void set_renderer_type(RendererType type);
    /// The preview renderer whose depth range the view port keeps; null
    /// when it has none.
    OpenGLRenderer* opengl_renderer() const { return m_opengl; }
    void opengl_renderer(OpenGLRenderer* r) { m_opengl = r; }
    // Rendering (software renderings run on threads of their own).
    /// Draws the objects of the list, or starts their software rendering
    /// (the software renderer types); nothing while a rendering runs.
    virtual void draw_list(G3D_ObjectListToRender& list, bool full);
    /// Shows an owner's request (show_owner_view) and draws the rendering
    /// list fully as draw_list does: a software rendering is made of the
    /// request's values alone, which reach its strips unchanged.
    void render_view(const ViewRequest& request);
    /// The renderer type to draw with now; sets the adaptive detail level.
    RendererType get_editing_mode_renderer_type(bool editing);
    /// A renderer for the current type with its output into the buffer;
    /// null for a type outside 0 to 5 (IsKnownRendererType).
    GRenderer* create_renderer(bool bindProjector);
    /// The buffer the renderer type needs (prepare_buffer).
    void prepare_buffer_for_renderer();
    /// Guards the buffers against the rendering threads.
    GCriticalSection& rendering_critical_section() { return m_renderingLock; }
    /// True while a rendering of this view port runs.
    bool rendering_running() const;
    void rendering_running(bool on);
    /// Cancels (true) or clears the cancellation (false).
    void cancel_rendering(bool cancel);
    /// Cancels a running rendering and waits for it.
    void cancel_rendering()
    {
        cancel_rendering(true);
        wait_rendering();
        cancel_rendering(false);
    }
    /// Waits for the end of the rendering; true when it was not cancelled.
    bool wait_rendering();
    /// The same, no longer than `milliseconds`; false when the time ran out.
    bool wait_rendering(DWORD milliseconds);
    bool rendering_was_canceled() const { return m_renderingWasCanceled.load(); }
    /// Clears the interruption of the preview renderer.
    void reset_mainthread_interruption();
    /// Smooths the depth buffer's hard edges with the class-wide settings.
    void smooth_Z_buffer_boundaries();
    /// What the rendering threads changed on the picture since the last
    /// call (window pixels); empty when nothing. The UI thread presents it.
    GRect take_dirty_rect();
    /// On the user-interface thread: the part of the window picture (the
    /// buffer reduced by the pixel compressing ratio, window size) that the
    /// renderings changed is brought up to date; returns that part.
    GRect present_changes(PixelMap& screen);
    /// The finished software picture on the window: the save buffer, else
    /// the buffer reduced by the pixel compressing ratio; false when there
    /// is neither.
    bool draw_rendered_picture(HDC dc, int width, int height);
    /// Joins a rectangle of window pixels to the changed part (under the
    /// rendering critical section); nothing while the port is off screen.
    void mark_dirty(const GRect& r);
    /// Off screen, the port renders for a file only: no window shows its
    /// renderings, so they mark no changes. Set between renderings, or by
    /// the request of the rendering that runs (a camera's frame).
    bool off_screen() const { return m_offScreen || m_requestOffScreen; }
    void off_screen(bool on) { m_offScreen = on; }

    // Drawing through OpenGL (WorldViewPortDrawing.cpp).
    /// Software renderer types are invalidated; others redraw the caption's
    /// layers.
    void draw_caption();
    /// Composes the layers on the window.
    virtual void Flush();
    virtual void update_main_layer(bool full, bool hardware);
    virtual void update_main_backbuffer();
    virtual void update_context_layer(bool full, bool overMain, bool hardware);
    virtual void update_context_backbuffer();
    virtual void erase_update_main_layer(bool full);
    virtual void erase_update_main_backbuffer();
    virtual void fast_redraw_selection(bool full);
    virtual void clear_viewport();
    /// The line drawing (IsLineDrawing) and the OpenGL drawing (OpenGL).
    void draw_lines(G3D_ObjectListToRender& list, bool full, RendererType type);
    void draw_opengl(G3D_ObjectListToRender& list, bool full);
    void draw_background(GRenderer& renderer, RendererType type);
    void draw_grid(GRenderer& renderer);
    void draw_axes(GRenderer& renderer);
    void calculate_grid_step(const Projector& projector);
    /// The grid: the step, the box's corners, the line counts along the
    /// plane's two axes and the plane (0 XY, 1 XZ, 2 YZ).
    double grid_step() const { return m_gridStep; }
    const Vector3D& grid_min() const { return m_gridMin; }
    const Vector3D& grid_max() const { return m_gridMax; }
    int grid_count1() const { return m_gridCount1; }
    int grid_count2() const { return m_gridCount2; }
    int grid_plane() const { return m_gridPlane; }
    /// The layers a redraw mask names (mask_redraw's drawing).
    void mask_redraw_layers(unsigned long mask);
    /// Shows the OpenGL picture (IsDrawnByOpenGL types) on the window;
    /// false when there is none to show.
    bool draw_layers_on_window();
    /// The window gets an OpenGL renderer of its own, which it deletes
    /// when it is destroyed.
    void attach_own_opengl();
    void detach_own_opengl();

    // Input (WorldViewPortInput.cpp).
    /// Places the object on the scene's surfaces under a client point; over
    /// empty sky at its own depth along the view direction.
    void landing(const GPoint& point, G3D_Object* object);
    /// The tablet: the platform reports none, so there is no context, no
    /// packets and no pressure.
    unsigned short getTabletHandler() const { return m_tablet; }
    int getTabletPackets(int count, void* buffer);
    bool getCurrentTabletPressures(double& normal, double& tangential);
    /// The 3-D point under a screen point in the status line; false while
    /// any view port renders.
    bool put_mouse_info(const GPoint& screenPoint);

protected:
    void rotate_around_axis(const Vector3D& axis, double angle);

private:
    friend class WorldViewPortWindows; // the view ports' side of ViewPortSettings
    friend class WVP_ForkRendering;    // its rendering, which ends the request's output
    GBasicBox view_bounds(const G3D_Object_List& list) const;
    /// After a change of the view: the initial projector information, the
    /// old camera and the flags that the grid, the scene and the caption
    /// are to be made again.
    void keep_view();
    /// draw_list with the request's values, or the port's own (null).
    void draw_request(G3D_ObjectListToRender& list, bool full, const ViewRequest* request);
    /// The view port whose software rendering holds the gate; null when none.
    static WorldViewPort* RenderingViewPort();

    G3D_ObjectListToRender* m_renderingList;
    ViewPortBuffers m_pictures;
    UndoBuffer* m_undo;
    GFieldRenderingInfo* m_fieldInfo;
    bool m_useABuffer = true;
    bool m_useAntiAliasing = true;
    bool m_prepareShadowMaps = true;
    unsigned char m_directCommand = 0;
    CameraParameters_Info m_oldCamera;
    GPointer m_owner;
    GObject* m_realOwner = nullptr;
    Freshener* m_freshener = nullptr;
    RGB_Color m_ownBackground;
    ProjectorInfo m_initialInfo;
    OpenGLRenderer* m_opengl = nullptr;
    OpenGLRenderer* m_ownOpengl = nullptr;
    RendererType m_rendererType = RendererType::Skeleton;
    unsigned m_compressing = 1;
    GCriticalSection m_renderingLock;
    HANDLE m_renderingEvent = nullptr;
    GRect m_dirty;
    bool m_offScreen = false;
    // The request of the rendering that runs asks for no window; read by
    // its strips' sinks.
    std::atomic<bool> m_requestOffScreen{false};
    int m_redrawRequests = 0;
    unsigned long m_lastRedrawMask = 0;
    // A camera's rendering thread moves its view port while the GUI thread
    // draws it.
    std::atomic<bool> m_needRedraw{true};
    std::atomic<bool> m_needCaption{true};
    std::atomic<bool> m_needGrid{true};
    // Render threads switch flags while the GUI thread reads them.
    std::atomic<uint32_t> m_flags{AlphaChannel};
    std::atomic<bool> m_renderingWasCanceled{false};
    unsigned short m_tablet = 0;
    double m_gridStep = 1;
    Vector3D m_gridMin;
    Vector3D m_gridMax;
    int m_gridCount1 = 0;
    int m_gridCount2 = 0;
    int m_gridPlane = 0;
};

/// The view ports of the global scene's document: only those with visible
/// windows unless all. The views are taken at (re)start.
class WorldViewPort_Iterator
{
public:
    explicit WorldViewPort_Iterator(bool all = false);
    void restart();
    WorldViewPort_Iterator& operator++();
    WorldViewPort_Iterator operator++(int);
    WorldViewPort* viewport() const;
    operator WorldViewPort*() const { return viewport(); }
    /// True while there is a view port.
    bool operator()() const { return viewport() != nullptr; }

private:
    bool m_all;
    std::vector<WorldViewPort*> m_views;
    size_t m_at = 0;
};
