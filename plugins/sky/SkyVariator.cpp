/*
 * Breeds variants of a compound sky and renders or hands out clones that wear them. The channels
 * hold the values of the slots, and select_variant brings one slot into the sky's fields, so it
 * has to run before the sky is cloned for a picture or a drag. Pictures borrow the shared preview
 * window: get_picture changes its view port's list, size, renderer and camera and may change the
 * global ambient light, of which it puts back the light and empties the list before returning. The
 * indices of camera views refer to the names last gathered by get_view_names.
 */
#include "plugins/sky/SkyVariator.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/CompoundSky.h"

#include "app/editor/GEditorHandler.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <memory>

G_IMPLEMENT_META(SkyVariator, Variator, &g_hSkyModule)

namespace
{
/// The renderer names of the sky's variations.
constexpr const char* kSkyDraftRenderer = "Draft";
/// The renderer types of a variant's picture: while the view port is
/// resized, and the picture's.
constexpr RendererType kSkyResizeRenderer = RendererType::Wireframe;
constexpr RendererType kSkyPictureRenderer = RendererType::SoftwarePixel;
/// The view angle of a parallel view made a perspective one.
constexpr float kSkyPictureAngle = 1.57079632679489661923f;
/// The preview's light when the scene has none, and its ambient light.
const Vector3D kSkyPreviewLightAt(10, 10, 10);
constexpr float kSkyPreviewAmbient = 0.3f;
/// The drop effect of a copy.
constexpr DWORD kSkyDropCopy = 1;

/// The first compound sky among the dragged objects, or null.
bool SkyAmongDragged(COleDataObject* data)
{
    // Tells only whether there is one and stops at the first match; OnDrop walks the data again to
    // get the sky itself.
    for (DraggedObjectsIterator it(data); it; ++it)
        if (it.isKindOf(&CompoundSky::gMetaClass_))
            return true;
    return false;
}
} // namespace

// ---- transforms -------------------------------------------------------------------------------

void SquareRootTransform::f(double& value, bool inverse)
{
    // Negative values are clamped to 0 first, since their root would be NaN. 9 becomes 3 and comes
    // back as 9, but -4 becomes 0 and comes back as 0.
    value = inverse ? value * value : std::sqrt(std::max(value, 0.0));
}

void CubeRootTransform::f(double& value, bool inverse)
{
    // No clamp is needed here, as a cube root exists for negative values too: -8 becomes -2 and
    // comes back as -8.
    value = inverse ? value * value * value : std::cbrt(value);
}

void Log10Transform::f(double& value, bool inverse)
{
    // The floor of 1e-300 keeps the logarithm finite. 1000 becomes 3 and returns as 1000, while 0
    // or less becomes -300 and returns as 1e-300, not as 0.
    value = inverse ? std::pow(10.0, value) : std::log10(std::max(value, 1e-300));
}

// ---- the sky's variator -----------------------------------------------------------------------

SkyVariator::SkyVariator() = default;

SkyVariator::SkyVariator(GEditorHandler* handler) : Variator(handler)
{
    // The sky is taken from m_handler, not from the parameter, so that channels and clones work on
    // the object the variator's own handler edits. It stays null for an object of another class,
    // and the methods that need it test for that.
    m_sky = m_handler ? g_cast<CompoundSky>(m_handler->get_object()) : nullptr;
}

SkyVariator::~SkyVariator()
{
    if (m_previewClone)
        GStreamable::destroy(m_previewClone);
    // The nodes were obtained from the layer handlers, so the list lets go of them before those
    // handlers are deleted.
    m_nodes.remove_all();
    delete m_layerHandlers;
}

Variator* SkyVariator::make_new_for(GObject* object)
{
    GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(object);
    if (!handler)
        return nullptr;
    auto* variator = new SkyVariator(handler);
    // The passed handler is needed only while the variator is built, because the variator works on
    // a duplicate of it.
    delete handler;
    return variator;
}

void SkyVariator::collect_nodes()
{
    if (VariatorNode* own = VariatorNode::NodeOf(m_handler))
        m_nodes.insert(own);
    if (!m_sky)
        return;
    if (!m_layerHandlers)
        m_layerHandlers = new GEditorHandlerCollection(true);
    // A layer without a handler, or whose handler has no variator node, takes no part in the
    // variation; its handler is deleted at once, which does nothing when it is null.
    for (long i = 0; i < m_sky->getCount(); ++i)
    {
        auto* member = g_cast<G3D_Object>(m_sky->at(i));
        GEditorHandler* handler = member ? GEditorHandler::CreateEditorHandlerFor(member) : nullptr;
        VariatorNode* node = VariatorNode::NodeOf(handler);
        if (!node)
        {
            delete handler;
            continue;
        }
        // The object is set before the subnodes are built, because a handler such as
        // VolumeHazeHandler passes its own object on to its children.
        handler->set_object(member);
        build_subnodes_tree(handler);
        m_layerHandlers->insert(handler);
        m_nodes.insert(node);
    }
}

TGVector<GString>& SkyVariator::get_view_names()
{
    // The order matters: get_picture takes view 0 as the preview and looks up higher numbers in
    // this same list, so the preview's name must stay first.
    m_viewNames.clear();
    GString preview;
    preview.loadString(g_hSkyModule, IDS_SKY_PREVIEW);
    m_viewNames.append(preview);
    collect_camera_views(m_viewNames);
    return m_viewNames;
}

TGVector<GString>& SkyVariator::get_renderer_names()
{
    m_rendererNames.clear();
    m_rendererNames.append(GString(kSkyDraftRenderer));
    return m_rendererNames;
}

