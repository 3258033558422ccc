// The object list of object-set contents on its page: the lines of the
// places, deleting lines, the flip-board switch, drops from the library,
// the scattered objects put into the scene and exported through a test
// exporter, which may also refuse.
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/nature/ObjectListHandlers.h"

#include "app/AppResource.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/external/MenuBasedClasses.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/terrain/RenderableObjectContents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A file of this name the exporter refuses with an exception.
constexpr const char kRefused[] = "refused";

/// Writes the labels of the objects it is given, one a line; notes them.
class LabelsExporter : public G3D_Exporter
{
public:
    // Static because the test holds no instance of the exporter. These pointers do not keep the
    // objects alive: after an export, expired() tells whether the page has released them.
    static inline std::vector<TGPointer<G3D_Object>> handed;

    void file_filter(GString& filter) const override
    {
        // The part before the first bar is a name for the list of exporters and does not reach the
        // file dialog: ChooseTheFile expects the rest, closed with two bars, and lbl from the
        // first pattern as the default extension.
        filter = "Labels|Label files (*.lbl)|*.lbl;*.labels";
    }
    void export_objects_list(const char* file, const G3D_Object_List& objects) override
    {
        // The list is renewed and filled before the refusal below, so that a test can follow the
        // objects of a failed export too.
        handed.clear();
        for (long i = 0; i < objects.getCount(); ++i)
            handed.emplace_back(objects.at(i));
        // The word is looked for in the whole path, folder included. The throw comes before the
        // file is opened, so a refused export writes nothing.
        if (std::string(file).find(kRefused) != std::string::npos)
            throw std::runtime_error("The disk is full.");
        std::ofstream out(file);
        for (long i = 0; i < objects.getCount(); ++i)
            out << objects.at(i)->get_label() << "\n";
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(LabelsExporter, G3D_Exporter, nullptr)

namespace
{
// The page's hook for choosing a file is a plain function pointer and can capture nothing, so the
// test passes its path to ChooseTheFile through this static string.
std::string& ChosenExportFile()
{
    static std::string file;
    return file;
}

// Takes the place of the file dialog and always answers that a file was chosen. Its checks run
// only when the page gets as far as asking for a file.
bool ChooseTheFile(const char* filter, const char* folder, const char* extension, GFile& file)
{
    // The folder of the first exporter's files, no pattern.
    EXPECT_EQ(std::string(folder).find('*'), std::string::npos) << folder;
    EXPECT_STREQ(filter, "Label files (*.lbl)|*.lbl;*.labels||");
    EXPECT_STREQ(extension, "lbl");
    file = GFile(ChosenExportFile().c_str());
    return true;
}

// A file that does not exist gives no lines, the same as an empty one. The export test uses this
// to see that nothing was written.
std::vector<std::string> LinesOf(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct ObjectListPage : SceneFixture
{
    ObjectListPage()
    {
        // The hook is static and outlives the fixture, so the former function is kept here and put
        // back by the destructor; otherwise later tests would get ChooseTheFile.
        chooseBefore = std::exchange(ObjectListPEPage::ChooseExportFile, &ChooseTheFile);
    }
    ~ObjectListPage() override
    {
        page.reset();
        ObjectListPEPage::ChooseExportFile = chooseBefore;
    }
    /// A box file of the scratch folder.
    GObjectPlace BoxPlace(const std::string& name)
    {
        const std::string path = folder.file(name);
        Box3D box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2),
                  RGB_Color(1, 2, 3));
        GObjectPlace place(path.c_str(), 1);
        // Writes the box to the file, so the place returned leads to an object that can be loaded.
        EXPECT_TRUE(place.put(&box));
        return place;
    }
    /// The place into the set as a loaded sample.
    void AddSample(ObjectSetContents& set, const GObjectPlace& place)
    {
        // The place and its box go into two lists that run in parallel, so one of each is
        // inserted, in the same order, before the samples are registered. The box has the corner
        // and edges of the one BoxPlace writes.
        set.get_locations()->insert(new GObjectPlace(place));
        set.get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2)));
        set.register_samples(true);
    }
    ObjectListPEPage* Open(ObjectSetContents& set)
    {
        // The order matters: the handler needs its contents before it makes the page, and set_data
        // then fills the list. The fixture owns the page, and opening again destroys the former
        // one. Null is returned when the handler gives another kind of page.
        handler.set_object(&set);
        page.reset(dynamic_cast<ObjectListPEPage*>(handler.get_editor(main)));
        EXPECT_NE(page, nullptr);
        if (page)
            handler.set_data(*page);
        return page.get();
    }
    HWND Item(unsigned id) const { return ::GetDlgItem(page->m_hWnd, int(id)); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const int n = int(::SendMessage(Item(IDC_OL_LIST), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            // LB_GETTEXT is given no buffer size, so a line has to fit into 511 characters and the
            // closing null.
            char text[512] = {};
            ::SendMessage(Item(IDC_OL_LIST), LB_GETTEXT, WPARAM(i), LPARAM(text));
            lines.emplace_back(text);
        }
        return lines;
    }
    // LB_GETSEL gives a positive number for a selected line, 0 for one that is not and -1 on
    // error, hence the comparison with 0.
    std::vector<int> Selected() const
    {
        std::vector<int> chosen;
        const int n = int(::SendMessage(Item(IDC_OL_LIST), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (::SendMessage(Item(IDC_OL_LIST), LB_GETSEL, WPARAM(i), 0) > 0)
                chosen.push_back(i);
        return chosen;
    }
    // Sent and not posted, so the page's command has finished when this returns and its effects
    // can be checked at once.
    void Click(unsigned id) const { ::SendMessage(Item(id), BM_CLICK, 0, 0); }
    bool Enabled(unsigned id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }

    mrvtest::ScratchFolder folder;
    ObjectListEditorHandler handler;
    std::unique_ptr<ObjectListPEPage> page;
    bool (*chooseBefore)(const char*, const char*, const char*, GFile&) = nullptr;
};

// The buttons that need at least one line: they are enabled with places in the list and disabled
// once it is empty.
const unsigned kButtons[] = {IDC_OL_DELETE, IDC_OL_SELECT_ALL, IDC_OL_FLIPBOARDS,
                             IDC_OL_SCENE_OBJECTS, IDC_OL_EXPORT};
} // namespace

TEST_F(ObjectListPage, MissingPlacesAreMarkedAndFlipBoardsKeepTheirSwitchOff)
{
    ObjectSetContents set;
    AddSample(set, BoxPlace("rock.box"));
    const std::string lost = folder.file("lost.box");
    // Only the place goes in: no file was written for it and it gets no box, as a sample that
    // could not be loaded.
    set.get_locations()->insert(new GObjectPlace(lost.c_str(), 1));
    ASSERT_NE(Open(set), nullptr);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so npos means that the line
    // does not begin with the mark.
    EXPECT_EQ(lines[0].rfind("(?) ", 0), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "(?) " + std::string(GObjectPlace(lost.c_str(), 1).get_string().c_str()));
    for (unsigned id : kButtons)
        EXPECT_TRUE(Enabled(id)) << id;

    // A flip board among the places.
    const std::string boardFile = folder.file("board.obj");
    FlipBoard board;
    ASSERT_TRUE(GObjectPlace(boardFile.c_str(), 1).put(&board));
    set.get_locations()->insert(new GObjectPlace(boardFile.c_str(), 1));
    // The place was inserted behind the page's back, so the page has to be filled again before its
    // buttons can follow.
    handler.set_data(*page);
    EXPECT_FALSE(Enabled(IDC_OL_FLIPBOARDS));
    EXPECT_TRUE(Enabled(IDC_OL_DELETE));
}

TEST_F(ObjectListPage, DeletingSelectsTheLineThatTakesThePlaceOfTheFirstDeleted)
{
    ObjectSetContents set;
    for (const char* name : {"a.box", "b.box", "c.box", "d.box", "e.box"})
        AddSample(set, BoxPlace(name));
    ASSERT_NE(Open(set), nullptr);
    ::SendMessage(Item(IDC_OL_LIST), LB_SETSEL, TRUE, 4);
    Click(IDC_OL_DELETE);
    EXPECT_EQ(set.nSamples(), 4);
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_EQ(undo.get_current(), 0) << "one step";

    // Two in the middle: the first of them is selected again.
    ::SendMessage(Item(IDC_OL_LIST), LB_SETSEL, FALSE, -1);
    ::SendMessage(Item(IDC_OL_LIST), LB_SETSEL, TRUE, 1);
    ::SendMessage(Item(IDC_OL_LIST), LB_SETSEL, TRUE, 2);
    Click(IDC_OL_DELETE);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Selected(), std::vector<int>{1});

    Click(IDC_OL_SELECT_ALL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    Click(IDC_OL_DELETE);
    EXPECT_EQ(set.nSamples(), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Selected().empty());
    for (unsigned id : kButtons)
        EXPECT_FALSE(Enabled(id)) << id;

    // Undone, the places are back.
    undo.Undo();
    // Undo takes back the last deletion alone, which removed two samples; the three deleted before
    // it stay out.
    EXPECT_EQ(set.nSamples(), 2);
    // The steps act on the set, which is a local and dies before the fixture's undo list, so they
    // are dropped here first.
    undo.flush();
}

TEST_F(ObjectListPage, TheFirstObjectsDroppedOnEmptyContentsGiveThemTheirPicture)
{
    RenderableObjectContents set;
    ASSERT_NE(Open(set), nullptr);
    // Makes a drag with a flip board file behind it and an icon of one grey shade. The shade tells
    // later whose picture the contents have taken.
    auto dragOf = [&](const std::string& name, uint8_t shade)
    {
        auto* dragged = new DraggedObject;
        // Renderable contents take renderable objects.
        const std::string path = folder.file(name);
        FlipBoard board;
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(&board));
        dragged->set_object_place(new GObjectPlace(path.c_str(), 1));
        auto* icon = new PixelMap(4, 4);
        icon->full_fill(RGB_Color(shade, shade, shade));
        dragged->set_icon(icon, true);
        return dragged;
    };
    // A place that gives no object changes nothing, picture included.
    GMover lost;
    DraggedObject* missing = dragOf("lost.obj", 90);
    // The file is removed after the drag was built, so the drag still has a place and an icon but
    // no object can be loaded from it.
    ASSERT_TRUE(missing->get_object_place()->remove());
    lost.add_dragged_object(missing);
    EXPECT_FALSE(page->drop(lost));
    EXPECT_EQ(set.nSamples(), 0);
    // The qualified name calls the function of Contents itself, so no override in a derived class
    // can answer with a picture of its own.
    EXPECT_EQ(set.Contents::get_representation_map(), nullptr);

    GMover first;
    first.add_dragged_object(dragOf("first.obj", 10));
    EXPECT_EQ(page->query_drop(first), DROPEFFECT_COPY);
    ASSERT_TRUE(page->drop(first));
    EXPECT_EQ(set.nSamples(), 1);
    ASSERT_NE(set.Contents::get_representation_map(), nullptr);
    EXPECT_EQ(set.Contents::get_representation_map()->get_pixel(0, 0), RGB_Color(10, 10, 10));
    EXPECT_EQ(Lines().size(), 1u);
    // The editors' table of pictures has the contents' picture too.
    ASSERT_NE(get_object_representation(&set), nullptr);
    EXPECT_EQ(get_object_representation(&set)->get_pixel(0, 0), RGB_Color(10, 10, 10));

    // The contents ask before a second object's picture replaces theirs.
    GMover later;
    later.add_dragged_object(dragOf("later.obj", 200));
    {
        // Lives for this block only, so its count covers the prompts of this one drop.
        mrvtest::MessageBoxAnswer no(IDNO);
        // The answer No turns down the picture and not the object: the drop succeeds and the
        // sample count rises to 2, while the shade stays 10 and does not become 200.
        ASSERT_TRUE(page->drop(later));
        EXPECT_EQ(no.count(), 1u);
    }
    EXPECT_EQ(set.nSamples(), 2);
    EXPECT_EQ(set.Contents::get_representation_map()->get_pixel(0, 0), RGB_Color(10, 10, 10));

    // A drag without a place is no drop.
    GMover nothing;
    nothing.add_dragged_object(new DraggedObject);
    EXPECT_EQ(page->query_drop(nothing), DROPEFFECT_NONE);
    EXPECT_FALSE(page->drop(nothing));
    undo.flush();
}

