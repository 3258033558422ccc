// The painter's landscape and layer choosers: lists that the owners make,
// fill from the scene and the painter, keep in step with each other and
// with the painter, driven by their notifications and read back from the
// lists and the painter.
#include "app/painter/PainterChoosers.h"

#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
struct ChooserFixture : commandtest::SceneFixture
{
    ChooserFixture() : painter(*GLandscapePainter::getPainter())
    {
        contexts.Init();
        painter.Init();
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LANDSCAPE_PAINTER, nullptr, &painter, main));
        container.Activate(true);
    }
    ~ChooserFixture() override
    {
        for (CComboBox* box : made)
            box->DestroyWindow();
        painter.setLandscape(nullptr, false);
        container.DestroyWindow();
        undo.flush();
        for (ZMatrix* z : terrains)
        {
            z->shut_down();
            delete z;
        }
    }
    static AbstractCtrlOwner& Owner(const char* name)
    {
        AbstractCtrlOwner* owner = AbstractCtrlOwner::GetByName(GString(name));
        EXPECT_NE(owner, nullptr) << name;
        return *owner;
    }
    /// A terrain of the scene with that label, after the others.
    ZMatrix* Terrain(const char* label)
    {
        auto* z = new ZMatrix(3, 0, 0, 1, 1);
        z->set_label(label);
        if (terrains.empty())
            G3D_Object::Scene()->insert(z);
        else
            G3D_Object::Scene()->insert_after(z, terrains.back());
        terrains.push_back(z);
        return z;
    }
    void Remove(ZMatrix* z)
    {
        std::erase(terrains, z);
        z->shut_down();
        delete z;
    }
    /// A list of the owner's of its own on the main window.
    CComboBox* Make(const char* owner)
    {
        auto* box = dynamic_cast<CComboBox*>(Owner(owner).CreateCtrl(main, false, CPoint(0, 0), 0));
        EXPECT_NE(box, nullptr);
        if (box)
            made.push_back(box);
        return box;
    }
    static std::vector<std::string> Items(CComboBox& box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box.GetCount(); ++i)
        {
            CString text;
            box.GetLBText(i, text);
            items.emplace_back(LPCSTR(text));
        }
        return items;
    }
    static std::string Selected(CComboBox& box)
    {
        const int item = box.GetCurSel();
        return item < 0 ? std::string() : Items(box)[size_t(item)];
    }
    /// The user's choice of an item as its tool bar passes it on.
    static void Choose(CComboBox& box, int item)
    {
        box.SetCurSel(item);
        LRESULT result = 0;
        AbstractCtrlOwner::ProcessCmdMsg(false, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELENDOK),
                                         LPARAM(box.m_hWnd), &result);
    }
    /// The height of the list with its dropped part.
    static int Height(CComboBox& box)
    {
        CRect rect;
        box.GetDroppedControlRect(&rect);
        return rect.Height();
    }

    GLandscapePainter& painter;
    GContainerDialog container;
    std::vector<ZMatrix*> terrains;
    std::vector<CComboBox*> made;
};

using Choosers = ChooserFixture;

TEST_F(Choosers, TheLandscapesListInSceneOrderFollowingThePainter)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    Terrain("A");
    ZMatrix* b = Terrain("B");
    painter.setLandscape(b, false);
    CComboBox* box = Make("PainterLandscapeCtrlOwner");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Items(*box), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Selected(*box), "B");
    EXPECT_EQ(painter.getLandscape(), b) << "the painter is left as it was";

    // The painter's landscape gone: the first one left; none left: none.
    Remove(b);
    Owner("PainterLandscapeCtrlOwner").UpdateCtrl(box);
    EXPECT_EQ(Items(*box), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Selected(*box), "A");
    EXPECT_EQ(painter.getLandscape(), terrains[0]);
    Remove(terrains[0]);
    Owner("PainterLandscapeCtrlOwner").UpdateCtrl(box);
    EXPECT_TRUE(Items(*box).empty());
    EXPECT_EQ(painter.getLandscape(), nullptr);
}

TEST_F(Choosers, AChoiceInOneListRefreshesOnlyTheOthers)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    ZMatrix* a = Terrain("A");
    ZMatrix* b = Terrain("B");
    painter.setLandscape(a, false);
    CComboBox* first = Make("PainterLandscapeCtrlOwner");
    CComboBox* second = Make("PainterLandscapeCtrlOwner");
    ASSERT_TRUE(first && second);
    // A mark that a refill takes away.
    first->AddString("mark");
    second->AddString("mark");
    Choose(*first, 1);
    EXPECT_EQ(painter.getLandscape(), b);
    EXPECT_EQ(Items(*first), (std::vector<std::string>{"A", "B", "mark"})) << "not refilled";
    EXPECT_EQ(Items(*second), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Selected(*second), "B");
}

TEST_F(Choosers, TheLayersListByNumberAndFitTheirHeight)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    ZMatrix* z = Terrain("Hills");
    CComboBox* layers = Make("PainterProfileCtrlOwner");
    ASSERT_NE(layers, nullptr);
    AbstractCtrlOwner& owner = Owner("PainterProfileCtrlOwner");
    owner.UpdateCtrl(layers);
    EXPECT_TRUE(Items(*layers).empty()) << "no landscape";
    // One row of 19: no dropped part below the field.
    CRect field;
    layers->GetWindowRect(&field);
    EXPECT_EQ(Height(*layers), std::max(int(PainterComboBoxCtrlOwner::kRowHeight), field.Height()));

    painter.setLandscape(z, false);
    std::vector<LandscapePictureProfileNew*> made;
    for (int i = 0; i < 4; ++i)
    {
        painter.createNewGreyscale(CRect(0, 0, 64, 64));
        made.push_back(painter.getProfile());
    }
    painter.setProfile(made[2]);
    painter.deleteGreyscale();
    owner.UpdateCtrl(layers);
    EXPECT_EQ(Items(*layers), (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 4"}));
    EXPECT_EQ(Height(*layers), 4 * PainterComboBoxCtrlOwner::kRowHeight);

    // Chosen in the list, the layer becomes the painter's.
    Choose(*layers, 1);
    EXPECT_EQ(painter.getProfile(), made[1]);

    // Undone, the deleted layer is listed again.
    undo.Undo();
    owner.UpdateCtrl(layers);
    ASSERT_EQ(layers->GetCount(), 4);
    bool listed = false;
    for (int i = 0; i < layers->GetCount(); ++i)
        listed = listed || layers->GetItemDataPtr(i) == made[2];
    EXPECT_TRUE(listed);
    undo.Redo();
    painter.createNewGreyscale(CRect(0, 0, 64, 64));
    owner.UpdateCtrl(layers);
    EXPECT_EQ(Selected(*layers), "Layer 5");
}
} // namespace
