// Drawing the view port through its OpenGL renderer: the layers of the line
// and OpenGL drawings, the background, grid and axis tripod, and the
// renderer of its window.
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "scene3d/actions/ContextManager.h"

#include "gui/dialogs/MsgBox.h"
#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/PickAreas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The largest finite float, held as a double. It serves both as the depth the layers are cleared
// to and, with either sign, as the depth range of the line layers, and it still fits when it is
// cast to float for clearDepth.
const double kFullDepth = 3.4028234663852886e38;

// Answers an Esc key waiting in the thread's queue, and takes it. Any other
// key stays there for its window: a key given while a view draws is not
// lost.
bool EscPressed(GRenderer&, void*)
{
    // Each message kind is peeked with itself as both ends of the filter, so mouse, paint and
    // key-up messages are not touched. Only the oldest waiting message of a kind is looked at: an
    // Esc queued behind another key is not seen until that key has been taken by its window.
    for (const UINT down : {WM_KEYDOWN, WM_SYSKEYDOWN})
    {
        MSG msg;
        // Windows sends WM_SYSKEYDOWN for a key pressed with Alt, and also when no window has the
        // focus. Bit 29 of lParam is set in the Alt case, so a plain Esc without focus counts
        // while Alt+Esc stays in the queue for the system.
        if (PeekMessageA(&msg, nullptr, down, down, PM_NOREMOVE) && msg.wParam == VK_ESCAPE &&
            (down == WM_KEYDOWN || !(msg.lParam & (1 << 29))))
            return PeekMessageA(&msg, nullptr, down, down, PM_REMOVE) != FALSE;
    }
    return false;
}

HWND WindowOf(const WorldViewPort& port)
{
    return port.GetSafeHwnd();
}

bool SelectorColor(RGB_Color& c, const char* name, long index, const RGB_Color& builtin)
{
    c = ObjectSelector::Get()->get_named_color(name, index, builtin);
    return true;
}

RGB_Color Half(const RGB_Color& c)
{
    return RGB_Color(c.red / 2, c.green / 2, c.blue / 2);
}

/// A layer of the line drawings: lines keep the colours they are given
/// (the selector's colours and, in the back buffers, the colour codes of
/// picking), so nothing in it is lit.
void BeginLineLayer(OpenGLRenderer& gl, int layer)
{
    // The layer numbers used below: 0 is the main drawing, 2 the context drawing (selection and
    // tools), 1 and 3 hold the picking codes that belong to 0 and 2, and -1 is the hardware back
    // buffer that SwapBuffers shows.
    gl.pre_render(layer);
    gl.enable(OpenGLRenderer::gLighting, false);
}
} // namespace

// --- the caption and the flush ----------------------------------------------------------------

void WorldViewPort::draw_caption()
{
    // A software picture has no layers, so a repaint of the window is enough. For the other types
    // 0x50 is the main layer bit 0x10 with the partial bit 0x40: in mask_redraw_layers a line
    // drawing then gets update_main_layer(false, false) and one Flush, and its picking layers stay
    // as they are.
    if (IsSoftware(get_renderer_type()))
    {
        if (GetSafeHwnd())
            Invalidate(FALSE);
    }
    else
        mask_redraw(0x50);
}

void WorldViewPort::Flush()
{
    // Does nothing, caption included, without a renderer or a window or while the parent frame is
    // minimised.
    HWND w = WindowOf(*this);
    if (m_opengl && w && !Minimised(::GetParent(w)))
    {
        m_opengl->Flush(w);
        // The layers cover the whole window, its caption too.
        OnUpdateCaption(0, 0);
    }
}

// --- the line and OpenGL drawings -------------------------------------------------------------

void WorldViewPort::draw_lines(G3D_ObjectListToRender& list, bool full, RendererType type)
{
    // A line drawing is made in two layers that Flush then composes on the window. With full set,
    // each update also remakes its picking layer, so picking matches the new picture; a partial
    // drawing leaves the old codes in place.
    if (!m_opengl)
        return;
    ViewPortSettings::Reason_BaseInfo info{this, &list, full};
    // The call-backs surround full Wireframe drawings only. Partial drawings and the other line
    // types run without them, so a call-back cannot count on hearing of each redraw.
    if (type == RendererType::Wireframe && full)
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    update_main_layer(full, false);
    update_context_layer(full, false, false);
    Flush();
    m_opengl->need_recalculate_list(false);
    if (type == RendererType::Wireframe && full)
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawEnded, &info);
    // The depth copy has the size of the renderer's raster. setSaveBuffer takes ownership of it
    // and deletes the previous save buffer, so it must not be deleted here.
    if (OpenGLRenderer::gl_prop.save_zbuffer || should_save_buffer())
    {
        auto* z = new Z_Buffer(m_opengl->raster_width(), m_opengl->raster_height(),
                               AbstractImage::MapFormat(3));
        m_opengl->makeCurrent(isPreviewWVP() ? 0 : 4);
        m_opengl->dump_zbuffer(z);
        setSaveBuffer(z);
        m_opengl->FinishDrawing(WindowOf(*this));
    }
}

