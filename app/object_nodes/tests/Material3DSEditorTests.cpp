// The nodes and pages of an emulated 3DS material in a property editor:
// one entry whose record and map slots are shown, edited and refused as a
// user types and clicks; "Add..." of an empty material; drops on an entry
// and the conversion of its record into stock shaders.
#include "app/object_nodes/materials/Material3DSHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "animation/PixelMapLocationAnimation.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/shader_nodes/Material3DSPages.h"
#include "gui/pickers/GColorPicker.h"
#include "gui/responders/GMover.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/IFile3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
// Drives the property editor over a one-entry emulated material and compares the record or map
// slot, the controls on its page and the undo history. NodeOn sets the material anew and selects a
// node, Enter and Click act on that node's page, and ExpectRefused selects the same node again
// before it types a bad value. NodeOn therefore has to run before ExpectRefused. The fixture owns
// the material; the record and its maps are reached by pointers into it, which last only as long
// as that material does.
struct Material3DS : EditorPages
{
    Material3DS()
    {
        MatEntry record;
        record.m_name = "Brick";
        record.m_shading = 4;
        record.m_diffuse = GFColor(1.0f, 0.0f, 0.0f);
        material = new EmulatedMaterial3DS(record, "Bricks");
        // Tests edit the record fetched back from the material, since the local one ends with this
        // constructor.
        entry = material->get_mat_entry(0);
        // Filter type 7 tells showing from storing: the source page displays it as summed area,
        // and writing the page back turns it into 2.
        entry->m_reflection_map.set_filter_type(7);
    }
    ~Material3DS() override
    {
        // The editor lets go of the material first and the undo history is flushed next, so that
        // neither still refers to the material when it is destroyed.
        editor.set_new_object(nullptr, false, true);
        undo.flush();
        GStreamable::Destroy(material);
    }
    /// The node of the class whose object is `object`, made current.
    GEditorHandler* NodeOn(const GMetaClass& cls, GObject* object)
    {
        // Both are remembered even when the search below fails, so a later ExpectRefused goes by
        // the last lookup, successful or not.
        shownClass = &cls;
        shownObject = object;
        // Setting the material again on each lookup also gives a fresh page, which a test needs
        // after it has changed the record directly.
        editor.set_new_object(material, false, true);
        struct Wanted
        {
            const GMetaClass* cls;
            GObject* object;
        } wanted{&cls, object};
        // The callback returns true to go on and false to stop, so the negated match ends the walk
        // at the first fitting node. Class and object must both agree, because one map can have
        // several nodes: the first texture map has a Map3DSHandler and a MapSrc3DSHandler. The
        // lambda captures nothing, so the wanted pair travels through the data pointer.
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            {
                auto* w = static_cast<Wanted*>(data);
                return !(h.getMetaClass() == w->cls && h.get_object() == w->object);
            },
            &wanted);
        // Without a match nothing is made current and the null result goes back to the caller,
        // which can use it as proof that no such node exists.
        if (found)
            editor.make_current(found);
        return found;
    }
    /// A refused entry: the prompt, the value kept, no step.
    template <class Value> void ExpectRefused(unsigned id, const char* typed, Value value)
    {
        SCOPED_TRACE(typed);
        // Selecting the node again clears away text left by an earlier refused entry.
        NodeOn(*shownClass, shownObject);
        // The value is passed as a callable because it must be read twice, before and after the
        // entry. One callable may return a tuple to watch several fields at once.
        const auto before = value();
        const int prompts = Prompts(), steps = Steps();
        EXPECT_FALSE(Enter(id, typed));
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_EQ(value(), before);
        EXPECT_EQ(Steps(), steps);
    }

    // Owned by the fixture. A test that replaces it must first take the old one out of the editor.
    EmulatedMaterial3DS* material = nullptr;
    // Points into the material and has to be fetched again whenever the material is replaced.
    MatEntry* entry = nullptr;
    // Null until the first NodeOn; ExpectRefused dereferences it.
    const GMetaClass* shownClass = nullptr;
    GObject* shownObject = nullptr;
};
} // namespace

