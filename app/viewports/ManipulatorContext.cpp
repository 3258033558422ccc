/*
 * Draws and runs the manipulator shown on the selected 3D objects: coloured axes with heads, and a
 * square at the pivot. Becoming current turns the selection into either one item or a list, and
 * the axis restrictions are worked out from that. Drawing stores the pivot, which later hit tests
 * use. A manipulation saves the local matrices at its start; stopping turns them and the present
 * matrices into undoable commands, and cancelling writes them back. Both rely on the target
 * objects being listed in the same order each time.
 */
#include "app/viewports/ManipulatorContext.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/EnhancedMenu.h"

#include "app/viewports/ManipulationCommands.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "image/Colors.h"
#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "platform/mfc/afxcmd.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_set>

G_IMPLEMENT_META(ManipulatorSelectorItem, ContextSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT_ABSTRACT(CommonManipulatorContext, SelectionContext)

// ---------------------------------------------------------------- ManipulatorSelectorItem

ManipulatorSelectorItem::ManipulatorSelectorItem() = default;

ManipulatorSelectorItem::~ManipulatorSelectorItem() = default;

void ManipulatorSelectorItem::init_colors()
{
    const struct
    {
        unsigned char kind;
        RGB_Color builtin;
    } parts[] = {{PartX, RGB_Color(255, 0, 0)},
                 {PartY, RGB_Color(0, 255, 0)},
                 {PartZ, RGB_Color(0, 0, 255)},
                 {PartPivot, RGB_Color(0, 255, 255)}};
    ObjectSelector* selector = ObjectSelector::Get();
    // The index is the key of both colour lookups, so the order of parts decides which colour each
    // part gets; a new part belongs at the end.
    long index = 0;
    for (const auto& part : parts)
    {
        // The built-in colour is passed to the selector's lookup, and the result of that to the
        // item's own lookup below.
        const RGB_Color all =
            selector->get_named_color("ManipulatorSelectorItem", index, part.builtin);
        add_color_attr(ColorAttr(part.kind, get_named_color(index, all),
                                 selector->get_next_color_code(), get_default_sel_color()));
        ++index;
    }
}

// ---------------------------------------------------------------- gizmo geometry

namespace
{
/// 1 in a parallel view; else (depth + d) / d with d the focus distance.
double DepthFactor(const GRenderer& renderer, const Vector3D& v)
{
    // Scales a length by depth so that it keeps its size on screen. With focus distance 10 and
    // depth 5 the factor is (5 + 10) / 10 = 1.5. Negative depths count as 0, so for a positive
    // distance the factor is at least 1.
    if (!renderer.isPerspective())
        return 1;
    const double d = renderer.getViewportInfo().focus_distance();
    // Avoids a division by zero; the factor 0 then makes the sizes computed from it 0 as well.
    if (d == 0)
        return 0;
    return (std::max(renderer.getDepth(v), 0.0) + d) / d;
}

// Draws one flat polygon from corners given in order round its edge. Both sides are drawn, so
// callers need not care about the winding.
void Face(GRenderer& renderer, std::initializer_list<Vector3D> corners, const RGB_Color& color)
{
    GRenderablePolygon polygon(long(corners.size()));
    long i = 0;
    for (const Vector3D& p : corners)
    {
        SurfaceLocalParameters& s = *polygon.at(i++);
        s.position = p;
        s.output.color = GFColor(color);
    }
    renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
}

/// The ball: an icosahedron with its poles on Z, each edge split once,
/// pushed out to the unit sphere and rounded to one decimal.
struct Ball
{
    std::vector<Vector3D> points;
    std::vector<std::array<int, 3>> faces;

    Ball()
    {
        const double pi = std::acos(-1.0);
        // z * z + r * r = 1/5 + 4/5 = 1, so both rings of five points lie on the unit sphere.
        const double z = 1 / std::sqrt(5.0), r = 2 / std::sqrt(5.0);
        std::vector<Vector3D> ico{Vector3D(0, 0, 1), Vector3D(0, 0, -1)};
        for (int k = 0; k < 5; ++k)
            ico.emplace_back(r * std::cos(2 * pi * k / 5), r * std::sin(2 * pi * k / 5), z);
        // The lower ring is turned by half a step, 36 degrees, against the upper one, so that the
        // faces between them are triangles.
        for (int k = 0; k < 5; ++k)
            ico.emplace_back(r * std::cos(2 * pi * (k + 0.5) / 5),
                             r * std::sin(2 * pi * (k + 0.5) / 5), -z);
        // Indices into ico: 0 and 1 are the poles, 2 to 6 the upper ring, 7 to 11 the lower. The
        // remainder closes the ring: up(5) is 2 again.
        auto up = [](int k) { return 2 + (k % 5); };
        auto low = [](int k) { return 7 + (k % 5); };
        std::vector<std::array<int, 3>> big;
        // Each step adds a top triangle, two of the belt and a bottom one, 20 faces in all.
        for (int k = 0; k < 5; ++k)
        {
            big.push_back({0, up(k), up(k + 1)});
            big.push_back({up(k), low(k), up(k + 1)});
            big.push_back({up(k + 1), low(k), low(k + 1)});
            big.push_back({1, low(k + 1), low(k)});
        }
        points = ico;
        // Two faces share each edge, so its middle is remembered and used twice. The 30 edges add
        // 30 points to the 12, which makes 42.
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b)
        {
            // The smaller index comes first, so edge (3, 7) and edge (7, 3) find the same entry.
            // The pair refers to the parameters a and b and is valid only within this call.
            const auto key = std::minmax(a, b);
            auto it = middles.find(key);
            if (it != middles.end())
                return it->second;
            points.push_back((ico[size_t(a)] + ico[size_t(b)]).normalized());
            return middles[key] = int(points.size()) - 1;
        };
        // Each triangle becomes three at its corners and one in the middle, so 20 faces become 80.
        for (const auto& f : big)
        {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            faces.push_back({f[0], ab, ca});
            faces.push_back({ab, f[1], bc});
            faces.push_back({ca, bc, f[2]});
            faces.push_back({ab, bc, ca});
        }
        // Rounding comes last, so that the middles are computed from exact points. The point
        // (0.894, 0, 0.447) becomes (0.9, 0, 0.4), whose length is about 0.985, so the final ball
        // is only nearly round.
        for (Vector3D& p : points)
            p = Vector3D(std::round(p.x * 10) / 10, std::round(p.y * 10) / 10,
                         std::round(p.z * 10) / 10);
    }
};

const Ball& TheBall()
{
    // Built on the first call and shared by all later ones.
    static const Ball ball;
    return ball;
}
} // namespace

