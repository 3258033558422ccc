// The plant editor loaded as the application loads it: its classes come
// with it and go when it is unloaded.
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

TEST(CellsmithModule, UnloadingRemovesEveryRegistration)
{
    const char* names[] = {
        "CellScaleDeformer",        "CellScaleHandler",      "ToggleCellSelectionFilterCommand",
        "GetPlantInfoCommand",      "InsertBranchesCommand", "InsertFirNeedlesCommand",
        "InsertPineNeedlesCommand", "InsertLeavesCommand",   "DeleteCellsCommand",
        "SelectCellsCommand",       "CopyCellsCommand",      "CutCellsCommand",
        "PasteCellsCommand",        "ForkPasteCellsCommand", "ChangeCellMaterialCommand",
        "PlantCreatorContext",      "PlantCreator",          "PlantEditorContext",
        "SelectCellsContext",       "PSXPlantsExporter"};
    // The scene library is loaded before any plug-in, as in the application.
    ASSERT_EQ(GMetaClass::FindByName("Plant"), &Plant::gMetaClass_);
    for (const char* name : names)
        ASSERT_EQ(GMetaClass::FindByName(name), nullptr) << name;
    HMODULE cellsmith = LoadLibraryA(mrvtest::InProgramFolder("Cellsmith.mxm").c_str());
    ASSERT_NE(cellsmith, nullptr) << MrvGetLoadError();
    for (const char* name : names)
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    FreeLibrary(cellsmith);
    for (const char* name : names)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
}
