/*
 * Runs the page that picks lights for export and saves their shadow maps to files. On opening, the
 * list box is filled with the eligible lights, each line owning a heap-made GPointer through which
 * light_of finds the light again. The handler copies bias, switch and selection from the interface
 * object into the page and, once the base accepts the page, back again. The line pointers must be
 * freed while the list box still has its window, which OnDestroy does.
 */
#include "hostlink/maxlink/MaxExportLights.h"

#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/ShadowMapFile.h"

#include "platform/mfc/afxdlgs.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/LightSource.h"

#include <vector>

G_IMPLEMENT_META(MaxExportLightsHandler, GEditorHandler, nullptr)

namespace
{
constexpr const char* kShadowMapFilter = "Shadow map files (*.shm)|*.shm||";
constexpr const char* kShadowMapExtension = "shm";

/// The main window's box of the message; its answer.
int Box(const char* text, const char* caption, UINT type)
{
    // Without a main window the box is shown with no owner.
    CWnd* main = AfxGetMainWnd();
    return MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text, caption, type);
}

std::string AskPath(const std::string& label)
{
    // FALSE makes this a save dialog, with the light's label as the proposed file name.
    CFileDialog dialog(FALSE, kShadowMapExtension, label.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kShadowMapFilter, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return {};
    return LPCSTR(dialog.GetPathName());
}

/// The lights the page lists: on, casting shadows, scene objects.
bool Listed(LightSource* light)
{
    // The cast is part of the test because the label and the line's pointer are both taken from
    // the G3D_Object side.
    return light && light->isOn() && light->isShadow() && dynamic_cast<G3D_Object*>(light);
}
} // namespace

std::function<std::string(const std::string&)> MaxExportLightsPage::gChoosePath = &AskPath;

BEGIN_MESSAGE_MAP(MaxExportLightsPage, PEPage)
ON_BN_CLICKED(IDC_MAX_SAVE_TO_FILE, OnSaveToFile)
ON_WM_DESTROY()
END_MESSAGE_MAP()

MaxExportLightsPage::MaxExportLightsPage(CWnd* parent)
    : PEPage(IDD_MAX_LIGHTS_EXPORT, parent), m_Bias(1.0)
{
}

MaxExportLightsPage::~MaxExportLightsPage()
{
    free_lines();
}

void MaxExportLightsPage::free_lines()
{
    // Once the window is gone the items can no longer be reached, so the call from the destructor
    // then does nothing.
    if (!m_List.GetSafeHwnd())
        return;
    for (int i = 0; i < m_List.GetCount(); ++i)
    {
        delete static_cast<GPointer*>(m_List.GetItemDataPtr(i));
        // Cleared because this can run twice, from OnDestroy and from the destructor; the second
        // delete then meets null.
        m_List.SetItemDataPtr(i, nullptr);
    }
}

void MaxExportLightsPage::OnDestroy()
{
    // WM_DESTROY reaches the page before its child windows are destroyed, so the list box can
    // still give its items back.
    free_lines();
    PEPage::OnDestroy();
}

BOOL MaxExportLightsPage::OnInitDialog()
{
    // The base goes first: its data exchange attaches m_List to the control, which AddString below
    // needs.
    const BOOL result = PEPage::OnInitDialog();
    for (int i = 0; i < LightSource::getCount(); ++i)
    {
        LightSource* light = LightSource::at(i);
        if (!Listed(light))
            continue;
        auto* object = dynamic_cast<G3D_Object*>(light);
        const char* label = object->get_label();
        const int line = m_List.AddString(label ? label : "");
        // The pointer goes to the line AddString returned, as a sorted list box may place the text
        // anywhere.
        if (line >= 0)
            m_List.SetItemDataPtr(line, new GPointer(static_cast<GObject*>(object)));
    }
    return result;
}

void MaxExportLightsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Data exchange runs in both directions and repeatedly, while the controls need binding once.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_MAX_EXPORT_LIST, m_List);
        DDX_Control(dx, IDC_MAX_SHADOW_BIAS, m_BiasEdit);
        m_bound = true;
    }
    DDX_Check(dx, IDC_MAX_EXPORT_CHECK, m_Export);
    DDV_MinMaxNumEdit(dx, m_BiasEdit, MRV_MAX::MaxInterfaceObject::kLeastBias,
                      MRV_MAX::MaxInterfaceObject::kLargestBias);
    DDX_Double(dx, IDC_MAX_SHADOW_BIAS, m_Bias);
    // Has to follow the exchange of the same control, since a failed check puts the focus on the
    // control exchanged last.
    DDV_MinMaxDouble(dx, double(m_Bias), MRV_MAX::MaxInterfaceObject::kLeastBias,
                     MRV_MAX::MaxInterfaceObject::kLargestBias);
}

LightSource* MaxExportLightsPage::light_of(int line) const
{
    const auto* p = static_cast<const GPointer*>(m_List.GetItemDataPtr(line));
    return p ? dynamic_cast<LightSource*>(p->get()) : nullptr;
}

void MaxExportLightsPage::OnSaveToFile()
{
    // A negative count, the list box's error answer, is treated like an empty selection.
    const int count = m_List.GetSelCount();
    if (count <= 0)
    {
        Box("There isn't any selected item", "Message", MB_OK | MB_ICONWARNING);
        return;
    }
    if (count > 1 &&
        Box("There are more than one selected item. Do you want to proceed?",
            "Confirm saving multiple shadow maps", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    std::vector<int> lines(static_cast<std::size_t>(count));
    m_List.GetSelItems(count, lines.data());
    for (int line : lines)
    {
        CString text;
        m_List.GetText(line, text);
        LightSource* light = light_of(line);
        // The light may have been deleted while the page was open; its line stays in the list, and
        // the other selected lines are still handled.
        if (!light)
        {
            Box((std::string("The light source: ") + LPCSTR(text) + "is dead.").c_str(), "Message",
                MB_OK);
            continue;
        }
        // Shadows may have been switched off since the list was filled.
        if (!light->isShadow())
            continue;
        const std::string path = gChoosePath(LPCSTR(text));
        // A cancelled dialog skips this light only; the next selected one is still asked for.
        if (path.empty())
            continue;
        if (shm::SaveToFile(*light, path) == shm::Saved::kNotComputed)
            Box("Shadow doesn't prepared. You need to render it.", "Error", MB_OK | MB_ICONERROR);
    }
}

// ---- the handler --------------------------------------------------------------------

PEPage* MaxExportLightsHandler::get_editor(CWnd* parent)
{
    auto* page = new MaxExportLightsPage(parent);
    if (!page->Create(MrvMaxModule::Instance(), IDD_MAX_LIGHTS_EXPORT, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

CString MaxExportLightsHandler::get_caption()
{
    return MrvMaxModule::NameOf("MaxExportLightsHandler").c_str();
}

void MaxExportLightsHandler::modify_caption(CString& caption)
{
    caption = get_caption();
}

void MaxExportLightsHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MaxExportLightsPage*>(&base);
    auto* face = g_cast<MRV_MAX::MaxInterfaceObject>(get_object());
    if (page && face)
    {
        page->m_Bias = face->shadow_bias();
        // The selection is restored by light and not by line number, as the lines are built anew
        // for each page.
        for (int i = 0; i < page->list().GetCount(); ++i)
            page->list().SetSel(i, face->is_export_light(page->light_of(i)) ? TRUE : FALSE);
        page->m_Export = face->export_switch() ? TRUE : FALSE;
    }
    GEditorHandler::set_data(base);
}

int MaxExportLightsHandler::get_data(PEPage& base)
{
    if (!GEditorHandler::get_data(base))
        return 0;
    auto* page = dynamic_cast<MaxExportLightsPage*>(&base);
    auto* face = g_cast<MRV_MAX::MaxInterfaceObject>(get_object());
    if (!page || !face)
        return 0;
    face->set_export_switch(page->m_Export != FALSE);
    // The export list is rebuilt from the selection, so a light without a line, for instance one
    // that was off when the page opened, leaves it here.
    face->clear_export_lights();
    face->set_shadow_bias(double(page->m_Bias));
    // GetSel answers a negative value on error, which the comparison with 0 keeps from counting as
    // selected.
    for (int i = 0; i < page->list().GetCount(); ++i)
        if (page->list().GetSel(i) > 0)
            if (LightSource* light = page->light_of(i))
                face->add_export_light(dynamic_cast<G3D_Object*>(light));
    return 1;
}
