// The import of a Poser series on files written here: which names belong
// to the series of the chosen one, the whole series imported with a key
// per file (and one at frame 0 for a series that starts later), a file of
// another vertex count reported and skipped, normals ignored when the
// options leave them out, and a series of one file. The base of the long
// series is a file `assimp export` writes from one of its models, with its
// vertices moved frame by frame.
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Objexchange/tests/AssimpExport.h"
#include "plugins/Poserinput/PoserImport.h"
#include "plugins/Poserinput/PoserMesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Poser;

namespace
{
/// The series import with the dialog's answer set here: rotation off,
/// normals as `normals` says; it notes what the dialog was given.
class AnsweredSeries : public PoserOBJFile
{
public:
    bool normals = true;
    int fanOut = -1;
    unsigned long disabled = 0;
    bool init_import_dialog() override
    {
        m_dialog.m_groupNames = group_names();
        m_dialog.m_normals = normals && m_hasNormals ? 1 : 0;
        m_dialog.m_rotateModel = 0;
        fanOut = m_dialog.m_fanOut;
        disabled = m_dialog.DisableControls(0, true);
        return true;
    }
};

/// A quad with one normal.
const char* const kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n";

/// The text with every vertex moved by dx along x and every normal's z
/// multiplied by `nz`.
std::string Moved(const std::string& text, double dx, double nz = 1)
{
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
    {
        double x = 0, y = 0, z = 0;
        char buffer[128];
        if (line.rfind("v ", 0) == 0 && std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3)
            std::snprintf(buffer, sizeof buffer, "v %.9g %.9g %.9g", x + dx, y, z), line = buffer;
        else if (line.rfind("vn ", 0) == 0 &&
                 std::sscanf(line.c_str(), "vn %lf %lf %lf", &x, &y, &z) == 3)
            std::snprintf(buffer, sizeof buffer, "vn %.9g %.9g %.9g", x, y, z * nz), line = buffer;
        out += line + "\n";
    }
    return out;
}

struct PoserSeries : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-poser-series-"};
    mrvtest::MessageBoxAnswer boxes{IDOK};

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        mrvtest::WriteText(path, text);
        return path;
    }
    std::unique_ptr<PoserMesh> Import(const std::string& path, AnsweredSeries& file)
    {
        if (!file.parse(path.c_str()))
            return nullptr;
        return std::unique_ptr<PoserMesh>(dynamic_cast<PoserMesh*>(file.getMesh(0, true)));
    }
    /// Frame and vertex 0's x of every key.
    static std::map<long, double> Keys(PoserMesh& mesh)
    {
        std::map<long, double> keys;
        for (long k = 0; k < mesh.track().getCount(); ++k)
        {
            PoserAnimatableData record;
            GIOAnimatableParameter& key = *mesh.track().at(k);
            EXPECT_TRUE(mesh.track().load_param(key, &record));
            keys[key.frame] = record.vertices.empty() ? -1 : record.vertices[0].x;
        }
        return keys;
    }
};
} // namespace

