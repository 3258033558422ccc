// Rendering a view port: the buffer, the renderers and their outputs, the
// software rendering on threads (WVP_ForkRendering), the class-wide gate
// that lets one software rendering run at a time, cancellation and waiting,
// and the reduction of the finished picture into the save buffer.
#include "scene3d/viewports/WorldViewPortRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "base/ScopeExit.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/filters/Z_Buffer_Tools.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/PolygonShading.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewRequest.h"
#include "scene3d/viewports/EnvironMapRendering.h"
#include "scene3d/viewports/GRendererViewportInputOutput.h"
#include "scene3d/viewports/ViewPortWindow.h"

#include "animation/MovieController.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/GeometryExceptions.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/RenderingQueue.h"

#include "platform/kernel.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Milliseconds of the steady clock, which a change of the system time does not move; good for
// differences, not for a time of day.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/// The one software rendering of all view ports.
class WVP_RenderingSlot
{
public:
    // A manual-reset event that starts signalled: signalled means the gate is free. Waiting on it
    // does not take the gate, so a waiter still has to call acquire.
    WVP_RenderingSlot() { m_free = CreateEventA(nullptr, TRUE, TRUE, nullptr); }

    // Tries once and returns without waiting. Test and reset happen under the lock, so two threads
    // cannot both find the gate free. It does not nest: the holder asking again gets false.
    bool acquire(WorldViewPort* port)
    {
        GSingleLock lock(m_lock);
        if (WaitForSingleObject(m_free, 0) != WAIT_OBJECT_0)
            return false;
        ResetEvent(m_free);
        // The holder is stored before the callback is registered, because the callback looks it
        // up.
        m_holder.store(port);
        GTools::RegisterCallback(GAnyReason, &Interruption, this);
        return true;
    }
    /// Waits at most `ms` for the gate to become free.
    void wait(DWORD ms) { WaitForSingleObject(m_free, ms); }
    void release(WorldViewPort* port)
    {
        GSingleLock lock(m_lock);
        // A port that does not hold the gate changes nothing here, so a rendering that gave up
        // waiting may call this without freeing another port's gate.
        if (m_holder.load() != port || !port)
            return;
        GTools::UnRegisterCallback(GAnyReason, &Interruption, this);
        m_holder.store(nullptr);
        SetEvent(m_free);
    }
    WorldViewPort* holder() const { return m_holder.load(); }

    /// Keeps the holder's cancellation and the global interruption equal.
    void bring_in_line(WorldViewPort* port, bool cancelled)
    {
        // Breaks the recursion on this thread: cancel_rendering calls back into this method, and
        // changing the global flag can come back through the Interruption callback. The guard is
        // per thread, so it does not order calls of different threads.
        static thread_local bool running = false;
        if (!port || port != m_holder.load() || running)
            return;
        running = true;
        // Each side is changed only if it differs from the wanted state: first the port's own
        // flag, then the global one.
        if (port->rendering_was_canceled() != cancelled)
            port->cancel_rendering(cancelled);
        if (GTools::GetFlag() && !cancelled)
            GTools::ResetInterrupt();
        else if (!GTools::GetFlag() && cancelled)
            GTools::Interrupt();
        running = false;
    }

private:
    // Called with no lock held, so a setting and a resetting at once may
    // arrive out of order: the flag as it is now decides.
    static void Interruption(GCallBackReason, void*, void* data)
    {
        auto* slot = static_cast<WVP_RenderingSlot*>(data);
        slot->bring_in_line(slot->holder(), GTools::GetFlag());
    }

    GCriticalSection m_lock;
    HANDLE m_free;
    // Atomic because holder() and bring_in_line read it without the lock.
    std::atomic<WorldViewPort*> m_holder{nullptr};
};

std::atomic<WVP_PictureExclusion> g_pictureExclusion{nullptr};

WVP_RenderingSlot& Slot()
{
    // Allocated once and not deleted, so it can still be used while static objects are being
    // destroyed.
    static WVP_RenderingSlot* slot = new WVP_RenderingSlot;
    return *slot;
}

// A strip asks before every object and every few hundred samples; the look
// for Escape, which asks the window system, goes at its pace.
bool InterruptTest(GRenderer&, void* data)
{
    GTools::InterruptedByKeyAtPace();
    // The answer comes from the port's own flag alone; a global interruption gets there through
    // the slot's callback.
    return static_cast<WorldViewPort*>(data)->rendering_was_canceled();
}

} // namespace

// ---- the software rendering ----------------------------------------------------------------

class WVP_ForkRendering : public GForkRendering
{
public:
    WVP_ForkRendering(WorldViewPort& port, const G3D_ObjectListToRender& list, bool full,
                      RendererType type)
        : m_port(port), m_list(list), m_full(full), m_type(type)
    {
    }

    // Types up to the automatic redraw's type are rendered by a single thread; the higher ones get
    // the base class's count.
    int get_rendering_threads_count() const override
    {
        return m_type > G3D_Object::WhatAutomaticRedraw()
                   ? GForkRendering::get_rendering_threads_count()
                   : 1;
    }
    int get_strips_count() const override
    {
        return BalancedStripsCount(get_rendering_threads_count(),
                                   int(get_projector_info().getXResolution()));
    }
    // The projector is left unbound here, unlike in WVP_Renderer, which asks for a renderer bound
    // to the port.
    GRenderer* create_renderer() override { return m_port.create_renderer(false); }
    void set_interrupt_function(GRenderer& r) override
    {
        r.setInterruptFunc(&InterruptTest, &m_port);
    }

