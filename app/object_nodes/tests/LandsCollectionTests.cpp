// The scene's lands in a list box: none without projectable meshes; a
// refill keeps the chosen lands selected wherever they move in the list; a
// land destroyed while its line is selected is never read again; a page
// that is not shown leaves its list alone until a shown change refreshes it.
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/LandsCollection.h"

#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>

using commandtest::SceneFixture;

namespace
{
/// A page window with a multiple-selection list of lands that counts its
/// refreshes.
class LandsListPage : public CWnd, public LandsCollectionRepresentation
{
public:
    CListBox* get_list_box() override { return &list; }
    GEditorHandler* get_handler() override { return nullptr; }
    void update_all() override
    {
        ++refreshes;
        LandsCollectionRepresentation::update_all();
    }
    CListBox list;
    int refreshes = 0;
};

struct LandsList : SceneFixture
{
    LandsList()
    {
        EXPECT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                  nullptr, nullptr));
        EXPECT_TRUE(page.list.Create(WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL | LBS_NOTIFY,
                                     CRect(0, 0, 180, 180), &page, 14336));
    }
    ~LandsList() override
    {
        page.unregister_callbacks();
        page.DestroyWindow();
    }
    static ZMatrix* Land(const char* label)
    {
        auto* land = new ZMatrix(2, 0, 0, 1, 1);
        if (label)
            land->set_label(label);
        return land;
    }
    /// The lines, "+" after a selected one.
    std::string Lines()
    {
        std::string s;
        for (int i = 0; i < page.list.GetCount(); ++i)
        {
            CString text;
            page.list.GetText(i, text);
            s += (s.empty() ? "" : " ") + std::string(LPCSTR(text));
            if (page.list.GetSel(i) > 0)
                s += '+';
        }
        return s;
    }
    std::string Chosen()
    {
        LandsCollection chosen;
        page.collect_selection(chosen);
        std::string s;
        for (long i = 0; i < chosen.count(); ++i)
            s += (s.empty() ? "" : " ") + std::string(LandsCollection::LineText(chosen.at(i)));
        return s;
    }
    LandsListPage page;
};
} // namespace

TEST_F(LandsList, ASceneWithoutLandsGivesAnEmptyListAndChoice)
{
    doc->insert(new G3D_Object);
    page.update_lands_list();
    EXPECT_EQ(page.list.GetCount(), 0);
    EXPECT_EQ(Chosen(), "");
}

TEST_F(LandsList, ARefillKeepsTheChosenLandsWhereverTheyMove)
{
    ZMatrix* hill = Land("hill");
    doc->insert(hill);
    ZMatrix* unnamed = Land(nullptr);
    doc->insert(unnamed);
    unnamed->set_label(""); // listed by its class name
    page.update_lands_list();
    ASSERT_EQ(Lines(), "ZMatrix hill");
    page.list.SetSel(1, TRUE);
    // A land inserted first moves the chosen one down; the shown page
    // refills by itself.
    const int before = page.refreshes;
    doc->insert(Land("lake"));
    EXPECT_GT(page.refreshes, before);
    EXPECT_EQ(Lines(), "lake ZMatrix hill+");
    EXPECT_EQ(Chosen(), "hill");

    // Chosen elsewhere and shown again.
    LandsCollection choice;
    choice.append(TGPointer<ProjectableMesh>(static_cast<ProjectableMesh*>(hill)));
    page.select(choice);
    EXPECT_EQ(Lines(), "lake ZMatrix hill+");
}

TEST_F(LandsList, ADestroyedChosenLandIsNeverReadAgain)
{
    ZMatrix* hill = Land("hill");
    doc->insert(hill);
    doc->insert(Land("lake"));
    page.update_lands_list();
    page.list.SetSel(0, TRUE);
    page.list.SetSel(1, TRUE);
    // Hidden, the page keeps its lines, also the stale one.
    page.ShowWindow(SW_HIDE);
    doc->remove(hill);
    delete hill;
    EXPECT_EQ(Lines(), "lake+ hill+");
    EXPECT_EQ(Chosen(), "lake");
    page.update_lands_list();
    EXPECT_EQ(Lines(), "lake+");
}

TEST_F(LandsList, AHiddenPageWaitsForTheNextShownChange)
{
    ZMatrix* hill = Land("hill");
    doc->insert(hill);
    page.update_lands_list();
    page.ShowWindow(SW_HIDE);
    const int before = page.refreshes;
    hill->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)));
    doc->insert(Land("lake"));
    EXPECT_EQ(page.refreshes, before);
    EXPECT_EQ(Lines(), "hill");
    page.ShowWindow(SW_SHOW);
    hill->set_loc_matr(Matrix3D::shift(Vector3D(6, 0, 0)));
    EXPECT_EQ(page.refreshes, before + 1);
    EXPECT_EQ(Lines(), "lake hill");
}
