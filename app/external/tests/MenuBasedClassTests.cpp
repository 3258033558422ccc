// The plug-in menu classes: a family's entries get their ids in list order
// with hidden creators left out, share the pop-ups their names give and
// stand beside their anchors; a creator puts its objects into the scene
// with labels from their class's display name; an importer's objects go in
// as one undo step that the information line reports.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/external/MenuBasedClasses.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MenuItems.h"
#include "platform/program/TestSupport.h"

#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/dlgs.h"
#include "platform/menus.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A creator of a given kind, pop-up and anchor whose entry names the
/// "Lock Selection" command.
class TestCreator : public G3D_Creator
{
public:
    explicit TestCreator(int kind = Creator, const char* popup = nullptr, unsigned anchor = 0)
        : kind(kind)
    {
        popup_name = popup;
        anchor_command = anchor;
    }
    int getObjectType() const override { return kind; }
    const char* get_action() const override { return "ToggleSelectionLockCommand"; }
    void create_objects(G3D_Object_List& objects) override
    {
        if (make)
            make(objects);
    }
    int kind;
    std::function<void(G3D_Object_List&)> make;
};

/// An importer that reads three objects from any file.
class TestImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override { filter = "Test...|Test (*.tst)|*.tst"; }
    void import_objects(const char*, G3D_Object_List& objects) override
    {
        for (int i = 0; i < count; ++i)
            objects.insert(made.emplace_back(new G3D_Object));
    }
    int count = 3;
    std::vector<G3D_Object*> made;
};

/// An exporter that notes the objects it was given.
class TestExporter : public G3D_Exporter
{
public:
    void file_filter(GString& filter) const override { filter = "Test...|Test (*.tst)|*.tst"; }
    void export_objects_list(const char* file, const G3D_Object_List& objects) override
    {
        written = file;
        given.clear();
        for (long i = 0; i < objects.getCount(); ++i)
            given.push_back(objects.at(i));
    }
    std::string written;
    std::vector<G3D_Object*> given;
};

struct MenuClasses : SceneFixture
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    MenuClasses()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
    }
    ~MenuClasses() override { NamesMapper::Restore(namesBefore); }
};

constexpr unsigned kFirst = G3D_MenuBasedClass::kCreatorsFirstId;
constexpr unsigned kAnchor = 100, kOther = 101;
} // namespace

