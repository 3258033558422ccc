// The property editor for a test object "Box01" in a window of its own: the
// caption "Object: Box01", a tree of three nodes, the page tool bar and the
// first node's page, whose first numeric field holds a typed value not yet
// applied. Once the X screen shows it, it answers "READY", then "CAPTION
// text", "NODES n", "BUTTONS n", "FIELD x y" (a screen point of the field's
// background), "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/data/EditorTests.h"

#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>
#include <cstring>

/// The object the editor shows.
class ShownBox : public GObject
{
public:
    double size[3] = {1.0, 2.0, 3.0};
    G_DECLARE_META()
};
G_IMPLEMENT_META(ShownBox, GObject, nullptr)

namespace
{

/// One object is selected: the caption names it.
struct OneSelected : ObjectSelector
{
    long count_selected(bool) override { return 1; }
};
} // namespace

class SizePage : public PEPage
{
public:
    explicit SizePage(CWnd* parent) : PEPage(IDD_TEST_NUMBERS, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        if (!field[0].m_hWnd)
            for (int i = 0; i < 3; ++i)
                DDX_Control(dx, IDC_TEST_NUMBER1 + i, field[i]);
        for (int i = 0; i < 3; ++i)
            DDX_Double(dx, IDC_TEST_NUMBER1 + i, value[i]);
    }
    GNumEditCtrl field[3];
    GDouble value[3];
};

class SizeHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new SizePage(parent);
        if (!page->Create(unsigned(IDD_TEST_NUMBERS), parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    void set_data(PEPage& base) override
    {
        auto& page = static_cast<SizePage&>(base);
        if (auto* box = g_cast<ShownBox>(get_object()))
            for (int i = 0; i < 3; ++i)
                page.value[i] = box->size[i];
        page.UpdateData(FALSE);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(SizeHandler, GEditorHandler, nullptr)

class ColourNodeHandler : public GEditorHandler
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(ColourNodeHandler, GEditorHandler, nullptr)

class MaterialNodeHandler : public GEditorHandler
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(MaterialNodeHandler, GEditorHandler, nullptr)

class BoxHandler : public GEditorHandler
{
public:
    CString get_caption() override { return "Box01"; }
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        children.insert(new SizeHandler);
        children.insert(new ColourNodeHandler);
        children.insert(new MaterialNodeHandler);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(BoxHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gBoxRegistration(&BoxHandler::gMetaClass_, &ShownBox::gMetaClass_);

class PropertyEditorApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        ObjectSelector::Install(&m_selector);
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               300, 560, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        if (!mrvtest::FillWithEditor(m_window, m_editor))
            return FALSE;
        m_editor.set_new_object(&m_box, false, true);
        auto* page = dynamic_cast<SizePage*>(m_editor.get_current_page());
        if (!page)
            return FALSE;
        m_field = &page->field[0];
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    bool shown() override
    {
        if (!m_field)
            return false;
        if (m_typed)
            return true;
        // A typed value, not applied yet, once the window is active (its
        // activation moves the focus, which would commit it).
        m_typed = true;
        ::SetFocus(m_field->m_hWnd);
        m_field->SendMessage(WM_KEYDOWN, '4', 0);
        m_field->SetWindowText("42.5");
        askAgain();
        return false;
    }
    void announce() override
    {
        mrvtest::PresentBeforeAnswering();
        CRect field, window;
        m_field->GetWindowRect(&field);
        m_window.GetWindowRect(&window);
        long nodes = 0;
        CTreeCtrl& tree = m_editor.handler_tree();
        for (HTREEITEM item = tree.GetNextItem(nullptr, TVGN_ROOT); item;
             item = tree.GetNextItem(item, TVGN_NEXT))
            ++nodes;
        if (!m_field->is_modified())
            std::printf("APPLIED\n"); // the entry was committed behind the test's back
        SayReady();
        std::printf("CAPTION %s\nNODES %ld\nBUTTONS %d\n", (const char*)m_editor.get_caption_text(),
                    nodes, m_editor.page_toolbar() ? m_editor.page_toolbar()->GetButtonCount() : 0);
        std::printf("FIELD %ld %ld\nWINDOW %ld %ld %ld %ld\nSHOWN\n", long(field.right - 6),
                    long((field.top + field.bottom) / 2), long(window.left), long(window.top),
                    long(window.right), long(window.bottom));
        std::fflush(stdout);
    }

    int ExitInstance() override
    {
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    OneSelected m_selector;
    ShownBox m_box;
    CWnd m_window;
    PropertiesEditor m_editor;
    GNumEditCtrl* m_field = nullptr;
    bool m_typed = false;
};

PropertyEditorApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