TEST_F(Material3DS, ANewPlacementPageShowsImprovedMappingAndZeros)
{
    // This page is made directly, with no node selected, so its controls show their starting state
    // and not values from a map.
    PEPage* page = MapPar3DSPEPage::Make(&editor);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->SendDlgItemMessage(IDC_M3DS_IMPROVED, BM_GETCHECK, 0, 0), BST_CHECKED);
    for (unsigned id : {IDC_M3DS_BLUR, IDC_M3DS_OFFSET_U, IDC_M3DS_SCALE_U, IDC_M3DS_OFFSET_V,
                        IDC_M3DS_SCALE_V, IDC_M3DS_ROTATE})
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        // std::stod throws on text without a number, so an empty field fails the test just as a
        // nonzero one does.
        EXPECT_EQ(std::stod((const char*)text), 0.0) << id;
    }
    // The test made this page itself, so it destroys the window first and then deletes the object.
    page->DestroyWindow();
    delete page;
}

TEST_F(Material3DS, PlacementIsStoredInRadiansAndRefusedBeyondItsRanges)
{
    MAT_MASK& mask = entry->m_texture1_mask;
    ASSERT_NE(NodeOn(MapPar3DSHandler::gMetaClass_, &mask), nullptr);
    ASSERT_TRUE(Enter(IDC_M3DS_ROTATE, "90"));
    // 90 degrees is pi / 2, about 1.5708 radians; the mask keeps radians while the page goes on
    // showing degrees.
    EXPECT_NEAR(mask.get_rotangle(), 1.5708, 1e-4);
    EXPECT_NEAR(Number(IDC_M3DS_ROTATE), 90.0, 1e-4);
    ExpectRefused(IDC_M3DS_ROTATE, "180.5", [&] { return mask.get_rotangle(); });
    // Four fields with two values each make eight refusals. Each one compares all four numbers of
    // the mask, so a value written to the wrong field is caught as well.
    for (unsigned id : {IDC_M3DS_OFFSET_U, IDC_M3DS_OFFSET_V, IDC_M3DS_SCALE_U, IDC_M3DS_SCALE_V})
        for (const char* typed : {"10000.5", "-10000.5"})
            ExpectRefused(id, typed,
                          [&]
                          {
                              return std::make_tuple(mask.get_uoffset(), mask.get_voffset(),
                                                     mask.get_uscale(), mask.get_vscale());
                          });
    // "Tile" is the no-tiling bit negated; the others keep their neighbours.
    mask.set_tiling(Simple3DSMap::NoTiling | Simple3DSMap::RGBTint);
    NodeOn(MapPar3DSHandler::gMetaClass_, &mask);
    // The cases build on one another and must run in this order. The first click on "Tile" clears
    // NoTiling and leaves RGBTint, the second sets NoTiling again, and the last two add Decal and
    // then Mirror without dropping a bit.
    struct Case
    {
        unsigned id;
        uint16_t after;
    } clicks[] = {
        {IDC_M3DS_TILE, Simple3DSMap::RGBTint},
        {IDC_M3DS_TILE, Simple3DSMap::RGBTint | Simple3DSMap::NoTiling},
        {IDC_M3DS_DECAL, Simple3DSMap::RGBTint | Simple3DSMap::NoTiling | Simple3DSMap::Decal},
        {IDC_M3DS_MIRROR, Simple3DSMap::RGBTint | Simple3DSMap::NoTiling | Simple3DSMap::Decal |
                              Simple3DSMap::Mirror},
    };
    for (const Case& c : clicks)
    {
        Click(c.id);
        EXPECT_EQ(mask.get_tiling(), c.after) << c.id;
    }
}

