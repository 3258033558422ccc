/*
 * Fills and reads the material title page, draws the material's picture and swaps two lines of a
 * materials table. An edit goes from the control through DoDataExchange into the page's fields and
 * on to the handler, while m_renaming keeps the page's own writes from coming back as edits. In
 * the table page, move_selection checks the target line and gives the table and both indexes to a
 * SwapMaterialsCommand, whose execute_command, Undo and Redo all go through swap.
 */
#include "app/pages/MaterialTitlePages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"

// ---- MaterialTitleDlg --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MaterialTitleDlg, PEPageWithRepresentation)
G_IMPLEMENT_RTTI(MaterialTitleDlg, PEPageWithRepresentation)

BEGIN_MESSAGE_MAP(MaterialTitleDlg, PEPageWithRepresentation)
ON_CBN_SELCHANGE(IDC_MATERIAL_SAMPLE, OnSelchangeSampleCombo)
ON_EN_CHANGE(IDC_REPRESENTATION_NAME, OnChangeName)
END_MESSAGE_MAP()

namespace
{
/// The radius a shader's own drawing of itself takes.
constexpr float kTitleShaderRadius = 50.0f;

// The slot is returned by reference so that the setter can assign to it; it is null until a
// refresh is registered.
ContentsPictureRefresh& TitleContentsRefresh()
{
    static ContentsPictureRefresh refresh = nullptr;
    return refresh;
}
} // namespace

void SetContentsPictureRefresh(ContentsPictureRefresh refresh)
{
    TitleContentsRefresh() = refresh;
}

void RefreshContentsPicture(Contents& contents)
{
    if (ContentsPictureRefresh refresh = TitleContentsRefresh())
        refresh(contents);
}

MaterialTitleDlg::MaterialTitleDlg(GEditorHandler* handler, CWnd* parent)
    : PEPageWithRepresentation(IDD_MATERIAL_TITLE, handler, parent)
{
}

MaterialTitleDlg::~MaterialTitleDlg()
{
    for (CWnd* control : {static_cast<CWnd*>(&m_checkerBox), static_cast<CWnd*>(&m_sampleBox)})
        if (control->m_hWnd)
            control->UnsubclassWindow();
}

BOOL MaterialTitleDlg::OnInitDialog()
{
    const BOOL result = PEPageWithRepresentation::OnInitDialog();
    if (m_sampleBox.GetSafeHwnd() && m_sampleBox.GetCount() == 0)
    {
        for (const char* name : kSampleNames)
            m_sampleBox.AddString(name);
        // The exchange run by the base class met an empty combo box, where m_sample could select
        // nothing, so it is repeated once the names are in.
        UpdateData(FALSE);
    }
    return result;
}

void MaterialTitleDlg::DoDataExchange(CDataExchange* dx)
{
    // Puts the flag back to its earlier value, not to false, and does so on an exception too. When
    // OnChangeName has set it and calls UpdateData, the inner exchange must leave it true until
    // OnChangeName clears it.
    struct Renaming
    {
        bool& flag;
        bool before;
        ~Renaming() { flag = before; }
    } exchanging{m_renaming, m_renaming};
    m_renaming = true;
    PEPageWithRepresentation::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_MATERIAL_CHECKER, m_checkerBox);
        DDX_Control(dx, IDC_MATERIAL_SAMPLE, m_sampleBox);
        m_bound = true;
    }
    DDX_Check(dx, IDC_MATERIAL_CHECKER, m_checker);
    DDX_CBIndex(dx, IDC_MATERIAL_SAMPLE, m_sample);
    // The base class exchanges m_className with this same control. Coming later, m_name is what
    // stays visible on writing; on reading, both fields receive the text.
    DDX_Text(dx, IDC_REPRESENTATION_NAME, m_name);
}

void MaterialTitleDlg::OnSelchangeSampleCombo()
{
    if (GEditorHandler* handler = representation_handler())
        handler->get_data(*this);
}

void MaterialTitleDlg::OnChangeName()
{
    // The page's own writing of the name is no edit.
    if (m_renaming)
        return;
    auto* owner = dynamic_cast<MaterialTitleOwner*>(representation_handler());
    if (!owner || !UpdateData(TRUE))
        return;
    // The fields are written back afterwards because the handler may have altered them; the flag
    // stops that write from entering here again.
    owner->update_name(*this);
    m_renaming = true;
    UpdateData(FALSE);
    m_renaming = false;
}

