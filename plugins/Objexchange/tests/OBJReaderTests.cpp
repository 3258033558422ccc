// The OBJ reader on small files written here: faces of every reference
// form with their index rules, the names a face takes when none are given,
// the statements that set the reader's state, the messages of a bad
// reference with the answers Yes and No, the input scale, a file that
// cannot be opened, and lines beyond the tokens and the buffer.
#include "base/GSUSInfo.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/OBJFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OBJExportImport::OBJFace;
using OBJExportImport::OBJFile;

namespace
{
struct OBJReader : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-obj-reader-"};

    /// Writes the text as a file and reads it with the reader.
    bool Read(OBJFile& obj, const std::string& text)
    {
        const std::string path = folder.file("x.obj");
        mrvtest::WriteText(path, text);
        return obj.parse(path.c_str());
    }
};

const std::string kFiveVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n";
const std::string kTwoOfEach = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 1 0\n";

std::vector<long> Vertices(const OBJFace& f)
{
    return f.vertices;
}
} // namespace

// Each reference form, the first reference deciding what the face carries.
TEST_F(OBJReader, FacesTakeTheIndicesTheirReferencesCarry)
{
    struct Case
    {
        const char* face;
        std::vector<long> vertices, textures, normals;
    };
    const Case cases[] = {
        {"f 1 2 3", {0, 1, 2}, {}, {}},
        {"f 1 2 3 4", {0, 1, 2, 3}, {}, {}},
        {"f -1 -2 -3", {4, 3, 2}, {}, {}},
        {"f 1/1 2/2 3/1", {0, 1, 2}, {0, 1, 0}, {}},
        {"f 1/2/1 2/1/2 3/2/1", {0, 1, 2}, {1, 0, 1}, {0, 1, 0}},
        {"f 1//2 2//1 3//-1", {0, 1, 2}, {}, {1, 0, 1}},
        {"f 3/1/ 2/2/ 1/1/", {2, 1, 0}, {0, 1, 0}, {}},
    };
    for (const Case& c : cases)
    {
        OBJFile obj;
        mrvtest::MessageBoxAnswer boxes{IDNO};
        ASSERT_TRUE(Read(obj, kFiveVertices + "vt 0 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\n" + c.face))
            << c.face;
        ASSERT_EQ(obj.faces().getCount(), 1) << c.face;
        const OBJFace& f = *obj.faces().at(0);
        EXPECT_EQ(f.vertices, c.vertices) << c.face;
        EXPECT_EQ(f.textures, c.textures) << c.face;
        EXPECT_EQ(f.normals, c.normals) << c.face;
        EXPECT_TRUE(boxes.texts().empty()) << c.face;
    }
}

// A bad reference shows its message with the line; Yes reads on, No ends
// the reading with the tables emptied.
TEST_F(OBJReader, ABadReferenceAsksWhetherToGoOn)
{
    struct Case
    {
        const char* face;
        const char* message;
    };
    const Case cases[] = {
        {"f 0 1 2", "invalid reference to geometric vertex"},
        {"f 1 2 6", "invalid reference to geometric vertex"},
        {"f 1/1 2 3/1", "invalid reference to texture vertex"},
        {"f 3/ 2/ 1/", "invalid reference to texture vertex"},
        {"f 1/1/1 2/1/3 3/1/1", "invalid reference to vertex normal"},
        {"f 1//1 2/1 3//1", "invalid reference to vertex normal"},
    };
    for (const Case& c : cases)
    {
        const std::string text = kTwoOfEach + "v 0 0 2\nv 0 0 3\n" + c.face + "\nf 1 2 3\n";
        {
            OBJFile obj;
            mrvtest::MessageBoxAnswer boxes{IDYES};
            EXPECT_TRUE(Read(obj, text)) << c.face;
            ASSERT_EQ(boxes.texts().size(), 1u) << c.face;
            EXPECT_NE(boxes.texts()[0].find(c.message), std::string::npos) << boxes.texts()[0];
            EXPECT_NE(boxes.texts()[0].find("(line 10)"), std::string::npos) << boxes.texts()[0];
            ASSERT_EQ(obj.faces().getCount(), 1) << c.face;
            EXPECT_EQ(Vertices(*obj.faces().at(0)), (std::vector<long>{0, 1, 2}));
        }
        OBJFile obj;
        mrvtest::MessageBoxAnswer boxes{IDNO};
        EXPECT_FALSE(Read(obj, text)) << c.face;
        EXPECT_EQ(obj.faces().getCount(), 0);
        EXPECT_TRUE(obj.vertices().empty());
        EXPECT_TRUE(obj.material_names().empty());
    }
}

