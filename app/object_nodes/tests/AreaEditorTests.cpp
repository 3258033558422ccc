// The area node and the area-list files: what "Save Area" writes reads back
// as that one area; a list drops areas too small to be outlines and takes
// the others; damaged files and other classes change nothing. The page
// keeps its seven values in range and enables the sticky controls with
// their check box; "Full Area" is undone to the old points in their order;
// contents are added, replaced and dragged as the node allows.
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "base/CRC.h"
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/GuiResource.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/pickers/GStandardDialog.h"
#include "gui/responders/GMover.h"
#include "platform/program/DialogUser.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
std::string gAreaListPath;
bool ChooseAreaList(const char*, const char* filter, bool, GFile& file)
{
    if (gAreaListPath.empty() || std::string(filter).find("*.arl") == std::string::npos)
        return false;
    file = GFile(gAreaListPath.c_str());
    return true;
}

/// An area named `name` whose outline has the points.
Area* OutlinedArea(const char* name, const std::vector<Vector2D>& points)
{
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    for (const Vector2D& p : points)
        outline->add_point_data(p);
    auto* area = new Area(outline);
    area->set_name(name);
    return area;
}

std::vector<Vector2D> Points(const Area& area)
{
    std::vector<Vector2D> points;
    for (int i = 0; i < area.get_region()->count(); ++i)
        points.push_back(area.get_region()->get_point_data(i));
    return points;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

const std::vector<Vector2D> kTriangle{Vector2D(0.1, 0.1), Vector2D(0.6, 0.2), Vector2D(0.3, 0.7)};

struct AreaNodes : editorpages::EditorPages
{
    AreaNodes()
    {
        chooseBefore = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &ChooseAreaList;
        gAreaListPath.clear();
        areas.insert_area(area);
    }
    ~AreaNodes() override
    {
        editor.DestroyWindow();
        undo.flush();
        GStandardDialog::ChooseFile = chooseBefore;
    }
    GEditorHandler* ShowArea() { return Show(*area, AreaEditorHandler::gMetaClass_); }

    mrvtest::ScratchFolder folder;
    AreaCollection areas;
    Area* area = OutlinedArea("Meadow", kTriangle);
    bool (*chooseBefore)(const char*, const char*, bool, GFile&) = nullptr;
};
} // namespace

TEST_F(AreaNodes, SaveAreaWritesOneCollectionWithThatAreaAndItsValues)
{
    area->set_area_transition_rate(0.25);
    area->set_height_transition_rate(0.5);
    area->set_z_angle_transition_rate(0.75);
    area->set_azimuth_transition_rate(1.0);
    area->set_stickness_threshold(0.125);
    area->set_stick_to_bounds(true);
    area->set_opacity(0.375);
    areas.insert_area(OutlinedArea("Other", kTriangle));
    GEditorHandler* node = ShowArea();
    ASSERT_NE(node, nullptr);
    gAreaListPath = folder.file("meadow.arl");
    Command(*node, ID_PE_SAVE_AREA);

    // The area stays where it was.
    ASSERT_EQ(areas.getCount(), 2);
    EXPECT_EQ(areas.area_at(0), area);
    AreaCollection* read = arealist::Read(gAreaListPath.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getCount(), 1);
    const Area& copy = *read->area_at(0);
    EXPECT_STREQ(copy.get_own_name().c_str(), "Meadow");
    EXPECT_DOUBLE_EQ(copy.get_area_transition_rate(), 0.25);
    EXPECT_DOUBLE_EQ(copy.get_height_transition_rate(), 0.5);
    EXPECT_DOUBLE_EQ(copy.get_z_angle_transition_rate(), 0.75);
    EXPECT_DOUBLE_EQ(copy.get_azimuth_transition_rate(), 1.0);
    EXPECT_DOUBLE_EQ(copy.get_stickness_threshold(), 0.125);
    EXPECT_TRUE(copy.get_stick_to_bounds());
    EXPECT_DOUBLE_EQ(copy.get_opacity(), 0.375);
    ASSERT_EQ(Points(copy).size(), kTriangle.size());
    for (size_t i = 0; i < kTriangle.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(Points(copy)[i].x, kTriangle[i].x) << i;
        EXPECT_DOUBLE_EQ(Points(copy)[i].y, kTriangle[i].y) << i;
    }
    GStreamable::destroy(read);

    // Cancelling the file box writes nothing.
    gAreaListPath.clear();
    const std::string before = FileBytes(folder.file("meadow.arl"));
    Command(*node, ID_PE_SAVE_AREA);
    EXPECT_EQ(FileBytes(folder.file("meadow.arl")), before);
}