namespace
{
// Appends an object before its sub-objects, and the sub-objects from last to first. A hidden
// object ends the descent, so its whole branch is left out even where the children are shown,
// unless the mask has IgnoreState. Without WithSubObjects just the object itself is added.
void Collect(G3D_Object* object, unsigned long mask, std::vector<G3D_Object*>& out)
{
    if (!object)
        return;
    if (!object->is_shown() && !(mask & G3D_ObjectListToRender::IgnoreState))
        return;
    out.push_back(object);
    if (mask & G3D_ObjectListToRender::WithSubObjects)
        for (long i = object->getCount() - 1; i >= 0; --i)
            Collect(object->at(i), mask, out);
}

/// The areas picked over their whole extent, in their colour codes, under
/// or over the outlines: filled, untextured, from both sides.
void FillPickAreas(OpenGLRenderer& gl, const std::vector<G3D_Object*>& objects, RendererType type,
                   bool overOutlines)
{
    // These states are not put back here, so what is drawn next in the same layer starts with
    // filled polygons, no texture and no culling unless it sets its own.
    gl.enable(OpenGLRenderer::gTexture2D, false);
    gl.enable(OpenGLRenderer::gCullFace, false);
    gl.polygon_mode(OpenGLRenderer::gFrontAndBack, OpenGLRenderer::gFill);
    PickAreas::Draw(objects, gl, type, overOutlines);
}
} // namespace

// Draws the whole picture, scene and overlays, into one layer and shows it directly, without the
// separate main, context and picking layers of the line drawings. The steps are: set up and clear,
// collect and sort the objects, draw them, add the overlays, present, and copy the depths when
// asked for.
void WorldViewPort::draw_opengl(G3D_ObjectListToRender& list, bool full)
{
    if (!m_opengl)
        return;
    OpenGLRenderer& gl = *m_opengl;
    HWND w = WindowOf(*this);
    // Double buffering needs a window to swap. Without one the picture goes to layer 0, and the
    // presentation below is skipped while the call-backs and the depth copy still take place.
    const bool hardware = OpenGLRenderer::gl_prop.use_hw_double_buffer != 0 && w;
    const int layer = hardware ? -1 : 0;
    gl.assignProjector(*this);
    gl.pre_render(layer);
    gl.set_ambient(LightSource::gAmbient);
    const PixelMap* map = get_background_map();
    // The same test as in draw_background, which puts the map only when its size equals the
    // resolution. The two must agree: black is chosen as the clear colour just where the map is
    // going to cover it.
    const bool mapShown = map && draw_background_map() && map->get_width() == get_resolution().x &&
                          map->get_height() == get_resolution().y;
    gl.clearColor(mapShown ? RGB_Color(0, 0, 0) : get_background_color(RendererType::OpenGL));
    gl.clearDepth(float(kFullDepth));
    // The renderer asks this function whether to stop, which lets Esc end a long drawing. It is
    // taken out again at the end, so that it does not swallow Esc keys outside a drawing.
    gl.setInterruptFunc(&EscPressed, nullptr);
    draw_background(gl, RendererType::OpenGL);

    // Filled backwards and read backwards below, which gives list order with sub-objects before
    // their parent. For a list of A (with a1, a2) and B, Collect yields B, A, a2, a1, and the
    // reversed loop visits a1, a2, A, B.
    std::vector<G3D_Object*> objects;
    for (long i = list.getCount() - 1; i >= 0; --i)
        Collect(list.at(i), list.mask(), objects);
    std::vector<G3D_Object*> kept;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        // A light stays while it is switched on, anything else while shown.
        const LightSource* light = dynamic_cast<const LightSource*>(*it);
        // With IgnoreState hidden objects get through Collect and are sieved here: a hidden object
        // that is no light is dropped, a light is judged by its switch. Without that flag a hidden
        // light has already been left out by Collect. Objects of priority 100 are not drawn in
        // this pass.
        if ((light ? light->isOn() : (*it)->is_shown()) && (*it)->gl_get_priority() != 100)
            kept.push_back(*it);
    }
    // Lower priorities are drawn first. The sort must be stable, so that objects of equal priority
    // keep the order made above and the picture does not depend on the sorting algorithm.
    std::stable_sort(kept.begin(), kept.end(),
                     [](G3D_Object* a, G3D_Object* b)
                     { return a->gl_get_priority() < b->gl_get_priority(); });

    ViewPortSettings::Reason_BaseInfo info{this, &list, full};
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    // An exception from one object ends the object loop but not the method: the pass is still
    // closed, the picture shown, the Esc function removed and the DrawEnded call-back given.
    try
    {
        for (G3D_Object* o : kept)
        {
            if (gl.interrupted())
                break;
            o->hw_draw(gl, RendererType::OpenGL);
        }
    }
    catch (...)
    {
        MsgBox::PutInfo("OpenGL rendering error");
    }
    gl.post_render();
    // The tools' overlays over the scene.
    if (ContextManager* manager = ContextManager::Get())
        manager->do_draw(gl, RendererType::OpenGL, this);
    if (w)
    {
        // The way of showing follows the layer chosen above: -1 is swapped to the front, 0 is
        // copied by quick_flush.
        if (hardware)
            gl.SwapBuffers(w);
        else
            gl.quick_flush(w);
        // The picture covers the whole window, its caption too.
        OnUpdateCaption(0, 0);
    }
    // Clears an Esc given during this drawing, so that it does not carry over into the next one.
    reset_mainthread_interruption();
    gl.setInterruptFunc(nullptr, nullptr);
    // Given after interrupted and failed drawings too, so each DrawObjects call-back of this
    // method has its DrawEnded.
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawEnded, &info);
    gl.need_recalculate_list(false);
    // The depths are read from the layer just drawn, which is made current again because the
    // presentation came in between. FinishDrawing must wait until they have been copied.
    if (OpenGLRenderer::gl_prop.save_zbuffer || should_save_buffer())
    {
        auto* z = new Z_Buffer(gl.raster_width(), gl.raster_height(), AbstractImage::MapFormat(3));
        gl.makeCurrent(layer);
        gl.dump_zbuffer(z);
        setSaveBuffer(z);
    }
    gl.FinishDrawing(w);
}

