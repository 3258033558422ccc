// The module as the application sees it: its meta-classes in the order of
// its start-up, the modifier offered for meshes, its messages and the
// names and hidden classes it gives the whole application.
#include "plugins/mappers/MapperCommands.h"
#include "plugins/mappers/MappersModule.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A callback for GMetaClass::ForEach: data must point to a vector of std::string, since the cast
// below checks nothing. Names are appended in the order of the visit, which is what the order test
// compares.
void NoteMappersClass(const GMetaClass& meta, void* data)
{
    // The walk is not limited to this module. Bases such as Shader and GeneralCommand are missing
    // from the expected list, so they must be dropped here if they are visited.
    if (meta.getModule() == g_hMappersModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}
} // namespace

TEST(MappersModule, RegistersItsClassesInOrder)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(&NoteMappersClass, &names);
    // The whole vector is compared, so an added, missing or moved class fails. Bases stand before
    // the classes derived from them: MappingShader before its three shaders, MapperHandler before
    // its three handlers.
    const std::vector<std::string> order = {
        "MappingShader",          "SphericalMappingShader", "CylinderMappingShader",
        "PlanarMappingShader",    "UVModifierShader",       "MappingModifierCommand",
        "SmoothingGroupsCommand", "MapperHandler",          "PlanarMapHandler",
        "CylinderMapHandler",     "SphericalMapHandler",    "UVModifierShaderHandler",
        "MappingModifier"};
    EXPECT_EQ(names, order);
    struct Row
    {
        const char* name;
        const char* base;
        // False where buildObject() must return null. Of these rows only MappingShader, the common
        // base of three shaders, is expected to build nothing.
        bool built;
    };
    const Row rows[] = {{"MappingShader", "Shader", false},
                        {"SphericalMappingShader", "MappingShader", true},
                        {"CylinderMappingShader", "MappingShader", true},
                        {"PlanarMappingShader", "MappingShader", true},
                        {"UVModifierShader", "Shader", true},
                        {"MappingModifierCommand", "GeneralCommand", true},
                        {"SmoothingGroupsCommand", "GeneralCommand", true},
                        {"MapperHandler", "GEditorHandler", true},
                        {"PlanarMapHandler", "MapperHandler", true},
                        {"CylinderMapHandler", "MapperHandler", true},
                        {"SphericalMapHandler", "MapperHandler", true},
                        {"UVModifierShaderHandler", "GEditorHandler", true},
                        {"MappingModifier", "ExternalObjectModifier", true}};
    for (const Row& row : rows)
    {
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        // Stops the test here, because the lines below call through the pointer.
        ASSERT_NE(meta, nullptr) << row.name;
        ASSERT_NE(meta->getBase(), nullptr);
        EXPECT_STREQ(meta->getBase()->getName(), row.base);
        GRTTIObject* object = meta->buildObject();
        EXPECT_EQ(object != nullptr, row.built) << row.name;
        if (object)
        {
            // A class that failed to report its own meta-class would answer with its base's and be
            // caught here. The object then goes back through the meta-class that built it, not
            // through delete.
            EXPECT_EQ(object->getMetaClass(), meta);
            meta->destroyObject(object);
        }
    }
    // Each shader is edited by its handler.
    const std::pair<const char*, const char*> editors[] = {
        {"SphericalMappingShader", "SphericalMapHandler"},
        {"CylinderMappingShader", "CylinderMapHandler"},
        {"PlanarMappingShader", "PlanarMapHandler"},
        {"UVModifierShader", "UVModifierShaderHandler"}};
    // The answers are compared as pointers, so there must be one meta-class object for each name.
    for (const auto& [edited, handler] : editors)
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName(edited)),
                  GMetaClass::FindByName(handler))
            << edited;

    // The commands' help objects, on the module, and their icons.
    MappingModifierCommand parametric;
    SmoothingGroupsCommand smoothing;
    EXPECT_EQ(parametric.GetHelpID(), 50u);
    EXPECT_EQ(smoothing.GetHelpID(), 51u);
    // 0x28 is 0x20 + 0x08. The whole mask is compared, so an extra bit fails as well as a missing
    // one.
    EXPECT_EQ(parametric.get_mask(), 0x28u);
    // Each command's icon list starts with its 16 x 15 bitmap of the module.
    for (unsigned bitmap : {113u, 114u})
    {
        HBITMAP picture = LoadBitmapA(g_hMappersModule, MAKEINTRESOURCE(bitmap));
        ASSERT_NE(picture, nullptr) << bitmap;
        BITMAP info{};
        // GetObject returns the number of bytes it stored and zero on failure, so the sizes are
        // read only once info is filled.
        ASSERT_GT(GetObject(picture, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 16);
        EXPECT_EQ(info.bmHeight, 15);
        // A bitmap from LoadBitmap belongs to the caller and must be released with DeleteObject.
        DeleteObject(picture);
    }
    EXPECT_GE(parametric.ai_icon_list()->getCount(), 1);
    EXPECT_GE(smoothing.ai_icon_list()->getCount(), 1);
    // The modifier is offered for meshes.
    const GModifierRegistrator* offered = nullptr;
    // The registrators form a linked list that ends in null. The loop does not stop at a match, so
    // with several entries for MappingModifier the last one is checked.
    for (const GModifierRegistrator* r = GModifierRegistrator::First(); r; r = r->next())
        if (r->modifier_class() == GMetaClass::FindByName("MappingModifier"))
            offered = r;
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->object_class(), &Emulated3DSMesh::gMetaClass_);
    EXPECT_FALSE(offered->exact());
}