TEST_F(AreaNodes, ListsDropOutlinesBelowTwoPointsAndRefuseDamagedFiles)
{
    AreaCollection saved;
    saved.insert_area(OutlinedArea("none", {}));
    saved.insert_area(OutlinedArea("one", {Vector2D(0.5, 0.5)}));
    saved.insert_area(OutlinedArea("two", {Vector2D(0, 0), Vector2D(1, 1)}));
    saved.insert_area(OutlinedArea("three", kTriangle));
    const std::string path = folder.file("list.arl");
    ASSERT_TRUE(arealist::Write(path.c_str(), saved));

    AreaCollection into;
    Area* first = arealist::TakeOver(arealist::Read(path.c_str()), into);
    ASSERT_EQ(into.getCount(), 2);
    EXPECT_STREQ(into.area_at(0)->get_own_name().c_str(), "two");
    EXPECT_STREQ(into.area_at(1)->get_own_name().c_str(), "three");
    EXPECT_EQ(first, nullptr) << "the file's first area was dropped";

    // Damaged or foreign files give nothing, and what was read is freed.
    const std::string bytes = FileBytes(path);
    ompstream foreign;
    Polyangle outline(RGB_Color(0, 0, 0), 0);
    foreign.writeStreamablePointer(&outline, false);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut after the header", bytes.substr(0, 12)},
        {"cut in the middle", bytes.substr(0, bytes.size() / 2)},
        {"cut before the end", bytes.substr(0, bytes.size() - 1)},
        {"an outline", std::string(foreign.buffer(), size_t(foreign.length()))},
    };
    for (const auto& c : cases)
    {
        const std::string damaged = folder.file("damaged.arl");
        WriteBytes(damaged, c.bytes);
        EXPECT_EQ(arealist::Read(damaged.c_str()), nullptr) << c.what;
        EXPECT_EQ(arealist::TakeOver(arealist::Read(damaged.c_str()), into), nullptr) << c.what;
        EXPECT_EQ(into.getCount(), 2) << c.what;
    }
    EXPECT_EQ(arealist::Read(folder.file("absent.arl").c_str()), nullptr);
}

namespace
{
const char kAreaListChild[] = "MRV_AREA_LIST_CHILD";
}

// Run by ARefusedListLeavesNothingForTheNext in a process of its own: the
// list its variable names is read and written beside it, ".again" added.
TEST(AreaListChild, WritesTheListItReads)
{
    const char* path = std::getenv(kAreaListChild);
    if (!path || !*path)
        GTEST_SKIP() << "runs as a child process only";
    AreaCollection* read = arealist::Read(path);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(arealist::Write((std::string(path) + ".again").c_str(), *read));
    GStreamable::destroy(read);
}

