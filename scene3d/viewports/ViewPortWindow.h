// The window of a world view port: its creation and its life, the message
// map, painting, redraw messages and timer, mouse, keys, cursor and drops,
// the menu commands and the XOR feedback. Every such window is a
// WorldViewPort, which keeps the camera, the buffers and the rendering;
// the handlers hand the events to it and to the context manager.
//
// Its window is its base `ViewPortWindow` (`viewports/ViewPortWindow.h`, a `GMRVView` scroll view):
// the window's creation and life, the message map, painting, the redraw message and timer, mouse,
// keys, cursor and drops, the menu commands and the XOR feedback; its handlers hand the events to
// the view port and to the context manager, and no other class is such a window.
//
// The view port keeps the camera and drives the drawing and rendering: it sets its camera for the
// eight kinds of view, frames objects with a pixel margin, zooms into a rectangle, rotates about a
// pivot in front of it, keeps its centre and pixel size when resized (the scroll size is the
// resolution divided by the pixel compressing ratio) and moves a parallel camera back so that the
// scene lies in front of it. It draws the objects of its rendering list (`G3D_ObjectListToRender`,
// a non-owning list with a mask: sub-objects too, hidden objects too) that `allow_object_to_draw`
// admits.
//
// Its option flags live in one word; five state bytes (version 1, disabled, axes, grid, background
// map) follow its `ProjectorInfo` in the project's windows block (`CScene::saveWindows`, block
// version 2), which writes the plain view ports of `GProjection` frames that answer `ShouldWrite`
// and makes the frames again on reading (`GProjection::CreateFrameFor` through the document's
// template; without one, as in the scene document's trial read, the records are read and dropped).
// A background map is built only from a file whose object class is a `PixelMap` (checked by name
// before anything is built).
//
// A view port's window makes an `OpenGLRenderer` of its own (`opengl_renderer`; tests may put
// another in its place), with which it draws at once and which paints the window:
// `invalidate_scene` posts message 1026 once (`validate_scene` takes it back), the message draws
// unless a rendering runs (timer 1026 retries every 250 ms, 1000 ms while minimised), and
// `draw_list` (`WorldViewPortRendering.cpp`) hands renderer types 0 to 2 to `draw_lines` (main
// layer, back buffer, context layer of the selection) and type 3 to `draw_opengl` (visible objects
// of priority below 100, sorted by `gl_get_priority`; a throwing object ends the drawing with
// "OpenGL rendering error").
//
// `mask_redraw` redraws the layers its bits name. The grid (`calculate_grid_step`: the world size
// of 5 pixels rounded to a power of ten, a box snapped to the step and one step wider) and the axis
// tripod (33 pixels from the left and bottom edges, an overlay drawn with a parallel camera of its
// own) come with the background (`WorldViewPortDrawing.cpp`). The layers of the line drawings are
// never lit, whatever the previews' lighting switch: their lines keep the selector's colours and,
// in the back buffers, the colour codes of picking.
//
// The back buffers also fill what is picked over its whole extent (`viewbase/PickAreas.h`): a
// terrain's surface under every outline (a selected one's in the scene buffer, under the others'
// outlines), a camera's icon over them. Without a renderer a view port only records its requests.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/viewports/GMRVView.h"

class CCmdUI;
class COleDropTarget;
class GPoint;

class ViewPortWindow : public GMRVView
{
    DECLARE_DYNAMIC(ViewPortWindow)
public:
    ~ViewPortWindow() override;
    ViewPortWindow(const ViewPortWindow&) = delete;
    ViewPortWindow& operator=(const ViewPortWindow&) = delete;

    /// The message and timer that redraw the scene.
    static const UINT kRedrawMessage = 1026;
    /// Posted when a rendering ends: the caption's text is drawn again,
    /// unless an object is dragged or the view port renders.
    static const UINT kUpdateCaptionMessage = 1375;
    // The view-port call-backs (ViewPortSettings) raised away from the
    // window's thread come to it by this message.
    static const UINT kCallbackMessage = 1027;

    /// Without a display and without a user (a job) no window is ever seen:
    /// view ports neither paint nor redraw their scenes.
    static bool Unseen();

    // The window's life.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    /// The rendering list of the scene, the resolution, the buffer of the
    /// class-wide type and the old camera.
    void OnInitialUpdate() override;
    /// An embedded view port outlives its window.
    void PostNcDestroy() override;
    /// Registers the window as a drop target and gives it its OpenGL
    /// renderer.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    /// Puts the view port in the place of a control of the parent: a new
    /// scene of its own or the global scene's document. False, with the
    /// control kept, when there is no such control or no document.
    bool replaceControl(UINT id, CWnd* parent, bool ownScene);
    /// Set when the view port replaces a dialog's control.
    bool is_embedded() const { return m_embedded; }
    DECLARE_MESSAGE_MAP()

    // Painting and redraws.
    /// Nothing while unseen.
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT type, int cx, int cy);
    /// Posts the redraw message once.
    void post_redraw();
    /// Forgets a posted redraw.
    void validate_scene();
    bool redraw_posted() const { return m_redrawPosted; }
    LRESULT OnRedrawScene(WPARAM, LPARAM);
    LRESULT OnUpdateCaption(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);
    /// Runs the call-backs posted for this view port, in order.
    LRESULT OnPostedCallbacks(WPARAM = 0, LPARAM = 0);
    /// XOR feedback on the window; drawing it twice removes it.
    void drawXORLine(const GPoint& a, const GPoint& b);
    void drawXORRect(const GPoint& a, const GPoint& b, bool dotted);
    /// The status line shows the grid step while the view port has the focus.
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);

    // The menu commands.
    /// Empty: lets the command routing find the active view port.
    void OnLocateViewport() {}
    void OnSavePictureAs();
    void OnSaveDepthBufferAs();
    void OnUpdateSaveDepthBufferAs(CCmdUI* ui);
    void OnClearBackgroundMap();
    void OnUpdateBackgroundMapInMemory();
    /// Enabled while no view port renders.
    void OnUpdateBackgroundMapCommand(CCmdUI* ui);

    // Mouse and keys go to the context manager after the caption.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    /// Keys bound to actions are taken before translation.
    BOOL PreTranslateMessage(MSG* msg) override;
    /// Drags over and drops on the view port go to the context manager,
    /// which hands them to the drop context of the view port's class.
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    void OnDragLeave() override;
    /// Commands go to the current dragging context's map first.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    /// In the client area the caption has the arrow, the rest the cursor
    /// the current dragging context chooses.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

protected:
    /// The window or one above it is minimised.
    static bool Minimised(HWND w);

private:
    // Only a world view port is such a window.
    friend class WorldViewPort;
    ViewPortWindow();
    WorldViewPort& port();

    COleDropTarget* m_dropTarget;
    bool m_embedded = false;
    bool m_redrawPosted = false;
};
