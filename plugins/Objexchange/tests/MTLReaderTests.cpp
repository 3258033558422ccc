// The MTL reader on small libraries written here: the colour, dissolve and
// exponent statements, the options and file names of map statements (an
// option at the end of its line without its value among them), two
// materials of one name, statements before the first material, libraries
// read one after another, and a library that cannot be opened.
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/MTLFile.h"

#include <gtest/gtest.h>

#include <string>

using OBJExportImport::MTLFile;
using OBJExportImport::OBJMaterial;
using OBJExportImport::OBJTexture;

namespace
{
struct MTLReader : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-mtl-reader-"};
    MTLFile mtl;

    bool Read(const std::string& text, const std::string& name = "x.mtl")
    {
        const std::string path = folder.file(name);
        mrvtest::WriteText(path, text);
        return mtl.parse(path.c_str());
    }
};

void ExpectColour(const GFColor& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
}
} // namespace

TEST_F(MTLReader, StatementsSetTheCurrentMaterial)
{
    ASSERT_TRUE(Read("Kd 0 0 1\nNs 5\n" // before any material: ignored
                     "newmtl a\nKd 0.1 0.2 0.3\nKa 0.5\nKs 1 1 1 1\nTf 0.25 0.5 1\n"
                     "illum 7\nd 0.5\nd -halo 0.25\nNs 12.5\nsharpness 3\nNi 1.5\n"
                     "newmtl\n" // no name: ignored
                     "newmtl b\n# Kd 1 1 1\nd -halo 0.75\n"
                     "newmtl a\nKd 1 0 0\n"));
    ASSERT_EQ(mtl.getCount(), 3);
    const OBJMaterial& a = *mtl.at(0);
    ExpectColour(a.Kd, 0.1f, 0.2f, 0.3f);
    ExpectColour(a.Ka, 0.2f, 0.2f, 0.2f);
    ExpectColour(a.Ks, 0, 0, 0);
    ExpectColour(a.Tf, 0.25f, 0.5f, 1);
    EXPECT_EQ(a.illum, 7);
    EXPECT_FLOAT_EQ(a.d, 0.5f);
    EXPECT_FLOAT_EQ(a.halo, 0.25f);
    EXPECT_FLOAT_EQ(a.Ns, 12.5f);
    EXPECT_FLOAT_EQ(a.sharpness, 3);
    EXPECT_FLOAT_EQ(a.Ni, 1.5f);
    const OBJMaterial& b = *mtl.at(1);
    ExpectColour(b.Kd, 0.8f, 0.8f, 0.8f);
    EXPECT_FLOAT_EQ(b.d, 1.0f);
    EXPECT_FLOAT_EQ(b.halo, 0.75f);
    EXPECT_FLOAT_EQ(b.Ns, 60.0f);
    // Of two materials of one name the first is found.
    EXPECT_EQ(mtl.search_mtl("a"), 0);
    EXPECT_EQ(mtl.get_mtl("a"), mtl.at(0));
    ExpectColour(mtl.at(2)->Kd, 1, 0, 0);
    EXPECT_EQ(mtl.search_mtl("c"), -1);
    EXPECT_EQ(mtl.get_mtl("c"), nullptr);
}

// Each map's options and its file name; an option that ends the line
// without its value counts as absent.
TEST_F(MTLReader, MapStatementsReadTheirOptionsAndFileNames)
{
    struct Case
    {
        const char* statement;
        int map;
        const char* file;
        bool clamp;
        double offset[3], scale[3];
        float bump;
    };
    const Case cases[] = {
        {"map_Kd -clamp on -o 1 2 a b",
         OBJMaterial::MapKd,
         "a b",
         true,
         {1, 2, 0},
         {1, 1, 1},
         0.5f},
        {"map_Kd -s 2",
         OBJMaterial::MapKd,
         "Unknown_m_map_Kd.tif",
         false,
         {0, 0, 0},
         {2, 1, 1},
         0.5f},
        {"bump -bm 0.25 b.tga", OBJMaterial::Bump, "b.tga", false, {0, 0, 0}, {1, 1, 1}, 0.25f},
        {"map_Bump -bm",
         OBJMaterial::Bump,
         "Unknown_m_map_Bump.tif",
         false,
         {0, 0, 0},
         {1, 1, 1},
         0.0f},
        {"map_Ka -o",
         OBJMaterial::MapKa,
         "Unknown_m_map_Ka.tif",
         false,
         {0, 0, 0},
         {1, 1, 1},
         0.5f},
        {"map_Ks -clamp",
         OBJMaterial::MapKs,
         "Unknown_m_map_Ks.tif",
         false,
         {0, 0, 0},
         {1, 1, 1},
         0.5f},
        {"map_Ns -mm 0 1 -blendu on -t 1 1 1 -x -s -1 .5 -o .5 n.tga",
         OBJMaterial::MapNs,
         "n.tga",
         false,
         {0.5, 0, 0},
         {-1, 0.5, 1},
         0.5f},
        {"map_d -texres",
         OBJMaterial::MapD,
         "Unknown_m_map_d.tif",
         false,
         {0, 0, 0},
         {1, 1, 1},
         0.5f},
        {"decal -s 1 2 3 4 d.tga",
         OBJMaterial::Decal,
         "4 d.tga",
         false,
         {0, 0, 0},
         {1, 2, 3},
         0.5f},
    };
    for (const Case& c : cases)
    {
        mtl.free_all();
        ASSERT_TRUE(Read(std::string("newmtl m\n") + c.statement + "\n")) << c.statement;
        ASSERT_EQ(mtl.getCount(), 1);
        const OBJTexture& t = mtl.at(0)->maps[c.map];
        EXPECT_STREQ(t.file.c_str(), c.file) << c.statement;
        EXPECT_EQ(t.clamp, c.clamp) << c.statement;
        EXPECT_FLOAT_EQ(t.bump_multiplier, c.bump) << c.statement;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_DOUBLE_EQ(t.offset[k], c.offset[k]) << c.statement << " " << k;
            EXPECT_DOUBLE_EQ(t.scale[k], c.scale[k]) << c.statement << " " << k;
        }
    }
}

TEST_F(MTLReader, LibrariesAppendAndAMissingOneReadsNothing)
{
    ASSERT_TRUE(Read("newmtl a\n", "a.mtl"));
    ASSERT_TRUE(Read("newmtl b\n", "b.mtl"));
    ASSERT_EQ(mtl.getCount(), 2);
    EXPECT_STREQ(mtl.at(1)->name.c_str(), "b");
    EXPECT_FALSE(mtl.parse(folder.file("missing.mtl").c_str()));
    EXPECT_EQ(mtl.getCount(), 2);
    EXPECT_FALSE(mtl.save(folder.file("out.mtl").c_str()));
}
