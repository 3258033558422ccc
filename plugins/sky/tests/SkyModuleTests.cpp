// The plug-in's name table as the names mapper reads it from the module.
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "plugins/sky/VolumetricHazeFilter.h"

#include "gui/NamesMapper.h"

#include <gtest/gtest.h>

#include <string>

TEST(SkyModuleNames, TheTableNamesTheLayersAndTheCommands)
{
    // The mapper's names are shared by the whole process. Clearing them first makes sure that the
    // names found below come from this module's table and not from an earlier test.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
    struct Row
    {
        // The class is looked up by its meta class object, and the name must match to the letter.
        const GMetaClass* meta;
        const char* name;
    };
    const Row rows[] = {{&RampLayer::gMetaClass_, "Ramp Layer"},
                        {&SunDiskWithHalo::gMetaClass_, "Sun as a Disk with Halo"},
                        {&BitmapSkyLayer::gMetaClass_, "Bitmap Layer"},
                        {&RandomStars::gMetaClass_, "Random Stars"},
                        {&Moon::gMetaClass_, "Moon and Halo"},
                        {&VolumetricHazeFilter::gMetaClass_, "Volumetric Light"}};
    for (const Row& r : rows)
        EXPECT_EQ(std::string(NamesMapper::user_name_for(r.meta)), r.name);
    // Leaves no names of this module behind for tests that run later.
    NamesMapper::Reset();
}