    bool prepare() override
    {
        WVP_RenderingSlot& slot = Slot();
        // Each round tries, waits up to three seconds and tries again. The main window thread
        // gives up after one round, since it must not stay blocked; another thread goes on until
        // it gets the gate or finds its port cancelled, which it may notice up to three seconds
        // late.
        while (!slot.acquire(&m_port))
        {
            slot.wait(3000);
            if (slot.acquire(&m_port))
                break;
            if (m_port.rendering_was_canceled() || GTools::IsMainWindowThread())
                return false;
        }
        // Now that the port holds the gate, this clears the global interruption as well. The same
        // call in draw_request reaches only the port's flag as long as another port, or none, is
        // the holder.
        m_port.cancel_rendering(false);
        // The clock starts after the wait for the gate, so the reported time leaves out the
        // queueing.
        m_start = NowMs();
        ViewPortSettings::Reason_BaseInfo info{&m_port, &m_list, m_full};
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
        m_raisedBegin = true;
        // The callback just made may have cancelled the rendering.
        if (m_port.rendering_was_canceled())
            return false;
        // The shadow maps of the lights that cast shadows are rendered
        // before the picture that looks them up (a camera asks for them on
        // the first part of a frame only).
        if (m_full && picture_pass() && m_port.GetPrepareShadowMaps())
            for (int i = LightSource::getCount(); i-- > 0 && !m_port.rendering_was_canceled();)
                if (LightSource* light = LightSource::at(i); light->isVisible())
                    light->initShadowMap(m_port);
        // Then the environment maps of the shaders the list uses, the last
        // plane map drawn by this rendering's threads ahead of its strips
        // (unless the preparation below turns the filters off, which the
        // map's strips would see).
        if (IsSoftware(m_type) && !m_port.rendering_was_canceled())
            EnvironMapShaderCollector(m_list).prepare_maps(
                m_port, m_type, m_port.need_apply_filters() ? this : nullptr);
        // A partial drawing keeps what the buffer holds and draws over it. With an A_Buffer the
        // background has to wait for prepare_main_thread, where the caches are set up first.
        if (m_full && !m_port.get_a_buffer())
            background();
        return !m_port.rendering_was_canceled();
    }

    // Finishes the shared state before the strips read it: background, switched-off filters, the
    // objects to draw and those to leave out. Work added here may change shared objects; work in
    // render_strip runs beside other strips.
    void prepare_main_thread() override
    {
        if (A_Buffer* a = m_port.get_a_buffer())
        {
            // The caches must exist before background() and the background filters put anything
            // into the A_Buffer.
            a->initCaches();
            background();
            // Background pictures go in before any strip starts.
            G3D_Scene* scene = G3D_Object::Scene();
            if (scene && picture_pass() && !IsLineDrawing(m_type) && m_port.need_apply_filters())
            {
                GRenderingFilterList& filters = scene->get_filters();
                for (long i = 0; i < filters.getCount(); ++i)
                {
                    auto* f = static_cast<GRenderingFilter*>(filters.at(i));
                    if (auto* b = g_cast<BackgroundFilter>(f); b && !f->is_turnoff())
                        b->put_background(*a, get_initial_projector_info());
                }
            }
        }
        // Switches off the postprocess shaders and the scene's filters for this one rendering.
        // They are shared with other view ports, so the old states are stored by index, each
        // before its change, for finalize_main_thread to put back.
        if (!m_port.need_apply_filters())
        {
            if (Shader* post = Shader::GetPostprocessShaders())
                for (long i = 0; i < post->getCount(); ++i)
                {
                    m_shadersDisabled.push_back(post->at(i)->isDisabled());
                    post->at(i)->Disable(true);
                }
            if (G3D_Scene* scene = G3D_Object::Scene())
            {
                GRenderingFilterList& filters = scene->get_filters();
                for (long i = 0; i < filters.getCount(); ++i)
                {
                    auto* f = static_cast<GRenderingFilter*>(filters.at(i));
                    m_filtersOff.push_back(f->is_turnoff() != 0);
                    f->turn_off(1);
                }
            }
            m_filtersChanged = true;
        }
        // The strips collect only the objects that may draw.
        if (!IsLineDrawing(m_type))
            m_drawn.find(m_list, m_type, unsigned(m_list.mask()));
        find_left_out();
    }