TEST(MappersModule, MessagesNamesAndHiddenClasses)
{
    // The texts are compared to the last character, including the line breaks and the space that
    // ends message 5.
    const std::pair<unsigned, const char*> messages[] = {
        {3, "Zero direction vector. Parametric coordinates couldn't be set."},
        {4, "The mesh selected has got its own texture coordinates.\nSetting new parametric "
            "coordinates will overwrite\nthe previous set, which may result in incorrect "
            "texturing.\nDo you want to continue anyway?"},
        {5, "Parametric coordinates are not allocated in the mesh selected.\nThe command can "
            "not be executed. "},
    };
    for (const auto& [id, text] : messages)
    {
        char buffer[1024] = {0};
        // LoadStringA returns the number of characters copied, and 0 when the module has no such
        // string.
        ASSERT_GT(LoadStringA(g_hMappersModule, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, text);
    }

    // The names are held for the whole process, not by an object, so the test starts from a reset
    // table and resets it again at the end.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hMappersModule, 64500);
    const GMetaClass* uv = GMetaClass::FindByName("UVModifierShader");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(NamesMapper::user_name_for(uv), "UV Mapping Modifier");
    char names[1024] = {0};
    ASSERT_GT(LoadStringA(g_hMappersModule, 64500, names, sizeof names), 0);
    // Each entry is class=(display name). The brackets let a display name contain spaces although
    // spaces also part the entries: UVModifierShader=(UV Mapping Modifier) gives the name looked
    // up above.
    EXPECT_STREQ(names, "SphericalMapHandler=(Spherical UV mapping) CylinderMapHandler=(Cylinder "
                        "UV mapping) PlanarMapHandler=(Planar UV mapping) "
                        "UVModifierShader=(UV Mapping Modifier) UVModifierShaderHandler=(UV "
                        "Mapping Modifier) MappingModifierCommand=(Parametric Coordinates) "
                        "SmoothingGroupsCommand=(Smoothing Groups)");
    // The last three classes are not among the thirteen this module registers, so its hidden list
    // also reaches classes from elsewhere. They must be registered for the lookup to succeed.
    for (const char* hidden :
         {"MappingShader", "CylinderMappingShader", "PlanarMappingShader", "SphericalMappingShader",
          "MeshShader", "PostProcessShaderInArea", "TexShader"})
    {
        const GMetaClass* meta = GMetaClass::FindByName(hidden);
        ASSERT_NE(meta, nullptr) << hidden;
        EXPECT_EQ(NamesMapper::category_name_for(meta), NamesMapper::hiddenClassesCategory)
            << hidden;
    }
    // The counter-example: without it, a mapper that put every class in the hidden category would
    // pass the loop above.
    EXPECT_NE(NamesMapper::category_name_for(uv), NamesMapper::hiddenClassesCategory);
    // The commands and the handlers speak with their display names.
    MappingModifierCommand parametric;
    // Asked before the closing Reset, while the names loaded above are still in place.
    EXPECT_STREQ(parametric.ai_menuitem(nullptr, true), "Parametric Coordinates");
    EXPECT_STREQ(SmoothingGroupsCommand().ai_tooltip(nullptr, true), "Smoothing Groups");
    EXPECT_EQ(NamesMapper::user_name_for(GMetaClass::FindByName("PlanarMapHandler")),
              "Planar UV mapping");
    NamesMapper::Reset();
}