double CommonManipulatorContext::PixelSize(const GRenderer& renderer, const Vector3D& v)
{
    // The length, in the renderer's units, that covers one pixel at the depth of v.
    return renderer.getProjectorInfo().getPixelWidth() * DepthFactor(renderer, v);
}

// Finds the end of an axis that should be `pixels` long on screen. In perspective the depth-scaled
// length is tried first and cut back only if its projection comes out too long. An axis wholly
// outside the view gives back the origin, so it has no length.
Vector3D CommonManipulatorContext::calc_axis(GRenderer& renderer, const Vector3D& origin,
                                             const Vector3D& direction, int pixels)
{
    double length = pixels * renderer.getProjectorInfo().getPixelWidth();
    if (!renderer.isPerspective())
        return origin + direction * length;
    length *= DepthFactor(renderer, origin);
    Vector3D a = origin, b = origin + direction * length;
    // The ends are projected below, so the segment is first clipped to the view.
    if (!renderer.clipping_volume().clip_segment(a, b))
        return origin;
    const Vector2D sa = renderer.getPoint(a), sb = renderer.getPoint(b);
    const double dx = sb.x - sa.x, dy = sb.y - sa.y;
    const double n = std::sqrt(dx * dx + dy * dy);
    // Short enough as it is. Past this test n is greater than `pixels`, so the divisions by n
    // below cannot be by zero.
    if (n <= pixels)
        return origin + direction * length;
    // The axis runs towards the viewer: shorten it to `pixels` on screen.
    const double qx = sa.x + dx * pixels / n, qy = sa.y + dy * pixels / n;
    // The pixel that lies `pixels` along the projected axis. For dx = 120, dy = 160 and 80 pixels,
    // n is 200 and the offsets are 48 and 64.
    const Vector3D q = renderer.pixelToLocal(int32_t(qx), int32_t(qy));
    const Vector3D f = renderer.focusLocalPoint();
    // Here ^ gives the angle between two vectors. alpha is the triangle's angle at a, beta the one
    // at the focus point between a and q.
    const double alpha = (f - a) ^ (b - a);
    const double beta = (a - f) ^ (q - f);
    // The third angle is pi less the other two, and the law of sines gives the side along the
    // axis. With a 10 from the focus point, alpha 90 and beta 30 degrees, it is 10 * 0.5 / 0.866,
    // about 5.77. A zero sine means there is no triangle, and the unshortened length is used.
    const double s = std::sin(std::acos(-1.0) - (alpha + beta));
    const double along = s != 0 ? (a - f).length() * std::sin(beta) / s : length;
    return origin + direction * along;
}