    // Draws one strip in a fixed order: filters' preprocessing, lights, objects, flush, filters'
    // postprocessing, second flush. Interruption is tested between the steps, so a cancelled strip
    // stops early and its picture stays incomplete.
    void render_strip(GRenderer& r) override
    {
        r.initialize();
        auto* sink = dynamic_cast<GRendererViewportInputOutput*>(r.getIO());
        // Tells the output which columns belong to this strip. Another kind of output leaves sink
        // null, and the A_Buffer is then flushed directly.
        if (sink)
            sink->set_strip_columns(sink->get_origin().x, r.raster_width());
        const bool picture = picture_pass();
        G3D_Scene* scene = G3D_Object::Scene();
        if (picture && !IsLineDrawing(m_type) && m_port.need_apply_filters())
        {
            if (scene)
                scene->get_filters().preprocess(r, true);
            for (int i = LightSource::getCount(); i-- > 0 && !r.interrupted();)
                if (LightSource::at(i)->isVisible())
                    LightSource::at(i)->prepare_to_draw(r);
        }
        const unsigned flags = unsigned(m_list.mask());
        if (!r.interrupted())
        {
            if (IsLineDrawing(m_type))
            {
                // Line drawings bypass the queue and draw straight from the list, so the exclusion
                // hook has no effect on them.
                for (long i = 0; i < m_list.getCount() && !r.interrupted(); ++i)
                    if (G3D_Object* o = m_list.at(i))
                        o->do_draw(r, m_type, flags);
            }
            else
            {
                // The queue belongs to this strip alone; m_drawn, which fills it, was prepared
                // beforehand and is shared by the strips.
                RenderingQueue queue(r);
                m_drawn.collect(queue, r);
                for (long i = 0; i < queue.getCount() && !r.interrupted(); ++i)
                    if (!left_out(*queue.at(i)))
                        queue.at(i)->perform_draw(r);
            }
        }
        // Ends any XOR drawing an object has left on before the strip's results are flushed and
        // filtered.
        if (GRendererInputOutput* io = r.getIO())
            io->set_XOR_mode(false);
        A_Buffer* a = m_port.get_a_buffer();
        const long first = r.getProjectorInfo().getResolutionOrigin().x;
        // The last column is included: an origin of 200 and a width of 100 give 200 to 299. A
        // strip without columns gets last < first and is not flushed.
        const long last = first + r.raster_width() - 1;
        // Must be called only with an A_Buffer present, as the second branch uses it unchecked;
        // both calls below test for it.
        const auto flush = [&]
        {
            if (sink)
                sink->flush_caches(first, last);
            else
                a->flushCaches(first, last);
        };
        if (a && !r.interrupted() && last >= first)
            flush();
        if (picture && !IsLineDrawing(m_type) && !r.interrupted() && m_port.need_apply_filters())
        {
            if (scene)
                scene->get_filters().postprocess(r, true);
            // The filters may have added to the caches after the first flush, so the same columns
            // are flushed again.
            if (a && !r.interrupted() && last >= first)
                flush();
        }
    }

    // Runs the steps that need the whole picture: postprocessing of the depth buffer, reduction
    // into the save buffer, and the report of the time. A partial pass that completes no picture
    // skips them all.
    void relax_main_thread() override
    {
        if (!picture_pass())
            return;
        PixelMap* buffer = m_port.getBuffer();
        if (!buffer)
            return;
        const int format = buffer->get_buffer_format();
        const unsigned f = m_port.pixel_compressing_ratio();
        // The window paints the save buffer under the same lock.
        GSingleLock lock(m_port.rendering_critical_section());
        // Makes the save buffer only if there is none; an existing one keeps its size. The size is
        // the buffer's divided by the ratio: 800 x 600 at ratio 2 gives 400 x 300. Buffer format 2
        // gets a plain PixelMap, 3 to 5 a Z_Buffer, so that depths can be reduced too.
        if (!m_port.getSaveBuffer() && format >= 2 && format <= 5)
        {
            const int w = buffer->get_width() / int(f), h = buffer->get_height() / int(f);
            if (format == 2)
                m_port.setSaveBuffer(new PixelMap(w, h, buffer->get_format()));
            else
                m_port.setSaveBuffer(new Z_Buffer(w, h, buffer->get_format()));
        }
        // The filters below work on the rendering buffer, not the save buffer, so the window may
        // go on painting meanwhile. The lock is taken again for the reduction.
        lock.unlock();
        Z_Buffer* z = m_port.get_depth_buffer();
        if (z && m_port.need_apply_filters())
            if (G3D_Scene* scene = G3D_Object::Scene())
            {
                RFilterInfo info{get_view().view, get_view().field};
                // Filters run before the reduction and so see the picture at its full resolution.
                scene->get_filters().postprocess(*z, info);
            }
        if (PixelMap* save = m_port.getSaveBuffer(); save && save != buffer)
        {
            // The strips have flushed the caches into the buffer by now, and the reduction reads
            // pixels and depths from there.
            if (A_Buffer* a = m_port.get_a_buffer())
                a->deleteCaches();
            lock.lock();
            WVP_ReducePicture(*buffer, *save, f, get_view().field, true);
            lock.unlock();
        }
        // m_start stays 0 if the gate was not obtained, and then no time is reported. For example,
        // 3725 seconds are shown as 1:02:05.
        if (!IsLineDrawing(m_type) && m_start)
        {
            const long seconds = long((NowMs() - m_start) / 1000);
            ViewPortSettings::LastRenderingTime((unsigned long)seconds);
            MsgBox::PutInfo("Rendering time: %li:%02li:%02li (%li seconds)", seconds / 3600,
                            (seconds / 60) % 60, seconds % 60, seconds);
        }
        if (IsSoftware(m_type) && !RenderingProgress::isFinalRendering.load() &&
            !m_port.rendering_was_canceled())
        {
            // The window shows the finished picture once the rendering ends.
            m_showPicture = true;
            if (m_type == RendererType::SoftwarePixel)
                m_port.saveLastRenderedPicture();
        }
    }