// A refused file that declared another unit changes nothing of the next
// list read: its placing conditions are written as a fresh process writes
// them.
TEST_F(AreaNodes, ARefusedListLeavesNothingForTheNext)
{
    AreaCollection saved;
    Area* meadow = OutlinedArea("meadow", kTriangle);
    meadow->add_contents(
        new FloraContents(PlacingConditions(0, 0.25f, 0.75f, 5, 40, 10, 90, 180), "Grass"));
    saved.insert_area(meadow);
    const std::string good = folder.file("good.arl");
    ASSERT_TRUE(arealist::Write(good.c_str(), saved));

    // A point of a program whose unit was half a metre.
    ompstream foreign;
    Point3D point;
    foreign.writeStreamablePointer(&point, false);
    std::string bytes(foreign.buffer(), size_t(foreign.length()));
    const double metre = GSUSInfo::Scale(), half = 0.5;
    const size_t unit = bytes.find(std::string(reinterpret_cast<const char*>(&metre), 8));
    ASSERT_NE(unit, std::string::npos);
    bytes.replace(unit, 8, reinterpret_cast<const char*>(&half), 8);
    // Sealed again: the check sum follows the class name, the identity,
    // payload length and nested count, and the payload.
    uint32_t name = 0, payload = 0;
    std::memcpy(&name, bytes.data() + 1, 4);
    std::memcpy(&payload, bytes.data() + 5 + name + 4, 4);
    const size_t sealed = 5 + name + 12 + payload;
    ASSERT_LE(sealed + 4, bytes.size());
    const uint32_t crc = g_mem_CRC32(bytes.data(), sealed);
    std::memcpy(bytes.data() + sealed, &crc, 4);
    const std::string refused = folder.file("refused.arl");
    WriteBytes(refused, bytes);
    EXPECT_EQ(arealist::Read(refused.c_str()), nullptr);
    AreaCollection* read = arealist::Read(good.c_str());
    ASSERT_NE(read, nullptr);
    ompstream here;
    ASSERT_TRUE(arealist::Write(here, *read));
    GStreamable::destroy(read);

    char self[4096];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    ASSERT_TRUE(n > 0 && n < sizeof self - 1);
    SetEnvironmentVariableA(kAreaListChild, good.c_str());
    DWORD code = 1;
    const bool ran = mrvtest::RunProgram(mrvtest::QuoteArgument(self) +
                                             " --gtest_filter=AreaListChild.WritesTheListItReads",
                                         nullptr, &code, folder.file("child.err"));
    SetEnvironmentVariableA(kAreaListChild, nullptr);
    ASSERT_TRUE(ran && code == 0) << FileBytes(folder.file("child.err"));
    EXPECT_TRUE(std::string(here.buffer(), size_t(here.length())) == FileBytes(good + ".again"))
        << "the list is written otherwise than a fresh process writes it";
}

TEST_F(AreaNodes, FullAreaIsRefusedWhenLockedOrFullAndUndoneToTheOldPoints)
{
    GEditorHandler* node = ShowArea();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(editorpages::Probe(*node, ID_PE_FULL_AREA).enabled);
    area->set_locked(true);
    EXPECT_FALSE(editorpages::Probe(*node, ID_PE_FULL_AREA).enabled);
    area->set_locked(false);

    Command(*node, ID_PE_FULL_AREA);
    EXPECT_TRUE(area->get_region()->is_full());
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(editorpages::Probe(*node, ID_PE_FULL_AREA).enabled) << "full already";
    undo.Undo();
    const std::vector<Vector2D> back = Points(*area);
    ASSERT_EQ(back.size(), kTriangle.size());
    for (size_t i = 0; i < kTriangle.size(); ++i)
        EXPECT_TRUE(back[i].x == kTriangle[i].x && back[i].y == kTriangle[i].y) << i;
    undo.Redo();
    EXPECT_TRUE(area->get_region()->is_full());

    // An area whose outline had no points gets none back.
    Area* empty = OutlinedArea("Empty", {});
    areas.insert_area(empty);
    auto* full = new MakeAreaFullCommand;
    full->set_area(empty);
    ASSERT_TRUE(full->Do());
    EXPECT_TRUE(empty->get_region()->is_full());
    undo.Undo();
    EXPECT_EQ(empty->get_region()->count(), 0);
}

TEST_F(AreaNodes, FullAreaMarksTheLineOfAnAreaOnAPlainMeshFullAndItsUndoClearsTheMark)
{
    const struct
    {
        bool projectable;
        bool marked;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        std::unique_ptr<RenderableMesh> mesh(c.projectable ? new ProjectableMesh
                                                           : new RenderableMesh);
        auto* line = new AbstractLineOnMesh; // owns the area
        line->set_mesh(mesh.get());
        Area* lined = OutlinedArea("Lined", kTriangle);
        line->set_area(lined);
        GEditorHandler* node = Show(*lined, AreaEditorHandler::gMetaClass_);
        ASSERT_NE(node, nullptr);
        Command(*node, ID_PE_FULL_AREA);
        EXPECT_TRUE(lined->get_region()->is_full());
        EXPECT_EQ(line->get_full(), c.marked) << c.projectable;
        undo.Undo();
        EXPECT_FALSE(line->get_full()) << c.projectable;
        undo.Redo();
        EXPECT_EQ(line->get_full(), c.marked) << c.projectable;
        undo.flush();
        editor.set_new_object(nullptr, true, true);
        GStreamable::destroy(line);
    }
}