TEST_F(Material3DS, TheSourcePageEnablesByTheKindOfMapAndWritesOnlyWhatItHas)
{
    // The controls whose use depends on the kind of map: none for the reflection map, one for a
    // mask, and the colours of a texture map only under their own switch.
    const unsigned kindControls[] = {IDC_M3DS_INVERT, IDC_M3DS_MIX_ON, IDC_M3DS_TINT_ON,
                                     IDC_M3DS_MIX_C1, IDC_M3DS_MIX_C2, IDC_M3DS_TINT_R,
                                     IDC_M3DS_TINT_G, IDC_M3DS_TINT_B};
    // The reflection map: a plain map, nothing of the kind can change.
    Simple3DSMap& reflection = entry->m_reflection_map;
    ASSERT_NE(NodeOn(MapSrc3DSHandler::gMetaClass_, &reflection), nullptr);
    EXPECT_EQ(Checked(IDC_M3DS_SUMMED_AREA), BST_CHECKED);
    for (unsigned id : kindControls)
        EXPECT_FALSE(Enabled(id)) << id;
    // A reflection map has no placement node. The failed lookup has still set the material anew,
    // so the source node is selected again before its page is used.
    EXPECT_EQ(NodeOn(MapPar3DSHandler::gMetaClass_, &reflection), nullptr);
    NodeOn(MapSrc3DSHandler::gMetaClass_, &reflection);
    // BM_SETCHECK ticks even a disabled box and sends no click notice, so nothing reaches the map
    // until get_data reads the page.
    for (unsigned id : {IDC_M3DS_INVERT, IDC_M3DS_MIX_ON, IDC_M3DS_TINT_ON})
        Control(id)->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
    // The page is stored with three boxes ticked that this map does not support: the filter is
    // written, and the tiling bits must stay 0.
    ASSERT_TRUE(editor.get_current_handler()->get_data(*Page()));
    EXPECT_EQ(reflection.get_filter_type(), 2);
    EXPECT_EQ(reflection.get_tiling(), 0);
    // A mask: only "Invert" among them.
    ASSERT_NE(NodeOn(MapSrc3DSHandler::gMetaClass_, &entry->m_bump_mask), nullptr);
    for (unsigned id : kindControls)
        EXPECT_EQ(Enabled(id), id == IDC_M3DS_INVERT) << id;
    // A texture map: the colours follow their "Enabled".
    ASSERT_NE(NodeOn(MapSrc3DSHandler::gMetaClass_, &entry->m_texture1_map), nullptr);
    EXPECT_FALSE(Enabled(IDC_M3DS_MIX_C1));
    // Mixing and tinting are switched separately: this click sets the Tint bit and enables the mix
    // colours, while the red tint field stays grey.
    Click(IDC_M3DS_MIX_ON);
    EXPECT_TRUE(entry->m_texture1_map.get_tiling() & Simple3DSMap::Tint);
    EXPECT_TRUE(Enabled(IDC_M3DS_MIX_C1));
    EXPECT_FALSE(Enabled(IDC_M3DS_TINT_R));
}