    // Undoes what the preparation changed, then announces the end. The order matters: the filters
    // are restored before the gate opens, so the next rendering does not find them switched off,
    // and the running state ends last, since waiters go on from there.
    void finalize_main_thread() override
    {
        GForkRendering::finalize_main_thread();
        if (m_filtersChanged)
        {
            if (Shader* post = Shader::GetPostprocessShaders())
                for (long i = 0; i < post->getCount() && size_t(i) < m_shadersDisabled.size(); ++i)
                    post->at(i)->Disable(m_shadersDisabled[size_t(i)]);
            if (G3D_Scene* scene = G3D_Object::Scene())
            {
                GRenderingFilterList& filters = scene->get_filters();
                for (long i = 0; i < filters.getCount() && size_t(i) < m_filtersOff.size(); ++i)
                    static_cast<GRenderingFilter*>(filters.at(i))
                        ->turn_off(m_filtersOff[size_t(i)] ? 1 : 0);
            }
        }
        ViewPortSettings::Reason_BaseInfo info{&m_port, &m_list, m_full};
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawEnded, &info);
        m_port.m_requestOffScreen = false;
        Slot().release(&m_port);
        // A waiter may destroy the view port once the end is signalled: its
        // window is told afterwards, by handle only. The window paints the
        // picture only once no rendering writes it.
        const HWND w = m_port.GetSafeHwnd();
        const bool show = m_showPicture;
        m_port.rendering_running(false);
        if (w && IsWindow(w))
        {
            if (show)
                InvalidateRect(w, nullptr, FALSE);
            // Posted, not sent: sending would wait for the window's thread, which may itself be
            // waiting for something.
            PostMessage(w, ViewPortWindow::kUpdateCaptionMessage, 0, 0);
        }
    }

private:
    /// The objects the picture leaves out, asked of the exclusion hook on
    /// this, the GUI thread; sorted for the strips' look-ups.
    void find_left_out()
    {
        m_leftOut.clear();
        const WVP_PictureExclusion exclusion = g_pictureExclusion.load();
        if (!exclusion || IsLineDrawing(m_type))
            return;
        std::vector<G3D_Object*> pending;
        for (long i = 0; i < m_list.getCount(); ++i)
            if (G3D_Object* o = m_list.at(i))
                pending.push_back(o);
        // Walks the objects and all their descendants with a stack of its own instead of
        // recursion. Leaving out a parent does not leave out its children; the hook is asked about
        // each of them separately.
        while (!pending.empty())
        {
            G3D_Object* o = pending.back();
            pending.pop_back();
            if (exclusion(m_port, *o))
                m_leftOut.push_back(o);
            for (long i = 0; i < o->getCount(); ++i)
                if (G3D_Object* child = o->at(i))
                    pending.push_back(child);
        }
        // Ordered by address, which is what the binary search in left_out relies on.
        std::sort(m_leftOut.begin(), m_leftOut.end());
    }
    bool left_out(const RQueueElement& element) const
    {
        if (m_leftOut.empty())
            return false;
        // An element of another kind, or one without an object, cannot be matched and is therefore
        // drawn.
        const auto* e = dynamic_cast<const G3D_RQElement*>(&element);
        const G3D_Object* o = e ? e->object() : nullptr;
        return o && std::binary_search(m_leftOut.begin(), m_leftOut.end(), o);
    }

    /// A full drawing, or the second field of a frame.
    bool picture_pass() const
    {
        // Without a movie only a full drawing counts. A frame rendered in two fields draws its
        // second field as a partial pass, yet completes the picture with it.
        const MovieController* movie = MovieController::Get();
        return m_full || (movie && movie->getCurrentField() == GAnimationTrack::second_field);
    }

    void background()
    {
        const RGB_Color c = m_port.get_background_color(m_type);
        const TGCollection<GRenderer>& rs = get_renderers();
        for (long i = 0; i < rs.getCount(); ++i)
            rs.at(i)->clear(c);
        // A shown background map of the view's size lies behind everything.
        const PixelMap* map = m_port.get_background_map();
        const GPoint& size = m_port.get_resolution();
        // A map of any other size is ignored, not scaled. The test for renderers protects rs.at(0)
        // below.
        if (!map || !m_port.draw_background_map() || rs.getCount() == 0 ||
            map->get_width() != size.x || map->get_height() != size.y)
            return;
        if (A_Buffer* a = m_port.get_a_buffer())
            a->putABG(&m_port, new ABG_PixMap(*map, Z_Buffer::EmptyDepth, 1.0f));
        else
            rs.at(0)->putMap(*map);
    }

    // A reference, so the view port must outlive the rendering; waiting for the end of the running
    // state ensures this for its owner.
    WorldViewPort& m_port;
    // Held by value, so the rendering does not depend on the caller's list variable after
    // draw_request has returned.
    G3D_ObjectListToRender m_list;
    G3D_DrawnObjects m_drawn;
    bool m_full;
    RendererType m_type;
    long long m_start = 0;
    bool m_raisedBegin = false;
    bool m_filtersChanged = false;
    // Set in relax_main_thread, read in finalize_main_thread.
    bool m_showPicture = false;
    // Old states by position in the collection, parallel to the postprocess shaders; m_filtersOff
    // does the same for the scene's filters.
    std::vector<bool> m_shadersDisabled;
    std::vector<const G3D_Object*> m_leftOut;
    std::vector<bool> m_filtersOff;
};

// The hook is read once per rendering, in its preparation, so a change counts from the next
// preparation on. Null leaves nothing out.
void WVP_SetPictureExclusion(WVP_PictureExclusion exclusion)
{
    g_pictureExclusion.store(exclusion);
}

WVP_PictureExclusion WVP_GetPictureExclusion()
{
    return g_pictureExclusion.load();
}

// ---- reduction -----------------------------------------------------------------------------

