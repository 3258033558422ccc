/*
 * Edits one key of a trajectory at a time. set_data copies the editor's current key into the page,
 * loads the dialog and stores a snapshot of the edits. A later loss of focus sets a pending flag,
 * and the page's idle passes the work to get_data, which compares a fresh snapshot with the stored
 * one, writes the changed values into the shown key and moves the editor to the typed key. The
 * ViewRefreshed callback reloads a visible page whose track it names. Accept and Cancel both end
 * in end_edit, which condemns the editor and selects the object again.
 */
#include "app/object_nodes/VTEHandler.h"

#include "animation/GVector3DAnimation.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/viewports/SelectionCommands.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/module/Scene3DMeta.h"

namespace
{
const GEditorRegistrator gTrackEditorRegistration(&VTEHandler::gMetaClass_,
                                                  &VectorTrackEditor::gMetaClass_);

// False for -1, the value that stands for no key, and for any index when the track is empty. With
// 3 keys, 0 to 2 pass and 3 does not.
bool KeyInside(int index, int count)
{
    return index >= 0 && index < count;
}
} // namespace

// ---- the shared edits --------------------------------------------------------------------------

void VectorTrackEdits::bind_edits(CDataExchange* dx)
{
    DDX_Control(dx, IDC_VT_Z, m_zEdit);
    DDX_Control(dx, IDC_VT_Y, m_yEdit);
    DDX_Control(dx, IDC_VT_X, m_xEdit);
    DDX_Control(dx, IDC_VT_KEY, m_keyEdit);
    DDX_Control(dx, IDC_VT_EASE_TO, m_easeToEdit);
    DDX_Control(dx, IDC_VT_EASE_FROM, m_easeFromEdit);
    DDX_Control(dx, IDC_VT_TENSION, m_tensionEdit);
    DDX_Control(dx, IDC_VT_CONTINUITY, m_continuityEdit);
    DDX_Control(dx, IDC_VT_BIAS, m_biasEdit);
}

void VectorTrackEdits::enable_tcb(GAnimationTrack* track, bool shown)
{
    // The cast also gives null for a null track, so a page without a handler simply gets the three
    // edits disabled.
    auto* vectors = dynamic_cast<GVector3DAnimationTrack*>(track);
    const bool tcb =
        shown && vectors &&
        dynamic_cast<GHermitSplineVector3DInterpolator*>(vectors->get_interpolator()) != nullptr;
    for (CWnd* edit : {&m_tensionEdit, &m_continuityEdit, &m_biasEdit})
        edit->EnableWindow(tcb);
}

void TrackOfCaption(CString& caption, G3D_Object* object)
{
    if (!object)
        return;
    CString format;
    format.LoadString(IDS_TRACK_OF);
    const char* label = object->get_label();
    caption.Format(format, label ? label : "");
}

// ---- VectorTrackPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VectorTrackPage, PEPage)

BEGIN_MESSAGE_MAP(VectorTrackPage, PEPage)
ON_EN_KILLFOCUS(IDC_VT_KEY, OnKeyKillFocus)
ON_EN_KILLFOCUS(IDC_VT_BIAS, OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_VT_CONTINUITY, OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_VT_EASE_FROM, OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_VT_EASE_TO, OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_VT_TENSION, OnFieldKillFocus)
END_MESSAGE_MAP()

VectorTrackPage::VectorTrackPage(CWnd* parent) : PEPage(IDD_VECTOR_TRACK, parent)
{
    // The page itself is the callback's data. The destructor must unregister with the same reason,
    // function and pointer, or the callback would reach a destroyed page.
    VectorTrackEditor::RegisterCallback(VectorTrackEditor::ViewRefreshed, &EditorCall, this);
}

VectorTrackPage::~VectorTrackPage()
{
    VectorTrackEditor::UnRegisterCallback(VectorTrackEditor::ViewRefreshed, &EditorCall, this);
}

