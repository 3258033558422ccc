/*
 * Moves one key of a trajectory line between the line's location track and a property page. The
 * handler's set_data fills the page from the line's current key, OnKeyChanged follows the index
 * while it is typed, and get_data compares the page with the key, writes the differences and
 * records them as a command. The page shows world positions while the track stores owner-local
 * values, so get_data converts on the way back. The line's current key is the state both classes
 * share, and the page reaches the track only through its handler.
 */
#include "plugins/Spinecraft/TrajectoryPage.h"

#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "animation/GVector3DAnimation.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/ActionToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/editing/VectorTrackEditor.h"

#include <cmath>
#include <memory>

namespace
{
const GEditorRegistrator gTrajectoryPages(&TrajectoryEditorHandler::gMetaClass_,
                                          &TrackSkeleton::gMetaClass_);

// load_toolbar asks for the bar by the same id that gTrajectoryBarImages is declared with, so the
// two must stay equal.
constexpr unsigned kToolBarId = 7;
constexpr unsigned kToolBarBitmapId = 111;
constexpr int kToolBarImageWidth = 16, kToolBarImageHeight = 15;
// An action strip: its pictures go to the three actions it names.
GToolBarIL gTrajectoryBarImages(&g_hSpinecraftModule, kToolBarId,
                                GToolBarImages(kToolBarImageWidth, kToolBarImageHeight,
                                               kToolBarBitmapId),
                                true, GActionToolBarLoader::kActionStripKey);

/// The largest key index the key edit takes.
constexpr double kLastKeyIndex = 100000;
/// How far a typed position may lie from the key's before it counts as moved.
constexpr double kPositionTolerance = 0.00001;

bool KeyInside(int index, long count)
{
    return index >= 0 && index < count;
}

// Null stands for "no such key", which covers -1 and an empty track as well as an index past the
// end. The cast relies on the track holding vector keys.
GVector3DAnimatableParameter* KeyOf(GVector3DAnimationTrack& track, int index)
{
    return KeyInside(index, track.getCount())
               ? static_cast<GVector3DAnimatableParameter*>(track.key_at(index))
               : nullptr;
}
} // namespace

// ---- the page ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(TrajectoryPage, PEPage)

BEGIN_MESSAGE_MAP(TrajectoryPage, PEPage)
ON_EN_CHANGE(IDC_VT_KEY, OnKeyChanged)
END_MESSAGE_MAP()

TrajectoryPage::TrajectoryPage(CWnd* parent) : PEPage(IDD_VECTOR_TRACK, parent) {}

TrajectoryPage::~TrajectoryPage() = default;

void TrajectoryPage::set_page_handler(TrajectoryEditorHandler* handler)
{
    m_handler = handler;
}

TrajectoryEditorHandler* TrajectoryPage::page_handler() const
{
    return m_handler.get();
}

GAnimationTrack* TrajectoryPage::get_active_track(CWnd*)
{
    TrajectoryEditorHandler* handler = page_handler();
    TrackSkeleton* line = handler ? handler->get_track_skeleton() : nullptr;
    return line ? line->get_track() : nullptr;
}

void TrajectoryPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    bind_edits(dx);
    DDX_Double(dx, IDC_VT_BIAS, m_bias);
    DDX_Double(dx, IDC_VT_CONTINUITY, m_continuity);
    DDX_Double(dx, IDC_VT_EASE_FROM, m_easeFrom);
    DDX_Double(dx, IDC_VT_EASE_TO, m_easeTo);
    DDX_Text(dx, IDC_VT_FRAME, m_frame);
    DDX_Double(dx, IDC_VT_KEY, m_key);
    // The range check belongs directly after the transfer of the key field, and only when saving.
    // Its upper bound is fixed and does not depend on the track; get_data tests the index against
    // the real key count.
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxNumEdit(dx, m_keyEdit, 0, kLastKeyIndex);
    DDX_Double(dx, IDC_VT_TENSION, m_tension);
    DDX_Double(dx, IDC_VT_X, m_x);
    DDX_Double(dx, IDC_VT_Y, m_y);
    DDX_Double(dx, IDC_VT_Z, m_z);
    if (dx->m_bSaveAndValidate)
        return;
    EnableWindow(m_currentKey >= 0);
    // Without a track the edits stay as they are.
    if (GAnimationTrack* track = get_active_track(nullptr))
        enable_tcb(track, true);
}

void TrajectoryPage::OnKeyChanged()
{
    TrajectoryEditorHandler* handler = page_handler();
    TrackSkeleton* line = handler ? handler->get_track_skeleton() : nullptr;
    GVector3DAnimationTrack* track = line ? line->get_track() : nullptr;
    // The edit also reports changes made by code, so this can run before the page has a handler or
    // the edit has a window.
    if (!track || !m_keyEdit.GetSafeHwnd())
        return;
    // The typed number is cut to a whole index, so 2.7 means key 2. On a track of 5 keys, 12 is
    // replaced by 4, and the nested call then shows key 4. On an empty track the replacement is
    // -1, for which KeyOf gives null.
    const int i = int(GNumEdit::get_double(m_keyEdit));
    if (i >= track->getCount())
    {
        // Setting the text calls this again with the last index.
        GNumEdit::set_double(m_keyEdit, double(track->getCount() - 1));
        return;
    }
    GVector3DAnimatableParameter* key = KeyOf(*track, i);
    if (!key)
        return;
    line->set_current_key(i);
    m_frame = key->frame;
    SetDlgItemInt(IDC_VT_FRAME, UINT(m_frame), TRUE);
    const Vector3D p = line->get_world_pos(key->frame);
    m_x = p.x;
    m_y = p.y;
    m_z = p.z;
    for (auto [edit, value] : {std::pair{&m_xEdit, p.x}, {&m_yEdit, p.y}, {&m_zEdit, p.z}})
        GNumEdit::set_double(*edit, value);
}