namespace
{
/// The tent weights of a block of f pixels a side: 1 + min(i, f - 1 - i).
std::vector<int> TentWeights(int f)
{
    // For f = 4 the weights are 1, 2, 2, 1; for f = 5 they are 1, 2, 3, 2, 1; f = 1 gives the
    // single weight 1.
    std::vector<int> weight(static_cast<size_t>(f), 0);
    for (int i = 0; i < f; ++i)
        weight[size_t(i)] = 1 + std::min(i, f - 1 - i);
    return weight;
}

/// The tent-weighted mean of the block at (x0, y0), a weight a side (the
/// channels' sums divided in whole numbers).
RGBA_Color TentMean(const PixelMap& picture, int x0, int y0, const std::vector<int>& weight)
{
    // A pixel weighs the product of its column's and row's weights. For f = 3 the weights 1, 2, 1
    // give a total of 16, of which the centre has 4 and a corner 1. The block must lie inside the
    // picture, as nothing is clipped here; each weight is at least 1, so the total is not zero.
    const int f = int(weight.size());
    long sum[4] = {0, 0, 0, 0}, total = 0;
    for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i)
        {
            const long w = long(weight[size_t(i)]) * weight[size_t(j)];
            const RGBA_Color p = picture.get_rgba(x0 + i, y0 + j);
            sum[0] += w * p.red;
            sum[1] += w * p.green;
            sum[2] += w * p.blue;
            sum[3] += w * p.alpha;
            total += w;
        }
    RGBA_Color out;
    out.red = (unsigned char)(sum[0] / total);
    out.green = (unsigned char)(sum[1] / total);
    out.blue = (unsigned char)(sum[2] / total);
    out.alpha = (unsigned char)(sum[3] / total);
    return out;
}
} // namespace

// Shrinks the source by the ratio, one target pixel for each block of ratio x ratio, with depths
// if both are Z_Buffers. Rows outside the field keep what the target held, which lets two fields
// be combined in one picture.
void WVP_ReducePicture(const PixelMap& source, PixelMap& target, unsigned ratio,
                       const GFieldRenderingInfo& field, bool progress)
{
    // A ratio of 0 counts as 1.
    const int f = int(ratio ? ratio : 1);
    // The copy needs equal sizes and formats and a field of all rows, as an assignment would also
    // overwrite the rows of the other field. If only one of the two is a Z_Buffer, the general
    // loop below does the work.
    if (f == 1 && field.all_rows() && source.get_width() == target.get_width() &&
        source.get_height() == target.get_height() && source.get_format() == target.get_format())
    {
        // Nothing to reduce: a copy.
        const Z_Buffer* zs = dynamic_cast<const Z_Buffer*>(&source);
        Z_Buffer* zt = dynamic_cast<Z_Buffer*>(&target);
        if (zs && zt)
        {
            // The target keeps its own depth limits, whatever the assignment brings along from the
            // source.
            const float low = zt->get_min_allowed_depth(), high = zt->get_max_allowed_depth();
            *zt = *zs;
            zt->set_min_allowed_depth(low);
            zt->set_max_allowed_depth(high);
            return;
        }
        if (!zs && !zt)
        {
            target = source;
            return;
        }
    }
    // Whole blocks only: a source 801 wide at f = 2 fills 400 columns, and its last column is
    // dropped. Target pixels beyond that stay untouched.
    const int tw = std::min(target.get_width(), source.get_width() / f);
    const int th = std::min(target.get_height(), source.get_height() / f);
    const Z_Buffer* zs = dynamic_cast<const Z_Buffer*>(&source);
    Z_Buffer* zt = dynamic_cast<Z_Buffer*>(&target);
    const std::vector<int> weight = TentWeights(f);
    for (int r = 0; r < th; ++r)
    {
        // Reports at each new multiple of five percent, once. With th = 200, row 10 is the first
        // at 5 percent and reports; row 11 is also at 5 and stays quiet.
        if (progress && (r * 100 / th) % 5 == 0 && (r == 0 || ((r - 1) * 100 / th) != r * 100 / th))
            MsgBox::PutInfo("Image flatten is in progress. %d percent done.", r * 100 / th);
        // The field counts rows of the source: a target row stands for f.
        if (!field.row_in_field(long(r) * f))
            continue;
        for (int c = 0; c < tw; ++c)
        {
            float depth = 0;
            bool depthSet = false;
            if (zs)
                for (int i = 0; i < f; ++i)
                    for (int j = 0; j < f; ++j)
                    {
                        // The qualified name selects the Z_Buffer's own method, even if the
                        // source's class overrides it.
                        const float d = zs->Z_Buffer::GetDepth(c * f + i, r * f + j);
                        // The nearest depth of the block wins: 5, 3, 7 give 3. Colours are
                        // averaged, but an average of depths across an edge would lie where there
                        // is no surface.
                        if (!depthSet || depth < 0 || d < depth)
                            depth = d;
                        depthSet = true;
                    }
            const RGBA_Color out = TentMean(source, c * f, r * f, weight);
            if (target.get_format() == AbstractImage::RGBAlpha)
                target.set_pixel(c, r, out);
            else
                target.set_pixel(c, r, RGB_Color(out.red, out.green, out.blue));
            if (zt && zs)
                (*zt)[c][r] = depth;
        }
    }
    if (progress)
        MsgBox::PutInfo();
}