namespace
{
// Gives the current selection, or the previous one when old is set. Null entries are dropped, so
// callers can use the pointers without a test.
std::vector<G3D_Object*> SelectedObjects(bool old)
{
    G3D_Object_List selected;
    ObjectSelector* selector = ObjectSelector::Get();
    if (old)
        selector->get_old_selected_items_G3D_Object_List(selected, false);
    else
        selector->get_selected_items_G3D_Object_List(selected, false);
    std::vector<G3D_Object*> objects;
    for (long i = 0; i < selected.getCount(); ++i)
        if (G3D_Object* o = selected.at(i))
            objects.push_back(o);
    return objects;
}

// How the objects look depends on the ObjectSelector's draw and erase modes, which the caller sets
// beforehand. The mask is 0, so WithSubObjects is not passed on. An interruption is noticed
// between objects, not within one.
void DrawSelected(WorldViewPort& port, GRenderer& r, RendererType type, bool old)
{
    for (G3D_Object* o : SelectedObjects(old))
    {
        if (r.interrupted())
            break;
        o->do_draw(r, type, 0);
    }
    (void)port;
}
} // namespace

// --- layers -----------------------------------------------------------------------------------

void WorldViewPort::update_main_layer(bool full, bool hardware)
{
    if (!m_opengl)
        return;
    OpenGLRenderer& gl = *m_opengl;
    gl.assignProjector(*this);
    BeginLineLayer(gl, hardware ? -1 : 0);
    gl.enable_depth_test(true);
    gl.DepthRange(-kFullDepth, kFullDepth);
    // A partial drawing asks for the editing mode, which may give a simpler renderer type. The
    // call also sets the adaptive detail level, so it has to come before the objects are drawn.
    const RendererType type = get_editing_mode_renderer_type(!full);
    const PixelMap* map = get_background_map();
    const bool mapShown = map && draw_background_map() && map->get_width() == get_resolution().x &&
                          map->get_height() == get_resolution().y;
    gl.clearColor(mapShown ? RGB_Color(0, 0, 0) : get_background_color(type));
    gl.clearDepth(float(kFullDepth));
    gl.setInterruptFunc(&EscPressed, nullptr);
    // The ObjectSelector is shared by all view ports and its mode decides the colours. In this
    // file 0 goes with the main layer, 2 with the context layer, and 1 and 3 with the picking
    // layers; the methods that set another mode put 0 back, or a later drawing would come out in
    // the wrong colours.
    ObjectSelector::Get()->set_draw_mode(0);
    for (long i = 0; i < m_renderingList->getCount() && !gl.interrupted(); ++i)
        if (G3D_Object* o = m_renderingList->at(i))
            o->do_draw(gl, type, unsigned(m_renderingList->mask()));
    draw_background(gl, type);
    // Read before reset_mainthread_interruption clears it. After an Esc the picking layer is left
    // as it was and not rebuilt from a drawing that was cut short.
    const bool interrupted = gl.interrupted();
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    if (full && !interrupted)
        update_main_backbuffer();
    reset_mainthread_interruption();
    gl.setInterruptFunc(nullptr, nullptr);
}