void VectorTrackPage::EditorCall(GCallBackReason, void* info, void* data)
{
    auto* page = static_cast<VectorTrackPage*>(data);
    VTEHandler* handler = page->page_handler();
    // The callback reaches every registered page, so the track in info tells whether this one is
    // meant. Pages without a window or hidden ones are skipped.
    if (!handler || info != handler->get_track())
        return;
    if (page->GetSafeHwnd() && page->IsWindowVisible())
        handler->set_data(*page);
}

void VectorTrackPage::set_page_handler(VTEHandler* handler)
{
    m_handler = handler;
}

VTEHandler* VectorTrackPage::page_handler() const
{
    return m_handler.get();
}

GAnimationTrack* VectorTrackPage::get_active_track(CWnd*)
{
    VTEHandler* handler = page_handler();
    return handler ? handler->get_track() : nullptr;
}

void VectorTrackPage::take_snapshot(CWndValueList& out)
{
    // The order of this list fixes the places that SnapshotIndex names, and get_data looks values
    // up by those places. A new edit needs the same position in both. The frame is shown on the
    // page but is not part of the snapshot.
    CWndList edits;
    for (CWnd* edit : {&m_keyEdit, &m_xEdit, &m_yEdit, &m_zEdit, &m_tensionEdit, &m_continuityEdit,
                       &m_biasEdit, &m_easeToEdit, &m_easeFromEdit})
        edits.insert(edit);
    out.get_values(edits);
}

void VectorTrackPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    bind_edits(dx);
    DDX_Text(dx, IDC_VT_KEY, m_key);
    DDX_Text(dx, IDC_VT_FRAME, m_frame);
    DDX_Double(dx, IDC_VT_X, m_x);
    DDX_Double(dx, IDC_VT_Y, m_y);
    DDX_Double(dx, IDC_VT_Z, m_z);
    DDX_Double(dx, IDC_VT_TENSION, m_tension);
    DDX_Double(dx, IDC_VT_CONTINUITY, m_continuity);
    DDX_Double(dx, IDC_VT_BIAS, m_bias);
    DDX_Double(dx, IDC_VT_EASE_TO, m_easeTo);
    DDX_Double(dx, IDC_VT_EASE_FROM, m_easeFrom);
    // What follows applies to loading alone; saving leaves the enabled state as it is.
    if (dx->m_bSaveAndValidate)
        return;
    const bool shown = m_shownKey >= 0;
    // Every direct child is switched first and the TCB edits are narrowed afterwards. In the
    // opposite order this loop would enable them again on a track without Hermite interpolation.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->EnableWindow(shown);
    enable_tcb(get_active_track(nullptr), shown);
}

void VectorTrackPage::focus_left(bool keyOnly)
{
    if (!page_handler())
        return;
    // Several edits may lose the focus before the next idle, and one value field among them is
    // enough to force the apply. X and then the key leaves m_keyOnly false; the key and then X
    // turns it from true to false. Only a fresh pending apply can set it to true.
    if (!m_applyPending || m_keyOnly)
        m_keyOnly = keyOnly;
    m_applyPending = true;
}

void VectorTrackPage::OnKeyKillFocus()
{
    focus_left(true);
}

void VectorTrackPage::OnFieldKillFocus()
{
    focus_left(false);
}

void VectorTrackPage::idle()
{
    PEPage::idle();
    VTEHandler* handler = page_handler();
    if (!m_applyPending || !handler)
        return;
    // Cleared before the work, so the early return below also uses up the request, and a focus
    // loss during the apply can raise a new one.
    m_applyPending = false;
    // Passing through the key field without changing it must not trigger an apply. An empty stored
    // list, as before the first set_data, offers nothing to compare with, so the apply goes ahead.
    if (m_keyOnly && m_stored.getCount() > SnapKey)
    {
        CWndValue key;
        key.get_value(&m_keyEdit);
        if (key == m_stored.at(SnapKey))
            return;
    }
    handler->get_data(*this);
}

// ---- VTEHandler --------------------------------------------------------------------------------

G_IMPLEMENT_META(VTEHandler, ModifyObjectHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(VTEHandler, ModifyObjectHandler)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdate3DOCopy)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DELETE, OnUpdate3DODelete)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdatePositionTrackEdit)
ON_COMMAND(ID_MANIP_ACCEPT, OnAcceptEdit)
ON_COMMAND(ID_MANIP_CANCEL, OnCancelEdit)
END_MESSAGE_MAP()