// Gives two unit vectors at right angles to d and to each other, for the cross-section of the axis
// heads. The handedness differs between the cases: X gives Y and Z, while Y gives X and Z. Face
// draws both sides, so the heads do not depend on it.
void CommonManipulatorContext::CrossVectors(const Vector3D& d, Vector3D& u, Vector3D& w)
{
    const Vector3D x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (d == x)
    {
        u = y;
        w = z;
        return;
    }
    if (d == y)
    {
        u = x;
        w = z;
        return;
    }
    if (d == z)
    {
        u = x;
        w = y;
        return;
    }
    // The * of two vectors is the cross product. It is zero when they are parallel, which the next
    // test relies on.
    u = d * x;
    // A direction along X (either sense) has no side from X: take it from Y.
    if (u.length() == 0)
        u = d * y;
    u = u.normalized();
    w = (d * u).normalized();
}

void CommonManipulatorContext::draw_axis(GRenderer& renderer, const Vector3D& origin,
                                         const Vector3D& direction, const RGB_Color& color,
                                         int head, int pixels, float scale)
{
    const Vector3D end = calc_axis(renderer, origin, direction, pixels);
    // Measured at the end and not at the origin, so the head keeps its pixel size where it is
    // drawn. scale changes the head only, not the length of the axis.
    const double p = PixelSize(renderer, end) * scale;
    Vector3D u, w;
    CrossVectors(direction, u, w);
    renderer.putLine(origin, end, color);
    // Each head is laid back from `end`, so the whole axis stays within its length. Another value
    // of head draws the line alone.
    switch (head)
    {
    case 0:
        draw_arrow(renderer, end, direction, u, w, float(15 * p), float(8 * p), color);
        break;
    case 1:
        draw_cube(renderer, end, direction, u, w, float(9 * p), float(9 * p), color);
        break;
    case 2:
        // The centre lies one radius, 5 pixels, before the end, so the ball reaches just up to it.
        draw_sphere(renderer, end - direction * (5 * p), float(5 * p), color);
        break;
    default:
        break;
    }
}

void CommonManipulatorContext::draw_arrow(GRenderer& renderer, const Vector3D& tip,
                                          const Vector3D& direction, const Vector3D& u,
                                          const Vector3D& w, float height, float width,
                                          const RGB_Color& color)
{
    // The centre of the arrow's square base. Only the four sloping sides are drawn; the base stays
    // open.
    const Vector3D c = tip - direction * height;
    const double h = width / 2.0;
    const Vector3D corners[4] = {c + u * h + w * h, c - u * h + w * h, c - u * h - w * h,
                                 c + u * h - w * h};
    // The corners go round the base, so neighbours share a side, and the remainder joins the last
    // to the first.
    for (int i = 0; i < 4; ++i)
        Face(renderer, {tip, corners[i], corners[(i + 1) % 4]}, color);
}

void CommonManipulatorContext::draw_cube(GRenderer& renderer, const Vector3D& end,
                                         const Vector3D& direction, const Vector3D& u,
                                         const Vector3D& w, float length, float width,
                                         const RGB_Color& color)
{
    const double h = width / 2.0;
    const Vector3D back = end - direction * length;
    Vector3D v[8];
    // The bits of i choose the corner: 1 the side along u, 2 the side along w, 4 the back end.
    // Corner 5 is thus at the back, at +u and -w.
    for (int i = 0; i < 8; ++i)
        v[i] = (i & 4 ? back : end) + u * (i & 1 ? h : -h) + w * (i & 2 ? h : -h);
    // Each row goes round the edge of its face. The end face is 0, 1, 3, 2 because 0, 1, 2, 3
    // would cross itself.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces)
        Face(renderer, {v[f[0]], v[f[1]], v[f[2]], v[f[3]]}, color);
}