// Remakes layer 1, the picking codes of the main layer. While direct_command is set the old codes
// are kept.
void WorldViewPort::update_main_backbuffer()
{
    if (!m_opengl || direct_command())
        return;
    OpenGLRenderer& gl = *m_opengl;
    BeginLineLayer(gl, 1);
    // Without a depth test whatever is drawn later covers what came earlier, so the order below
    // decides which object is picked at a pixel: first the areas that lie under the outlines, then
    // the outlines, then the areas that lie over them.
    gl.enable_depth_test(false);
    gl.clearColor(RGB_Color(0, 0, 0));
    // A selected terrain is picked over its surface here too, under every
    // outline: the context layer, searched first, holds only its outline.
    ObjectSelector::Get()->set_draw_mode(3);
    FillPickAreas(gl, SelectedObjects(false), get_renderer_type(), false);
    ObjectSelector::Get()->set_draw_mode(1);
    std::vector<G3D_Object*> objects;
    for (long i = m_renderingList->getCount() - 1; i >= 0; --i)
        Collect(m_renderingList->at(i), m_renderingList->mask(), objects);
    // The list is filled by the same areas twice, before and after the outlines; the last argument
    // tells PickAreas which of the two passes this is.
    FillPickAreas(gl, objects, get_renderer_type(), false);
    for (long i = 0; i < m_renderingList->getCount(); ++i)
        if (G3D_Object* o = m_renderingList->at(i))
            o->do_draw(gl, get_renderer_type(), unsigned(m_renderingList->mask()));
    FillPickAreas(gl, objects, get_renderer_type(), true);
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    ObjectSelector::Get()->set_draw_mode(0);
}

// Draws the selection and then the tools' overlays. With overMain they go to the layer the main
// drawing has just used, so that one swap or copy shows both; otherwise they get layer 2, which
// Flush composes with layer 0. A full drawing also remakes the picking codes in layer 3.
void WorldViewPort::update_context_layer(bool full, bool overMain, bool hardware)
{
    if (!m_opengl)
        return;
    OpenGLRenderer& gl = *m_opengl;
    if (overMain)
        BeginLineLayer(gl, hardware ? -1 : 0);
    else
    {
        gl.assignProjector(*this);
        BeginLineLayer(gl, 2);
        gl.enable_depth_test(false);
        gl.clearColor(RGB_Color(0, 0, 0));
    }
    ObjectSelector::Get()->set_draw_mode(2);
    const RendererType type = get_editing_mode_renderer_type(!full);
    DrawSelected(*this, gl, type, false);
    if (ContextManager* manager = ContextManager::Get())
        manager->do_draw(gl, type, this);
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    ObjectSelector::Get()->set_draw_mode(0);
    if (full)
        update_context_backbuffer();
}

// Remakes layer 3 in the order outlines, areas over the outlines, tool overlays. There is no depth
// test, so a tool's part wins over a selected object at the same pixel. As with layer 1,
// direct_command keeps the old codes.
void WorldViewPort::update_context_backbuffer()
{
    if (!m_opengl || direct_command())
        return;
    OpenGLRenderer& gl = *m_opengl;
    BeginLineLayer(gl, 3);
    gl.enable_depth_test(false);
    gl.clearColor(RGB_Color(0, 0, 0));
    ObjectSelector::Get()->set_draw_mode(3);
    DrawSelected(*this, gl, get_renderer_type(), false);
    FillPickAreas(gl, SelectedObjects(false), get_renderer_type(), true);
    // The current context's overlays in their codes, so its parts can be picked.
    if (ContextManager* manager = ContextManager::Get())
        manager->do_draw(gl, get_renderer_type(), this);
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    ObjectSelector::Get()->set_draw_mode(0);
}

void WorldViewPort::erase_update_main_layer(bool full)
{
    if (!m_opengl)
        return;
    OpenGLRenderer& gl = *m_opengl;
    gl.assignProjector(*this);
    BeginLineLayer(gl, 0);
    gl.enable_depth_test(true);
    gl.DepthRange(-kFullDepth, kFullDepth);
    const RendererType type = get_editing_mode_renderer_type(!full);
    // The current selection is drawn in erase mode first and the previous one normally afterwards.
    // In the other order the erasing strokes would also cut through the lines just put back.
    ObjectSelector* selector = ObjectSelector::Get();
    selector->set_draw_mode(0);
    selector->set_erase_mode(true);
    DrawSelected(*this, gl, type, false);
    selector->set_erase_mode(false);
    DrawSelected(*this, gl, type, true);
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    if (full)
        erase_update_main_backbuffer();
}

void WorldViewPort::erase_update_main_backbuffer()
{
    if (!m_opengl || direct_command())
        return;
    OpenGLRenderer& gl = *m_opengl;
    BeginLineLayer(gl, 1);
    gl.enable_depth_test(false);
    ObjectSelector* selector = ObjectSelector::Get();
    selector->set_draw_mode(1);
    selector->set_erase_mode(true);
    DrawSelected(*this, gl, get_renderer_type(), false);
    selector->set_erase_mode(false);
    DrawSelected(*this, gl, get_renderer_type(), true);
    gl.post_render();
    gl.FinishDrawing(WindowOf(*this));
    selector->set_draw_mode(0);
}

