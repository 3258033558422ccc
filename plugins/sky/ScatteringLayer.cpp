/*
 * Ties a sky layer to one parallel light and keeps the unit direction towards it, which outlives
 * the link itself. Creation picks or makes the light, set_light_source joins the two in the object
 * selector, and the project_loaded callback finds the light again by comparing directions. The
 * light pointer is shared state behind m_link_guard, while the direction and the frame axes are
 * plain fields. The frame is derived from the direction by a separate call, so it has to be made
 * again after the direction changes.
 */
#include "plugins/sky/ScatteringLayer.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"

#include "app/viewports/CreationCommands.h"
#include "app/viewports/SelectorItems.h"
#include "base/CallBack.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/Colors.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cmath>
#include <numbers>

G_IMPLEMENT_META(ScatteringLayer, SkyLayer, &g_hSkyModule)

namespace
{
/// The record written.
constexpr uint8_t kScatteringVersion = 1;
/// How close a light's direction must come to the kept one to be found
/// again after loading.
constexpr double kRelinkTolerance = 1e-5;
/// A warning box with an OK button.
constexpr unsigned long kWarningBox = 1024;
/// The preview's view angle (pi / 8, as a float), and
/// the side length below which the view looks along the vertical.
constexpr float kScatteringPreviewAngle = 0.39269908f;
constexpr double kVertical = 1e-12;
/// The view ports' outline: its points (and rays), its size over the
/// disk's, where it stands beyond the view plane in perspective and how far
/// out in parallel views (its scale there too), and its scale in
/// perspective.
constexpr int kOutlinePoints = 16;
constexpr double kOutlineSize = 3.0;
constexpr double kOutlineBeyondPlane = 1.01;
constexpr double kParallelOutlineDistance = 1000.0;
constexpr double kPerspectiveOutlineScale = 0.1;

UniformLightSource3D* ParallelLight(G3D_Object* o)
{
    auto* light = g_cast<UniformLightSource3D>(o);
    return light && light->getLightType() == UniformLightSource3D::Parallel ? light : nullptr;
}

// Null when there is no selector or the item is not a 3D one. set_light_source then skips the
// selector links but still follows the light.
G3DObjectSelectorItem* ItemOf(G3D_Object* o)
{
    if (!o || !ObjectSelector::Get())
        return nullptr;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(o));
    return item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
}

GString ScatteringText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hSkyModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
} // namespace

ScatteringLayer::ScatteringLayer()
{
    m_cover_background = true;
    // The layer itself is the callback's data, so the destructor must unregister with the same
    // three arguments, or a later project load would call into a destroyed layer.
    CScene::RegisterCallback(CScene::project_loaded, &ScatteringLayer::ProjectLoaded, this);
}

ScatteringLayer::~ScatteringLayer()
{
    // Takes the selector links down while the layer still exists. During destruction the virtual
    // light_source_changed resolves to this class's empty one, not to an override in a derived
    // class.
    set_light_source(nullptr);
    CScene::UnRegisterCallback(CScene::project_loaded, &ScatteringLayer::ProjectLoaded, this);
}

void ScatteringLayer::ProjectLoaded(GCallBackReason, void*, void* data)
{
    static_cast<ScatteringLayer*>(data)->relink_light_source();
}

UniformLightSource3D* ScatteringLayer::get_light_source() const
{
    const std::lock_guard lock(m_link_guard);
    return m_light_source.get();
}

void ScatteringLayer::set_light_source(UniformLightSource3D* light)
{
    // The old pair of links is cut before the new pair is made, each in both directions. The lock
    // covers just the pointer's assignment: refresh_light_dir takes the same non-recursive mutex
    // through get_light_source, so calling it under the lock would deadlock.
    UniformLightSource3D* old = get_light_source();
    G3DObjectSelectorItem* item = (old || light) ? ItemOf(this) : nullptr;
    if (old && item)
    {
        if (G3DObjectSelectorItem* lights = ItemOf(old))
            lights->set_link(this, false);
        item->set_link(old, false);
    }
    if (light && item)
    {
        if (G3DObjectSelectorItem* lights = ItemOf(light))
            lights->set_link(this, true);
        item->set_link(light, true);
    }
    {
        const std::lock_guard lock(m_link_guard);
        m_light_source = light;
    }
    refresh_light_dir();
    light_source_changed();
}