TEST_F(AreaNodes, ThePageKeepsItsRangesAndTheStickyControlsFollowTheirCheckBox)
{
    ASSERT_NE(ShowArea(), nullptr);
    ASSERT_NE(dynamic_cast<AreaPage*>(Page()), nullptr);
    EXPECT_FALSE(Enabled(IDC_AREA_THRESHOLD));
    EXPECT_FALSE(Enabled(IDC_AREA_MODIFY_NOW));
    Click(IDC_AREA_STICK);
    EXPECT_TRUE(area->get_stick_to_bounds());
    EXPECT_TRUE(Enabled(IDC_AREA_THRESHOLD));
    EXPECT_TRUE(Enabled(IDC_AREA_MODIFY_NOW));

    const struct
    {
        unsigned id;
        const char* good;
        double value;
        const char* refused;
        double (Area::*get)() const;
    } fields[] = {
        {IDC_AREA_SOFT_BOUNDARY, "0.5", 0.5, "1.5", &Area::get_area_transition_rate},
        {IDC_AREA_ALTITUDE, "1", 1.0, "-0.1", &Area::get_height_transition_rate},
        {IDC_AREA_SLOPE, "0.2", 0.2, "2", &Area::get_z_angle_transition_rate},
        {IDC_AREA_EXPOSURE, "0", 0.0, "1.01", &Area::get_azimuth_transition_rate},
        {IDC_AREA_OPACITY, "0.3", 0.3, "5", &Area::get_opacity},
        {IDC_AREA_THRESHOLD, "0.49", 0.49, "0.5", &Area::get_stickness_threshold},
        {IDC_AREA_THRESHOLD, "0.0001", 0.0001, "0", &Area::get_stickness_threshold},
    };
    for (const auto& f : fields)
    {
        EXPECT_TRUE(Enter(f.id, f.good)) << f.id;
        EXPECT_DOUBLE_EQ((area->*f.get)(), f.value) << f.id;
        const int steps = Steps();
        Prompts() = 0;
        EXPECT_FALSE(Enter(f.id, f.refused)) << f.id;
        EXPECT_GE(Prompts(), 1) << f.id;
        EXPECT_DOUBLE_EQ((area->*f.get)(), f.value) << f.id;
        EXPECT_EQ(Steps(), steps) << f.id;
        ASSERT_NE(Page(), nullptr);
        ShowArea();
    }

    // "Modify Area Now" sticks the outline to the borders, undoably.
    Area* near = OutlinedArea("Near", {Vector2D(0.01, 0.01), Vector2D(0.5, 0.01),
                                       Vector2D(0.5, 0.5), Vector2D(0.01, 0.5)});
    near->set_stick_to_bounds(true);
    near->set_stickness_threshold(0.05);
    areas.insert_area(near);
    ASSERT_NE(Show(*near, AreaEditorHandler::gMetaClass_), nullptr);
    const int steps = Steps();
    Click(IDC_AREA_MODIFY_NOW);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_DOUBLE_EQ(near->get_region()->get_point_data(1).y, 0.0);
    undo.Undo();
    EXPECT_DOUBLE_EQ(near->get_region()->get_point_data(1).y, 0.01);
}