TEST_F(Material3DS, TheRecordPageShowsShadingLocksAndSelfIlluminationAndRefusesRanges)
{
    ASSERT_NE(NodeOn(MatEntryHandler::gMetaClass_, entry), nullptr);
    // The list position is compared with the page's own constant, which is not the number kept in
    // the record: shading 4 is shown as Phong.
    EXPECT_EQ(Page()->SendDlgItemMessage(IDC_M3DS_SHADING, CB_GETCURSEL, 0, 0),
              MatEntryPEPage::Phong);
    ASSERT_TRUE(Enter(IDC_M3DS_SHININESS, "40"));
    EXPECT_EQ(entry->m_shininess, 40);
    // Storing the shininess writes the whole page, so the shading the record began with as 4 comes
    // back from the Phong choice as 5.
    EXPECT_EQ(entry->m_shading, 5);
    // The percentage and the colour of self-illumination take turns: mode 1 shows the colour, and
    // otherwise the percentage is visible.
    EXPECT_TRUE(Visible(IDC_M3DS_SELF_ILLUM));
    EXPECT_FALSE(Visible(IDC_M3DS_SELF_ILLUM_COLOR));
    ExpectRefused(IDC_M3DS_SELF_ILLUM, "101", [&] { return entry->m_self_illum_pct; });
    ExpectRefused(IDC_M3DS_TRANSPARENCY, "101", [&] { return entry->m_transparency; });
    // The refused 101 is still typed on the page, so the node is shown afresh before the click.
    NodeOn(MatEntryHandler::gMetaClass_, entry);
    Click(IDC_M3DS_SELF_ILLUM_COLOR_ON);
    EXPECT_EQ(entry->m_self_illum_mode, 1);
    EXPECT_FALSE(Visible(IDC_M3DS_SELF_ILLUM));
    EXPECT_TRUE(Visible(IDC_M3DS_SELF_ILLUM_COLOR));
    Click(IDC_M3DS_SELF_ILLUM_COLOR_ON);
    EXPECT_TRUE(Visible(IDC_M3DS_SELF_ILLUM));
    EXPECT_FALSE(Visible(IDC_M3DS_SELF_ILLUM_COLOR));
    EXPECT_TRUE(Enabled(IDC_M3DS_AMBIENT));
    Click(IDC_M3DS_LOCK_AMBIENT);
    EXPECT_TRUE(entry->m_ambient_lock);
    EXPECT_FALSE(Enabled(IDC_M3DS_AMBIENT));
}

TEST_F(Material3DS, ABumpStrengthPassesThePageWhileItsCurveClampsToPercent)
{
    Simple3DSMap& bump = entry->m_bump_map;
    GEditorHandler* node = nullptr;
    editor.set_new_object(material, false, true);
    // The search goes by slot and by dynamic_cast, so it needs neither the node's exact class nor
    // its object.
    node = editor.traverse_handlers_tree(
        [](GEditorHandler& h, void*)
        {
            auto* slot = dynamic_cast<Value3DSHandler*>(&h);
            return !(slot && slot->slot() == Value3DSHandler::Bump);
        },
        nullptr);
    ASSERT_NE(node, nullptr);
    editor.make_current(node);
    // The page takes strengths far outside 0 to 100 and stores -500 unchanged; the limit checked
    // below belongs to the curve's divider alone.
    ASSERT_TRUE(Enter(IDC_M3DS_VALUE, "-500"));
    EXPECT_EQ(bump.get_strength(), -500);
    TrackServiceCollection tracks;
    node->map_tracks_to_dividers(&tracks);
    ASSERT_EQ(tracks.getCount(), 1);
    TrackDivider* divider = tracks.at(0)->get_divider();
    // A key has to exist at time 0 before the divider can change its value.
    bump.strength_track().set_key_from_object(0);
    // 500 is cut to 100 on its way into the key.
    divider->set_value(&bump.strength_track(), 0, 500);
    EXPECT_DOUBLE_EQ(divider->get_value(&bump.strength_track(), 0), 100.0);
}

// Each slot's page answers the help of its own slot.
TEST_F(Material3DS, EachSlotPageCarriesItsSlotsHelp)
{
    // Indexed by slot number, so the order must follow the enumeration. A slot added without a
    // help number here would get 0 and fail.
    const unsigned helps[Value3DSHandler::SlotCount] = {15003, 14345, 14338, 14341, 14339,
                                                        14340, 14342, 14343, 14344};
    editor.set_new_object(material, false, true);
    for (int slot = 0; slot < Value3DSHandler::SlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        GEditorHandler* node = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* wanted)
            {
                auto* value = dynamic_cast<Value3DSHandler*>(&h);
                return !(value && value->slot() == *static_cast<int*>(wanted));
            },
            &slot);
        ASSERT_NE(node, nullptr);
        editor.make_current(node);
        ASSERT_NE(Page(), nullptr);
        // MFC answers WM_HELPHITTEST with the dialog's help number added to HID_BASE_RESOURCE.
        EXPECT_EQ(Page()->SendMessage(WM_HELPHITTEST, 0, 0),
                  LRESULT(HID_BASE_RESOURCE + helps[slot]));
    }
}