void WorldViewPort::fast_redraw_selection(bool full)
{
    // The main layer is drawn whole: a layer begun again is cleared, so
    // erasing the selection alone would leave it with nothing else.
    update_main_layer(full, false);
    update_context_layer(full, false, false);
    Flush();
}

void WorldViewPort::clear_viewport()
{
    if (!m_opengl)
        return;
    OpenGLRenderer& gl = *m_opengl;
    HWND w = WindowOf(*this);
    gl.assignProjector(*this);
    const RendererType type = get_renderer_type();
    update_viewport_parameters(type);
    // A layer that cannot be made current is passed over. Line drawings get their grid and axes in
    // both layers, so an emptied view still shows them whichever of the two is presented.
    for (int layer : {-1, 0})
    {
        if (!gl.makeCurrent(layer))
            continue;
        BeginLineLayer(gl, layer);
        gl.clearColor(ViewPortSettings::BackgroundColor());
        gl.clearDepth(float(kFullDepth));
        if (IsLineDrawing(type))
        {
            if (draw_grid())
                draw_grid(gl);
            if (draw_axes())
                draw_axes(gl);
        }
        gl.post_render();
        gl.FinishDrawing(w);
    }
    // While direct_command is set, the picking layers 1 and 3 keep their contents; the visible
    // context layer 2 is cleared in either case.
    for (int layer : {1, 2, 3})
    {
        if (direct_command() && layer != 2)
            continue;
        BeginLineLayer(gl, layer);
        gl.clearColor(RGB_Color(0, 0, 0));
        gl.post_render();
        gl.FinishDrawing(w);
    }
    Flush();
}

// The bits as used here: 0x10 main layer, 0x20 context layer, 0x4 and 0x8 their picking layers,
// 0x40 partial drawing, 0x80 change of the selection, 0x100 the whole view. For a line drawing
// 0x30 remakes layers 0 to 3 and flushes, while 0x70, as in a drag, draws both parts into one
// layer and leaves the picking layers alone.
void WorldViewPort::mask_redraw_layers(unsigned long flags)
{
    const bool full = !(flags & 0x40);
    const RendererType rtype = get_renderer_type();
    // Takes precedence over the other bits; of those just 0x40 still counts, as the full argument
    // of draw_list.
    if (flags & 0x100)
    {
        if (IsSoftware(rtype))
            invalidate_scene();
        else if (m_opengl)
            draw_list(*m_renderingList, full);
        return;
    }
    // A rendered picture is stale once the objects changed (not during a
    // drag, nor when only the selection did): it is rendered again.
    if (IsSoftware(rtype))
    {
        // So 0x10 starts a new rendering, but 0x50 and 0x90 do not.
        if ((flags & 0x10) && !(flags & 0xC0))
            invalidate_scene();
        return;
    }
    if (!m_opengl)
        return;
    if (rtype == RendererType::OpenGL)
    {
        // The OpenGL picture has no layers of its own for scene and selection, so either bit means
        // drawing it whole. A mask with 0x80 leaves the picture as it is.
        if ((flags & 0x30) && !(flags & 0x80))
            draw_list(*m_renderingList, full);
        return;
    }
    if (!flags)
        return;
    // A disabled line view is just emptied, down to its grid and axes, whatever bits are set.
    if (viewport_disabled())
    {
        clear_viewport();
        return;
    }
    if (flags & 0x80)
    {
        fast_redraw_selection(full);
        return;
    }
    const RendererType type = get_editing_mode_renderer_type(!full);
    if (flags & 0x30)
        update_viewport_parameters(type);
    // The quick way for a drag: both parts share one layer that is shown directly, without Flush.
    // Nothing is written to the picking layers, so they hold the codes of the last full drawing
    // until the next one.
    if ((flags & 0x30) == 0x30 && !full)
    {
        const bool hardware = OpenGLRenderer::gl_prop.use_hw_double_buffer != 0 && GetSafeHwnd();
        update_main_layer(false, hardware);
        update_context_layer(false, true, hardware);
        if (HWND w = WindowOf(*this))
        {
            if (hardware)
                m_opengl->SwapBuffers(w);
            else
                m_opengl->quick_flush(w);
        }
        return;
    }
    // Ensures a single Flush, after the last layer has changed. The bits 0x4 and 0x8 matter just
    // where 0x10 or 0x20 is missing, since a full layer update remakes its picking layer itself.
    // Picking layers alone need no Flush, as they are not shown.
    bool mainUpdated = false;
    if (flags & 0x10)
    {
        update_main_layer(full, false);
        mainUpdated = true;
    }
    else if ((flags & 0x4) && full)
        update_main_backbuffer();
    if (flags & 0x20)
    {
        update_context_layer(full, false, false);
        Flush();
    }
    else
    {
        if ((flags & 0x8) && full)
            update_context_backbuffer();
        if (mainUpdated)
            Flush();
    }
}

