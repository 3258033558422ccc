// The class picker: classes shown under their categories (hidden ones and
// those without a user name left out), marks across several categories,
// Cancel, and the two helpers that build and narrow sets of classes.
#include "base/GRTTIObject.h"
#include "gui/GuiResource.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/program/Headless.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
GRTTIObject* Build()
{
    return new GRTTIObject;
}

struct Meta
{
    Meta(const char* name, const GMetaClass* base = &GRTTIObject::gMetaClass_,
         bool buildable = true)
        : type(name), meta(nullptr, type, name, buildable ? &Build : nullptr, nullptr, base)
    {
    }
    ::type_info type;
    GMetaClass meta;
};

/// Runs `user` once the dialog is up; the script ends the dialog.
class ScriptedPicker : public PickClassNamesDialog
{
public:
    using PickClassNamesDialog::PickClassNamesDialog;
    std::function<void(ScriptedPicker&)> user;

    void Click(const char* text, UINT keys)
    {
        HTREEITEM item = Find(text, m_tree.GetRootItem());
        ASSERT_NE(item, nullptr) << text;
        CRect r;
        ASSERT_TRUE(m_tree.GetItemRect(item, &r, TRUE));
        CPoint p = r.CenterPoint();
        m_tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        m_tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }
    /// The tree as "text[children] ...", a '+' after expanded items.
    std::string Dump(HTREEITEM first)
    {
        std::string s;
        for (HTREEITEM i = first; i; i = m_tree.GetNextSiblingItem(i))
        {
            s += (s.empty() ? "" : " ") + std::string(m_tree.GetItemText(i));
            if (HTREEITEM child = m_tree.GetChildItem(i))
                s += std::string(m_tree.GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED ? "+" : "") +
                     "[" + Dump(child) + "]";
        }
        return s;
    }

protected:
    BOOL OnInitDialog() override
    {
        BOOL r = PickClassNamesDialog::OnInitDialog();
        PostMessage(WM_APP + 7);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
        {
            user(*this);
            return 0;
        }
        return PickClassNamesDialog::WindowProc(message, wParam, lParam);
    }

private:
    HTREEITEM Find(const char* text, HTREEITEM first)
    {
        for (HTREEITEM i = first; i; i = m_tree.GetNextSiblingItem(i))
        {
            if (m_tree.GetItemText(i) == text)
                return i;
            if (HTREEITEM found = Find(text, m_tree.GetChildItem(i)))
                return found;
        }
        return nullptr;
    }
};

struct PickerFixture : ::testing::Test
{
    Meta pine{"PkPine"}, oak{"PkOak"}, rock{"PkRock"}, plain{"PkPlain"}, ghost{"PkGhost"},
        lily{"PkLily"}, knot{"PkKnot"};
    GClassDictionary classes;

    void SetUp() override
    {
        NamesMapper::Reset();
        for (const char* entry :
             {"PkPine=(Pine) PkOak=(Oak) PkRock=(Rock) PkGhost=(Ghost) PkLily=(Lily) PkKnot=(Knot)",
              "[PkPine, PkOak]:Trees;", "[PkRock]:Stones;", "[PkGhost]:HIDDEN;",
              "[PkLily]:Water Plants;", "[Water Plants]:Plants;", "[PkKnot]:Loop A;",
              "[Loop A]:Loop B;", "[Loop B]:Loop A;", "[PkPlain]:Trees;"})
            NamesMapper::Initialize(CString(entry));
        for (Meta* m : {&pine, &rock, &plain, &ghost, &oak, &lily, &knot})
            classes.insert(&m->meta);
    }
    void TearDown() override { NamesMapper::Reset(); }

    std::vector<const GMetaClass*> Contents(const GClassDictionary& d)
    {
        std::vector<const GMetaClass*> v;
        for (int i = 0; i < d.getCount(); ++i)
            v.push_back(d.at(i));
        return v;
    }
};