// Shows part of a picture on the screen map, reduced as in WVP_ReducePicture but without depths,
// fields or progress. The rectangle counts screen pixels: at ratio 2, x = 10 and w = 20 fill
// columns 10 to 29 from picture columns 20 to 59. It is clipped to both maps, so one reaching
// outside is allowed.
void WVP_ScreenCopy(const PixelMap& picture, PixelMap& screen, unsigned ratio, const GRect& rect)
{
    const int f = int(ratio ? ratio : 1);
    const std::vector<int> weight = TentWeights(f);
    const int x1 = std::min({rect.x + rect.w, screen.get_width(), picture.get_width() / f});
    const int y1 = std::min({rect.y + rect.h, screen.get_height(), picture.get_height() / f});
    for (int r = std::max(0, int(rect.y)); r < y1; ++r)
        for (int c = std::max(0, int(rect.x)); c < x1; ++c)
            screen.set_pixel(c, r, TentMean(picture, c * f, r * f, weight));
}

// ---- the view port -------------------------------------------------------------------------

GRect WorldViewPort::present_changes(PixelMap& screen)
{
    // Held over both taking the rectangle and copying it. take_dirty_rect locks again on the same
    // thread, so this lock has to remain one that its owner may enter twice.
    GSingleLock lock(m_renderingLock);
    const GRect changed = take_dirty_rect();
    PixelMap* buffer = getBuffer();
    if (buffer && changed.w > 0 && changed.h > 0)
        WVP_ScreenCopy(*buffer, screen, m_compressing, changed);
    return changed;
}

// Paints the finished picture to the window. The save buffer is preferred and already reduced,
// hence ratio 1; without it the rendering buffer is reduced while copying. False means that
// nothing was painted.
bool WorldViewPort::draw_rendered_picture(HDC dc, int width, int height)
{
    if (!dc || width <= 0 || height <= 0)
        return false;
    GSingleLock lock(m_renderingLock);
    const PixelMap* save = getSaveBuffer();
    const PixelMap* picture = save ? save : getBuffer();
    if (!picture)
        return false;
    PixelMap screen(width, height, AbstractImage::RGB);
    // Fills the area that a picture smaller than the window leaves uncovered.
    screen.full_fill(ViewPortSettings::BackgroundColor());
    WVP_ScreenCopy(*picture, screen, save ? 1 : m_compressing, GRect(0, 0, width, height));
    screen.draw(dc, 0, 0);
    return true;
}

void WorldViewPort::prepare_buffer(BufferType type)
{
    // The old buffer goes first, so a type the switch does not know leaves the view port without a
    // buffer.
    setBuffer(nullptr);
    m_pictures.type(type);
    const GPoint r = get_resolution();
    const AbstractImage::MapFormat format =
        alpha_channel() ? AbstractImage::RGBAlpha : AbstractImage::RGB;
    Z_Buffer* z = nullptr;
    switch (type)
    {
    case BT_PixelMap:
        // A plain pixel map is made without alpha, even if the view port has an alpha channel.
        setBuffer(new PixelMap(r.x, r.y, AbstractImage::RGB));
        break;
    case BT_ZBuffer:
        setBuffer(z = new Z_Buffer(r.x, r.y, format));
        break;
    case BT_PyramidalZBuffer:
        setBuffer(z = new Pyramidal_Z_Buffer(r.x, r.y, format));
        break;
    case BT_ABuffer:
        setBuffer(z = new A_Buffer(r.x, r.y, format));
        break;
    default:
        break;
    }
    // A parallel view that does not cut accepts negative depths as well, down to the opposite of
    // the empty depth.
    if (z && !getProjectorInfo().isPerspective() && !cut_in_parallel_projection())
        z->set_min_allowed_depth(-Z_Buffer::EmptyDepth);
    // The new buffer does not hold the scene yet, so it has to be drawn again.
    invalidate_scene();
}

void WorldViewPort::prepare_buffer_for_renderer()
{
    BufferType type;
    // Line drawings get along without depths unless the view port asks for them, or a background
    // map with depths is to be taken into account. The other renderers get one of the three depth
    // buffers, the A_Buffer first.
    if (IsLineDrawing(m_rendererType))
    {
        const bool zMap = dynamic_cast<Z_Buffer*>(get_background_map()) != nullptr;
        type = always_depth_buffered() ||
                       (zMap && ViewPortSettings::UseDepthBufferingIfBackgroundMapIsZBuffer())
                   ? BT_ZBuffer
                   : BT_PixelMap;
    }
    else
        type = UseABuffer()                                  ? BT_ABuffer
               : ViewPortSettings::UsePyramidalDepthBuffer() ? BT_PyramidalZBuffer
                                                             : BT_ZBuffer;
    prepare_buffer(type);
}

// Builds a renderer to suit the current renderer type and buffer, writing to this view port. The
// caller takes over the new object, as WVP_Renderer does, and must expect null for an unknown
// type.
GRenderer* WorldViewPort::create_renderer(bool bindProjector)
{
    GRenderer* r;
    // Relies on the order of RendererType: the polygon types lie between OpenGL and SoftwarePixel.
    if (m_rendererType >= RendererType::OpenGL && m_rendererType <= RendererType::SoftwarePixel)
    {
        auto* f = new GFilledPolygonRenderer;
        f->set_antialiasing(int(m_compressing));
        if (A_Buffer* a = get_a_buffer())
        {
            // Renderer and A_Buffer must be given the same scheme, as one fills what the other
            // resolves.
            f->set_antialiasing_scheme(UseAntiAliasing() ? 1 : 0);
            a->set_antialiasing_scheme(UseAntiAliasing() ? 1 : 0);
        }
        else
            f->set_antialiasing_scheme(0);
        f->set_renderer_type(PolygonShading(m_rendererType));
        f->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        r = f;
    }
    else if (IsKnownRendererType(m_rendererType) && IsLineDrawing(m_rendererType))
        r = new GRenderer;
    else
        return nullptr;
    r->set_field_info(field_info());
    if (bindProjector)
        r->assignProjector(*this);
    r->setIO(new GRendererViewportInputOutput(*this), true);
    return r;
}

