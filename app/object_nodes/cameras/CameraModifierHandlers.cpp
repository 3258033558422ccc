/*
 * Edits two camera modifiers, the one that leads a camera along a road and the collision detector,
 * and builds the road path as animation keys. The road page picks the road, the two nodes below it
 * store offsets and timing in the same CameraAlongRoadAnimator, and the build button applies the
 * page, asks for consent and calls CameraPathAlongRoad::Build. There CellsOf orders and thins the
 * road's cells, Keys turns them into camera and target points in the road's frame, and Build
 * converts those to the parents' frames and replaces the keys in that range. The key-frames page
 * counts with the same UsedCells rule as the builder.
 */
#include "app/object_nodes/cameras/CameraModifierHandlers.h"

#include "animation/GAnimatableParameter.h"
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/GeneralCommand.h"
#include "app/editor/CreatedPage.h"
#include "app/object_nodes/LandingHandlerDlg.h"
#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraModifiers.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/vegetation/Road.h"

#include <climits>
#include <cmath>
#include <cstdlib>

G_IMPLEMENT_META(CameraFollowingRoadHandler, AbstractExtModifierHandler, &g_hAppModule)
G_IMPLEMENT_META(CameraPathAlongRoadHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(CameraKeyframesAlongRoadHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(CameraCollisionDetectorHandler, AbstractExtModifierHandler, &g_hAppModule)

namespace
{
// Only the two modifiers are registered. The path and key-frames handlers have no object class of
// their own; the road node creates them in collect_subnodes.
const GEditorRegistrator gFollowRoadEditor(&CameraFollowingRoadHandler::gMetaClass_,
                                           &CameraAlongRoadAnimator::gMetaClass_);
const GEditorRegistrator gCollisionEditor(&CameraCollisionDetectorHandler::gMetaClass_,
                                          &CameraCollisionDetector::gMetaClass_);
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxAngle = 180;

/// The road when the scene still holds it.
Road* RoadInScene(const void* road)
{
    // The list keeps plain pointers, and a road may have been deleted since it was filled. The
    // stored address is therefore only compared with the roads found now and not followed.
    RoadDetector roads;
    for (long i = 0; i < roads.getRoadsCount(); ++i)
        if (roads.road_at(i) == road)
            return roads.road_at(i);
    return nullptr;
}

/// The number a numeric edit shows now, or `fallback` when it shows none.
int TypedNumber(CWnd& edit, int fallback)
{
    if (!edit.m_hWnd)
        return fallback;
    CString text;
    edit.GetWindowText(text);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // When strtol reads no digit it leaves end at the start of the text, so an empty edit or "abc"
    // gives the fallback, while "12x" gives 12. The result is clamped before it is narrowed to
    // int.
    return end == static_cast<const char*>(text) ? fallback : int(ClampToFrame(value));
}

/// A track's keys at frames in [from, to], taken out from the last.
void RemoveKeysBetween(GeneralCommand& step, GAnimationTrack& track, long from, long to)
{
    // Nothing is removed yet: each matching key becomes a command in the step, which Build runs as
    // a whole. For the range 10 to 110 a key at 110 is taken and one at 111 stays.
    for (long i = track.getCount() - 1; i >= 0; --i)
        if (GAnimatableParameter* key = track.key_at(i); key->frame >= from && key->frame <= to)
            step.insert(new RemoveKeyCommand(&track, key));
}

void TellChanged(GAnimationTrack& track)
{
    // The notice carries the track's first key, or null when the track is empty, so a listener has
    // to allow for null.
    GAnimationTrack::Reason_BaseInfo info{&track, track.getCount() ? track.key_at(0) : nullptr};
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &info);
}
} // namespace

// ---------------------------------------------------------------- the road node

CameraAlongRoadAnimator* CameraFollowingRoadHandler::animator() const
{
    return g_cast<CameraAlongRoadAnimator>(get_object());
}

void CameraFollowingRoadHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<CameraAlongRoadAnimator>(object));
}

PEPage* CameraFollowingRoadHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new CameraFollowingRoadPage(this, parent), IDD_FOLLOW_ROAD, parent);
}

void CameraFollowingRoadHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    for (GEditorHandler* child :
         {static_cast<GEditorHandler*>(new CameraPathAlongRoadHandler),
          static_cast<GEditorHandler*>(new CameraKeyframesAlongRoadHandler)})
    {
        // The children are given the animator at once, so all three nodes edit the same object.
        child->set_object(get_object());
        children.insert(child);
    }
}

void CameraFollowingRoadHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraFollowingRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    // The page's list has a window only after the first data exchange; before that there is
    // nothing to fill.
    if (!page || !a || !page->roads().m_hWnd)
        return;
    GListBoxCtrl& list = page->roads();
    list.ResetContent();
    RoadDetector roads;
    // The animator's own road is marked. If it has none, the one closest to the modifier's owner
    // is marked instead, so applying the page without touching the list assigns that road.
    Road* marked = a->get_road();
    if (!marked && a->get_owner())
        marked = roads.getClosestRoadTo(a->get_owner()->location());
    for (long i = 0; i < roads.getRoadsCount(); ++i)
    {
        Road* road = roads.road_at(i);
        const int line = list.AddString(road->get_label());
        // The road is stored with its line, because labels need not be unique and get_data must
        // find the exact road again.
        list.SetItemDataPtr(line, road);
        if (road == marked)
            list.SetCurSel(line);
    }
    list.Invalidate();
}

int CameraFollowingRoadHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraFollowingRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    if (!page || !a || !GEditorHandler::get_data(base))
        return 0;
    // The road is cleared first, so with no line selected the animator ends up without one. A
    // selected road that has left the scene also ends as null through RoadInScene.
    a->set_road(nullptr);
    const int line = page->roads().GetCurSel();
    if (line >= 0)
        a->set_road(RoadInScene(page->roads().GetItemDataPtr(line)));
    return 1;
}

BEGIN_MESSAGE_MAP(CameraFollowingRoadPage, PEPage)
ON_COMMAND(IDC_FOLLOW_BUILD, OnBuildPath)
END_MESSAGE_MAP()

CameraFollowingRoadPage::CameraFollowingRoadPage(CameraFollowingRoadHandler* handler, CWnd* parent)
    : PEPage(IDD_FOLLOW_ROAD, parent), m_handler(handler)
{
}

CameraFollowingRoadPage::~CameraFollowingRoadPage() = default;

void CameraFollowingRoadPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FOLLOW_ROADS, m_roads);
}

void CameraFollowingRoadPage::OnBuildPath()
{
    if (!m_handler || !m_handler->get_object())
        return;
    // The page is applied before anything is built, so the path follows the road marked now. A
    // user who then cancels the question keeps that road assigned, but no key is touched.
    m_handler->get_data(*this);
    CameraAlongRoadAnimator* a = m_handler->animator();
    // The modifier can only build for a camera that owns it; with any other owner the button does
    // nothing, and the question is not asked.
    auto* camera = a ? g_cast<Camera>(a->get_owner()) : nullptr;
    if (!camera)
        return;
    GString question;
    question.loadString(g_hAppModule, IDS_CAMERA_TRACK_REPLACED);
    // Building removes the keys in the path's range, so the user has to agree first.
    if (MsgBox::message_box(question.c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    CameraPathAlongRoad::Build(*a, *camera);
}

// ---------------------------------------------------------------- the path node

CameraAlongRoadAnimator* AlongRoadNodeHandler::animator() const
{
    return g_cast<CameraAlongRoadAnimator>(get_object());
}

void AlongRoadNodeHandler::set_object(GObject* object)
{
    // Both child nodes share this filter: an object that is not a road animator is stored as null,
    // and their pages then stay unfilled.
    GEditorHandler::set_object(g_cast<CameraAlongRoadAnimator>(object));
}

PEPage* CameraPathAlongRoadHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new CameraPathAlongRoadPage(parent), IDD_CAMERA_PATH_ALONG_ROAD, parent);
}

void CameraPathAlongRoadHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraPathAlongRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    if (!page || !a)
        return;
    // The values are shown only when a road is chosen, since the shift needs the road's width.
    // Without one the page keeps its own values.
    if (Road* road = a->get_road())
    {
        // The animator keeps the sideways shift in scene units and the page shows it as a share of
        // the width: 3 units on a road 12 wide appear as 0.25, and get_data turns 0.25 back into
        // 3.
        const double width = road->get_width();
        page->offset = a->m_look_ahead;
        page->height = a->m_height;
        page->link = a->m_use_vista_points ? 1 : 0;
        page->angle = a->m_tilt * 180 / kPi;
        // On a road of no width the shift is shown as it is.
        page->shift = width != 0 ? a->m_side_offset / width : a->m_side_offset;
    }
    GEditorHandler::set_data(base);
}

int CameraPathAlongRoadHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraPathAlongRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    if (!page || !a || !GEditorHandler::get_data(base))
        return 0;
    if (Road* road = a->get_road())
    {
        const double width = road->get_width();
        // The look-ahead is a whole number of frames, so a typed 12.7 is stored as 12.
        a->m_look_ahead = int32_t(std::trunc(page->offset.get()));
        a->m_height = page->height.get();
        a->m_use_vista_points = page->link != 0;
        a->m_tilt = page->angle.get() * kPi * (1.0 / 180);
        // The same zero-width rule as in set_data, so a value shown unscaled is also stored
        // unscaled.
        a->m_side_offset = width != 0 ? page->shift.get() * width : page->shift.get();
    }
    // Without a road nothing was stored, yet the page still counts as applied.
    return 1;
}

CameraPathAlongRoadPage::CameraPathAlongRoadPage(CWnd* parent)
    : PEPage(IDD_CAMERA_PATH_ALONG_ROAD, parent)
{
    m_picture.setModule(g_hAppModule);
    m_picture.setName(kPictureFile);
}

CameraPathAlongRoadPage::~CameraPathAlongRoadPage() = default;

void CameraPathAlongRoadPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CPATH_PICTURE, m_picture);
    DDX_Control(dx, IDC_CPATH_ANGLE, m_angle);
    DDX_Control(dx, IDC_CPATH_HEIGHT, m_height);
    DDX_Control(dx, IDC_CPATH_SHIFT, m_shift);
    DDX_Control(dx, IDC_CPATH_OFFSET, m_offset);
    DDX_Control(dx, IDC_CPATH_LINK, m_link);
    DDX_Control(dx, IDC_CPATH_UNUSED, m_unused);
    DDV_MinMaxNumEdit(dx, m_angle, -kMaxAngle, kMaxAngle);
    DDX_Double(dx, IDC_CPATH_ANGLE, angle);
    DDV_MinMaxNumEdit(dx, m_height, 0, kMaxHeight);
    DDX_Double(dx, IDC_CPATH_HEIGHT, height);
    // The shift is a share of the road's width, so this limits it to one full width to either
    // side.
    DDV_MinMaxNumEdit(dx, m_shift, -1, 1);
    DDX_Double(dx, IDC_CPATH_SHIFT, shift);
    DDV_MinMaxNumEdit(dx, m_offset, 1, kMaxOffset);
    DDX_Double(dx, IDC_CPATH_OFFSET, offset);
    DDX_Check(dx, IDC_CPATH_LINK, link);
    DDX_Check(dx, IDC_CPATH_UNUSED, unused);
}

// ---------------------------------------------------------------- the key-frames node

PEPage* CameraKeyframesAlongRoadHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new CameraKeyframesAlongRoadPage(this, parent), IDD_CAMERA_KEYS_ALONG_ROAD,
                       parent);
}

void CameraKeyframesAlongRoadHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraKeyframesAlongRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    if (!page || !a)
        return;
    // The inputs have to be set before compute is called, and the base after it, so that the page
    // is handed over with a total and a last frame that match them.
    page->start = a->m_first_frame;
    page->each = a->m_point_step;
    page->frames = a->m_frames_per_point;
    page->reversed = a->m_reverse ? 1 : 0;
    page->cells =
        a->get_road() ? a->get_road()->cells_count() : CameraKeyframesAlongRoadPage::kDefaultCells;
    page->compute();
    GEditorHandler::set_data(base);
}

int CameraKeyframesAlongRoadHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CameraKeyframesAlongRoadPage*>(&base);
    CameraAlongRoadAnimator* a = animator();
    if (!page || !a || !GEditorHandler::get_data(base))
        return 0;
    // Like the path page, timing is stored only for an animator with a road. The cells, total and
    // last frame are worked out by the page and not saved.
    if (a->get_road())
    {
        a->m_first_frame = page->start;
        a->m_point_step = page->each;
        a->m_frames_per_point = page->frames;
        a->m_reverse = page->reversed != 0;
    }
    return 1;
}

BEGIN_MESSAGE_MAP(CameraKeyframesAlongRoadPage, PEPage)
ON_EN_CHANGE(IDC_CKEYS_EACH, OnValueChanged)
ON_EN_CHANGE(IDC_CKEYS_FRAMES, OnValueChanged)
ON_EN_CHANGE(IDC_CKEYS_START, OnValueChanged)
END_MESSAGE_MAP()

CameraKeyframesAlongRoadPage::CameraKeyframesAlongRoadPage(CameraKeyframesAlongRoadHandler* handler,
                                                           CWnd* parent)
    : PEPage(IDD_CAMERA_KEYS_ALONG_ROAD, parent), m_handler(handler)
{
}

CameraKeyframesAlongRoadPage::~CameraKeyframesAlongRoadPage() = default;

void CameraKeyframesAlongRoadPage::DoDataExchange(CDataExchange* dx)
{
    // Writing the edits below raises change notices. While this flag is set OnValueChanged ignores
    // them; otherwise it would read edits that are not filled yet back into the fields.
    m_exchanging = true;
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CKEYS_EACH, m_each);
    DDX_Control(dx, IDC_CKEYS_FRAMES, m_frames);
    DDX_Control(dx, IDC_CKEYS_START, m_start);
    DDX_Control(dx, IDC_CKEYS_REVERSED, m_reversed);
    DDX_Text(dx, IDC_CKEYS_MAX, cells);
    // The builder divides by both.
    DDV_MinMaxNumEdit(dx, m_each, 1, INT_MAX);
    DDX_Text(dx, IDC_CKEYS_EACH, each);
    DDV_MinMaxNumEdit(dx, m_frames, 1, INT_MAX);
    DDX_Text(dx, IDC_CKEYS_FRAMES, frames);
    DDX_Text(dx, IDC_CKEYS_TOTAL, total);
    DDX_Text(dx, IDC_CKEYS_START, start);
    DDX_Text(dx, IDC_CKEYS_LAST, last);
    DDX_Check(dx, IDC_CKEYS_REVERSED, reversed);
    m_exchanging = false;
}

void CameraKeyframesAlongRoadPage::compute()
{
    // Shown as far as the 32-bit frames reach.
    const long long keys = (long long)CameraPathAlongRoad::UsedCells(cells, each).size() + 1;
    // Every used cell spans one interval and the keys stand at the interval ends. Ten cells with
    // every third used give cells 0, 3, 6 and 9, so five keys; at 25 frames each the total is 4 *
    // 25 = 100, and a start of 10 makes 110 the last frame. At least two keys are assumed, so a
    // road of no cells still shows one interval. The product is formed in 64 bits before it is
    // clamped.
    total = int(ClampToFrame((std::max(keys, 2LL) - 1) * frames));
    last = int(ClampToFrame((long long)start + total));
}

void CameraKeyframesAlongRoadPage::OnValueChanged()
{
    CameraAlongRoadAnimator* a = m_handler ? m_handler->animator() : nullptr;
    // Notices from the page's own writing are skipped, as are those that come while no road is
    // set, because the cell count is read from the road below.
    if (m_exchanging || !a || !a->get_road())
        return;
    // What is typed so far is shown worked out; a value below 1 is refused
    // when the page is applied.
    each = TypedNumber(m_each, each);
    // An edit that is empty while the user retypes it keeps the last number, so the results do not
    // jump to zero in between.
    frames = TypedNumber(m_frames, frames);
    start = TypedNumber(m_start, start);
    cells = a->get_road()->cells_count();
    compute();
    CString text;
    // Only the three derived edits are written. None of them is in the message map, so this does
    // not call the handler again, and the edit being typed in keeps its text and caret.
    for (auto [id, value] : {std::pair{IDC_CKEYS_MAX, cells}, std::pair{IDC_CKEYS_TOTAL, total},
                             std::pair{IDC_CKEYS_LAST, last}})
        if (CWnd* edit = GetDlgItem(id))
        {
            text.Format("%d", value);
            edit->SetWindowText(text);
        }
}