void CommonManipulatorContext::draw_sphere(GRenderer& renderer, const Vector3D& centre,
                                           float radius, const RGB_Color& color)
{
    const Ball& ball = TheBall();
    for (const auto& f : ball.faces)
        Face(renderer,
             {centre + ball.points[size_t(f[0])] * radius,
              centre + ball.points[size_t(f[1])] * radius,
              centre + ball.points[size_t(f[2])] * radius},
             color);
}

// ---------------------------------------------------------------- ManipulationDispatch

AbstractContext* ManipulationDispatch::Get(GClassRegistry& registry, const GMetaClass* item_class)
{
    // The registry gives the context class for an item class, and the context manager gives the
    // action of that class. The result is null if either is missing or the action is not a
    // context.
    const GMetaClass* context_class = registry.select(item_class);
    ContextManager* manager = ContextManager::Get();
    if (!context_class || !manager)
        return nullptr;
    AbstractAction* action = manager->get_action_for_meta(context_class);
    return action ? g_cast<AbstractContext>(action) : nullptr;
}

void ManipulationDispatch::MakeCurrent(GClassRegistry& registry, SelectionContext& tool)
{
    ObjectSelector* selector = ObjectSelector::Get();
    // With a visible selection, its class decides which context becomes current. If none is found
    // for it, nothing is made current, not even the tool.
    if (selector && selector->count_visible_selected() != 0)
    {
        GObject* selected = selector->get_selected_item(true);
        if (AbstractContext* context = selected ? Get(registry, selected->getMetaClass()) : nullptr)
            context->make_current();
        return;
    }
    // The qualified name bypasses overrides. CommonManipulatorContext::make_current would return
    // early with nothing selected, and the tool would not become current.
    tool.SelectionContext::make_current();
}

bool ManipulationDispatch::IsActive(AbstractContext& tool, const char* name)
{
    // True if the tool itself is current, or if the current context gives `name` as its default
    // context.
    AbstractContext* current = ContextManager::GetCurrentContext();
    return current && (current == &tool || current->getDefaultContext() == name);
}

// ---------------------------------------------------------------- CommonManipulatorContext

CommonManipulatorContext::CommonManipulatorContext()
{
    set_style(AC_KeepOnVisibility | AC_Redraw, true);
}

CommonManipulatorContext::~CommonManipulatorContext() = default;

// An arrow key acts as one complete short drag: the matrices are saved, one step is made and the
// change is recorded, so each key press can be undone by itself.
void CommonManipulatorContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                         WorldViewPort* port)
{
    // The range test assumes that the four arrow codes follow one another from kKeyLeft to
    // kKeyDown.
    if (key < kKeyLeft || key > kKeyDown)
    {
        AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
        return;
    }
    // A key step waits for a running drag, whose saved matrices undo needs.
    if (isDragging())
        return;
    // Only a placeholder, since a key has no mouse position; start_manipulation here ignores its
    // point.
    const GPoint origin(0, 0);
    if (!start_manipulation(origin, 0))
        return;
    step_by(getAdjustDeltaByKey(key));
    stop_dragging(origin);
    context_redraw_all(true);
}

void CommonManipulatorContext::onSetCursor(const GPoint& point)
{
    if (!get_viewport())
        return;
    // The manipulator's cursor appears only where a press would start a manipulation.
    if (!need_start_manipulation(point))
    {
        SelectionContext::onSetCursor(point);
        return;
    }
    // The gizmo item of the context's class names its cursor.
    ObjectSelectorItem* item =
        CreateObjectSelectorItemFor(static_cast<GObject*>(static_cast<AbstractContext*>(this)));
    const GCursor* cursor = item ? item->get_sel_cursor() : nullptr;
    ::SetCursor(HCURSOR(HICON(cursor ? *cursor : tool_cursor())));
}