TEST_F(OBJReader, StatementsSetTheNamesAndStateAFaceTakes)
{
    OBJFile obj;
    mrvtest::MessageBoxAnswer boxes{IDNO};
    ASSERT_TRUE(Read(obj, kTwoOfEach + "f 1 2\n"   // two references: no face
                                       "f 1 2 3\n" // "white" and "default"
                                       "g a b\nusemtl red\ns 4\nusemap m\n"
                                       "f 1 2 3\n"
                                       "g\ns off\nusemap off\nusemtl white\n"
                                       "f 1 2 3\n" // "default" again, group 0, no map
                                       "o thing\nmtllib \"my lib.mtl\" other.mtl\nmaplib p.map\n"
                                       "vn 0.5 0.25\n"
                                       "# f 1 2 3\n"
                                       "curv 0 1 1 2\n"));
    EXPECT_TRUE(boxes.texts().empty());
    ASSERT_EQ(obj.faces().getCount(), 3);
    const OBJFace& first = *obj.faces().at(0);
    const OBJFace& second = *obj.faces().at(1);
    const OBJFace& third = *obj.faces().at(2);
    EXPECT_EQ(obj.material_names(), (std::vector<GString>{"white", "red"}));
    EXPECT_EQ(obj.group_names(), (std::vector<GString>{"default", "a", "b"}));
    EXPECT_EQ(first.material, 0);
    EXPECT_EQ(first.groups, (std::set<long>{0}));
    EXPECT_EQ(first.map, -1);
    EXPECT_EQ(second.material, 1);
    EXPECT_EQ(second.groups, (std::set<long>{1, 2}));
    EXPECT_EQ(second.smoothing, 4);
    EXPECT_EQ(second.map, 0);
    EXPECT_EQ(third.material, 0);
    EXPECT_EQ(third.groups, (std::set<long>{0}));
    EXPECT_EQ(third.smoothing, 0);
    EXPECT_EQ(third.map, -1);
    EXPECT_EQ(obj.map_names(), (std::vector<GString>{"m"}));
    EXPECT_EQ(obj.object_name(), GString("thing"));
    EXPECT_EQ(obj.material_libraries(), (std::vector<GString>{"my lib.mtl", "other.mtl"}));
    EXPECT_EQ(obj.map_libraries(), (std::vector<GString>{"p.map"}));
    ASSERT_EQ(obj.normals().size(), 3u);
    EXPECT_EQ(obj.normals()[2], Vector3D(0.5, 0.25, 1.0));
}

// Vertices are scaled by the input scale, texture vertices and normals are
// not; numbers are read with "." whatever the locale.
TEST_F(OBJReader, VerticesAreScaledAsTheInputScaleSays)
{
    GInputScaleScope scale(GSUSInfo::InputScale() * 2);
    OBJFile obj;
    ASSERT_TRUE(Read(obj, "v 1.5 -2 0.25\nvt 0.5 0.5\nvn 0 1 0\n"));
    ASSERT_EQ(obj.vertices().size(), 1u);
    const double s = GSUSInfo::InputScale();
    ASSERT_NE(s, 1.0);
    EXPECT_EQ(obj.vertices()[0], Vector3D(1.5 * s, -2 * s, 0.25 * s));
    EXPECT_EQ(obj.texture_vertices()[0], Vector3D(0.5, 0.5, 0));
    EXPECT_EQ(obj.normals()[0], Vector3D(0, 1, 0));
}

TEST_F(OBJReader, AFileThatCannotBeOpenedIsSaidAndReadsNothing)
{
    OBJFile obj;
    mrvtest::MessageBoxAnswer boxes{IDOK};
    const std::string missing = folder.file("missing.obj");
    EXPECT_FALSE(obj.parse(missing.c_str()));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Can't open file: " + missing);
    EXPECT_FALSE(obj.save(missing.c_str()));
}

// A line of more tokens than a line holds keeps the first ones; a line
// longer than one read is read as several, each counted.
TEST_F(OBJReader, LongLinesAreReadInPartsAndTokensBeyondTheLimitDropped)
{
    std::string face = "f";
    for (int i = 0; i < OBJFile::kMaxTokens + 10; ++i)
        face += " 1";
    std::string longName(OBJFile::kLineBuffer + 100, 'x');
    OBJFile obj;
    mrvtest::MessageBoxAnswer boxes{IDYES};
    ASSERT_TRUE(Read(obj, "v 0 0 0\n" + face + "\ng " + longName + "\nf 1 1 1 1 0\n"));
    ASSERT_EQ(obj.faces().getCount(), 1);
    EXPECT_EQ(obj.faces().at(0)->getCount(), OBJFile::kMaxTokens - 1);
    // The group's name runs over two reads; the bad face stands in line 5.
    ASSERT_EQ(obj.group_names().size(), 2u);
    EXPECT_EQ(obj.group_names()[1].length(), size_t(OBJFile::kLineBuffer - 1 - 2));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("(line 5)"), std::string::npos) << boxes.texts()[0];
}

TEST(OBJTokens, QuotesHoldBlanksAndTheTokenAfterTheLastIsEmpty)
{
    char line[] = "mtllib \"a b.mtl\"\tc  \"open end\n";
    char* tokens[8];
    ASSERT_EQ(OBJFile::parse_string(line, tokens, 7), 4);
    EXPECT_STREQ(tokens[0], "mtllib");
    EXPECT_STREQ(tokens[1], "a b.mtl");
    EXPECT_STREQ(tokens[2], "c");
    EXPECT_STREQ(tokens[3], "open end");
    EXPECT_STREQ(tokens[4], "");
    char limited[] = "a b c d";
    ASSERT_EQ(OBJFile::parse_string(limited, tokens, 2), 2);
    EXPECT_STREQ(tokens[1], "b");
    EXPECT_STREQ(tokens[2], "");
    char path[] = "maps/wood/a.tif";
    EXPECT_STREQ(OBJFile::fn2dos(path), "maps\\wood\\a.tif");
}