TEST_F(PickerFixture, ShowsTheClassesByCategoryWithoutHiddenOnesAndReturnsTheMarkedOnes)
{
    ScriptedPicker dialog(classes, 0, nullptr);
    std::string tree, caption;
    dialog.user = [&](ScriptedPicker& d)
    {
        tree = d.Dump(d.m_tree.GetRootItem());
        char text[64] = {};
        d.GetWindowText(text, sizeof text);
        caption = text;
        // Marks in three categories; the category item's mark counts for nothing.
        d.Click("Pine", 0);
        d.Click("Lily", MK_CONTROL);
        d.Click("Stones", MK_CONTROL);
        d.Click("Knot", MK_CONTROL);
        d.PostMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // A class without a user name and a hidden one are missing; two classes
    // share their category; a category inside a category is two levels deep;
    // a loop of categories is cut.
    EXPECT_EQ(tree, "Trees+[Pine Oak] Stones+[Rock] Plants+[Water Plants+[Lily]] "
                    "Loop B+[Loop A+[Knot]]");
    EXPECT_EQ(caption, "Select type(s) of object:");
    EXPECT_EQ(Contents(dialog.m_classes),
              (std::vector<const GMetaClass*>{&pine.meta, &lily.meta, &knot.meta}));
}

TEST_F(PickerFixture, NothingMarkedCancelAndSingleChoice)
{
    struct Case
    {
        int single;
        std::vector<std::pair<const char*, UINT>> clicks;
        int end;
        std::vector<const GMetaClass*> result;
    } cases[] = {
        {0, {}, IDOK, {}},
        {0, {{"Oak", 0}, {"Rock", MK_CONTROL}}, IDCANCEL, Contents(classes)},
        // One choice only: Ctrl adds no second mark.
        {1, {{"Oak", 0}, {"Rock", MK_CONTROL}}, IDOK, {&rock.meta}},
        {1, {{"Oak", 0}}, IDOK, {&oak.meta}},
    };
    for (const Case& c : cases)
    {
        ScriptedPicker dialog(classes, c.single, nullptr);
        dialog.user = [&](ScriptedPicker& d)
        {
            for (auto [text, keys] : c.clicks)
                d.Click(text, keys);
            d.PostMessage(WM_COMMAND, WPARAM(c.end));
        };
        ASSERT_EQ(dialog.DoModal(), c.end);
        EXPECT_EQ(Contents(dialog.m_classes), c.result) << c.single << " " << c.clicks.size();
    }
}

TEST(ClassSets, DescendantsThatCanBeBuiltAndCategoryExclusion)
{
    Meta root("PkRoot", &GRTTIObject::gMetaClass_, false);
    Meta middle("PkMiddle", &root.meta, false);
    Meta leaf1("PkLeaf1", &middle.meta), leaf2("PkLeaf2", &root.meta), other("PkOther");
    Meta abstractOther("PkAbstractOther", &GRTTIObject::gMetaClass_, false);
    GClassDictionary d;
    d.insert(&other.meta);
    d.insert(&abstractOther.meta);
    CollectAllDescendantsMetaClasses(root.meta, d);
    ASSERT_EQ(d.getCount(), 3);
    EXPECT_EQ(d.at(0), &other.meta);
    EXPECT_TRUE(d.contains(&leaf1.meta));
    EXPECT_TRUE(d.contains(&leaf2.meta));
    // A class that can be built is kept itself.
    GClassDictionary own;
    CollectAllDescendantsMetaClasses(leaf2.meta, own);
    ASSERT_EQ(own.getCount(), 1);
    EXPECT_EQ(own.at(0), &leaf2.meta);

    NamesMapper::Reset();
    for (const char* entry : {"[PkLeaf1]:Bushes;", "[Bushes]:Plants;", "[PkLeaf2]:Rocks;",
                              "[Rocks]:Rocks Too;", "[Rocks Too]:Rocks;"})
        NamesMapper::Initialize(CString(entry));
    struct Case
    {
        const char* category;
        int left;
    } cases[] = {{"Plants", 2}, {"Bushes", 2}, {"Rocks Too", 2}, {"Plant", 3}, {"", 0}};
    for (const Case& c : cases)
    {
        GClassDictionary narrowed = d;
        ExcludeClassesOfCategory(CString(c.category), narrowed);
        EXPECT_EQ(narrowed.getCount(), c.left) << c.category;
        EXPECT_EQ(narrowed.contains(&leaf1.meta), std::string(c.category) != "Plants" &&
                                                      std::string(c.category) != "Bushes" &&
                                                      *c.category)
            << c.category;
    }
    NamesMapper::Reset();
}
} // namespace