bool CommonManipulatorContext::key_axis(unsigned key, int& axis, bool& less) const
{
    int first = 0, second = 1;
    // Without all the FreeAxes bits, the keys take the first two axes set in the low three bits of
    // MC_Flag. With bits 2 and 4 set, left and right move along axis 1, up and down along axis 2.
    if ((MC_Flag & FreeAxes) != FreeAxes)
    {
        int order[2] = {-1, -1}, found = 0;
        for (int i = 0; i < 3 && found < 2; ++i)
            if (MC_Flag & (1 << i))
                order[found++] = i;
        first = order[0] < 0 ? 0 : order[0];
        second = order[1] < 0 ? 0 : order[1];
    }
    // For other keys axis and less are left as they were, so the caller must check the result
    // first.
    if (key < kKeyLeft || key > kKeyDown)
        return false;
    axis = key == kKeyLeft || key == kKeyRight ? first : second;
    // Left and up are the keys that lessen the value.
    less = key == kKeyLeft || key == kKeyUp;
    return true;
}

void SetGroupPivotCheck(CCmdUI* ui, bool on)
{
    if (ui)
        ui->SetCheck(on ? 1 : 0);
}

// Takes the selection as the target. A single 3D item fills single_item and a list fills
// item_list; the other is null, and the later methods branch on that.
void CommonManipulatorContext::make_current()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_item(true) : nullptr;
    // Clears the targets and returns before the base call, so a context with nothing selected does
    // not become current here.
    if (!selected)
    {
        current_target.reset();
        single_item.reset();
        item_list = nullptr;
        return;
    }
    SelectionContext::make_current();
    current_target = selected;
    auto* item = g_cast<ObjectSelectorItem>(selected);
    single_item = item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(selected) : nullptr;
    item_list = nullptr;
    if (auto* list = g_cast<SelectorItemList>(selected))
    {
        // An object held by another selected object, at any depth, moves
        // with that one and is not taken a second time. The owners of each
        // entry are looked up among the selected objects.
        const SelectorItemList from = *list;
        // Collects all selected objects before any is judged, so that an owner is found wherever
        // it stands in the list.
        std::unordered_set<const GResponder*> objects;
        for (long i = 0; i < from.getCount(); ++i)
            if (ObjectSelectorItem* entry = from.at(i); entry && entry->is_G3D_Item())
                if (G3D_Object* object = entry->g3D_Object())
                    objects.insert(object);
        // The entries are read from the copy, so emptying own_list does not disturb the loop even
        // if it was itself the selected list.
        own_list.remove_all();
        for (long i = from.getCount() - 1; i >= 0; --i)
        {
            ObjectSelectorItem* entry = from.at(i);
            G3D_Object* object = entry && entry->is_G3D_Item() ? entry->g3D_Object() : nullptr;
            if (!object)
                continue;
            bool held = false;
            // Climbs all owners, selected or not. If A owns B and B owns C, and A and C are
            // selected, C is dropped: B is not in the set but A is. Otherwise C would move twice.
            for (const GResponder* owner = object->get_owner(); owner && !held;
                 owner = owner->get_owner())
                held = objects.count(owner) != 0;
            if (!held)
                own_list.insert(entry);
        }
        // From here on the target is the filtered list, not the selector's own.
        current_target = &own_list;
        item_list = &own_list;
    }
    // Comes last because it reads single_item and item_list.
    init_restrictions();
}

void CommonManipulatorContext::init_restrictions()
{
    if (G3DObjectSelectorItem* item = single_item.get())
    {
        restrictions = get_restrictions(item);
        return;
    }
    // With neither an item nor a list, the restrictions keep their earlier value.
    if (!item_list)
        return;
    if (item_list->getCount() == 0 || !item_list->at(0) || !item_list->at(0)->is_G3D_Item())
    {
        restrictions = 0;
        return;
    }
    // The entries must agree exactly; the result is not what they have in common. Values 7 and 7
    // give 7, but 7 and 3 give 0, which hides the manipulator and stops it from starting.
    short common = get_restrictions(g_cast<G3DObjectSelectorItem>(item_list->at(0)));
    for (long i = 1; i < item_list->getCount() && common; ++i)
    {
        ObjectSelectorItem* entry = item_list->at(i);
        if (!entry || !entry->is_G3D_Item() ||
            get_restrictions(g_cast<G3DObjectSelectorItem>(entry)) != common)
            common = 0;
    }
    restrictions = common;
}