// ---------------------------------------------------------------- the path builder

std::vector<int> CameraPathAlongRoad::UsedCells(int count, int nth)
{
    // The first and last cells are always kept, so the path covers the whole road: ten cells with
    // nth 4 give 0, 4, 8 and 9. Fewer than three cells are all used. The test nth > 0 comes before
    // the remainder, so an nth of 0 leaves just the two ends instead of dividing by zero.
    std::vector<int> used;
    for (int i = 0; i < count; ++i)
        if (nth == 1 || count < 3 || i == 0 || i == count - 1 || (nth > 0 && i % nth == 0))
            used.push_back(i);
    return used;
}

std::vector<CameraPathAlongRoad::Cell>
CameraPathAlongRoad::CellsOf(Road& road, const CameraAlongRoadAnimator& a)
{
    std::vector<Cell> all;
    for (int i = 0; i < road.cells_count(); ++i)
        if (RoadCell* cell = road.cell_at(i))
            all.push_back(
                {cell->data.origin, cell->data.apex, cell->data.axes.x, cell->data.axes.y});
    // Travelling the other way means visiting the cells backwards and also entering each at its
    // former end, hence the swap and the negated direction. The across axis is left alone, so the
    // shift stays on the same physical side of the road.
    if (a.m_reverse)
    {
        std::reverse(all.begin(), all.end());
        for (Cell& c : all)
        {
            std::swap(c.start, c.end);
            c.along = c.along * -1.0;
        }
    }
    std::vector<Cell> used;
    // Thinning comes after the reversal, so cells are counted from where the camera starts. Of ten
    // cells with a step of 4, a reversed path uses the road's cells 9, 5, 1 and 0.
    for (int i : UsedCells(int(all.size()), a.m_point_step))
        used.push_back(all[size_t(i)]);
    return used;
}

std::vector<CameraPathAlongRoad::Key> CameraPathAlongRoad::Keys(const std::vector<Cell>& cells,
                                                                const CameraAlongRoadAnimator& a)
{
    const int n = int(cells.size());
    const long long F = a.m_frames_per_point, T = a.m_look_ahead;
    std::vector<Key> keys;
    // A path needs at least two cells, and F divides below, so it must be 1 or more. An empty
    // result makes Build stop before it changes anything.
    if (n < 2 || F < 1)
        return keys;
    const Vector3D up(0, 0, a.m_height);
    // The loop runs one past the last cell: n cells give n + 1 keys, the final one at the end of
    // the last cell. The min lets that extra round use the last cell again.
    for (int m = 0; m <= n; ++m)
    {
        const Cell& c = cells[size_t(std::min(m, n - 1))];
        // The shift across is in scene units, whatever the road's width.
        const double across = c.across.length();
        // The axis is scaled by its own length, so an offset of 2 with an axis 4 long uses the
        // factor -0.5 and moves the point 2 units against the axis. An axis of no length gives no
        // shift rather than a division by zero.
        const Vector3D side = across > 0 ? c.across * (-a.m_side_offset / across) : Vector3D();
        // Keys go as far as the 32-bit frames reach.
        const long long frame = a.m_first_frame + m * F;
        // The frame is formed in 64 bits; once it no longer fits, the path ends with the last key
        // that did.
        if (frame != ClampToFrame(frame))
            break;
        Key key{long(frame), {}, {}};
        if (m < n)
        {
            key.camera = c.start + side + up;
            // The look-ahead T is split into whole cells and a remainder. With F 10 and T 25 that
            // is two cells and 0.5: of three cells, key 0 aims from the start of cell 2 plus half
            // its direction.
            const long long j = m + T / F;
            const double f = double(T % F) / double(F);
            const Cell& on = cells[size_t(std::clamp(j, 0LL, (long long)n - 1))];
            // Beyond the last cell the aim continues from that cell's end along its direction, and
            // before the first it starts from the first cell's start. In the example above key 1
            // has j = 3, so it aims half a direction past the end of cell 2.
            const Vector3D base = j < 0    ? cells[0].start
                                  : j >= n ? cells[size_t(n - 1)].end
                                           : on.start;
            key.target = base + on.along * f + side + up;
        }
        else
        {
            key.camera = c.end + side + up;
            // The last key has no cells ahead, so the whole look-ahead is laid along the final
            // direction: 2.5 times it for T 25 and F 10.
            key.target = c.end + c.along * (double(T) / double(F)) + side + up;
        }
        // The tilt turns the line of sight about the road's across axis. The camera point stays,
        // and so does the distance to the target; only the aim moves.
        key.target = key.camera + Matrix3D::rot(c.across, a.m_tilt) * (key.target - key.camera);
        keys.push_back(key);
    }
    return keys;
}

