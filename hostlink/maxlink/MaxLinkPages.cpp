#include "hostlink/maxlink/MaxLinkPages.h"

#include "hostlink/maxlink/MaxExportLights.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/mix/MixObjects.h"

#include "app/AppResource.h"
#include "app/commands/GeneralCommand.h"
#include "app/editor/PropertiesEditor.h"
#include "platform/mfc/afxdlg.h"

#include <algorithm>

G_IMPLEMENT_META(MaxInterfaceObjectHandler, ModifyObjectHandler, &g_hMaxLinkCore)
G_IMPLEMENT_META(MRVRenderingHandler, GEditorHandler, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxObjectsHandler, GEditorHandler, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxObjectListHandler, GEditorHandler, &g_hMaxLinkCore)

namespace
{
/// The object-list types of the four kinds.
constexpr int kListTypes[] = {mix::kTypeCamera, mix::kTypeUniLight, mix::kTypeMesh, 0x20009};
constexpr const char* kKindCaptions[] = {"MAX Cameras", "MAX Lights", "MAX Meshes", "MAX Gizmos"};
/// The update mask of an insertion.
constexpr unsigned long kInsertMask = 0x303D;

const GEditorRegistrator gInterfaceEditor(&MaxInterfaceObjectHandler::gMetaClass_,
                                          &MRV_MAX::MaxInterfaceObject::gMetaClass_);

MRV_MAX::MaxInterfaceObject* InterfaceOf(const GEditorHandler& handler)
{
    return dynamic_cast<MRV_MAX::MaxInterfaceObject*>(handler.get_object());
}

bool Connected()
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    return link && link->PartnerWindow();
}

MaxLinkPage* MakePage(unsigned id, CWnd* parent)
{
    auto* page = new MaxLinkPage(id, parent);
    if (!page->Create(MrvMaxModule::Instance(), id, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

CListBox* OfferList(PEPage& page)
{
    auto* own = dynamic_cast<MaxLinkPage*>(&page);
    return own ? own->offer_list() : nullptr;
}

CreateMaxObjectCommand* CreationOf(int kind)
{
    switch (kind)
    {
    case MaxObject::kCamera:
        return new CreateMaxCameraCommand;
    case MaxObject::kLight:
        return new CreateMaxUniformLightCommand;
    case MaxObject::kMesh:
        return new CreateMaxMeshCommand;
    case MaxObject::kGizmo:
        return new CreateMaxGizmoCommand;
    default:
        return nullptr;
    }
}
} // namespace

void NameFromTable(const GEditorHandler& handler, CString& caption)
{
    const std::string name = MrvMaxModule::NameOf(handler.getMetaClass()->getName());
    if (!name.empty())
        caption = name.c_str();
}

BOOL MaxLinkPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && clicked)
    {
        clicked(int(LOWORD(wParam)));
        return TRUE;
    }
    return PEPage::OnCommand(wParam, lParam);
}

void MaxLinkPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_Bound && GetDlgItem(IDC_MAX_OFFER_LIST))
    {
        DDX_Control(dx, IDC_MAX_OFFER_LIST, m_List);
        m_Bound = true;
    }
}

// ---- the interface object -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(MaxInterfaceObjectHandler, ModifyObjectHandler)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateDisabled)
END_MESSAGE_MAP()

MaxInterfaceObjectHandler::MaxInterfaceObjectHandler() : GIdler(false)
{
    MrvMaxInterface::AttachConnectionCallback(MrvMaxInterface::kConnectedOnMainThread,
                                              &ConnectionChanged, this);
    MrvMaxInterface::AttachConnectionCallback(MrvMaxInterface::kDisconnectedOnMainThread,
                                              &ConnectionChanged, this);
}

MaxInterfaceObjectHandler::~MaxInterfaceObjectHandler()
{
    MrvMaxInterface::DetachConnectionCallback(MrvMaxInterface::kConnectedOnMainThread,
                                              &ConnectionChanged, this);
    MrvMaxInterface::DetachConnectionCallback(MrvMaxInterface::kDisconnectedOnMainThread,
                                              &ConnectionChanged, this);
}

unsigned MaxInterfaceObjectHandler::page_id() const
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !get_object() || link->GetLinkObject() != get_object())
        return IDD_MAX_SECOND_OBJECT;
    return Connected() ? IDD_MAX_CONNECTED : IDD_MAX_NOT_CONNECTED;
}

