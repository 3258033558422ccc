// The view port of the shared preview window: it renders only the objects
// handed to it, without the scene's filters, shadows, selection and
// context drawing, and owns the objects made only for a preview.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

class PreviewViewPort : public WorldViewPort
{
    DECLARE_DYNCREATE(PreviewViewPort)
    DECLARE_MESSAGE_MAP()
public:
    /// The render types of preview view ports, as the preview's combo box
    /// lists them.
    enum RenderType
    {
        Skeleton = 0,
        Wireframe = 1,
        SmoothOpenGL = 2,
        DraftPreview = 3,
        Preview = 4,
        Production = 5
    };

    /// Takes the renderer, A-buffer and anti-aliasing of the default render
    /// type.
    PreviewViewPort();
    /// Condemns the objects made for the preview.
    ~PreviewViewPort() override;

    /// The render type of new preview view ports (Production at first);
    /// the application keeps it in its preferences.
    static int GetDefaultRenderType();
    static void SetDefaultRenderType(int type);
    /// The view port's renderer type for a render type: skeleton, wire
    /// frame, OpenGL, then the software renderer per vertex and per pixel.
    static RendererType RendererTypeFor(int renderType);

    /// Condemns the old objects made for the preview and shows the list.
    void set_rendering_list(const G3D_ObjectListToRender& list) override;
    /// Nothing while an object of the list has been destroyed.
    void update_main_layer(bool full, bool hardware) override;
    void draw_list(G3D_ObjectListToRender& list, bool full) override;
    /// The OpenGL picture reaches the window unless the frame is minimised.
    void Flush() override;
    // A preview has no context layer and no selection.
    void update_main_backbuffer() override {}
    void update_context_layer(bool, bool, bool) override {}
    void update_context_backbuffer() override {}
    void erase_update_main_layer(bool) override {}
    void erase_update_main_backbuffer() override {}
    void fast_redraw_selection(bool) override {}
    /// The plain caption of a view, not the world view port's.
    void GetCaptionText(CString& text) override;
    /// A finished software rendering is shown as it is.
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    /// A run of the animated preview in the window ends before it goes.
    void OnDestroy();
    bool need_apply_filters() override { return false; }
    bool need_apply_shadows() override { return false; }
    bool isPreviewWVP() override { return true; }

    /// Whether every object of the rendering list still exists.
    bool preview_objects_exist() const;

    G_DECLARE_RTTI()

private:
    void condemn_preview_objects();
    /// The view port's rendering ended: its window shows the picture.
    static void OnRenderingEnded(GCallBackReason reason, void* info, void* port);

    std::vector<TGPointer<G3D_Object>> m_previewObjects;
};