void ScatteringLayer::refresh_light_dir()
{
    // The light's own direction runs from the light into the scene, hence the minus sign. Without
    // a light the last direction stays, which keeps the layer usable and lets it be relinked.
    if (UniformLightSource3D* light = get_light_source())
        m_light_dir = (-light->get_dir()).normalized();
}

int ScatteringLayer::count_light_sources(UniformLightSource3D*& found) const
{
    int count = 0;
    for (Scene_Iterator it(true); it(); ++it)
        if (UniformLightSource3D* light = ParallelLight(it.object()))
        {
            found = light;
            // Two lights already settle the answer, so the walk stops there.
            if (++count == 2)
                return 2;
        }
    if (count == 0)
        return 0;
    // With a single parallel light, a scattering layer that already follows a light turns the
    // answer into 2, so on_created asks the user instead of sharing the light.
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* layer = g_cast<ScatteringLayer>(it.object());
        if (layer && layer->get_light_source())
            return 2;
    }
    return 1;
}

void ScatteringLayer::on_created(AbstractCommand& collector)
{
    UniformLightSource3D* found = nullptr;
    switch (count_light_sources(found))
    {
    case 2:
        MsgBox::message_box(
            ScatteringText(
                IDS_SKY_NO_LIGHT_ASSIGNED,
                "The system couldn't automatically assign a Light Source to the sun (moon) "
                "object created.\nPlease, select one of the existing Light Sources manually "
                "using the Select Light Source\nProperty Page.")
                .c_str(),
            kWarningBox);
        break;
    case 1:
        set_light_source(found);
        break;
    default:
    {
        // The direction first serves as the light's position, (0, 100, 10), and is normalized only
        // after the light is built, to about (0, 0.995, 0.0995).
        m_light_dir = default_light_position();
        auto* light = new UniformLightSource3D(UniformLightSource3D::Parallel, m_light_dir,
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        m_light_dir = m_light_dir.normalized();
        light->set_label(ScatteringText(IDS_SKY_DEFAULT_LIGHT, "LightSource0 (default)").c_str());
        set_light_source(light);
        auto* create = new CreateObjectCommand;
        create->set_object(light);
        create->set_parent_object(G3D_Object::Scene());
        collector.insert(create);
    }
    }
    m_blend_mode = AddUsingOpacity;
}

void ScatteringLayer::get_preview_camera(CameraParameters_Info& c)
{
    UniformLightSource3D* light = get_light_source();
    const Vector3D D = (light ? light->location() : m_light_dir).normalized();
    // Here * is the cross product. A light along (0, 1, 0) gives side (1, 0, 0) and up (0, 0, 1).
    // For a light straight overhead the product vanishes and cannot be normalized, so the x axis
    // stands in and up becomes (0, -1, 0).
    Vector3D side = D * Vector3D(0, 0, 1);
    side = side.length() < kVertical ? Vector3D(1, 0, 0) : side.normalized();
    c.position = Vector3D(0, 0, 0);
    c.normal = D;
    c.up = side * D;
    c.height = 1.0f;
    c.angle = kScatteringPreviewAngle;
}

void ScatteringLayer::relink_light_source()
{
    for (Scene_Iterator it(true); it(); ++it)
        if (UniformLightSource3D* light = ParallelLight(it.object()))
            if (!Math::DifVect(m_light_dir, (-light->get_dir()).normalized(), kRelinkTolerance))
            {
                set_light_source(light);
                return;
            }
}

void ScatteringLayer::collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                               RendererType type, unsigned flags)
{
    {
        // A light taken out of the scene belongs to whatever took it (an
        // undo record, say): it is only let go, never destroyed here.
        const std::lock_guard lock(m_link_guard);
        // The owner test and the clearing happen under one lock. set_light_source cannot be called
        // here, since it locks the same mutex.
        if (UniformLightSource3D* light = m_light_source.get(); light && !light->get_owner())
            m_light_source = nullptr;
    }
    SkyLayer::collect_objects_for_draw(queue, renderer, type, flags);
}