// --- background, grid and axes ----------------------------------------------------------------

void WorldViewPort::draw_background(GRenderer& renderer, RendererType type)
{
    // The map takes precedence and replaces colour, grid and axes. It is put only at exactly the
    // view's resolution: an 800 by 600 map in a 1024 by 768 view gives the message, and the
    // drawing goes on as if there were no map. Software types use the map even when the option is
    // off.
    bool put = false;
    if (PixelMap* map = get_background_map(); map && (IsSoftware(type) || draw_background_map()))
    {
        const GPoint& r = get_resolution();
        if (map->get_width() == r.x && map->get_height() == r.y)
        {
            MsgBox::PutInfo();
            renderer.putMap(*map);
            put = true;
        }
        else
        {
            char text[160];
            std::snprintf(text, sizeof text, "Map size (%i,%i) & Viewport size (%i,%i) don't match",
                          int(map->get_width()), int(map->get_height()), int(r.x), int(r.y));
            MsgBox::PutInfo("%s", text);
        }
    }
    if (put)
        return;
    // The OpenGL type gets nothing here: its background is the clear colour that draw_opengl has
    // already set.
    if (IsSoftware(type))
        renderer.clearColor(get_background_color(type));
    else if (IsLineDrawing(type))
    {
        if (draw_grid())
            draw_grid(renderer);
        if (draw_axes())
            draw_axes(renderer);
    }
}

namespace
{
// The plane of the grid: its normal and its two axes.
struct GridPlane
{
    // The first grid count runs along a and the second along b. In plane 2 a is Z and b is Y, so
    // there the first count is the one along Z.
    Vector3D normal, a, b;
};

GridPlane PlaneOf(int index)
{
    switch (index)
    {
    case 1:
        return {Vector3D(0, 1, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1)};
    case 2:
        return {Vector3D(1, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0)};
    default:
        return {Vector3D(0, 0, 1), Vector3D(1, 0, 0), Vector3D(0, 1, 0)};
    }
}

// Picks the power of ten for the grid step. Above 1 it is the smallest one from 10 up that is not
// below s: 3 gives 10, 25 gives 100. Up to 1 it is the largest one not above 10 * s: 0.5 gives 1,
// 0.03 gives 0.1.
double StepFor(double s)
{
    if (s > 1)
    {
        double step = 10;
        while (step < s)
            step *= 10;
        return step;
    }
    double step = 1;
    // The lower bound matters for s = 0: without it the step would shrink to zero, and the caller
    // divides by it.
    while (step > 10 * s && step > 1e-300)
        step /= 10;
    return step;
}

// More grid lines than this along an axis means the view sees the grid's
// plane edge-on (its eye in the plane): it gets no grid.
constexpr double kViewPortMostGridLines = 100000;
} // namespace