void CommonManipulatorContext::take_single_object(G3D_Object& object)
{
    // Sets one object as the target without asking the selector, through a selector item made for
    // it.
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(&object);
    current_target = item;
    single_item = item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
    item_list = nullptr;
    init_restrictions();
}

short CommonManipulatorContext::add_MC_Flag(short bits, bool on)
{
    // Sets or clears the given bits and leaves the others alone. With MC_Flag 5, clearing 4 leaves
    // 1. The casts are there because the bit operators work in int.
    MC_Flag = on ? short(MC_Flag | bits) : short(MC_Flag & ~bits);
    return MC_Flag;
}

bool CommonManipulatorContext::isAxisEnabled(unsigned char axis)
{
    // axis is a bit (1, 2 or 4), not an index.
    return (axis & getRestrictions()) != 0;
}

bool CommonManipulatorContext::need_to_draw()
{
    WorldViewPort* port = get_viewport();
    // Also guards need_start_manipulation, so a manipulator that is not drawn cannot be caught
    // with the mouse.
    return getRestrictions() != 0 && port && !port->direct_command();
}

bool CommonManipulatorContext::in_dragging_rect(const GPoint& point, int half_size)
{
    WorldViewPort* port = get_viewport();
    // pivot is the point do_draw stored last, so the test matches what is on screen. A pivot
    // outside the view is never hit.
    if (!port || !port->clipping_volume().contains(port->pointFromWorldToLocal(pivot)))
        return false;
    const GPoint at = port->getPixel(port->pointFromWorldToLocal(pivot));
    // The lower edges count and the upper ones do not: a pivot at x = 100 with half size 5 takes
    // 95 to 104, ten pixels.
    return point.x >= at.x - half_size && point.x < at.x + half_size &&
           point.y >= at.y - half_size && point.y < at.y + half_size;
}

bool CommonManipulatorContext::is_dragging_item(ObjectSelectorItem* item)
{
    if (!item)
        return false;
    if (item == current_target.get())
        return true;
    return item_list && item_list->contains(item);
}

bool CommonManipulatorContext::need_start_manipulation(const GPoint& point)
{
    if (!need_to_draw())
        return false;
    // The pivot square comes first, so it can be caught even where another object lies under the
    // pointer.
    if ((MC_Flag & PivotSquare) && in_dragging_rect(point, kPivotHalfSize))
        return true;
    // With Ctrl held, a press on an object does not start a manipulation. Otherwise the item found
    // must be one of the targets.
    if ((MC_Flag & SelectAndManipulate) && !isCtrl())
        if (ObjectSelectorItem* item = get_item(point, kPickRadius, nullptr))
            return is_dragging_item(item);
    return false;
}

// Appends the targets' objects, skipping entries without one. saved_matrices is matched to this
// list by position, so the order must not change during a manipulation.
void CommonManipulatorContext::target_objects(std::vector<G3D_Object*>& objects)
{
    if (G3DObjectSelectorItem* item = single_item.get())
    {
        if (G3D_Object* object = item->g3D_Object())
            objects.push_back(object);
        return;
    }
    if (!item_list)
        return;
    for (long i = 0; i < item_list->getCount(); ++i)
        if (ObjectSelectorItem* entry = item_list->at(i); entry && entry->is_G3D_Item())
            if (G3D_Object* object = entry->g3D_Object())
                objects.push_back(object);
}

bool CommonManipulatorContext::start_manipulation(const GPoint&, int part)
{
    // Returns before anything is touched, so a refused start leaves the saved matrices as they
    // were.
    if (getRestrictions() == 0)
        return false;
    saved_matrices.clear();
    if (!single_item.get() && !item_list)
        return false;
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    // Entry i belongs to object i of target_objects; stopping and cancelling depend on that.
    for (G3D_Object* object : objects)
        saved_matrices.push_back(object->get_loc_matr());
    set_manipulating(true);
    handle_part = part;
    return true;
}

// Ends the state set up by start_manipulation. It drops the saved matrices, so it must run after
// they have been recorded or written back.
void CommonManipulatorContext::end_manipulation()
{
    saved_matrices.clear();
    set_manipulating(false);
    setDragging(false);
    ::ReleaseCapture();
    context_redraw_all(false);
}