PEPage* MaxInterfaceObjectHandler::get_editor(CWnd* parent)
{
    return MakePage(page_id(), parent);
}

void MaxInterfaceObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (page_id() != IDD_MAX_CONNECTED)
        return;
    GEditorHandler* nodes[] = {new MRVRenderingHandler, new MaxObjectsHandler,
                               new MaxExportLightsHandler};
    for (GEditorHandler* node : nodes)
    {
        node->set_object(get_object());
        children.insert(node);
    }
}

CString MaxInterfaceObjectHandler::get_caption()
{
    return MrvMaxModule::NameOf("MaxInterfaceObjectHandler").c_str();
}

void MaxInterfaceObjectHandler::OnUpdateDisabled(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void MaxInterfaceObjectHandler::ConnectionChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<MaxInterfaceObjectHandler*>(data);
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    if (!info || !editor || !self->get_object() ||
        editor->get_current_object() != self->get_object())
        return;
    self->m_Refresh = true;
    self->allow_idle(true);
}

void MaxInterfaceObjectHandler::idle()
{
    allow_idle(false);
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    if (!m_Refresh || !editor)
        return;
    m_Refresh = false;
    GPointer self(this);
    editor->set_new_object(editor->get_current_object(), false, true);
    if (self.get())
        condemn();
}

// ---- preferences --------------------------------------------------------------------------

PEPage* MRVRenderingHandler::get_editor(CWnd* parent)
{
    MaxLinkPage* page = MakePage(IDD_MAX_PREFERENCES, parent);
    if (page)
        page->clicked = [page](int id)
        {
            if (id == IDC_MAX_RENDER_IN_MAX)
            {
                page->UpdateData(TRUE);
                page->UpdateData(FALSE);
            }
        };
    return page;
}

void MRVRenderingHandler::set_data(PEPage& page)
{
    GEditorHandler::set_data(page);
    MRV_MAX::MaxInterfaceObject* face = InterfaceOf(*this);
    if (!face)
        return;
    page.CheckDlgButton(IDC_MAX_RENDER_IN_MAX, face->render_in_max_allowed() ? 1 : 0);
    const bool box = MaxLinkSettings::DefaultMeshAnimationType() == 0;
    page.CheckRadioButton(IDC_MAX_BOUNDING_BOX, IDC_MAX_STATIC_MESH,
                          box ? IDC_MAX_BOUNDING_BOX : IDC_MAX_STATIC_MESH);
}

int MRVRenderingHandler::get_data(PEPage& page)
{
    if (!GEditorHandler::get_data(page))
        return 0;
    MRV_MAX::MaxInterfaceObject* face = InterfaceOf(*this);
    if (!face)
        return 0;
    face->set_render_in_max(page.IsDlgButtonChecked(IDC_MAX_RENDER_IN_MAX) != 0);
    if (page.IsDlgButtonChecked(IDC_MAX_BOUNDING_BOX))
        MaxLinkSettings::SetDefaultMeshAnimationType(0);
    else if (page.IsDlgButtonChecked(IDC_MAX_STATIC_MESH))
        MaxLinkSettings::SetDefaultMeshAnimationType(1);
    return 1;
}

CString MRVRenderingHandler::get_caption()
{
    return MrvMaxModule::NameOf("MRVRenderingHandler").c_str();
}

// ---- the 3ds Max objects ------------------------------------------------------------------

PEPage* MaxObjectsHandler::get_editor(CWnd* parent)
{
    MaxLinkPage* page = MakePage(IDD_MAX_OBJECTS, parent);
    if (!page)
        return nullptr;
    GPointer object(get_object());
    if (CWnd* update = page->GetDlgItem(IDC_MAX_UPDATE))
        update->EnableWindow(Connected() && object.get() ? TRUE : FALSE);
    page->clicked = [object](int id)
    {
        if (id != IDC_MAX_UPDATE)
            return;
        if (auto* face = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(object.get());
            face && Connected())
            face->update_all_objects();
        AbstractCommand::Execute(GString("RefreshAllViewportsCommand"), true);
    };
    return page;
}

void MaxObjectsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    for (int kind = MaxObject::kCamera; kind <= MaxObject::kGizmo; ++kind)
    {
        auto* list = new MaxObjectListHandler(kind);
        list->set_object(get_object());
        children.insert(list);
    }
}