TEST_F(PoserSeries, TheSeriesOfANameIsItsPrefixFollowedByDigitsOnly)
{
    const struct
    {
        std::vector<std::string> files;
        std::string chosen;
        std::map<long, std::string> series;
    } cases[] = {
        {{"walk0000.obj", "walk0001.obj"},
         "walk0001.obj",
         {{0, "walk0000.obj"}, {1, "walk0001.obj"}}},
        {{"walk.obj", "walk2.obj"}, "walk.obj", {{0, "walk.obj"}, {2, "walk2.obj"}}},
        {{"walk_1.obj", "walk_a1.obj"}, "walk_1.obj", {{1, "walk_1.obj"}}},
        {{"walk1.obj", "walk01.obj"}, "walk1.obj", {{1, "walk1.obj"}}},
        {{"walk1.obj", "walk5.obj", "walk9.obj", "walk9.txt"},
         "walk5.obj",
         {{1, "walk1.obj"}, {5, "walk5.obj"}, {9, "walk9.obj"}}},
        // A number past the frames a key carries names no frame; leading
        // zeros of any length do not count.
        {{"scan1.obj", "scan12345678901234567890.obj", "scan2147483648.obj",
          "scan00000000000000000000000003.obj"},
         "scan1.obj",
         {{1, "scan1.obj"}, {3, "scan00000000000000000000000003.obj"}}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string sub = "case" + std::to_string(n++) + "/";
        for (const std::string& f : c.files)
            Write(sub + f, kQuad);
        std::map<long, std::string> expected;
        for (const auto& [frame, name] : c.series)
            expected[frame] = folder.file(sub + name);
        EXPECT_EQ(FindSeries(folder.file(sub + c.chosen).c_str()), expected) << c.chosen;
    }
    EXPECT_TRUE(FindSeries(folder.file("none7.obj").c_str()).empty());

    // A name without its folder is looked for in the current one.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.file("case1"));
    const std::map<long, std::string> here = FindSeries("walk.obj");
    std::filesystem::current_path(before);
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(std::filesystem::path(here.at(2)).filename(), "walk2.obj");
}

TEST_F(PoserSeries, TheWholeSeriesIsImportedWithTheFirstShapeAtFrameZero)
{
    if (const std::string missing = objtest::AssimpMissing(objtest::kAssimpCube); !missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    const std::string base = folder.file("base.obj");
    ASSERT_TRUE(objtest::AssimpExport(objtest::kAssimpCube, base));
    const std::string text = mrvtest::ReadText(base);
    ASSERT_NE(text.find("\nv "), std::string::npos);
    double x0 = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("\nv ") + 1, "v %lf", &x0), 1);
    for (int f = 1; f <= 10; ++f)
    {
        char name[32];
        std::snprintf(name, sizeof name, "walk/walk%04d.obj", f);
        Write(name, Moved(text, 10.0 * f));
    }
    AnsweredSeries file;
    std::unique_ptr<PoserMesh> mesh = Import(folder.file("walk/walk0003.obj"), file);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(file.fanOut, 1);
    EXPECT_NE(file.disabled & OBJExportImport::GOBJImportDlg::MultipleObjects, 0u);
    EXPECT_STREQ(mesh->get_label(), "walk0001.obj");
    const std::map<long, double> keys = Keys(*mesh);
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_NEAR(keys.at(0), x0 + 10, 1e-5);
    for (long f = 1; f <= 10; ++f)
        EXPECT_NEAR(keys.at(f), x0 + 10.0 * double(f), 1e-5) << f;
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PoserSeries, AFileOfOtherCountsIsReportedAndSkipped)
{
    Write("a/walk1.obj", kQuad);
    Write("a/walk2.obj", Moved(kQuad, 2) + "v 5 5 5\n");
    Write("a/walk3.obj", Moved(kQuad, 3));
    AnsweredSeries file;
    std::unique_ptr<PoserMesh> mesh = Import(folder.file("a/walk1.obj"), file);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Keys(*mesh), (std::map<long, double>{{0, 0}, {1, 0}, {3, 3}}));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Can't import '" + folder.file("a/walk2.obj") +
                                    "': invalid count of geometric vertices (v)\n\nThis number "
                                    "should be the same for all files in sequence.");
}

TEST_F(PoserSeries, NormalsLeftOutAreNeitherComparedNorKept)
{
    Write("b/walk0.obj", kQuad);
    Write("b/walk1.obj", Moved(kQuad, 1, -1) + "vn 1 0 0\n");
    for (bool normals : {true, false})
    {
        mrvtest::MessageBoxAnswer seen(IDOK);
        AnsweredSeries file;
        file.normals = normals;
        std::unique_ptr<PoserMesh> mesh = Import(folder.file("b/walk0.obj"), file);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Keys(*mesh).size(), normals ? 1u : 2u) << normals;
        EXPECT_EQ(seen.texts().size(), normals ? 1u : 0u) << normals;
        EXPECT_EQ(mesh->get_normals_count(), normals ? 2 : 0) << normals;
    }
}

TEST_F(PoserSeries, ASeriesOfOneFileGivesOneKeyAndNoSeriesNothing)
{
    Write("c/single7.obj", kQuad);
    AnsweredSeries file;
    std::unique_ptr<PoserMesh> mesh = Import(folder.file("c/single7.obj"), file);
    ASSERT_NE(mesh, nullptr);
    // The key at 7 and the first shape at 0.
    EXPECT_EQ(Keys(*mesh), (std::map<long, double>{{0, 0}, {7, 0}}));

    Write("d/one.obj", kQuad);
    AnsweredSeries alone;
    mesh = Import(folder.file("d/one.obj"), alone);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Keys(*mesh), (std::map<long, double>{{0, 0}}));

    AnsweredSeries missing;
    EXPECT_EQ(Import(folder.file("e/walk5.obj"), missing), nullptr);
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(),
              "Can't import '" + folder.file("e/walk5.obj") + "': animation sequence not found");
}