TEST_F(Material3DS, TheLoopOptionGivesTheMapALoopInterpolator)
{
    MAT_MAP& texture = entry->m_texture1_map;
    ASSERT_NE(NodeOn(Map3DSHandler::gMetaClass_, &texture), nullptr);
    Click(IDC_IMAGE_LOOP);
    // The cast gives null for an interpolator of another class, so this checks the kind of
    // interpolator and not merely that there is one.
    EXPECT_NE(dynamic_cast<GLoopPixelMapLocationInterpolator*>(
                  texture.map_location_track().get_interpolator()),
              nullptr);
}

TEST_F(Material3DS, AddIsGreyOnceTheMaterialHasAnEntry)
{
    auto* node = NodeOn(EmulatedMaterial3DSHandler::gMetaClass_, material);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(editorpages::Probe(*node, ID_PE_ADD).enabled);
    EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_DEFAULT_MENU));
    // The handler is declared after the empty material and so is destroyed before the object it
    // points to.
    EmulatedMaterial3DS empty;
    EmulatedMaterial3DSHandler bare;
    bare.set_object(&empty);
    EXPECT_TRUE(editorpages::Probe(bare, ID_PE_ADD).enabled);
    EXPECT_EQ(bare.get_menu_idr(), unsigned(IDR_PE_MATERIALS_TABLE_MENU));
}

TEST_F(Material3DS, DropsReplaceTheEntrysShadersInOneStepAndAnUnreadableOneChangesNothing)
{
    Shader* entryMaterial = material->get_entry(0);
    auto* node =
        dynamic_cast<Material3DSHandler*>(NodeOn(Material3DSHandler::gMetaClass_, entryMaterial));
    ASSERT_NE(node, nullptr);
    // The count includes the record itself, which sits among the entry's shaders.
    const long before = entryMaterial->getCount();
    {
        GMover mover;
        // A plain DraggedObject offers nothing the node can take: the drop answers 0 with one
        // prompt and leaves the shaders and the history alone.
        mover.add_dragged_object(new DraggedObject);
        const int prompts = Prompts(), steps = Steps();
        EXPECT_EQ(node->catchdrop(&mover), 0);
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(entryMaterial->getCount(), before);
    }
    // Declared outside the mover's block, so the contents outlive the dragged object that refers
    // to them.
    FloraContents contents("Heath");
    contents.get_material()->insert(new ConstantOpacityShader(0.5f));
    const int steps = Steps();
    {
        GMover mover;
        mover.add_dragged_object(new StreamableDraggedObject(&contents));
        EXPECT_EQ(node->catchdrop(&mover), 1);
    }
    EXPECT_EQ(Steps(), steps + 1);
    // The one dropped shader replaces everything the entry held, the record included.
    ASSERT_EQ(entryMaterial->getCount(), 1);
    EXPECT_NE(g_cast<ConstantOpacityShader>(entryMaterial->at(0)), nullptr);
    // The entry receives a copy: the pointers differ and the source material still has its own
    // shader.
    EXPECT_NE(entryMaterial->at(0), contents.get_material()->at(0));
    EXPECT_EQ(contents.get_material()->getCount(), 1);
    undo.Undo();
    EXPECT_EQ(entryMaterial->getCount(), before);
    // Undo also restores the order, with the record last.
    EXPECT_NE(g_cast<MatEntry>(entryMaterial->at(entryMaterial->getCount() - 1)), nullptr);
}

TEST_F(Material3DS, ConvertingARecordReplacesItByStockShadersInOneStep)
{
    Shader* entryMaterial = material->get_entry(0);
    auto* node = NodeOn(MatEntryHandler::gMetaClass_, entry);
    ASSERT_NE(node, nullptr);
    const int steps = Steps();
    Command(*node, ID_PE_CONVERT);
    EXPECT_EQ(Steps(), steps + 1);
    // The lookup gives null once the entry no longer holds a record.
    EXPECT_EQ(material->get_mat_entry(0), nullptr);
    bool colour = false;
    // Conversion may yield several shaders, so the constant colour is looked for at every
    // position.
    for (long i = 0; i < entryMaterial->getCount(); ++i)
        if (g_cast<ConstantColorShader>(entryMaterial->at(i)))
            colour = true;
    EXPECT_TRUE(colour);
    undo.Undo();
    // Undo brings back the same record object and not a copy, so the fixture's pointer is good
    // again.
    EXPECT_EQ(material->get_mat_entry(0), entry);
}