namespace
{
/// Object-set contents on an area whose line lies on a mesh, under the
/// area's node.
struct ScatteringPage : ObjectListPage
{
    // The area, the line and the parent node are joined before Open, so the page is made and
    // filled with the area already in place.
    ScatteringPage()
    {
        AddSample(set, BoxPlace("tree.box"));
        auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
        for (Vector2D q : {Vector2D(0.1, 0.1), Vector2D(0.9, 0.1), Vector2D(0.1, 0.9)})
            region->add_point_data(q);
        auto* area = new Area(region);
        line.set_mesh(&mesh);
        line.set_area(area);
        set.set_area(area);
        areaNode.set_object(area);
        handler.set_parent(&areaNode);
        EXPECT_NE(Open(set), nullptr);
    }
    ~ScatteringPage() override
    {
        // The set and the area node belong to this class and are destroyed before the base
        // destructor runs. The page, the handler's parent pointer and the undo steps could still
        // lead to them, so they are let go here.
        page.reset();
        handler.set_parent(nullptr);
        undo.flush();
    }
    /// A distance between seedlings that grows `count` of them.
    bool Grow(int count)
    {
        // How many seedlings fit follows from the scattering, so the distance is searched for and
        // not written down: 10, 11 and so on up to 199. The first that gives exactly `count` stays
        // set with its garden built, ready for the commands. False means that none did, and the
        // contents are left at the last distance tried.
        for (float distance = 10; distance < 200; distance += 1)
        {
            set.set_distance(distance);
            // Marked after each change of distance, before the garden is built and counted again.
            set.set_dirty();
            if (set.build_garden(&mesh) && set.get_seedlings_count() == count)
                return true;
        }
        return false;
    }