// ---- the handler ------------------------------------------------------------------------------

G_IMPLEMENT_META(TrajectoryEditorHandler, GEditorHandler, &g_hSpinecraftModule)

BEGIN_MESSAGE_MAP(TrajectoryEditorHandler, GEditorHandler)
END_MESSAGE_MAP()

TrackSkeleton* TrajectoryEditorHandler::get_track_skeleton()
{
    GObject* object = GEditorHandler::get_object();
    return object ? g_cast<TrackSkeleton>(object) : nullptr;
}

void TrajectoryEditorHandler::set_object(GObject* object)
{
    // Any other object, or null, is ignored and leaves the handler's previous object in place.
    auto* line = object ? g_cast<TrackSkeleton>(object) : nullptr;
    if (!line)
        return;
    GEditorHandler::set_object(line);
    PEPage::SetCurrentTrack(line->get_track(), false);
}

PEPage* TrajectoryEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new TrajectoryPage(parent);
    if (!page->Create(g_hAppModule, IDD_VECTOR_TRACK, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void TrajectoryEditorHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(Spinecraft::Module(), kToolBarId, 0);
}

void TrajectoryEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<TrajectoryPage*>(&base);
    TrackSkeleton* line = get_track_skeleton();
    GVector3DAnimationTrack* track = line ? line->get_track() : nullptr;
    if (!page || !track)
        return;
    const int k = line->get_current_key();
    page->m_key = k;
    page->m_currentKey = k;
    page->m_keyCount = int(track->getCount());
    // With no key at the current index, say -1, the page gets zeros and a key count of 0, while
    // m_frame keeps its old value.
    GVector3DAnimatableParameter* key = KeyOf(*track, k);
    const Vector3D p = key ? line->get_world_pos(key->frame) : Vector3D(0, 0, 0);
    page->m_bias = key ? key->bias : 0;
    page->m_continuity = key ? key->continuity : 0;
    page->m_easeFrom = key ? key->ease_from : 0;
    page->m_easeTo = key ? key->ease_to : 0;
    page->m_tension = key ? key->tension : 0;
    page->m_x = p.x;
    page->m_y = p.y;
    page->m_z = p.z;
    if (key)
        page->m_frame = key->frame;
    else
        page->m_keyCount = 0;
    // The handler is known before the edits load: the TCB edits ask its track.
    page->set_page_handler(this);
    GEditorHandler::set_data(*page);
    // The null key marks this as a display notice: the trajectory editor's TrackChanged returns on
    // it, so filling the page rebuilds no line.
    GAnimationTrack::Reason_BaseInfo shown{track, nullptr};
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &shown);
}

int TrajectoryEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<TrajectoryPage*>(&base);
    TrackSkeleton* line = get_track_skeleton();
    GVector3DAnimationTrack* track = line ? line->get_track() : nullptr;
    if (!page || !track || !GEditorHandler::get_data(*page))
        return 0;
    GVector3DAnimationTrack before;
    // The copy must be taken before any key field is written, since the edit below changes the
    // live track and undo needs the old values.
    VectorEditTrack::FullTrackCopy(&before, track);
    const int index = int(page->m_key.get());
    bool changed = false;
    if (GVector3DAnimatableParameter* key = KeyOf(*track, index))
    {
        const Vector3D p = line->get_world_pos(key->frame);
        const Vector3D typed(page->m_x.get(), page->m_y.get(), page->m_z.get());
        // The spline settings are compared exactly, but the position has a tolerance because it is
        // computed from the track and then passes through the text of the edits. A shown 12.5 that
        // comes back as 12.500004 differs by 0.000004, less than 0.00001, and is no change.
        changed = key->bias != page->m_bias.get() || key->continuity != page->m_continuity.get() ||
                  key->ease_from != page->m_easeFrom.get() ||
                  key->ease_to != page->m_easeTo.get() || key->tension != page->m_tension.get() ||
                  std::fabs(p.x - typed.x) > kPositionTolerance ||
                  std::fabs(p.y - typed.y) > kPositionTolerance ||
                  std::fabs(p.z - typed.z) > kPositionTolerance;
        if (changed)
        {
            key->bias = page->m_bias.get();
            key->continuity = page->m_continuity.get();
            key->ease_from = page->m_easeFrom.get();
            key->ease_to = page->m_easeTo.get();
            key->tension = page->m_tension.get();
            // The typed point is in world space; the transform at the key's own frame takes it to
            // the local space in which the track stores its values.
            key->value = line->get_owner_local(key->frame) * typed;
        }
    }
    // The line's current key is set before the command reads it back, so undo and redo return to
    // the key that was edited.
    if (KeyInside(index, track->getCount()))
        line->set_current_key(index);
    if (changed)
    {
        // The live track already holds the edit and is passed as the after state. The local copy
        // ends with this call, while the command has before and after tracks of its own as
        // members.
        auto* command = new ChangeTrajectoryCommand(line, track, &before);
        command->set_current_key(line->get_current_key());
        command->Do();
        line->show_current_frame();
    }
    return 1;
}

void TrajectoryEditorHandler::modify_caption(CString& caption)
{
    TrackSkeleton* line = get_track_skeleton();
    TrackOfCaption(caption, line ? line->get_object() : nullptr);
}
