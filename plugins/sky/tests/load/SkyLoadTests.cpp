// The sky plug-in as the application loads it: its classes on their bases,
// its name table, the creation command's texts and the creator's pop-up,
// also when its static objects are made in the reverse order of its files;
// unloading takes every registration away.
#include "app/external/MenuBasedClasses.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/AbstractAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
struct ClassRow
{
    const char* name;
    const char* base;
};
// Each base is the direct parent, compared by name. SunDiskWithHalo, for example, must report
// ScatteringLayer, and SkyLayer would fail although it is the next class up.
const ClassRow kClasses[] = {
    {"CompoundSky", "G3D_Object"},
    {"CompoundSkySelectorItem", "G3DObjectMRSelectorItem"},
    {"CreateCompoundSkyCommand", "CreateObjectCommand"},
    {"CompoundSkyCreator", "G3D_Creator"},
    {"SkyLayer", "RenderableObject"},
    {"SkyMotion", "GObject"},
    {"BitmapSkyLayer", "SkyLayer"},
    {"ScatteringLayer", "SkyLayer"},
    {"RampLayer", "SkyLayer"},
    {"SunDiskWithHalo", "ScatteringLayer"},
    {"GenericCloudsLayer", "SkyLayer"},
    {"AltostratusClouds", "GenericCloudsLayer"},
    {"VolumetricHazeFilter", "GRenderingFilter"},
};

struct NameRow
{
    const char* name;
    const char* display;
};
// Each name here also stands in kClasses. The lookup by name in ExpectTheModule relies on that,
// since the class loop before it has already stopped on a missing class.
const NameRow kNames[] = {
    {"CreateCompoundSkyCommand", "Create Compound Sky"},
    {"AltostratusClouds", "Altostratus Clouds"},
    {"SunDiskWithHalo", "Sun as a Disk with Halo"},
    {"RampLayer", "Ramp Layer"},
    {"BitmapSkyLayer", "Bitmap Layer"},
};

// Must run while the module is loaded. A failed ASSERT leaves only this function, so the caller
// still frees the library and checks what remains.
void ExpectTheModule(HMODULE module)
{
    for (const ClassRow& row : kClasses)
    {
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        ASSERT_NE(meta, nullptr) << row.name;
        ASSERT_NE(meta->getBase(), nullptr) << row.name;
        EXPECT_STREQ(meta->getBase()->getName(), row.base) << row.name;
    }
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(module, 64500);
    for (const NameRow& row : kNames)
        EXPECT_EQ(std::string(NamesMapper::user_name_for(GMetaClass::FindByName(row.name))),
                  row.display)
            << row.name;
    NamesMapper::Reset();

    // The command is built by its registered name, as no header of the plug-in is included here;
    // g_cast then gives the interface to question.
    GRTTIObject* command = GMetaClass::BuildByName("CreateCompoundSkyCommand");
    auto* action = g_cast<AbstractAction>(command);
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->ai_menuitem(nullptr, true), "Compound Sky");
    // The object goes back through its own metaclass while the module is still loaded. The action
    // pointer refers to the same object and is not used afterwards.
    command->getMetaClass()->destroyObject(command);

    GRTTIObject* built = GMetaClass::BuildByName("CompoundSkyCreator");
    auto* creator = g_cast<G3D_Creator>(built);
    ASSERT_NE(creator, nullptr);
    EXPECT_STREQ(creator->popup_name, "&Sky");
    EXPECT_EQ(creator->getObjectType(), 7);
    GString menu;
    creator->menu_name(menu);
    EXPECT_STREQ(menu.c_str(), "Compound Sky");
    built->getMetaClass()->destroyObject(built);
    EXPECT_TRUE(G3D_InsertChecker::RegistryExists());
}

// Only meaningful after FreeLibrary: the lookups that had to succeed in ExpectTheModule must now
// find nothing.
void ExpectNothingLeft()
{
    for (const ClassRow& row : kClasses)
        if (std::string(row.name) != "G3D_Object")
            EXPECT_EQ(GMetaClass::FindByName(row.name), nullptr) << row.name;
    EXPECT_FALSE(G3D_InsertChecker::RegistryExists());
}
} // namespace

TEST(SkyModuleLoad, RegistersItsClassesAndUnloadingTakesThemAway)
{
    // The application's own libraries are loaded before any plug-in, and
    // the element libraries (.abe) before the modules (.mxm).
    ASSERT_NE(GMetaClass::FindByName("G3D_Creator"), nullptr);
    // If the class were registered already, finding it after the load would prove nothing about
    // the plug-in.
    ASSERT_EQ(GMetaClass::FindByName("CompoundSky"), nullptr);
    // These two are not freed here, so they stay loaded through both rounds below.
    for (const char* library : {"Skysample.abe", "Volhazesample.abe"})
        ASSERT_NE(LoadLibraryA(mrvtest::InProgramFolder(library).c_str()), nullptr) << library;
    struct Row
    {
        std::string path;
    };
    const Row rows[] = {{mrvtest::InProgramFolder("sky.mxm")},
                        {mrvtest::BesideProgram("sky_reversed.mxm")}};
    // Both modules register the same class names, so the first is unloaded and checked before the
    // second is loaded.
    for (const Row& row : rows)
    {
        HMODULE module = LoadLibraryA(row.path.c_str());
        ASSERT_NE(module, nullptr) << row.path << ": " << MrvGetLoadError();
        ExpectTheModule(module);
        FreeLibrary(module);
        ExpectNothingLeft();
    }
}
