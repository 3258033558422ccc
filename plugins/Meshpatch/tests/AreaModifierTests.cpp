// The area-on-mesh modifier (new area names, the tint of the first one and
// its end with its line) and the areas convertor (lines for areas without
// one, then gone), with the records of both.
#include "plugins/Meshpatch/AreaModifiers.h"

#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "base/pstream.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

using meshpatchtest::Mesh;

namespace
{
// Fills the region before the area joins the collection: either the whole sheet through make_full,
// or the four corners of a square from 0.2 to 0.4. The returned pointer stays usable because the
// collection holds that same area.
Area* NamedArea(AreaCollection& areas, const char* name, bool full = false)
{
    Area* area = Meshpatch::MakeArea(true);
    if (full)
        area->get_region()->make_full();
    else
        for (const Vector2D& p : meshpatchtest::Square(0.2, 0.4))
            area->get_region()->add_point_data(p);
    area->set_name(name);
    areas.insert_area(area);
    return area;
}

// Counts by cast, so modifiers of other kinds on the mesh don't enter the number. The test uses it
// to see a modifier go when its line is destroyed.
int Modifiers(Mesh& mesh)
{
    int n = 0;
    for (long i = 0; i < mesh.get_modifiers().getCount(); ++i)
        n += g_cast<AreaOnMeshModifier>(mesh.get_modifiers().at(i)) ? 1 : 0;
    return n;
}
} // namespace

TEST(AreaModifiers, NamesTintAndTheLinesEnd)
{
    Mesh mesh;
    meshpatchtest::FillSheet(mesh, 3);
    for (const char* name : {"Area 1", "Area 2", "Area 3"})
        NamedArea(*mesh.areas(), name);
    mesh.set_palette_entry(AreaOnMeshModifier::kTintedEntry, RGB_Color(200, 100, 50));
    const RGB_Color original = mesh.get_palette_entry(AreaOnMeshModifier::kTintedEntry);

    auto* first = new AreaOnMeshModifier;
    mesh.attach_modifier(first);
    BrokenLineOnMesh* firstLine = first->get_line();
    ASSERT_NE(firstLine, nullptr);
    EXPECT_STREQ(firstLine->get_area()->get_own_name().c_str(), "Area 4");
    EXPECT_EQ(firstLine->get_owner(), &mesh);
    const RGB_Color dark = mesh.get_palette_entry(AreaOnMeshModifier::kTintedEntry);
    // The tint keeps 70 % of each channel: 200, 100, 50 become 140, 70, 35. The tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(dark.red, 140, 1);
    EXPECT_NEAR(dark.green, 70, 1);
    EXPECT_NEAR(dark.blue, 35, 1);

    // "Area 5" is the count plus one; it is taken, so the next is 6.
    mesh.areas()->at(0)->set_name("Area 5");
    auto* second = new AreaOnMeshModifier;
    mesh.attach_modifier(second);
    BrokenLineOnMesh* secondLine = second->get_line();
    EXPECT_STREQ(secondLine->get_area()->get_own_name().c_str(), "Area 6");
    // A second modifier must not darken the entry again; another 70 % would take red from 140 to
    // 98.
    EXPECT_EQ(mesh.get_palette_entry(AreaOnMeshModifier::kTintedEntry).red, dark.red);

    // The modifier's record: its part and the colour it saved.
    ompstream os;
    // Written while the palette holds the dark colour, so the values read back show that the
    // record carries the untinted 200 and 50, not 140 and 35.
    first->write(os);
    AreaOnMeshModifier read;
    impstream is(os.buffer(), os.length());
    read.read(is);
    EXPECT_EQ(read.get_saved_color().red, original.red);
    EXPECT_EQ(read.get_saved_color().blue, original.blue);

    // The line is taken out of the mesh before it is destroyed, and its modifier goes with it, so
    // neither pointer may be used afterwards. The tint stays while the second modifier remains;
    // the original colour returns only with the last one.
    mesh.remove(firstLine);
    GStreamable::destroy(firstLine);
    EXPECT_EQ(Modifiers(mesh), 1);
    EXPECT_EQ(mesh.get_palette_entry(AreaOnMeshModifier::kTintedEntry).red, dark.red);
    mesh.remove(secondLine);
    GStreamable::destroy(secondLine);
    EXPECT_EQ(Modifiers(mesh), 0);
    EXPECT_EQ(mesh.get_palette_entry(AreaOnMeshModifier::kTintedEntry).red, original.red);
}

TEST(AreaModifiers, TheConvertorGivesLinesAndLeaves)
{
    Mesh mesh;
    meshpatchtest::FillSheet(mesh, 3);
    Area* plain = NamedArea(*mesh.areas(), "Meadow");
    Area* full = NamedArea(*mesh.areas(), "Forest", true);
    // This area already has its line, and the convertor must leave that pairing as it is.
    BrokenLineOnMesh* existing = meshpatchtest::LineOn(mesh, meshpatchtest::Square(0.5, 0.7));
    auto* convertor = new AreasConvertor;
    mesh.attach_modifier(convertor);
    EXPECT_EQ(convertor->apply(), 1);
    // The convertor has left the mesh by now, so its pointer is not touched after apply.
    EXPECT_EQ(mesh.get_modifiers().getCount(), 0);
    auto* plainLine = g_cast<BrokenLineOnMesh>(plain->get_area_boundary());
    auto* fullLine = g_cast<BrokenLineOnMesh>(full->get_area_boundary());
    ASSERT_NE(plainLine, nullptr);
    ASSERT_NE(fullLine, nullptr);
    EXPECT_EQ(existing->get_area()->get_area_boundary(), existing);
    EXPECT_EQ(plainLine->points_number(), 4);
    EXPECT_TRUE(plainLine->get_closed());
    EXPECT_FALSE(plainLine->get_drawing_disabled());
    // The full area gets a line too, but one that is not drawn.
    EXPECT_TRUE(fullLine->get_drawing_disabled());
    EXPECT_STREQ(plainLine->get_label(), "Meadow");
    // One existing line plus the two new ones.
    EXPECT_EQ(mesh.getCount(), 3);

    // With every area outlined there is nothing to convert.
    auto* idle = new AreasConvertor;
    mesh.attach_modifier(idle);
    // The result is 1 here as well, so it doesn't tell whether lines were made; the unchanged
    // count of 3 does.
    EXPECT_EQ(idle->apply(), 1);
    EXPECT_EQ(mesh.getCount(), 3);

    // Versions 0 to 2 of the convertor's record.
    for (int version : {0, 1, 2})
    {
        ompstream os;
        os.writeByte(uint8_t(version));
        ExternalObjectModifier part;
        part.write(os);
        // The order of the writes is the record's layout: versions 0 and 1 have a pointer after
        // the part, version 0 alone then has a count of 2 with its two pointers, and both end with
        // a number. Version 2 stops after the part.
        if (version <= 1)
            os.writePointer(nullptr);
        if (version == 0)
        {
            os.writeDWord(2);
            os.writePointer(nullptr);
            os.writePointer(nullptr);
        }
        if (version <= 1)
            os.writeDWord(1);
        AreasConvertor read;
        impstream is(os.buffer(), os.length());
        EXPECT_NO_THROW(read.read(is)) << version;
        // Ending exactly at the record's length shows that the older fields were consumed; a
        // reader that skipped them would not throw, but would leave bytes behind.
        EXPECT_EQ(is.tellg(), os.length()) << version;
    }
}