TEST_F(AreaNodes, ContentsAreAddedOneStepEachAndReplacedInOneAndAnEmptyAreaIsNotDragged)
{
    GEditorHandler* node = ShowArea();
    ASSERT_NE(node, nullptr);
    // Without contents nothing is dragged.
    GMover mover;
    node->catchdrag(mover);
    EXPECT_EQ(mover.get_dragged_object_count(), 0);

    NamesMapper::Initialize(CString("FloraContents=(Flora) TextureContents=(Texture)"));
    auto run = mrvtest::ActInDialog(
        [&](HWND box)
        {
            auto* picker = dynamic_cast<PickClassNamesDialog*>(CWnd::FromHandlePermanent(box));
            ASSERT_NE(picker, nullptr);
            // The flora contents and the first other class offered.
            std::vector<HTREEITEM> ticked;
            for (HTREEITEM i = picker->m_tree.GetRootItem(); i;
                 i = picker->m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
                if (picker->m_tree.GetItemText(i) == "Flora" ||
                    picker->m_tree.GetItemText(i) == "Texture")
                    ticked.push_back(i);
            ASSERT_EQ(ticked.size(), 2u);
            UINT keys = 0;
            for (HTREEITEM item : ticked)
            {
                CRect r;
                picker->m_tree.GetItemRect(item, &r, TRUE);
                const CPoint p = r.CenterPoint();
                picker->m_tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
                picker->m_tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
                keys = MK_CONTROL;
            }
            picker->PostMessage(WM_COMMAND, IDOK);
        },
        [&]
        {
            Command(*node, ID_PE_ADD);
            return true;
        });
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(area->get_contents_count(), 2);
    EXPECT_EQ(Steps(), 2) << "one step per contents";
    FloraContents* added = nullptr;
    for (int i = 0; i < 2; ++i)
        if (auto* f = g_cast<FloraContents>(area->get_contents(i)))
            added = f;
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->get_name().c_str(), "Flora");
    Shader* material = added->get_material();
    ASSERT_NE(material, nullptr);
    bool phong = false, grey = false;
    for (long i = 0; i < material->getCount(); ++i)
    {
        phong = phong || g_cast<PhongPhotometricShader>(material->at(i));
        grey = grey || g_cast<ConstantColorShader>(material->at(i));
    }
    EXPECT_TRUE(phong && grey);

    // A replacement is one step.
    auto* handler = dynamic_cast<AreaEditorHandler*>(node);
    ASSERT_NE(handler, nullptr);
    auto* fresh = new FloraContents("Fresh");
    ASSERT_TRUE(handler->replace_contents(area, added, fresh));
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(area->get_contents_count(), 2);
    EXPECT_LT(area->get_contents_list()->indexOf(added), 0);
    EXPECT_GE(area->get_contents_list()->indexOf(fresh), 0);
    undo.Undo();
    EXPECT_GE(area->get_contents_list()->indexOf(added), 0);
    EXPECT_LT(area->get_contents_list()->indexOf(fresh), 0);
}

TEST_F(AreaNodes, RenameFromTheNodeMenuNamesTheAreaItselfSoAStickAfterwardsKeepsTheName)
{
    GEditorHandler* node = ShowArea();
    ASSERT_NE(node, nullptr);
    editor.make_current(node);
    auto rename = [](HWND box)
    {
        ::SetWindowTextA(::GetDlgItem(box, IDC_GV_INPUT_TEXT), "Pasture");
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    };
    // A control's notification of the same id is no menu choice.
    auto clicked = mrvtest::ActInDialog(
        rename,
        [&]
        {
            editor.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PE_RENAME_AREA, BN_CLICKED),
                               LPARAM(editor.handler_tree().GetSafeHwnd()));
            return true;
        });
    EXPECT_FALSE(clicked.opened);
    // The id lies below the editor's routed commands: chosen from the
    // node's menu, which posts it to the editor, it still reaches the node.
    auto run = mrvtest::ActInDialog(rename,
                                    [&]
                                    {
                                        editor.SendMessage(WM_COMMAND, ID_PE_RENAME_AREA, 0);
                                        return true;
                                    });
    ASSERT_TRUE(run.opened);
    EXPECT_STREQ(area->get_own_name().c_str(), "Pasture");
    EXPECT_EQ(std::string(node->get_node_text()).rfind("Pasture", 0), 0u);
    area->set_stick_to_bounds(true);
    auto* stick = new StickAreaCommand;
    stick->set_area(area);
    ASSERT_TRUE(stick->Do());
    EXPECT_STREQ(area->get_own_name().c_str(), "Pasture");
}