PixelMap* SkyVariator::get_picture(int slot, int, int view, bool)
{
    if (!VariatorChannelInfo::IsSlot(slot))
        return nullptr;
    // Nothing has been touched up to these tests, so a hidden window or a rendering still running
    // costs the caller only a null picture.
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    if (!window || !window->GetSafeHwnd() || !window->IsWindowVisible())
        return nullptr;
    WorldViewPort* port = window->get_viewport();
    if (!port || port->rendering_running())
        return nullptr;
    // The slot's values must be in the sky's fields before the clone is made below, or the picture
    // would show whichever variant was selected last.
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->select_variant(slot);
    if (!m_sky)
        return nullptr;
    auto* clone = g_cast<G3D_Object>(m_sky->clone(true));
    if (!clone)
        return nullptr;
    // The view port lets go of its list before the clone of the last picture is destroyed, so that
    // it holds no pointer to a deleted object.
    port->reset_rendering_list(false);
    if (m_previewClone)
        GStreamable::destroy(m_previewClone);
    m_previewClone = clone;
    CRect client;
    port->GetClientRect(&client);
    // Resizing happens only when the client area differs from the picture size, for instance 400
    // by 300 against 120 by 90. The flags keep position and stacking order, so the two zeros are
    // ignored.
    if (client.Width() != m_pictureWidth || client.Height() != m_pictureHeight)
    {
        port->set_renderer_type(kSkyResizeRenderer);
        port->SetWindowPos(nullptr, 0, 0, m_pictureWidth, m_pictureHeight,
                           SWP_NOMOVE | SWP_NOZORDER);
    }
    G3D_ObjectListToRender list;
    list.insert(clone);
    // Without a light in the scene the picture is lit by one of its own,
    // on the list only and gone with the picture, under a dim ambient
    // light the scene gets back afterwards.
    std::unique_ptr<UniformLightSource3D> light;
    if (LightSource::gList.empty())
    {
        light = std::make_unique<UniformLightSource3D>(UniformLightSource3D::Parallel,
                                                       kSkyPreviewLightAt, Vector3D(0, 0, 0),
                                                       RGB_Color(255, 255, 255), 1.0);
        list.insert(light.get());
    }
    // This is independent of the light above: a scene with lights but a fully black ambient is
    // brightened too, while one component above 0 leaves the ambient as it is.
    const GFColor ambient = LightSource::Ambient();
    if (ambient.red == 0 && ambient.green == 0 && ambient.blue == 0)
        LightSource::Ambient(GFColor(kSkyPreviewAmbient, kSkyPreviewAmbient, kSkyPreviewAmbient));
    port->set_rendering_list(list);
    port->UseABuffer(false);
    port->UseAntiAliasing(false);
    port->set_renderer_type(kSkyPictureRenderer);
    CameraParameters_Info camera;
    camera.height = 1.0f;
    bool viewed = true;
    if (view == 0)
    {
        camera = port->getCameraInfo();
        if (camera.angle == 0.0f)
            camera.angle = kSkyPictureAngle;
    }
    else
    {
        const TGVector<GString>& names = m_viewNames;
        // Index 0 is the preview's and is handled above. With two cameras the list has three
        // names, so views 1 and 2 are looked up and 3 fails, as does any camera view before
        // get_view_names has run.
        viewed = view > 0 && view < long(names.getCount()) &&
                 get_camera_info_by_name(camera, names[view]);
    }
    PixelMap* picture = nullptr;
    if (viewed)
    {
        // The camera is set before draw_preview, and the wait holds this call until the rendering
        // has ended. The caller gets a new PixelMap, independent of the view port's own.
        port->setCameraInfo(camera);
        if (m_handler)
            m_handler->draw_preview(false);
        port->wait_rendering();
        if (const PixelMap* shown = port->get_picture(true))
            picture = new PixelMap(*shown);
    }
    // Runs without a picture too: the list must be emptied before the local light is destroyed on
    // return, and the saved ambient light is put back even if it was not changed.
    port->reset_rendering_list(false);
    LightSource::Ambient(ambient);
    return picture;
}

void SkyVariator::run_mutation(int from, int to)
{
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->run_mutation(from, to);
}

void SkyVariator::crossbreed(int* slots, int count, int to)
{
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->crossbreed(slots, count, to);
}

void SkyVariator::set_as_current(int slot)
{
    if (slot < 0 || slot >= VariatorChannelInfo::kCurrentSlot)
        return;
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->set_as_current(slot);
}

GStreamable* SkyVariator::get_draggable(int slot)
{
    // As for a picture, the slot is selected first, so the clone carries its values.
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->select_variant(slot);
    return m_sky ? m_sky->clone(true) : nullptr;
}

DWORD SkyVariator::OnDragOver(COleDataObject* data, DWORD, int)
{
    return SkyAmongDragged(data) ? kSkyDropCopy : 0;
}

BOOL SkyVariator::OnDrop(COleDataObject* data, DWORD effect, int slot)
{
    // Accepts just the effect that OnDragOver answers for a sky. The first sky among the dragged
    // objects fills the slot and further ones are ignored.
    if (effect != kSkyDropCopy || !VariatorChannelInfo::IsSlot(slot))
        return FALSE;
    for (DraggedObjectsIterator it(data); it; ++it)
        if (GObject* sky = it.get(&CompoundSky::gMetaClass_, false))
        {
            get_variant_data_object(sky, slot);
            return TRUE;
        }
    return FALSE;
}
