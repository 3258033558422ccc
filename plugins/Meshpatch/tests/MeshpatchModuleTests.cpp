// The module as the application sees it: its classes with their bases,
// the modifiers and create commands it binds, help numbers, messages, the
// names table and the modifier hidden from the class picker.
#include "plugins/Meshpatch/AreaCreationContext.h"
#include "plugins/Meshpatch/AreaEditingContexts.h"
#include "plugins/Meshpatch/LineOnMeshCommands.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "gui/NamesMapper.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/areas/AbstractAreasConvertor.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>

// The whole module is checked in one body, partly against tables shared by the process. A failing
// ASSERT leaves the body at once, while an EXPECT records the failure and goes on, so ASSERT
// stands where later lines would use a null pointer.
TEST(MeshpatchModule, ClassesRegistrationsAndNames)
{
    // Each pair holds a class and its direct base. A class slipped in between the two fails the
    // check even though the old base is still an ancestor: ScaleAreaContext must name
    // RotateAreaContext, and MoveAreaContext would not do.
    const std::pair<const char*, const char*> classes[] = {
        {"CreateAbstractLineOnMeshCommand", "CreateObjectCommand"},
        {"CreateLineOnMeshCommand", "CreateObjectCommand"},
        {"LineOnMeshAddPointCommand", "GeneralCommand"},
        {"LineOnMeshDeletePointCommand", "LineOnMeshAddPointCommand"},
        {"LineOnMeshFractalLineCommand", "FractalSkeletonCommand"},
        {"LineOnMeshUnfractalLineCommand", "UnFractalSkeletonCommand"},
        {"MoveAreaNodesCommand", "GeneralCommand"},
        {"SnapLineToMeshCommand", "GeneralCommand"},
        {"CorrectPointsCommand", "GeneralCommand"},
        {"PointOnMesh", "BrokenLineVertex"},
        {"LinePointOnMeshCreator", "LinePointCreator"},
        {"BrokenLineOnMesh", "AbstractLineOnMesh"},
        {"AreaOnMeshModifier", "ExternalObjectModifier"},
        {"AreasConvertor", "AbstractAreasConvertor"},
        {"AreaOnClosedMesh", "Area"},
        {"PolyangleOnClosedMesh", "Polyangle"},
        {"AreaCreationContext", "SelectionContext"},
        {"AddNodeToAreaContext", "AddNodeSkeletonEditorContext"},
        {"DeleteAreaNodesContext", "DeleteNodeSkeletonEditorContext"},
        {"MoveAreaNodesContext", "MoveSelectedSkeletonNodesContext"},
        {"MoveAreaNodesSelectorItem", "MoveSkeletonNodesSelectorItem"},
        {"MoveAreaContext", "MoveAreaNodesContext"},
        {"RotateAreaContext", "MoveAreaContext"},
        {"ScaleAreaContext", "RotateAreaContext"},
        {"AbstractLineOnMeshSelectorItem", "ProjectableBrokenLine3DSelectorItem"},
        {"LineOnMeshSelectorItem", "AbstractLineOnMeshSelectorItem"},
        {"LineOnMeshEditorHandler", "GEditorHandler"},
        {"BrokenLineOnMeshHandler", "SkeletonLineHandler"}};
    for (const auto& [name, base] : classes)
    {
        // The lookup goes by text, so a class whose metaclass is not registered under this exact
        // name comes back null here.
        const GMetaClass* meta = GMetaClass::FindByName(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_EQ(meta->getModule(), g_hMeshpatchModule) << name;
        ASSERT_NE(meta->getBase(), nullptr);
        EXPECT_STREQ(meta->getBase()->getName(), base);
        // Building through the metaclass and asking the object for its own shows that the two
        // agree. An object that answered with its base's metaclass would fail the comparison by
        // address.
        GRTTIObject* object = meta->buildObject();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->getMetaClass(), meta);
        meta->destroyObject(object);
    }
    // The application builds the convertor by name.
    GRTTIObject* convertor = GMetaClass::BuildByName("AreasConvertor");
    ASSERT_NE(convertor, nullptr);
    // The cast has to succeed on an object known so far only by its name, since whoever builds it
    // that way works through the abstract class.
    EXPECT_NE(g_cast<AbstractAreasConvertor>(convertor), nullptr);
    convertor->getMetaClass()->destroyObject(convertor);

    const std::pair<const char*, const GMetaClass*> offered[] = {
        {"AreaOnMeshModifier", &RenderableMesh::gMetaClass_},
        {"AreasConvertor", &ZMatrix::gMetaClass_}};
    for (const auto& [modifier, object] : offered)
    {
        const GModifierRegistrator* found = nullptr;
        // The walk does not stop at the first match, so with several registrations of one modifier
        // the last in the list is the one compared.
        for (const GModifierRegistrator* r = GModifierRegistrator::First(); r; r = r->next())
            if (r->modifier_class() == GMetaClass::FindByName(modifier))
                found = r;
        ASSERT_NE(found, nullptr) << modifier;
        EXPECT_EQ(found->object_class(), object);
        EXPECT_FALSE(found->exact());
    }
    // BrokenLineOnMesh derives from AbstractLineOnMesh, so the two lookups together show that the
    // derived class gets its own command and not the one of its base.
    EXPECT_EQ(CreateCommand::SelectCreateCommandFor(&BrokenLineOnMesh::gMetaClass_),
              &CreateLineOnMeshCommand::gMetaClass_);
    EXPECT_EQ(CreateCommand::SelectCreateCommandFor(&AbstractLineOnMesh::gMetaClass_),
              &CreateAbstractLineOnMeshCommand::gMetaClass_);
    EXPECT_EQ(LineOnMeshFractalLineCommand().GetHelpID(), 55u);
    EXPECT_EQ(AreaCreationContext().GetHelpID(), 50u);
    EXPECT_EQ(AddNodeToAreaContext().GetHelpID(), 51u);
    EXPECT_EQ(DeleteAreaNodesContext().GetHelpID(), 52u);
    EXPECT_EQ(LineOnMeshUnfractalLineCommand().GetHelpID(), 54u);
    // The module handle makes the search look in the module's own resources; the test program's
    // are not consulted.
    EXPECT_NE(LoadCursorA(g_hMeshpatchModule, MAKEINTRESOURCE(107)), nullptr);

    for (unsigned id : {3u, 5u, 6u, 7u})
    {
        // LoadString answers the number of characters copied, and 0 for a string that does not
        // exist, so a result above 0 means a present, non-empty message.
        char text[512] = {0};
        EXPECT_GT(LoadStringA(g_hMeshpatchModule, id, text, sizeof text), 0) << id;
    }
    // The table keeps the line's name with its blank; the reader trims it.
    char table[2048] = {0};
    // At most 2047 characters of the table fit, so the entry looked for below has to lie within
    // them.
    ASSERT_GT(LoadStringA(g_hMeshpatchModule, 64500, table, sizeof table), 0);
    EXPECT_NE(std::string(table).find("BrokenLineOnMesh=(Area ) "), std::string::npos);
    // Names left by an earlier user of the mapper are dropped first, so the answers below come
    // from this module's table.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hMeshpatchModule, 64500);
    const std::pair<const char*, const char*> names[] = {
        {"BrokenLineOnMesh", "Area"},
        {"LineOnMeshFractalLineCommand", "Fractalize Area Boundary"},
        {"LineOnMeshUnfractalLineCommand", "Defractalize Area Boundary"},
        {"MoveAreaNodesCommand", "Move Area Boundary Nodes"},
        {"SnapLineToMeshCommand", "Snap Area To Mesh"}};
    for (const auto& [name, shown] : names)
        EXPECT_EQ(NamesMapper::user_name_for(GMetaClass::FindByName(name)), shown) << name;
    // Both classes compared here are modifiers, so the pair shows that hiding is decided class by
    // class and not for modifiers as a whole.
    EXPECT_EQ(NamesMapper::category_name_for(GMetaClass::FindByName("AreaOnMeshModifier")),
              NamesMapper::hiddenClassesCategory);
    EXPECT_NE(NamesMapper::category_name_for(GMetaClass::FindByName("AreasConvertor")),
              NamesMapper::hiddenClassesCategory);
    EXPECT_STREQ(SnapLineToMeshCommand().ai_menuitem(nullptr, true), "Snap Area To Mesh");
    // The mapper is shared by the process, so the names are taken out again before other tests
    // run.
    NamesMapper::Reset();
}