bool CameraPathAlongRoad::Build(CameraAlongRoadAnimator& animator, Camera& camera)
{
    Road* road = animator.get_road();
    if (!road)
        return false;
    // The points are still in the road's own frame here. Leaving on an empty list comes before any
    // command is made, so the existing keys stay.
    const std::vector<Key> keys = Keys(CellsOf(*road, animator), animator);
    if (keys.empty())
        return false;
    // The first and last frames actually reached bound the removal, so keys before and after the
    // path survive.
    const long S = keys.front().frame, E = keys.back().frame;
    GAnimationTrack& cameraTrack = camera.get_position_track();
    ViewTarget* target = camera.target();
    // The removals and new keys for both tracks go into one step, with the removals first, so
    // camera and target change together.
    auto* step = new GeneralCommand;
    RemoveKeysBetween(*step, cameraTrack, S, E);
    if (target)
        RemoveKeysBetween(*step, target->get_position_track(), S, E);
    // The road's placement is read once, as it is now, and used for all keys.
    const Matrix3D R = road->make_global();
    auto* cameraParent = g_cast<G3D_Object>(camera.get_owner());
    auto* targetParent = target ? g_cast<G3D_Object>(target->get_owner()) : nullptr;
    // The track holds the camera's shift; its projection centre lies this
    // far from it in the parent's frame.
    const Matrix3D parentNow = cameraParent ? cameraParent->make_global() : Matrix3D::gHI;
    // If the centre is at (0, 0, 7) in the parent's frame and the shift vector is (0, 0, 5), the
    // offset is (0, 0, 2); a path point (10, 0, 7) is then keyed as (10, 0, 5) and puts the centre
    // on the path.
    const Vector3D centreOffset =
        parentNow.inversed() * camera.get_center() - camera.get_shift_vector();
    for (const Key& key : keys)
    {
        // Parents may be animated, so their matrices are taken at the key's own frame and not at
        // the current one. Without a parent the identity leaves the point in scene coordinates.
        Matrix3D toCamera = Matrix3D::gHI, toTarget = Matrix3D::gHI;
        if (cameraParent)
            toCamera = G3DTools::MakeGlobalForFrame(cameraParent, key.frame).inversed();
        if (targetParent)
            toTarget = G3DTools::MakeGlobalForFrame(targetParent, key.frame).inversed();
        // Read from the right: the road's frame to the scene, the scene to the parent's frame,
        // then from the projection centre to the stored shift. The target's key needs no such last
        // step.
        step->insert(new SetKeyCommand(&cameraTrack,
                                       new GVector3DAnimatableParameter(
                                           key.frame, (toCamera * R) * key.camera - centreOffset)));
        if (target)
            step->insert(new SetKeyCommand(
                &target->get_position_track(),
                new GVector3DAnimatableParameter(key.frame, (toTarget * R) * key.target)));
    }
    if (!step->Do())
        return false;
    // Listeners are told only after the whole step has run, so they see the finished tracks; a
    // step that fails returns before any notice.
    TellChanged(cameraTrack);
    if (target)
        TellChanged(target->get_position_track());
    if (animator.m_use_vista_points)
    {
        // A vista point that is not a TessinVistaPoint is passed over, and the keys just set then
        // stand as they are.
        if (auto* first = g_cast<TessinVistaPoint>(road->get_vista_point_at(0)))
            first->set_keyframe_for(&camera, S);
        if (auto* end = g_cast<TessinVistaPoint>(road->get_vista_point_at(-1)))
            end->set_keyframe_for(&camera, E);
    }
    // Camera and target are sent to the current frame again, since their tracks have just changed
    // under them. Without a movie controller frame 0 stands in.
    const long now = MovieController::Get() ? MovieController::Get()->getCurrentFrame() : 0;
    MovieController::GuardedGoToFrame(camera, now, GAnimationTrack::first_field);
    if (target)
        MovieController::GuardedGoToFrame(*target, now, GAnimationTrack::first_field);
    return true;
}