CString MaxObjectsHandler::get_caption()
{
    return MrvMaxModule::NameOf("MaxObjectsHandler").c_str();
}

// ---- the offer lists ----------------------------------------------------------------------

PEPage* MaxObjectListHandler::get_editor(CWnd* parent)
{
    MaxLinkPage* page = MakePage(IDD_MAX_OBJECT_LIST, parent);
    if (!page)
        return nullptr;
    // The page may outlive its handler in the editor.
    page->clicked = [self = TGPointer<MaxObjectListHandler>(this), page](int id)
    {
        CListBox* list = OfferList(*page);
        switch (id)
        {
        case IDC_MAX_TAG_ALL:
        case IDC_MAX_UNTAG_ALL:
            if (list && list->GetCount() > 0)
                list->SelItemRange(id == IDC_MAX_TAG_ALL, 0, list->GetCount() - 1);
            break;
        case IDC_MAX_UPDATE:
            if (self)
                self->set_data(*page);
            break;
        case IDC_MAX_INSERT:
            if (self)
                self->get_data(*page);
            break;
        default:
            break;
        }
    };
    return page;
}

CString MaxObjectListHandler::get_caption()
{
    return kKindCaptions[std::clamp(m_Kind, 0, 3)];
}

void MaxObjectListHandler::set_data(PEPage& page)
{
    GEditorHandler::set_data(page);
    MRV_MAX::MaxInterfaceObject* face = InterfaceOf(*this);
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    mix::MIX_ObjectList answer;
    mix::FileMapStream* data =
        face && link && link->GetObjectList(kListTypes[std::clamp(m_Kind, 0, 3)])
            ? link->DataStream()
            : nullptr;
    if (data)
        data->Seek(mix::kAnswerOffset, 0);
    if (data && answer.ExtractFrom(*data))
    {
        std::vector<MaxObject*> owned;
        face->collect_objects_of_kind(owned, m_Kind, true);
        m_Items.clear();
        for (auto entry = answer.m_ObjPtrArr.rbegin(); entry != answer.m_ObjPtrArr.rend(); ++entry)
        {
            const std::string name = (*entry)->m_Name ? (*entry)->m_Name.get() : "";
            if (std::any_of(owned.begin(), owned.end(),
                            [&](MaxObject* o) { return o->max_name() == name; }))
                continue;
            MaxOfferItem item;
            item.name = name;
            item.kind = dynamic_cast<const mix::MIX_UniLight*>((*entry)->m_Object.get())
                            ? int(MaxObject::kLight)
                            : m_Kind;
            m_Items.push_back(item);
        }
    }
    show(page);
}

void MaxObjectListHandler::show(PEPage& page)
{
    CListBox* list = OfferList(page);
    if (!list)
        return;
    list->ResetContent();
    for (const MaxOfferItem& item : m_Items)
    {
        const int line = list->AddString(item.name.c_str());
        if (line >= 0 && item.tagged)
            list->SetSel(line, TRUE);
    }
}

void MaxObjectListHandler::take_tags(PEPage& page)
{
    CListBox* list = OfferList(page);
    if (!list || list->GetCount() != int(m_Items.size()))
        return;
    for (int line = 0; line < list->GetCount(); ++line)
    {
        CString text;
        list->GetText(line, text);
        for (MaxOfferItem& item : m_Items)
            if (item.name == LPCSTR(text))
                item.tagged = list->GetSel(line) > 0;
    }
}

int MaxObjectListHandler::get_data(PEPage& page)
{
    if (!GEditorHandler::get_data(page))
        return 0;
    take_tags(page);
    MRV_MAX::MaxInterfaceObject* face = InterfaceOf(*this);
    if (!face)
        return 0;
    auto* insertion = new GeneralCommand;
    insertion->set_mask(kInsertMask);
    for (std::size_t i = m_Items.size(); i-- > 0;)
    {
        if (!m_Items[i].tagged)
            continue;
        CreateMaxObjectCommand* creation = CreationOf(m_Items[i].kind);
        if (!creation)
            continue;
        MaxLinkSettings::SetCurrentInterfaceObject(face);
        creation->set_max_name(m_Items[i].name.c_str());
        insertion->insert(creation);
        m_Items.erase(m_Items.begin() + std::ptrdiff_t(i));
    }
    if (insertion->getCount() > 0)
        insertion->Do();
    else
        delete insertion;
    show(page);
    return 1;
}