// Chooses the type to draw with and sets the level of detail, which is shared by all renderers;
// each call sets it anew, so a coarse level does not outlast the editing.
RendererType WorldViewPort::get_editing_mode_renderer_type(bool editing)
{
    RendererType type = m_rendererType;
    if (editing && IsDrawnByOpenGL(type))
    {
        if (type <= RendererType::Skeleton)
            GRenderer::SetAdaptiveLOD(0);
        else
        {
            GRenderer::SetAdaptiveLOD(ViewPortSettings::GetDetailsDuringDragging());
            // The lower of the two types is used: a view port of type OpenGL with Skeleton as its
            // dragging mode is drawn as Skeleton, while a higher dragging mode does not raise it.
            type = std::min(type, ViewPortSettings::GetModeDuringDragging());
        }
    }
    else
        GRenderer::SetAdaptiveLOD(110);
    return type;
}

void WorldViewPort::draw_list(G3D_ObjectListToRender& list, bool full)
{
    draw_request(list, full, nullptr);
}

void WorldViewPort::render_view(const ViewRequest& request)
{
    // The owner's view is set before the list is drawn. m_renderingList must exist here, as it is
    // used unchecked.
    show_owner_view(request);
    draw_request(*m_renderingList, true, &request);
}

// Marks the port as running, prepares the parameters, then either draws at once or starts a
// WVP_ForkRendering. Every early way out after the marking has to lower the running state again,
// or waiters would not return.
void WorldViewPort::draw_request(G3D_ObjectListToRender& list, bool full,
                                 const ViewRequest* request)
{
    // A request made during a rendering is dropped, and m_needRedraw stays as it was. A caller who
    // needs the new picture cancels and waits first.
    if (rendering_running())
        return;
    cancel_rendering(false);
    rendering_running(true);
    if (full)
        m_needRedraw = false;
    const RendererType type = get_editing_mode_renderer_type(!full);
    // Covers exceptions that leave this method; the Geometry_Exception caught below does not. The
    // cancellation comes before the end of the running state because cancel_rendering(true)
    // ignores an idle port.
    GScopeFail failed(
        [this]
        {
            MsgBox::PutInfo("Rendering error occurred");
            cancel_rendering(true);
            rendering_running(false);
        });
    // A disabled view port still does its software renderings.
    if (viewport_disabled() && IsDrawnByOpenGL(type))
    {
        rendering_running(false);
        return;
    }
    try
    {
        update_viewport_parameters(type);
        ViewPortSettings::Reason_BaseInfo begin{this, &list, full};
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawBegins, &begin);
        if (type < RendererType::SoftwareVertex || type > RendererType::SoftwarePixel)
        {
            // The line and OpenGL drawings are made at once.
            rendering_running(false);
            if (IsLineDrawing(type))
                draw_lines(list, full, type);
            else if (type == RendererType::OpenGL)
                draw_opengl(list, full);
            return;
        }
    }
    catch (const Geometry_Exception& fault)
    {
        // A frame whose geometry has no image (an owner or an object of a
        // degenerate placement) is left undrawn, and told once; the view
        // keeps what it showed.
        cancel_rendering(true);
        rendering_running(false);
        const G3D_Object* owner = dynamic_cast<const G3D_Object*>(get_owner());
        const MovieController* movie = MovieController::Get();
        MovieController::ReportFrameFault(owner ? owner->fault_name() : "",
                                          movie ? movie->getCurrentFrame() : 0, fault);
        return;
    }
    // The request goes to the strips as it is; the port's own view is made
    // one after its depth range is kept.
    const ViewRequest view = request ? *request : own_view();
    m_requestOffScreen = view.off_screen;
    auto* fork = new WVP_ForkRendering(*this, list, full, type);
    fork->set_view(view);
    HWND w = GetSafeHwnd();
    // Separate threads are used if the request asks for them or the window belongs to another
    // thread than this one. The picture may then be unfinished when this method returns, and
    // wait_rendering tells when it is done.
    const bool separate =
        view.background || (w && GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId());
    fork->separate_main_thread(separate);
    fork->separate_rendering_threads(separate);
    // The object deletes itself, so it must not be touched after run().
    fork->auto_delete(true);
    fork->run();
}

bool WorldViewPort::rendering_running() const
{
    // The event is signalled while the port is idle. The zero timeout only looks at it; without an
    // event the port counts as idle.
    return m_renderingEvent && WaitForSingleObject(m_renderingEvent, 0) != WAIT_OBJECT_0;
}

void WorldViewPort::rendering_running(bool on)
{
    if (!m_renderingEvent)
        return;
    // Test and change are one step under the lock. The class-wide state is told of real changes
    // only, so a repeated call, as on a way out after an error, does not unbalance it.
    GSingleLock lock(m_renderingLock);
    const bool was = rendering_running();
    if (on && !was)
    {
        ViewPortSettings::ViewPortRendering(true);
        ResetEvent(m_renderingEvent);
    }
    else if (!on && was)
    {
        ViewPortSettings::ViewPortRendering(false);
        // Signalled last, because waiters continue from here.
        SetEvent(m_renderingEvent);
    }
}