TEST_F(MenuClasses, AFamilyTakesItsEntriesInListOrderIntoTheirPopupsAndBesideTheirAnchors)
{
    TestCreator plain, hidden(G3D_Creator::HiddenCreator), plants1(G3D_Creator::Creator, "Plants"),
        plants2(G3D_Creator::Creator, "Plants"), anchored(G3D_Creator::Creator, nullptr, kAnchor),
        lost(G3D_Creator::Creator, nullptr, 999), named(G3D_Creator::Creator, "Sky");
    // Entries are appended; the placeholder goes.
    const struct
    {
        const char* name;
        std::vector<G3D_MenuBasedClass*> list;
        std::string items; ///< of the menu bar afterwards
    } cases[] = {
        // As the application collects creators of kinds 9, 14, 9: the
        // hidden one is not in its list; given one, it gets no entry.
        {"kinds",
         {&plain, &plain, &hidden},
         "[&Create: [Tools: 100:Anchor] 101:Sky 37144:Lock Selection 37145:Lock Selection]"},
        {"popups",
         {&plants1, &plain, &plants2},
         "[&Create: [Tools: 100:Anchor] 101:Sky [Plants: 37144:Lock Selection 37146:Lock "
         "Selection] 37145:Lock Selection]"},
        // The anchor goes; an entry whose anchor is missing is left out; a
        // pop-up name that names a command item puts the entry beside it.
        {"anchors",
         {&anchored, &lost, &named},
         "[&Create: [Tools: 37144:Lock Selection] 101:Sky 37146:Lock Selection]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HMENU bar = ::CreateMenu();
        HMENU create = ::CreatePopupMenu();
        HMENU tools = ::CreatePopupMenu();
        ::AppendMenuA(create, MF_STRING, kFirst, "External creators");
        ::AppendMenuA(tools, MF_STRING, kAnchor, "Anchor");
        ::AppendMenuA(create, MF_POPUP, UINT_PTR(tools), "Tools");
        ::AppendMenuA(create, MF_STRING, kOther, "Sky");
        ::AppendMenuA(bar, MF_POPUP, UINT_PTR(create), "&Create");
        G3D_MenuBasedClass::FillMenu(bar, c.list, kFirst);
        EXPECT_EQ(mrvtest::MenuItems(bar), c.items);
        ::DestroyMenu(bar);
    }
}

TEST_F(MenuClasses, ACreatorLabelsItsObjectsFromTheirClassAndAnImportIsOneUndoStep)
{
    TestCreator creator;
    std::vector<G3D_Object*> made;
    creator.make = [&made](G3D_Object_List& objects)
    {
        auto* group = new G3D_Group;
        group->insert(new G3D_Object);
        objects.insert(made.emplace_back(group));
    };
    creator.create_it();
    creator.create_it();
    ASSERT_EQ(made.size(), 2u);
    const std::string group(NamesMapper::user_name_for(&G3D_Group::gMetaClass_));
    const std::string object(NamesMapper::user_name_for(&G3D_Object::gMetaClass_));
    EXPECT_EQ(std::string(made[0]->get_label()), group + "0");
    EXPECT_EQ(std::string(made[1]->get_label()), group + "1");
    EXPECT_EQ(std::string(static_cast<G3D_Object*>(made[1]->first())->get_label()), object + "1");
    EXPECT_EQ(made[0]->get_owner(), G3D_Object::Scene());
    EXPECT_FALSE(undo.canUndo()) << "a creation through the menu is not undone";

    TestImporter importer;
    GString name;
    importer.menu_name(name);
    EXPECT_STREQ(name.c_str(), "Test...");
    EXPECT_EQ(importer.import_file("three.tst"), 3);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Imported 3 object(s)");
    EXPECT_EQ(undo.getCount(), 1);
    for (G3D_Object* o : importer.made)
        EXPECT_EQ(o->get_owner(), G3D_Object::Scene());
    GPointer first(importer.made[0]);
    undo.Undo();
    for (G3D_Object* o : importer.made)
        EXPECT_EQ(o->get_owner(), nullptr);
    undo.flush(); // the undone creations own their objects
    EXPECT_FALSE(first);
    // A file that gives nothing changes nothing and clears the line.
    importer.count = 0;
    EXPECT_EQ(importer.import_file("empty.tst"), 0);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "");
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(MenuClasses, AnExporterWritesTheSelectionOrElseTheTopLevelObjects)
{
    G3D_Object* top[3] = {new G3D_Object, new G3D_Object, new G3D_Object};
    for (G3D_Object* object : top)
        doc->insert(object);
    auto* inner = new G3D_Object;
    top[1]->insert(inner);
    const auto set = [](std::vector<G3D_Object*> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };
    TestExporter exporter;
    GString name;
    exporter.menu_name(name);
    EXPECT_STREQ(name.c_str(), "Test...");

    // None selected: every top-level object, not the one inside.
    exporter.export_objects("all.tst");
    EXPECT_EQ(exporter.written, "all.tst");
    EXPECT_EQ(set(exporter.given), set({top[0], top[1], top[2]}));

    // Two selected, the inner one among them: exactly those two.
    SelectorItemList chosen;
    chosen.insert(CreateObjectSelectorItemFor(top[2]));
    chosen.insert(CreateObjectSelectorItemFor(inner));
    selector.new_selection(chosen);
    exporter.export_objects("two.tst");
    EXPECT_EQ(set(exporter.given), set({top[2], inner}));
    EXPECT_EQ(exporter.objects().getCount(), 0) << "no object is kept past the export";
}

// The import and export boxes start in the folder of the file last imported
// or exported, each kind its own.
TEST_F(MenuClasses, ImportAndExportBoxesStartWhereTheLastOfTheirKindEnded)
{
    mrvtest::ScratchFolder scratch("mrv-menu-folders-");
    ASSERT_FALSE(scratch.path().empty());
    const std::string in = scratch.file("in"), out = scratch.file("out");
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    std::ofstream(in + "/a.tst") << "x";
    // Chooses the file and notes the folder the box showed first.
    const auto choose = [](const std::string& file, std::string* shown)
    {
        return [file, shown](HWND box)
        {
            char folder[1024] = {};
            GetDlgItemTextA(box, cmb2, folder, int(sizeof folder));
            *shown = folder;
            SetDlgItemTextA(box, edt1, file.c_str());
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        };
    };
    TestImporter importer;
    TestExporter exporter;
    // The folder the box showed as it opened, once `file` was chosen in it.
    const auto shownFor = [&](bool import, const std::string& file)
    {
        std::string shown;
        const bool opened = mrvtest::ActInDialogs({choose(file, &shown)},
                                                  [&]
                                                  {
                                                      if (import)
                                                          importer.import_it();
                                                      else
                                                          exporter.export_it();
                                                      return true;
                                                  })
                                .opened;
        EXPECT_TRUE(opened) << file;
        return shown;
    };
    shownFor(true, in + "/a.tst");
    EXPECT_NE(shownFor(false, out + "/b.tst"), out) << "the export box followed the import";
    EXPECT_EQ(exporter.written, out + "/b.tst");
    EXPECT_EQ(shownFor(true, in + "/a.tst"), in);
    EXPECT_EQ(shownFor(false, out + "/c.tst"), out);
}