void MaterialTitleDlg::render_new_representation(const GPoint& size)
{
    GEditorHandler* handler = representation_handler();
    GObject* object = handler ? handler->get_object() : nullptr;
    if (auto* contents = g_cast<Contents>(object))
    {
        PixelMap* picture = contents->get_representation_map(size);
        if (!picture)
            return;
        // set_representation takes its picture over, so it gets a copy and the contents keep
        // theirs; contents that hold none are given a second copy.
        set_representation(new PixelMap(*picture));
        if (!contents->get_representation_map())
        {
            contents->set_representation_map(new PixelMap(*picture));
            RefreshContentsPicture(*contents);
        }
        return;
    }
    auto* shader = g_cast<Shader>(object);
    // A substitute is asked for when the object is itself a shader; a null answer keeps the
    // object's own.
    if (auto* owner = dynamic_cast<MaterialTitleOwner*>(handler); owner && shader)
        if (Shader* shown = owner->represented_material())
            shader = shown;
    if (shader)
    {
        auto* picture = new PixelMap(size.x, size.y, AbstractImage::RGBAlpha);
        shader->represent(*picture, kTitleShaderRadius);
        set_representation(picture);
    }
}

// ---- MaterialsTablePage ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MaterialsTablePage, PEPage)
G_IMPLEMENT_RTTI(MaterialsTablePage, PEPage)

BEGIN_MESSAGE_MAP(MaterialsTablePage, PEPage)
ON_BN_CLICKED(IDC_MATERIALS_UP, OnUp)
ON_BN_CLICKED(IDC_MATERIALS_DOWN, OnDown)
END_MESSAGE_MAP()

MaterialsTablePage::MaterialsTablePage(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_MATERIALS_TABLE, parent), m_owner(handler)
{
}

MaterialsTablePage::~MaterialsTablePage()
{
    if (m_list.m_hWnd)
        m_list.UnsubclassWindow();
}

void MaterialsTablePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_MATERIALS_LIST, m_list);
        m_bound = true;
    }
}

void MaterialsTablePage::move_selection(int step)
{
    if (!m_owner || step == 0 || !m_list.GetSafeHwnd())
        return;
    auto* table = g_cast<MaterialsTable>(m_owner->get_object());
    const int selected = m_list.GetCurSel();
    if (!table || selected < 0)
        return;
    const long count = table->getCount();
    if (selected >= count || selected + step < 0 || selected + step >= count)
        return;
    auto* command = new SwapMaterialsCommand;
    command->make_undo_data(&m_list);
    command->set_control_id(IDC_MATERIALS_LIST);
    command->set_table(table);
    command->set_indexes(selected, selected + step);
    command->Do();
}

// ---- SwapMaterialsCommand ----------------------------------------------------------------------

APP_ACTION_IMPLEMENT(SwapMaterialsCommand, GeneralControlCommand)

SwapMaterialsCommand::SwapMaterialsCommand() = default;
SwapMaterialsCommand::~SwapMaterialsCommand() = default;

void SwapMaterialsCommand::set_table(MaterialsTable* table)
{
    m_table = table;
}

// An exchange is its own inverse, so both directions run the same code and differ in the line
// selected: with indexes 1 and 2, forward selects 2 and back selects 1. The checks come before the
// first at_put, so a false result leaves the table as it was.
bool SwapMaterialsCommand::swap(bool forward)
{
    if (!check_pe_conditions(true) || !handler || !page)
        return false;
    auto* table = g_cast<MaterialsTable>(m_table.get());
    if (!table || m_first < 0 || m_second < 0 || m_first >= table->getCount() ||
        m_second >= table->getCount())
        return false;
    auto* shown = dynamic_cast<MaterialsTablePage*>(page);
    if (!shown || !shown->list().GetSafeHwnd())
        return false;
    Shader* first = table->at(m_first);
    table->at_put(m_first, table->at(m_second));
    table->at_put(m_second, first);
    handler->set_data(*page);
    // The handler's refill may have made the page anew.
    if (auto* refilled = dynamic_cast<MaterialsTablePage*>(page);
        refilled && refilled->list().GetSafeHwnd())
        refilled->list().SetCurSel(forward ? m_second : m_first);
    return true;
}

bool SwapMaterialsCommand::execute_command()
{
    return swap(true);
}

bool SwapMaterialsCommand::Undo()
{
    const bool swapped = swap(false);
    // The base call stands on the left of &&, so it runs even when the exchange failed.
    return GeneralControlCommand::Undo() && swapped;
}

bool SwapMaterialsCommand::Redo()
{
    const bool redone = GeneralControlCommand::Redo();
    // Here the base class goes first, and the exchange is tried even if that reported failure.
    return swap(true) && redone;
}