// ---------------------------------------------------------------- the collision detector

CameraCollisionDetector* CameraCollisionDetectorHandler::detector() const
{
    return g_cast<CameraCollisionDetector>(get_object());
}

void CameraCollisionDetectorHandler::set_object(GObject* object)
{
    // An object of another kind is ignored and the detector already held stays, unlike in the road
    // handlers, which store null.
    if (auto* d = g_cast<CameraCollisionDetector>(object))
        GEditorHandler::set_object(d);
}

PEPage* CameraCollisionDetectorHandler::get_editor(CWnd* parent)
{
    auto* page = new LandingHandlerDlg(this, parent);
    // The page comes from a dialog shared with other uses, created from this module's resources.
    // On failure it is deleted here, so the caller receives either a working page or null.
    if (!page->Create(g_hAppModule, IDD_LANDING, parent))
    {
        delete page;
        return nullptr;
    }
    page->m_nIDHelp = IDH_COLLISION_DETECTOR;
    return page;
}

void CameraCollisionDetectorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<LandingHandlerDlg*>(&base);
    CameraCollisionDetector* d = detector();
    if (!page || !d)
        return;
    // The shared dialog is adapted to this modifier: its height edit is made visible and its label
    // is replaced by the text for a height above the selected surfaces.
    if (CWnd* height = page->GetDlgItem(IDC_LANDING_HEIGHT))
        height->ShowWindow(SW_SHOW);
    GString label;
    label.loadString(g_hAppModule, IDS_HEIGHT_ABOVE_SELECTED);
    if (CWnd* text = page->GetDlgItem(IDC_LANDING_LABEL))
        text->SetWindowText(label.c_str());
    // The detector's meshes are marked before the lists are updated, and the height is set before
    // UpdateData, which copies it to the edit.
    page->select(LandsCollection(d->get_detector().get_meshes()));
    page->update_all();
    page->height_above_zero = d->get_HeightAboveSurface();
    page->UpdateData(FALSE);
}

int CameraCollisionDetectorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<LandingHandlerDlg*>(&base);
    CameraCollisionDetector* d = detector();
    if (!page || !d || !GEditorHandler::get_data(base))
        return 0;
    // The page's call-backs are off while the detector and its meshes change, so the page does not
    // react to its own edit. They come back on before returning; the early exit above happens
    // before they are switched off.
    page->unregister_callbacks();
    d->set_HeightAboveSurface(page->height_above_zero.get());
    // The remembered jump belongs to the old height and surfaces, so it is reset along with them.
    d->setOldJump(0);
    LandsCollection chosen;
    page->collect_selection(chosen);
    // The selection replaces the detector's whole mesh list, so a surface that is no longer marked
    // drops out.
    d->get_detector().copy_from(chosen.meshes());
    page->register_callbacks();
    return 1;
}

void CameraCollisionDetectorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<LandingHandlerDlg*>(&base);
    CameraCollisionDetector* d = detector();
    // The height is the one animated value on this page, so only its edit is paired with a track.
    if (page && d)
        if (CWnd* edit = page->GetDlgItem(IDC_LANDING_HEIGHT))
            page->wnd_track_pair(*edit, d->height_track());
}

void CameraCollisionDetectorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    CameraCollisionDetector* d = detector();
    if (!tracks || !d)
        return;
    GString name;
    name.loadString(g_hAppModule, IDS_CURVE_HEIGHT_ABOVE_SURFACE);
    // The curve takes its limits from the dialog's constants, so curve and page allow the same
    // heights; the factor 1 shows the track's value unscaled.
    tracks->append(
        new TrackServiceItem(&d->height_track(),
                             new SUSDoubleTrackDivider(LandingHandlerDlg::kMinHeight,
                                                       LandingHandlerDlg::kMaxHeight, 1, 0),
                             name, GCurveEditor::getDColor()));
}
