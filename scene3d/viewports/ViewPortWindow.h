// The window of a world view port: its creation and its life, the message
// map, painting, redraw messages and timer, mouse, keys, cursor and drops,
// the menu commands and the XOR feedback. Every such window is a
// WorldViewPort, which keeps the camera, the buffers and the rendering;
// the handlers hand the events to it and to the context manager.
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