// Casts the four corners of the view onto the grid's plane through the world origin, chooses a
// step from the size of that patch and encloses the patch in a box of whole steps. The members are
// reset first, so a return on the way leaves both counts at 0.
void WorldViewPort::calculate_grid_step(const Projector& projector)
{
    const int type = get_type();
    m_gridPlane = (type == WVP_Front || type == WVP_Back)   ? 1
                  : (type == WVP_Left || type == WVP_Right) ? 2
                                                            : 0;
    const GridPlane plane = PlaneOf(m_gridPlane);
    m_gridMin = m_gridMax = Vector3D(0, 0, 0);
    m_gridCount1 = m_gridCount2 = 0;
    m_gridStep = 1;
    // Cleared before the work, not after it: another thread may move the view meanwhile, and the
    // flag it sets must survive to cause a new calculation.
    m_needGrid = false;

    const Vector3D corners[4] = {projector.getWorldLeftBottom(), projector.getWorldRightBottom(),
                                 projector.getWorldRightTop(), projector.getWorldLeftTop()};
    Vector3D cut[4];
    const Vector3D eye = projector.focusWorldPoint();
    // The six axis views shoot parallel rays along the view direction. User and perspective views
    // may look at the plane at a slant, and a perspective one sends each ray from the eye through
    // its corner.
    const bool standard = type <= WVP_Bottom;
    const double reach = 1000 * std::max(projector.getProjectorInfo().getWidth(),
                                         projector.getProjectorInfo().getHeight());
    for (int i = 0; i < 4; ++i)
    {
        Vector3D d = projector.getWorldDir();
        if (!standard && projector.isPerspective())
            d = (corners[i] - eye).normalized();
        const double dn = d & plane.normal;
        // An axis view turned nearly edge-on to its plane would meet it very far away, so it gets
        // the step 10 and no lines.
        if (standard && std::fabs(dn) < 0.1)
        {
            m_gridStep = 10.0;
            return;
        }
        // The distance along the ray to the plane. For a corner (3, 4, 50) and the direction (0,
        // 0, -1) dn is -1 and t is 50, which gives the point (3, 4, 0). A ray parallel to the
        // plane gets -1 and so counts as a miss below.
        double t = std::fabs(dn) > 1e-12 ? -(corners[i] & plane.normal) / dn : -1;
        // Rays that miss the plane in front stop at a far point over it.
        if (!standard && (!(t >= 0) || t > reach))
            t = reach;
        Vector3D p = corners[i] + d * t;
        // Drops the part along the normal, so points of rays stopped at the reach lie in the plane
        // as well, and rounding leaves nothing over.
        p = p - plane.normal * (p & plane.normal);
        cut[i] = p;
    }
    // Of each pair of opposite edges the shorter counts. In a perspective view that is the nearer
    // edge, where the units per pixel are smallest.
    const double width = std::min((cut[1] - cut[0]).length(), (cut[2] - cut[3]).length());
    const double height = std::min((cut[3] - cut[0]).length(), (cut[2] - cut[1]).length());
    const GPoint& r = projector.get_resolution();
    // The world length of five pixels. A patch of 80 by 60 units in 800 by 600 pixels gives 0.1
    // per pixel, s = 0.5 and a step of 1, so lines stand ten pixels apart. StepFor stays between s
    // and 10 * s, hence spacings from 5 to 50 pixels at this scale. The lower limit of 1 protects
    // the division in an empty window.
    const double s =
        5 * std::min(std::fabs(width / std::max(r.x, 1)), std::fabs(height / std::max(r.y, 1)));
    m_gridStep = StepFor(s);
    Vector3D lo = cut[0], hi = cut[0];
    for (const Vector3D& p : cut)
    {
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // Rounds down, also below zero. With the step 10 a range from -3 to 27 snaps to -10 and 20,
    // and the extra step on each side makes it -20 to 30, which surely encloses the patch.
    auto snap = [&](Vector3D v)
    {
        return Vector3D(m_gridStep * std::floor(v.x / m_gridStep),
                        m_gridStep * std::floor(v.y / m_gridStep),
                        m_gridStep * std::floor(v.z / m_gridStep));
    };
    const Vector3D one(m_gridStep, m_gridStep, m_gridStep);
    lo = snap(lo) - one;
    hi = snap(hi) + one;
    // Across the plane the box is flat at 0.
    lo = lo - plane.normal * (lo & plane.normal);
    hi = hi - plane.normal * (hi & plane.normal);
    m_gridMin = lo;
    m_gridMax = hi;
    const Vector3D extent = hi - lo;
    // The extent is a multiple of the step apart from rounding errors, so it is rounded to the
    // nearest count: -20 to 30 at the step 10 gives 5.
    const double count1 = std::floor((extent & plane.a) / m_gridStep + 0.5);
    const double count2 = std::floor((extent & plane.b) / m_gridStep + 0.5);
    // Written as a negation so that NaN fails too. The test must precede the conversion to int,
    // which is undefined for values that do not fit.
    if (!(count1 >= 0 && count1 <= kViewPortMostGridLines && count2 >= 0 &&
          count2 <= kViewPortMostGridLines))
    {
        m_gridMin = m_gridMax = Vector3D(0, 0, 0);
        m_gridStep = 1;
        return;
    }
    m_gridCount1 = int(count1);
    m_gridCount2 = int(count2);
    // Only the view with the keyboard focus reports its step, so redraws of other views do not
    // replace it.
    if (GetSafeHwnd() && ::GetFocus() == GetSafeHwnd())
        MsgBox::PutGridInfo(m_gridStep);
}

void WorldViewPort::draw_grid(GRenderer& renderer)
{
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    // The renderer itself is the projector handed over, so the grid fits the camera being drawn
    // with.
    if (m_needGrid)
        calculate_grid_step(renderer);
    const GridPlane plane = PlaneOf(m_gridPlane);
    const Vector3D A = plane.a * m_gridStep, B = plane.b * m_gridStep;
    // Both ends are included: a count of 5 gives 6 lines. Each start is computed from the corner
    // and not from the line before, so rounding errors do not add up. The colour is chosen from
    // the line's coordinate across its own direction.
    for (int k = 0; k <= m_gridCount1; ++k)
    {
        const Vector3D from = m_gridMin + A * k;
        renderer.putLine(from, from + B * m_gridCount2,
                         ViewPortSettings::GridLineColor(from & plane.a, m_gridStep));
    }
    for (int k = 0; k <= m_gridCount2; ++k)
    {
        const Vector3D from = m_gridMin + B * k;
        renderer.putLine(from, from + A * m_gridCount1,
                         ViewPortSettings::GridLineColor(from & plane.b, m_gridStep));
    }
}

void WorldViewPort::draw_axes(GRenderer& renderer)
{
    RGB_Color colors[3];
    SelectorColor(colors[0], "WorldViewPort_Axis", 0, RGB_Color(255, 0, 0));
    SelectorColor(colors[1], "WorldViewPort_Axis", 1, RGB_Color(0, 255, 0));
    SelectorColor(colors[2], "WorldViewPort_Axis", 2, RGB_Color(0, 0, 255));
    const CameraParameters_Info saved = renderer.getCameraInfo();
    // A parallel camera: only its plane's distance differs from one at the
    // origin, so that the tripod, which stands out towards the viewer, lies
    // in front of it; the tripod is an overlay and ignores the depths.
    const double pw = 10.0 / std::max(renderer.get_resolution().y, 1);
    // Null for a renderer that is not an OpenGLRenderer; the depth settings are then left out and
    // the tripod is drawn all the same.
    auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
    const double farther = gl ? gl->GetFartherDepth() : 0;
    if (gl)
    {
        gl->SetFartherDepth(200 * pw);
        gl->enable_depth_test(false);
    }
    renderer.setCameraInfo(
        CameraParameters_Info(saved.normal * (-100 * pw), saved.normal, saved.up, 10.0f, 0.0f));
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    const Vector3D dir = renderer.getWorldDir();
    // The tripod stands 33 pixels from the left and the bottom edge. Its depth is 100 - 33 = 67
    // pixels in front of the camera's plane: an arm of 40 pixels with its tip then stays between
    // 27 and 107, within the farther depth of 200.
    const Vector3D origin = renderer.pixelToWorld(GPoint(33, renderer.get_resolution().y - 33)) +
                            dir * (100 * pw) - dir * (33 * pw);
    const Vector3D axes[3] = {Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)};
    for (int i = 0; i < 3; ++i)
    {
        const Vector3D& e = axes[i];
        const Vector3D& u = axes[(i + 1) % 3];
        const Vector3D& v = axes[(i + 2) % 3];
        // An axis that points away from the viewer is drawn in half its brightness, which tells
        // the two directions apart in a parallel view.
        const RGB_Color c = (e & dir) > 0 ? Half(colors[i]) : colors[i];
        const Vector3D end = origin + e * (30 * pw);
        renderer.putLine(origin, end, c);
        const Vector3D tip = end + e * (10 * pw);
        // The arrow head is a pyramid of four triangles: base corners 5 pixels from the arm's end,
        // the tip 10 pixels beyond it.
        const Vector3D side[4] = {u * (5 * pw), v * (5 * pw), u * (-5 * pw), v * (-5 * pw)};
        for (int k = 0; k < 4; ++k)
            renderer.putTriangle(tip, end + side[k], end + side[(k + 1) % 4], c);
    }
    if (gl)
    {
        // The farther depth returns to its old value, but the depth test is switched on whatever
        // it was before. Code that draws without it has to switch it off again after this call.
        gl->SetFartherDepth(farther);
        gl->enable_depth_test(true);
    }
    // Without this, whatever is drawn next would use the tripod's small parallel camera.
    renderer.setCameraInfo(saved);
}