    // Declared first and so destroyed last, after the line that lies on it.
    ProjectableMesh mesh{2, 2, 0.0f, 0.0f, 100.0f, 100.0f};
    ObjectSetContents set;
    AbstractLineOnMesh line;
    ShaderPropertyEditorHandler areaNode;
};
} // namespace

TEST_F(ScatteringPage, ExportWritesTheScatteredObjectsWhenThereAreTwoOrMore)
{
    // A single scattered object is not exported. The last row differs from the second only in the
    // capitals of its extension and writes nothing, so the extension is matched with regard to
    // case.
    const struct
    {
        int seedlings;
        const char* file;
        size_t written;
    } rows[] = {{1, "one.lbl", 0}, {2, "two.lbl", 2}, {2, "two.LBL", 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(Grow(row.seedlings));
        ChosenExportFile() = folder.file(row.file);
        Click(IDC_OL_EXPORT);
        const std::vector<std::string> lines = LinesOf(ChosenExportFile());
        ASSERT_EQ(lines.size(), row.written);
        for (const std::string& label : lines)
            EXPECT_EQ(label.rfind("(auto) ", 0), 0u) << label;
    }
}

TEST_F(ScatteringPage, AnExporterThatThrowsLeavesNoObjectBehindAndSaysWhy)
{
    ASSERT_TRUE(Grow(2));
    ChosenExportFile() = folder.file(std::string(kRefused) + ".lbl");
    mrvtest::MessageBoxAnswer ok(IDOK);
    Click(IDC_OL_EXPORT);
    // Two entries prove that the exporter was reached and given both objects; without this check
    // the loop below could pass on an empty list.
    ASSERT_EQ(LabelsExporter::handed.size(), 2u);
    for (const auto& object : LabelsExporter::handed)
        EXPECT_TRUE(object.expired());
    // The text of the exception reaches the user as it is, in a single box.
    EXPECT_EQ(ok.texts(), std::vector<std::string>{"The disk is full."});
    EXPECT_EQ(set.get_seedlings_count(), 2);
}

TEST_F(ScatteringPage, SceneObjectsPutTheScatteredObjectsIntoTheSceneAndHideTheLineInOneStep)
{
    ASSERT_TRUE(Grow(2));
    G3D_Scene* scene = G3D_Object::Scene();
    ASSERT_NE(scene, nullptr);
    // Taken after the garden has grown, so that the two objects more come from the command and not
    // from the scattering.
    const long before = scene->getCount();
    ASSERT_TRUE(line.get_state(1));
    Click(IDC_OL_SCENE_OBJECTS);
    EXPECT_EQ(scene->getCount(), before + 2);
    // Index 0 means one step for both changes. The single Undo below must therefore remove the
    // objects and also bring back the line's state.
    EXPECT_EQ(undo.get_current(), 0);
    EXPECT_FALSE(line.get_state(1));
    undo.Undo();
    EXPECT_EQ(scene->getCount(), before);
    EXPECT_TRUE(line.get_state(1));
}

TEST_F(ObjectListPage, ThePreviewCommandGoesOnToTheContentsNodeOnly)
{
    RenderableObjectContents set;
    for (const char* name : {"a.box", "b.box", "c.box"})
        AddSample(set, BoxPlace(name));
    // The handler gets its contents without Open, so no page of the list exists during this test.
    handler.set_object(&set);
    // Elsewhere the command stops at the list's node.
    ShaderPropertyEditorHandler other;
    handler.set_parent(&other);
    // True means that the command was handled here and goes no further; false, as below, lets it
    // pass on to the next handler.
    EXPECT_TRUE(handler.OnPePreview(ID_PE_SHOW_PREVIEW));
    // Under the contents' node it goes on, the preview on the first object
    // when no page of the list is shown.
    RenderableObjectContentsEditorHandler contents;
    contents.set_object(&set);
    // Set to the last of the three objects first, so that the return to object 0 can be seen.
    contents.set_preview_object_number(2);
    ASSERT_EQ(contents.get_preview_object_number(), 2);
    handler.set_parent(&contents);
    EXPECT_FALSE(handler.OnPePreview(ID_PE_SHOW_PREVIEW));
    EXPECT_EQ(contents.get_preview_object_number(), 0);
    // Both parents used here are locals that die before the fixture's handler, so it must not keep
    // pointing to one.
    handler.set_parent(nullptr);
}