// Sets or clears this port's cancellation and, if the port holds the gate, the global interruption
// with it. The strips notice it through InterruptTest and stop by themselves; this method does not
// wait for them.
void WorldViewPort::cancel_rendering(bool cancel)
{
    if (!cancel)
    {
        m_renderingWasCanceled.store(false);
        Slot().bring_in_line(this, false);
        return;
    }
    // An idle port is not cancelled. A cancelled one goes on from here only if the global flag is
    // missing, to bring that in line again.
    if (!rendering_running() || (m_renderingWasCanceled.load() && GTools::GetFlag()))
        return;
    // The exchange lets exactly one of several threads cancelling at once see the old false, so
    // the callback is made once.
    const bool was = m_renderingWasCanceled.exchange(true);
    Slot().bring_in_line(this, true);
    if (!was)
    {
        ViewPortSettings::Reason_BaseInfo info{this, nullptr, false};
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_RenderingCanceled, &info);
    }
}

// Returns true if the last rendering was not cancelled, and at once if none is running.
bool WorldViewPort::wait_rendering()
{
    if (m_renderingEvent)
        GTools::WaitForSingleObjectWithInterupt(m_renderingEvent);
    return !rendering_was_canceled();
}

// False means either that the time ran out or that the rendering was cancelled;
// rendering_running() tells the two apart.
bool WorldViewPort::wait_rendering(DWORD milliseconds)
{
    if (m_renderingEvent && WaitForSingleObject(m_renderingEvent, milliseconds) == WAIT_TIMEOUT)
        return false;
    return !rendering_was_canceled();
}

void WorldViewPort::reset_mainthread_interruption()
{
    if (m_opengl)
        m_opengl->interrupt_rendering(false);
}

void WorldViewPort::smooth_Z_buffer_boundaries()
{
    if (Z_Buffer* z = get_depth_buffer())
        Z_Buffer_Tools::SmoothBoundaries(
            *z, Z_Buffer_Tools::SmoothingDeltaDepth, Z_Buffer_Tools::SmoothingEffectPower,
            Z_Buffer_Tools::SmoothingBlurring, Z_Buffer_Tools::SmoothingStartDepth);
}

// Reads and clears in one step, so a rectangle marked meanwhile is either part of the result or
// kept for the next call.
GRect WorldViewPort::take_dirty_rect()
{
    GSingleLock lock(m_renderingLock);
    GRect r = m_dirty;
    m_dirty = GRect();
    return r;
}

void WorldViewPort::mark_dirty(const GRect& r)
{
    // Empty rectangles would only distort the union, and an off-screen view has no window to bring
    // up to date.
    if (r.w <= 0 || r.h <= 0 || off_screen())
        return;
    GSingleLock lock(m_renderingLock);
    if (m_dirty.w <= 0 || m_dirty.h <= 0)
    {
        m_dirty = r;
        return;
    }
    // Grows to the bounding box of both: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15),
    // including the gap between them.
    const int32_t x0 = std::min(m_dirty.x, r.x), y0 = std::min(m_dirty.y, r.y);
    const int32_t x1 = std::max(m_dirty.x + m_dirty.w, r.x + r.w);
    const int32_t y1 = std::max(m_dirty.y + m_dirty.h, r.y + r.h);
    m_dirty = GRect(x0, y0, x1 - x0, y1 - y0);
}

bool WorldViewPort::WaitRendering()
{
    bool cancelled = false;
    // The assignment does not cut the loop short: the remaining view ports are waited for even
    // after one turned out cancelled.
    for (WorldViewPort_Iterator it(true); it(); ++it)
        cancelled |= !it.viewport()->wait_rendering();
    return !cancelled;
}

void WorldViewPort::CancelRendering()
{
    // Idle view ports ignore the call, so it need not pick out the running ones.
    for (WorldViewPort_Iterator it(true); it(); ++it)
        it.viewport()->cancel_rendering(true);
}

bool WorldViewPort::RenderingWasCanceled()
{
    for (WorldViewPort_Iterator it(true); it(); ++it)
        if (it.viewport()->rendering_was_canceled())
            return true;
    return false;
}

// Null if no software rendering holds the gate. The answer may be out of date as soon as it is
// returned, since the gate can change hands on another thread.
WorldViewPort* WorldViewPort::RenderingViewPort()
{
    return Slot().holder();
}

// ---- helpers -------------------------------------------------------------------------------

WVP_Renderer::WVP_Renderer(WorldViewPort& port) : m_renderer(port.create_renderer(true)) {}

WVP_Renderer::~WVP_Renderer()
{
    // The renderer may be null if the port's type is unknown; deleting null does nothing.
    delete m_renderer;
}

// Gives the callback a fresh renderer, bound to the port's projector, for each view port whose
// type is not above the highest one. It is valid only during the call and must not be kept.
void ViewPortSettings::DrawIntoViewPorts(RendererType highest,
                                         const std::function<void(GRenderer&)>& draw)
{
    for (WorldViewPort_Iterator it; it(); ++it)
        if (it.viewport()->get_renderer_type() <= highest)
        {
            WVP_Renderer renderer(*it.viewport());
            if (renderer.get())
                draw(*renderer.get());
        }
}

// The sequential mode lasts as long as this object lives, so it also ends when an exception leaves
// the scope.
WVP_SequentialRendering::WVP_SequentialRendering()
{
    ViewPortSettings::SequentialRendering(true);
}

WVP_SequentialRendering::~WVP_SequentialRendering()
{
    ViewPortSettings::SequentialRendering(false);
}