bool CommonManipulatorContext::stop_dragging(const GPoint& point)
{
    // Without a manipulation of its own, the drag belongs to the base class.
    if (!isManipulating())
        return SelectionContext::stop_dragging(point);
    const unsigned long type = get_manipulation_type();
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    if (single_item.get() && objects.size() == 1 && saved_matrices.size() == 1)
    {
        auto* command = new G3DObjectManipulationCommand;
        // The object has already been moved, so the old matrix must come from the saved ones; the
        // shorter Set would read the moved matrix as the old one.
        command->Set(objects[0], saved_matrices[0], objects[0]->get_loc_matr(), type);
        command->Do();
    }
    else if (item_list && objects.size() == saved_matrices.size() && !objects.empty())
    {
        // One command with a child for each object, so that a single undo takes back the whole
        // selection. If the number of objects no longer matches the saved matrices, no command is
        // made.
        auto* group = new GeneralCommand;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            auto* command = new G3DObjectManipulationCommand;
            command->Set(objects[i], saved_matrices[i], objects[i]->get_loc_matr(), type);
            group->insert(command);
        }
        group->Do();
    }
    end_manipulation();
    return true;
}

bool CommonManipulatorContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return SelectionContext::cancel_dragging(point);
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    // Writes the saved matrices straight back, without a command, so a cancelled drag leaves
    // nothing to undo. Differing counts would pair objects with the wrong matrices, so nothing is
    // restored then.
    if (objects.size() == saved_matrices.size())
        for (size_t i = objects.size(); i-- > 0;)
            objects[i]->set_loc_matr(saved_matrices[i]);
    end_manipulation();
    return true;
}

// The pivot in world coordinates: a single item's own pivot taken through the object's global
// matrix, or the centre of the common box for a list. Without an object it is the world origin.
Vector3D CommonManipulatorContext::get_pivot_point()
{
    if (G3DObjectSelectorItem* item = single_item.get())
    {
        G3D_Object* object = item->g3D_Object();
        return object ? object->make_global() * item->get_pivot_point() : Vector3D(0, 0, 0);
    }
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    if (objects.empty())
        return Vector3D(0, 0, 0);
    return selection_bounds().center();
}

GBasicBox CommonManipulatorContext::selection_bounds()
{
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    GBasicBox all;
    for (G3D_Object* object : objects)
    {
        // Each box is taken with the object's global matrix, so they can be joined in world
        // coordinates. Adding two opposite corners is enough to include a box.
        const GBasicBox box = object->get_deep_bounds(object->make_global());
        all.add_point(box.origin());
        all.add_point(box.opposite());
    }
    return all;
}

// Gives the view port's OpenGL renderer with an up-to-date view and local frame, or null without a
// view port or renderer.
GRenderer* CommonManipulatorContext::frame_renderer()
{
    WorldViewPort* port = get_viewport();
    OpenGLRenderer* gl = port ? port->opengl_renderer() : nullptr;
    if (!gl)
        return nullptr;
    // The renderer takes the view it last drew; the view port's is newer.
    if (gl->getCameraInfo().position != port->getCameraInfo().position ||
        gl->get_resolution().x != port->get_resolution().x ||
        gl->get_resolution().y != port->get_resolution().y ||
        !(gl->getProjectorInfo().getPixelWidth() == port->getProjectorInfo().getPixelWidth()))
        gl->assignProjector(*port);
    // Done on every call, even when the view already matches, since the target may have moved.
    prepare_LocalCSMatrix(*gl);
    return gl;
}

Matrix3D CommonManipulatorContext::ParentGlobal(const G3D_Object& object)
{
    Matrix3D result = Matrix3D::gHI;
    // The object's own matrix is left out. Each owner goes on the left, so with parent P and
    // grandparent G the result is G * P. Owners that are not 3D objects are passed over, but the
    // climb goes on.
    for (GResponder* p = object.get_owner(); p; p = p->get_owner())
        if (G3D_Object* o = g_cast<G3D_Object>(p))
            result = o->get_loc_matr() * result;
    return result;
}