void ScatteringLayer::set_frame_from_light_dir()
{
    const skysample::SunFrame f = skysample::SunFrame::Of(m_light_dir);
    m_frame_x = f.X;
    m_frame_y = f.Y;
    m_frame_z = f.Z;
}

Vector3D ScatteringLayer::light_angles(const Vector3D& direction) const
{
    skysample::SunFrame f;
    f.X = m_frame_x;
    f.Y = m_frame_y;
    f.Z = m_frame_z;
    Vector3D a;
    f.angles(direction, a.x, a.y, a.z);
    return a;
}

void ScatteringLayer::write(opstream& os)
{
    os.writeByte(kScatteringVersion);
    SkyLayer::write(os);
    // The light may have moved since it was linked. The stored direction is all that
    // relink_light_source has to go by, so it is brought up to date before it is written.
    refresh_light_dir();
    os << m_light_dir;
}

void ScatteringLayer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    SkyLayer::read(is);
    if (version == 0)
    {
        // The oldest records kept the light itself.
        set_light_source(is.readPointer<UniformLightSource3D>());
    }
    else
    {
        Vector3D dir;
        is >> dir;
        m_light_dir = dir * GSUSInfo::InputScale();
    }
    RefuseTruncated(is);
}

void ScatteringLayer::draw_outline(GRenderer& r, const Vector3D& towards, const RGB_Color& color,
                                   double width, double height, bool rays)
{
    r.setLocalCSMatrix(Matrix3D::gHI);
    Vector3D centre;
    double scale;
    if (r.isPerspective())
    {
        const Vector3D eye = r.focusWorldPoint();
        const Vector3D& origin = r.getWorldOrigin();
        const Vector3D& normal = r.getWorldNormal();
        const double g = towards & normal;
        // A direction parallel to the view plane never meets it, and the division below would be
        // by zero.
        if (g == 0.0)
            return;
        // Distance along the ray to the view plane, stretched by 1 percent so the outline lies
        // just behind it. With the plane 10 ahead and towards equal to the normal, l is 10.1.
        const double l = kOutlineBeyondPlane * ((origin - eye) & normal) / g;
        centre = eye + towards * l;
        scale = kPerspectiveOutlineScale;
    }
    else
    {
        centre = towards.normalized() * kParallelOutlineDistance;
        scale = kParallelOutlineDistance;
    }
    const Vector3D up = r.getWorldUp().normalized();
    const Vector3D view = r.getWorldDir().normalized();
    Vector3D first, previous;
    for (int i = 0; i < kOutlinePoints; ++i)
    {
        // Steps of pi / 8 about the view direction, so sixteen points close the full turn.
        const Vector3D u = Matrix3D::rot(view, i * std::numbers::pi / (kOutlinePoints / 2)) & up;
        const double z = std::fabs(u.z);
        // Blends the two sizes by how upright the point's direction is: width for u.z = 0, height
        // for u.z = 1 or -1. With width 0.01, height 0.02 and u.z = 0.5 the radius is 3 * 0.015 =
        // 0.045.
        const double radius = kOutlineSize * ((1 - z) * width + z * height);
        const Vector3D q = centre + u * (scale * radius);
        if (rays)
            r.putLine(q, centre + u * (2 * scale * radius), color);
        if (i == 0)
            first = q;
        else
            r.putLine(previous, q, color);
        previous = q;
    }
    r.putLine(previous, first, color);
}
