// The demo project as morvane_demo wrote it (scripts/write-stored-files.sh
// keeps it beside the scene library's stored files): the application's
// document reads it and writes back the committed bytes (the file itself,
// or app/demo.out where today's code writes others); written once more
// they stay, unless the fixture's drifting list names the demo.
#include "app/shell/CMRVScene.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::string WriteBack(const std::string& bytes)
{
    CMRVScene doc;
    impstream is(bytes.data(), long(bytes.size()));
    EXPECT_TRUE(doc.loadProjectFromStream(is));
    EXPECT_EQ(is.bytesLeft(), 0);
    ompstream os;
    doc.save_desktop(os);
    return std::string(os.buffer(), size_t(os.length()));
}

size_t FirstDifference(const std::string& a, const std::string& b)
{
    return size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}
} // namespace

TEST(StoredDemo, TheDemoProjectIsWrittenBackAsStored)
{
    // The demo's camera writes JPEG files through the codec plug-in.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        MRV_SKIP_UNLESS_CI("no JPEG codec: the stored demo names its writer");
    const std::vector<unsigned char> stored = mrvtest::ReadBytes(MRV_STORED_DEMO);
    ASSERT_FALSE(stored.empty()) << MRV_STORED_DEMO;
    const std::string input(stored.begin(), stored.end());
    const std::string first = WriteBack(input);
    const std::string second = WriteBack(first);
    const std::string folder =
        std::string(MRV_STORED_DEMO).substr(0, std::string(MRV_STORED_DEMO).rfind("/app/"));
    const std::string out = folder + "/app/demo.out";
    const std::string drifting = folder + "/drifting.txt";
    if (std::getenv("MRV_WRITE_STORED"))
    {
        // The fixture is being written: keep what today's code writes back.
        std::remove(out.c_str());
        if (first != input)
            mrvtest::WriteBytes(out, std::vector<unsigned char>(first.begin(), first.end()));
        if (second != first)
            std::ofstream(drifting, std::ios::app) << "app/demo.mrv\n";
        return;
    }
    // Where today's code writes other bytes, they are committed beside it.
    const std::vector<unsigned char> committed = mrvtest::ReadBytes(out);
    const std::string expected =
        committed.empty() ? input : std::string(committed.begin(), committed.end());
    EXPECT_TRUE(first == expected)
        << "first difference at offset " << FirstDifference(first, expected) << " (written "
        << first.size() << ", expected " << expected.size() << ")";
    const std::vector<unsigned char> list = mrvtest::ReadBytes(drifting);
    if (std::string(list.begin(), list.end()).find("app/demo.mrv\n") != std::string::npos)
        EXPECT_TRUE(second != first) << "the demo no longer drifts: take it off drifting.txt";
    else
        EXPECT_TRUE(second == first) << "written a second time: first difference at offset "
                                     << FirstDifference(second, first);
}

// The demo's lake lies in a dip of the ground: the water covers ground
// below it and the ground rises out of it at its shore; its
// environment-map shader mirrors the scene in a plane map made every frame.
TEST(StoredDemo, TheLakeLiesInADipAndMirrorsInAPlaneMap)
{
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        MRV_SKIP_UNLESS_CI("no JPEG codec: the stored demo names its writer");
    const std::vector<unsigned char> stored = mrvtest::ReadBytes(MRV_STORED_DEMO);
    const std::string input(stored.begin(), stored.end());
    CMRVScene doc;
    impstream is(input.data(), long(input.size()));
    ASSERT_TRUE(doc.loadProjectFromStream(is));
    WaterSurface* lake = nullptr;
    ZMatrix* ground = nullptr;
    for (long i = 0; i < doc.getCount(); ++i)
    {
        if (auto* water = g_cast<WaterSurface>(doc.at(i)))
            lake = water;
        if (auto* terrain = g_cast<ZMatrix>(doc.at(i)))
            ground = terrain;
    }
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(ground, nullptr);
    const EnvironMapShader* shader = nullptr;
    if (Shader* shaders = lake->get_shaders())
        for (long i = 0; i < shaders->getCount() && !shader; ++i)
            shader = g_cast<EnvironMapShader>(shaders->at(i));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetType(), EnvironMapShader::PlaneMap);
    EXPECT_EQ(shader->GetGenerate(), EnvironMapShader::EveryFrame);

    // The ground's height at the lake's nodes, from the nearest ground node.
    const Matrix3D place = lake->get_loc_matr();
    const double step = ground->get_x(1) - ground->get_x(0);
    long under = 0, above = 0;
    for (unsigned short i = 0; i < lake->get_nu(); ++i)
        for (unsigned short j = 0; j < lake->get_nu(); ++j)
        {
            const Vector3D node =
                place * Vector3D(lake->get_x(i), lake->get_y(j), lake->get_z(i, j));
            const long gi = std::lround((node.x - ground->get_x(0)) / step);
            const long gj = std::lround((node.y - ground->get_y(0)) / step);
            ASSERT_TRUE(gi >= 0 && gj >= 0 && gi < ground->get_nu() && gj < ground->get_nu());
            const double height = ground->get_z((unsigned short)gi, (unsigned short)gj);
            under += height < node.z;
            above += height > node.z;
        }
    EXPECT_GT(under, 0) << "water over the ground";
    EXPECT_GT(above, 0) << "a shore";
}

// The demo's small trees stand on the ground: each plant's root point lies
// at the height of the ground under it, its trunk of stumps rises a few
// units and its leaves are read back with it.
TEST(StoredDemo, SmallTreesStandOnTheGround)
{
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        MRV_SKIP_UNLESS_CI("no JPEG codec: the stored demo names its writer");
    const std::vector<unsigned char> stored = mrvtest::ReadBytes(MRV_STORED_DEMO);
    const std::string input(stored.begin(), stored.end());
    CMRVScene doc;
    impstream is(input.data(), long(input.size()));
    ASSERT_TRUE(doc.loadProjectFromStream(is));
    ZMatrix* ground = nullptr;
    std::vector<Plant*> trees;
    for (long i = 0; i < doc.getCount(); ++i)
    {
        if (auto* terrain = g_cast<ZMatrix>(doc.at(i)))
            ground = terrain;
        if (auto* plant = g_cast<Plant>(doc.at(i)))
            trees.push_back(plant);
    }
    ASSERT_NE(ground, nullptr);
    EXPECT_GE(trees.size(), 3u);
    for (Plant* tree : trees)
    {
        SCOPED_TRACE(tree->get_label());
        const Vector3D foot = tree->location();
        EXPECT_NEAR(foot.z, ground->make_z(foot.x, foot.y), 0.5);
        const GBasicBox box = tree->get_bounds(tree->make_global());
        EXPECT_GT(box.size().z, 4.0);
        EXPECT_LT(box.size().z, 12.0);
        EXPECT_TRUE(tree->contains_cells_of_type(StumpCell::gMetaClass_));
        EXPECT_TRUE(tree->contains_cells_of_type(HermitLeaf::gMetaClass_));
    }
}