VectorTrackEditor* VTEHandler::get_object()
{
    return g_cast<VectorTrackEditor>(GEditorHandler::get_object());
}

VectorEditTrack* VTEHandler::get_track()
{
    VectorTrackEditor* editor = get_object();
    return editor ? &editor->get_edit_track() : nullptr;
}

PEPage* VTEHandler::get_editor(CWnd* parent)
{
    // The page is handed to the caller only once its window exists; after a failed Create it is
    // deleted here and the caller gets null.
    auto* page = new VectorTrackPage(parent);
    if (!page->Create(g_hAppModule, IDD_VECTOR_TRACK, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void VTEHandler::set_object(GObject* object)
{
    // An object of another type becomes null here, so the handler then holds no editor, and the
    // current track is left as it was.
    auto* editor = g_cast<VectorTrackEditor>(object);
    GEditorHandler::set_object(editor);
    if (editor)
        PEPage::SetCurrentTrack(&editor->get_edit_track(), false);
}

void VTEHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<VectorTrackPage*>(&base);
    if (!page)
        return;
    VectorTrackEditor* editor = get_object();
    VectorEditTrack* track = get_track();
    // m_shownKey remembers which key the values belong to, while m_key is bound to the key field
    // and changes when the user types. Both start equal, at -1 without an editor.
    page->m_shownKey = page->m_key = editor ? int(editor->get_current_key()) : -1;
    page->m_keyCount = track ? int(track->getCount()) : 0;
    // The index is checked against the count before key_at is called. If it lies outside, key is
    // null and every value below is shown as 0.
    auto* key = track && KeyInside(page->m_shownKey, page->m_keyCount)
                    ? static_cast<GVector3DAnimatableParameter*>(track->key_at(page->m_shownKey))
                    : nullptr;
    page->m_easeTo = key ? key->ease_to : 0;
    page->m_easeFrom = key ? key->ease_from : 0;
    page->m_tension = key ? key->tension : 0;
    page->m_continuity = key ? key->continuity : 0;
    page->m_bias = key ? key->bias : 0;
    page->m_x = key ? key->value.x : 0;
    page->m_y = key ? key->value.y : 0;
    page->m_z = key ? key->value.z : 0;
    page->m_frame = key ? int(key->frame) : 0;
    // The page knows its handler before it loads: the TCB edits ask the
    // handler's track.
    page->set_page_handler(this);
    GEditorHandler::set_data(*page);
    // The snapshot has to follow the load, since it reads the edits themselves. It becomes the
    // state that get_data and idle compare against, and a focus loss noted before the reload is
    // dropped with it.
    page->take_snapshot(page->m_stored);
    page->m_applyPending = false;
}

int VTEHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<VectorTrackPage*>(&base);
    VectorTrackEditor* editor = get_object();
    VectorEditTrack* track = get_track();
    // The base call stands last in the test, so it runs only when the page, the editor and the
    // track are all there. If it returns 0, the track stays untouched.
    if (!page || !editor || !track || !GEditorHandler::get_data(*page))
        return 0;
    CWndValueList now;
    page->take_snapshot(now);
    // A place absent from either list counts as changed, so with no stored snapshot every value is
    // written. Otherwise an untouched edit leaves the key's own number alone instead of replacing
    // it with the one read from the dialog.
    const auto changed = [&](int i)
    {
        return i >= now.getCount() || i >= page->m_stored.getCount() ||
               now.at(i) != page->m_stored.at(i);
    };
    // The values go to the key that was shown, not to the one just typed. If key 2 is shown and
    // the user changes X and types 5, the new X lands in key 2 and then key 5 becomes current.
    if (KeyInside(page->m_shownKey, int(track->getCount())))
    {
        auto& key = *static_cast<GVector3DAnimatableParameter*>(track->key_at(page->m_shownKey));
        using P = VectorTrackPage;
        if (changed(P::SnapX))
            key.value.x = page->m_x.get();
        if (changed(P::SnapY))
            key.value.y = page->m_y.get();
        if (changed(P::SnapZ))
            key.value.z = page->m_z.get();
        if (changed(P::SnapTension))
            key.tension = page->m_tension.get();
        if (changed(P::SnapContinuity))
            key.continuity = page->m_continuity.get();
        if (changed(P::SnapBias))
            key.bias = page->m_bias.get();
        if (changed(P::SnapEaseTo))
            key.ease_to = page->m_easeTo.get();
        if (changed(P::SnapEaseFrom))
            key.ease_from = page->m_easeFrom.get();
    }
    // A typed number outside the track is ignored and the current key stays: with 4 keys, 4 or -1
    // has no effect.
    if (KeyInside(page->m_key, int(track->getCount())))
        editor->set_current_key(page->m_key);
    // Any differing edit raises the callback, the key field included. The track goes along as the
    // info by which a listener can tell whose keys are meant.
    if (now != page->m_stored)
        VectorTrackEditor::EvokeCallback(VectorTrackEditor::KeysMoved, track);
    return 1;
}

void VTEHandler::modify_caption(CString& caption)
{
    VectorTrackEditor* editor = get_object();
    // The caption names the object whose path is edited, not the editor that this handler holds.
    TrackOfCaption(caption, editor ? editor->get_object() : nullptr);
}

Manipulator* VTEHandler::construct_Manip(G3D_Object* object)
{
    return new ObjectDraw_Manipulator(object, false);
}

// Duplicate, Delete and the start of a trajectory edit stay greyed on this node; the way out of
// the running edit is Accept or Cancel.
void VTEHandler::OnUpdate3DOCopy(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void VTEHandler::OnUpdate3DODelete(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void VTEHandler::OnUpdatePositionTrackEdit(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void VTEHandler::end_edit(bool accept)
{
    VectorTrackEditor* editor = get_object();
    if (!editor)
        return;
    // Fetched before the editor is condemned, because the selection below still needs the object.
    // Applying must also come before condemn, while the edited path is still at hand.
    G3D_Object* object = editor->get_object();
    if (accept)
        editor->apply_modification_to_object();
    editor->condemn();
    Manipulator::SelectWithOwners(object);
    // Scene objects keep no current child: the object selector makes the
    // selection that the views and the property editor follow.
    if (object)
    {
        auto* select = new SelectionCommand;
        select->Set(object, SelectionCommand::NewSelection);
        select->Do();
    }
}

void VTEHandler::OnAcceptEdit()
{
    end_edit(true);
}

void VTEHandler::OnCancelEdit()
{
    end_edit(false);
}

// ---- ObjectDraw_Manipulator --------------------------------------------------------------------

G_IMPLEMENT_RTTI2(ObjectDraw_Manipulator, Manipulator, GAnimatableObject)
const GMetaClass ObjectDraw_Manipulator::gMetaClass_(&g_hAppModule,
                                                     ObjectDraw_Manipulator::gTypeInfo_,
                                                     "ObjectDraw_Manipulator",
                                                     &G3DStreamBuilder<ObjectDraw_Manipulator>,
                                                     &GDefaultDestroyer<ObjectDraw_Manipulator>,
                                                     &Manipulator::gMetaClass_);
const GMetaClass* ObjectDraw_Manipulator::getMetaClass() const
{
    return &gMetaClass_;
}

void ObjectDraw_Manipulator::draw(GRenderer& renderer, RendererType type)
{
    Manipulator::draw(renderer, type);
    G3D_Object* object = get_object();
    if (!object)
        return;
    auto* path = g_cast<VectorTrackEditor>(object);
    // The path's own intensity is kept and put back after the draw, so the dimming lasts for this
    // one call. A path at 200 is drawn at 128 and is at 200 again afterwards. Other objects are
    // drawn as they are.
    const unsigned char intensity = path ? path->draw_intensity() : 0;
    if (path)
        path->draw_intensity(kDimmedPath);
    object->draw(renderer, type);
    if (path)
        path->draw_intensity(intensity);
}