TEST_F(Material3DS, AMaterialAssimpWroteShowsItsDiffuseColourAndItsTexture)
{
    const std::string assimp = MRV_ASSIMP_TOOL;
    // Without the tool the test fails where CI is "true" and is otherwise left to the skip macro.
    if (assimp.empty() || !std::filesystem::exists(assimp))
    {
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "missing outside tool: assimp";
        MRV_SKIP_UNLESS_CI("assimp not installed");
    }
    mrvtest::ScratchFolder folder;
    mrvtest::WriteText(folder.file("plate.mtl"),
                       "newmtl Grass\nKd 0.2 0.8 0.1\nmap_Kd grass.tga\n");
    // A plate of 2 by 3 made of two triangles. The texture is only named; no picture file is
    // written.
    mrvtest::WriteText(folder.file("plate.obj"), "mtllib plate.mtl\no Plate\n"
                                                 "v 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 0\n"
                                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                 "usemtl Grass\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
    const std::string path = folder.file("plate.3ds");
    std::string said;
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(assimp) + " export " +
                                        mrvtest::QuoteArgument(folder.file("plate.obj")) + " " +
                                        mrvtest::QuoteArgument(path),
                                    &said))
        << said;
    IFile3DS file(path.c_str());
    MatEntry* read = nullptr;
    // Takes the first material with a picture name, since the exported file may hold others
    // without one.
    for (int i = 0; i < file.material_count() && !read; ++i)
        if (file.material(i)->m_texture1_map.get_picture_filename().length() > 0)
            read = file.material(i);
    ASSERT_NE(read, nullptr) << "no textured material in " << path;
    // The editor drops the old material before it is destroyed, and the record pointer is then
    // taken from the new one.
    editor.set_new_object(nullptr, false, true);
    GStreamable::Destroy(material);
    material = new EmulatedMaterial3DS(*read, "Plate");
    entry = material->get_mat_entry(0);

    // A colour kept in bytes moves in steps of about 0.004, so 0.01 leaves room for rounding.
    EXPECT_NEAR(entry->m_diffuse.red, 0.2, 0.01);
    EXPECT_NEAR(entry->m_diffuse.green, 0.8, 0.01);
    EXPECT_NEAR(entry->m_diffuse.blue, 0.1, 0.01);
    ASSERT_NE(NodeOn(MatEntryHandler::gMetaClass_, entry), nullptr);
    // FromHandlePermanent returns the object that really wraps the window; a temporary CWnd would
    // fail the cast.
    auto* diffuse =
        dynamic_cast<GColorButton*>(CWnd::FromHandlePermanent(Control(IDC_M3DS_DIFFUSE)->m_hWnd));
    ASSERT_NE(diffuse, nullptr);
    const RGB_Color shown = diffuse->get_color();
    // The expected bytes are 51, 204 and 25.5; the last lies between two whole values, hence the
    // tolerance.
    EXPECT_NEAR(shown.red, 0.2 * 255, 1.5);
    EXPECT_NEAR(shown.green, 0.8 * 255, 1.5);
    EXPECT_NEAR(shown.blue, 0.1 * 255, 1.5);
    ASSERT_NE(NodeOn(Map3DSHandler::gMetaClass_, &entry->m_texture1_map), nullptr);
    // Only part of the text is matched, so a folder before the name does no harm.
    EXPECT_NE(Text(IDC_IMAGE_NAME).find("grass.tga"), std::string::npos) << Text(IDC_IMAGE_NAME);
}
