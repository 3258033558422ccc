// The property pane's page area: a page taller than the area the editor's
// resource gives takes the room it needs from the tree, so that its last
// controls are not cut at the pane's bottom; a short page gives the tree its
// height back, and the height the editor asks of its dock stays the same.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"

#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

/// A page of the template it is made with.
class TemplatePageHandler : public GEditorHandler
{
public:
    explicit TemplatePageHandler(unsigned id = IDD_LANDING) : m_id(id) {}
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new PEPage(m_id, parent);
        if (!page->Create(g_hAppModule, m_id, parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    G_DECLARE_META()

private:
    unsigned m_id;
};

G_IMPLEMENT_META(TemplatePageHandler, GEditorHandler, &g_hAppModule)

namespace
{
struct PageArea : ::testing::Test
{
    PageArea()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 760,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.SetWindowPos(nullptr, 0, 0, 300, 760, SWP_NOZORDER);
        editor.ShowWindow(SW_SHOW);
    }
    ~PageArea() override
    {
        editor.set_current(nullptr, nullptr);
        editor.set_root_handler(nullptr);
        editor.DestroyWindow();
        host.DestroyWindow();
    }
    /// The editor shows a page of the template.
    PEPage* Show(unsigned id)
    {
        auto* handler = new TemplatePageHandler(id);
        editor.set_current(nullptr, nullptr);
        editor.set_root_handler(handler);
        editor.make_current(handler);
        return editor.get_current_page();
    }
    /// A child's rectangle in the editor's client co-ordinates.
    CRect InEditor(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        editor.ScreenToClient(&r);
        return r;
    }

    CWnd host;
    PropertiesEditor editor;
};
} // namespace

TEST_F(PageArea, ATallPageTakesRoomFromTheTreeAndAShortOneGivesItBack)
{
    PEPage* page = Show(IDD_LANDING);
    ASSERT_NE(page, nullptr);
    CRect client;
    editor.GetClientRect(&client);
    CWnd* tree = editor.GetDlgItem(IDC_PE_TREE);
    ASSERT_NE(tree, nullptr);
    const CRect shortPage = InEditor(*page), roomyTree = InEditor(*tree);
    EXPECT_LE(shortPage.bottom, client.bottom);
    // The area's own height, at the pane's bottom.
    const int area = client.bottom - shortPage.top;
    ASSERT_GT(area, 0);
    const int asked = editor.get_height_withoutree();
    ASSERT_GT(asked, 0);

    // 228 units tall, more than the area's 150: all of it within the pane,
    // right under the tree, which is shorter by the difference.
    page = Show(IDD_PEDESTRIAN_PATH);
    ASSERT_NE(page, nullptr);
    const CRect tall = InEditor(*page), shortTree = InEditor(*tree);
    ASSERT_GT(tall.Height(), area);
    EXPECT_EQ(tall.bottom, client.bottom);
    EXPECT_GE(tall.top, shortTree.bottom);
    EXPECT_EQ(roomyTree.Height() - shortTree.Height(), tall.Height() - area);
    EXPECT_EQ(editor.get_height_withoutree(), asked);

    page = Show(IDD_LANDING);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(InEditor(*tree), roomyTree);
    EXPECT_EQ(InEditor(*page), shortPage);
}