// --- the window -------------------------------------------------------------------------------

bool WorldViewPort::draw_layers_on_window()
{
    // Shows the picture already drawn, without drawing anything anew. The way must match how the
    // picture was made: layers are composed, an OpenGL picture is swapped or copied as in
    // draw_opengl.
    HWND w = WindowOf(*this);
    if (!m_opengl || !w || IsSoftware(get_renderer_type()))
        return false;
    if (IsLineDrawing(get_renderer_type()))
        m_opengl->Flush(w);
    else if (OpenGLRenderer::gl_prop.use_hw_double_buffer)
        m_opengl->SwapBuffers(w);
    else
        m_opengl->quick_flush(w);
    m_opengl->FinishDrawing(w);
    return true;
}

void WorldViewPort::attach_own_opengl()
{
    // The view port owns this renderer until detach_own_opengl. The pointer is overwritten without
    // a test, so a renderer attached before has to be detached first.
    m_ownOpengl = new OpenGLRenderer(1000.0, RGB_Color(0, 0, 0));
    m_ownOpengl->assignProjector(*this);
    m_ownOpengl->SetWindow(GetSafeHwnd());
    // A renderer set from outside stays in use; the own one steps in just where there is none.
    if (!m_opengl)
        m_opengl = m_ownOpengl;
    AddOpenGLRenderer(m_ownOpengl);
    invalidate_scene();
}

void WorldViewPort::detach_own_opengl()
{
    if (!m_ownOpengl)
        return;
    // Taken off the shared list before it is deleted, since ogl_invalidate_object_lists works
    // through that list. The drawing pointer is cleared only if it is this renderer, so one set
    // from outside remains. A second call returns at the top.
    RemoveOpenGLRenderer(m_ownOpengl);
    if (m_opengl == m_ownOpengl)
        m_opengl = nullptr;
    delete m_ownOpengl;
    m_ownOpengl = nullptr;
}
