// The sample plants: the resources hold what the writer builds from the
// cell classes today, byte for byte, and each call reads a plant of its
// own that wears the material given and no other.
#include "scene3d/vegetation/SamplePlants.h"

#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <string>

TEST(SamplePlants, TheResourcesHoldThePlantsTheWriterBuilds)
{
    for (int i = 0; i < SamplePlants::Count; ++i)
    {
        const std::string name = SamplePlants::ResourceName(i);
        SCOPED_TRACE(name);
        HINSTANCE module = AfxFindResourceHandle(name.c_str(), "mv_3oo");
        ASSERT_NE(module, nullptr);
        HRSRC found = ::FindResourceA(module, name.c_str(), "MV_3OO");
        ASSERT_NE(found, nullptr);
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
        const std::string stored(bytes, ::SizeofResource(module, found));
        // When this fails, run scene3d_sample_plants_writer on
        // scene3d/vegetation/samples and check the files in.
        EXPECT_EQ(stored, SamplePlants::Bytes(i));
    }
}

TEST(SamplePlants, EachCallGivesAPlantOfItsOwnWearingOnlyTheMaterialGiven)
{
    const char* const kinds[SamplePlants::Count] = {"StumpCell", "HermitLeaf", "FuzzyCell"};
    for (int i = 0; i < SamplePlants::Count; ++i)
    {
        SCOPED_TRACE(i);
        auto* shader = new Shader(Shader::MaterialShader, "Shown");
        GOwned<Plant> plant(sample_plant(i, shader));
        ASSERT_NE(plant, nullptr);
        EXPECT_STREQ(plant->get_label(), "Sample");
        ASSERT_EQ(plant->root->getCount(), 1);
        Cell* cell = plant->root->at(0);
        EXPECT_EQ(std::string(cell->getMetaClass()->getName()), kinds[i]);
        EXPECT_EQ(cell->data.material, 0);
        ASSERT_EQ(plant->get_materials()->getCount(), 1);
        EXPECT_EQ(plant->getMaterial(0), shader);
        EXPECT_DOUBLE_EQ(plant->foliage_density, 1.0);
        EXPECT_DOUBLE_EQ(plant->foliage_shadow_density, 1.0);

        // A second plant shares nothing with the first.
        GOwned<Plant> other(sample_plant(i, new Shader(Shader::MaterialShader, "Other")));
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->root, plant->root);
        EXPECT_NE(other->root->at(0), cell);
        plant.reset();
        EXPECT_EQ(std::string(other->getMaterial(0)->get_label().c_str()), "Other");
        EXPECT_EQ(other->root->getCount(), 1);
    }
    // There are three; the material of a refused call is freed.
    EXPECT_EQ(sample_plant(SamplePlants::Count, new Shader(Shader::MaterialShader, "")), nullptr);
}