void CommonManipulatorContext::prepare_LocalCSMatrix(GRenderer& renderer)
{
    // A list, or an item without an object, keeps the identity, so its axes are the world's.
    Matrix3D frame = Matrix3D::gHI;
    if (G3DObjectSelectorItem* item = single_item.get())
        if (G3D_Object* object = item->g3D_Object())
        {
            const Matrix3D g = object->make_global();
            // The frame sits at the object's position. It turns with the object only under
            // ObjectFrame; otherwise the axes stay parallel to the world's.
            frame = Matrix3D::shift(g.get_shift()) *
                    ((MC_Flag & ObjectFrame) ? g.get_rotate() : Matrix3D::gHI);
        }
    renderer.setLocalCSMatrix(frame);
}

bool CommonManipulatorContext::part_color(unsigned char kind, RGB_Color& color)
{
    ObjectSelectorItem* item =
        CreateObjectSelectorItemFor(static_cast<GObject*>(static_cast<AbstractContext*>(this)));
    // Set before the lookup, so the caller has black even when the result is false.
    color = RGB_Color(0, 0, 0);
    return item && item->get_color(color, kind);
}

void CommonManipulatorContext::do_draw(GRenderer& renderer, RendererType type)
{
    if (!current_target.get() || !need_to_draw() || int(type) > 2)
        return;
    // If any axis is barred, the axes follow the object. The flag must be set before the frame is
    // prepared, and it stays set after this drawing.
    if (!isAxisEnabled(1) || !isAxisEnabled(2) || !isAxisEnabled(4))
        MC_Flag = short(MC_Flag | ObjectFrame);
    prepare_LocalCSMatrix(renderer);
    // Kept for in_dragging_rect, which tests the mouse against it between drawings.
    pivot = get_pivot_point();
    // Depends on the frame set above; the axes and the square are drawn in these local
    // coordinates.
    const Vector3D p = renderer.pointFromWorldToLocal(pivot);
    for (unsigned char axis : {1, 2, 4})
        if (isAxisEnabled(axis))
            draw_axis(renderer, p, axis);
    if (MC_Flag & PivotSquare)
        draw_dragging_rect(renderer, p);
}

void CommonManipulatorContext::draw_axis(GRenderer& renderer, const Vector3D& origin,
                                         unsigned char axis)
{
    RGB_Color color;
    // An axis without a colour is not drawn.
    if (!part_color(axis, color))
        return;
    Vector3D direction;
    // Turns the axis bit into a unit vector of the local frame; these exact vectors take the
    // direct cases of CrossVectors.
    switch (axis)
    {
    case 1:
        direction = Vector3D(1, 0, 0);
        break;
    case 2:
        direction = Vector3D(0, 1, 0);
        break;
    case 4:
        direction = Vector3D(0, 0, 1);
        break;
    default:
        return;
    }
    draw_axis(renderer, origin, direction, color, gizmo_kind, kAxisPixels, 1.0f);
}

void CommonManipulatorContext::draw_dragging_rect(GRenderer& renderer, const Vector3D& centre)
{
    RGB_Color color;
    if (!part_color(ManipulatorSelectorItem::PartPivot, color))
        return;
    if (!renderer.clipping_volume().contains(centre))
        return;
    // The half size used for the hit test, turned into a length at this depth, so the square drawn
    // matches the area that can be caught.
    const double h = kPivotHalfSize * PixelSize(renderer, centre);
    const GTransformation& toView = renderer.fromLocalToViewport();
    // The corners are laid out in view coordinates, so the square faces the viewer however the
    // local frame is turned. They are then taken back, since putLine is given local points.
    const Vector3D c = toView.pointToTransformedCS(centre);
    Vector3D corners[4] = {Vector3D(c.x - h, c.y - h, c.z), Vector3D(c.x + h, c.y - h, c.z),
                           Vector3D(c.x + h, c.y + h, c.z), Vector3D(c.x - h, c.y + h, c.z)};
    for (Vector3D& v : corners)
        v = toView.pointToOriginalCS(v);
    for (int i = 0; i < 4; ++i)
        renderer.putLine(corners[i], corners[(i + 1) % 4], color);
}

bool CommonManipulatorContext::modify_menu(GEnhancedMenu* menu)
{
    // The base class adds to the menu first. Its result is not used; the caller gets that of the
    // popup.
    SelectionContext::modify_menu(menu);
    return GEnhancedMenu::AppendFirstPopup(menu, g_hAppModule, IDR_MANIPULATOR_MENU,
                                           IDS_MENU_NAMES_PIVOT);
}
