// Making panoramas from the creation menu: the entry "Dereroze", labels
// made unique with the face cameras labelled after them, one undo step
// each, the command's help id from the module's special build, and the
// scene-tree item that moves panoramas but never scales or turns them.
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeCreation.h"
#include "plugins/Dereroze/DererozeModule.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GRTTIObject.h"
#include "platform/menus.h"
#include "platform/program/MenuItems.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
struct PanoramaScene : SceneFixture
{
    std::vector<Dereroze*> Panoramas()
    {
        std::vector<Dereroze*> found;
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            if (auto* d = g_cast<Dereroze>(it.object()))
                found.push_back(d);
        return found;
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (Dereroze* d : Panoramas())
            labels.push_back(d->get_label());
        std::sort(labels.begin(), labels.end());
        return labels;
    }
};
} // namespace

TEST_F(PanoramaScene, CreationsAreLabelledApartAndUndoneOneByOne)
{
    PanoramaCreator creator;
    const int before = undo.get_current();
    creator.create_it();
    creator.create_it();
    EXPECT_EQ(undo.get_current(), before + 2);
    const std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0], labels[1]);
    for (Dereroze* d : Panoramas())
    {
        EXPECT_NE(d->get_options() & 1, 0u);
        // The face cameras are no members of the scene tree.
        EXPECT_EQ(d->getCount(), 0);
        EXPECT_EQ(d->camera(0)->get_owner(), nullptr);
        EXPECT_EQ(std::string(d->camera(5)->get_label()), std::string(d->get_label()) + "_LF");
    }
    undo.Undo();
    EXPECT_EQ(Labels().size(), 1u);
    undo.Undo();
    EXPECT_TRUE(Labels().empty());
    undo.Redo();
    EXPECT_EQ(Labels().size(), 1u);
}

TEST_F(PanoramaScene, ListedAsDererozeWithTheModulesHelpId)
{
    PanoramaCreator creator;
    HMENU bar = ::CreateMenu();
    HMENU create = ::CreatePopupMenu();
    ::AppendMenuA(create, MF_STRING, G3D_MenuBasedClass::kCreatorsFirstId, "External creators");
    ::AppendMenuA(bar, MF_POPUP, UINT_PTR(create), "&Create");
    G3D_MenuBasedClass::FillMenu(bar, {&creator}, G3D_MenuBasedClass::kCreatorsFirstId);
    const std::string items = mrvtest::MenuItems(bar);
    EXPECT_NE(items.find(":Dereroze]"), std::string::npos) << items;
    ::DestroyMenu(bar);
    // Help number 40001 with the special build 11 in the bits from 20 on.
    EXPECT_EQ(creator.GetHelpID(), 40001ul | (11ul << 20));
    EXPECT_EQ(creator.getObjectType(), 2);
}

TEST_F(PanoramaScene, ItsItemMovesAPanoramaButNeverScalesOrTurnsIt)
{
    PanoramaSelectorItem item;
    EXPECT_EQ(item.getShiftRestrictions(), G3DObjectSelectorItem().getShiftRestrictions());
    EXPECT_NE(item.getShiftRestrictions(), 0);
    EXPECT_EQ(item.getScaleRestrictions(), 0);
    EXPECT_EQ(item.getRotateRestrictions(), 0);
}

TEST(DererozeModule, BuildsItsClassesByName)
{
    for (const char* name : {"Dereroze", "Camera_for_Panorama"})
    {
        SCOPED_TRACE(name);
        GRTTIObject* built = GMetaClass::BuildByName(name);
        ASSERT_NE(built, nullptr);
        EXPECT_STREQ(built->getMetaClass()->getName(), name);
        built->getMetaClass()->destroyObject(built);
    }
}

// The copy camera of a face looks the face's way from the panorama's
// point, named and sized as the face.
TEST(DererozeModule, AFaceCopyCameraLooksTheFacesWay)
{
    auto* p = new Dereroze;
    p->set_label("Hall");
    p->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    p->camera(0)->set_viewport_resolution(320, 320);
    Camera* c = p->create_face_camera(5);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->get_label(), "Hall_LF");
    EXPECT_LT((c->get_eye() - Vector3D(1, 2, 3)).length(), 1e-5);
    EXPECT_LT((c->get_dir().normalized() - Vector3D(-1, 0, 0)).length(), 1e-5);
    unsigned long w = 0, h = 0;
    c->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 320u);
    EXPECT_EQ(p->create_face_camera(6), nullptr);
    GStreamable::destroy(c);
    GStreamable::destroy(p);
}

TEST_F(PanoramaScene, AFaceCameraAndItsTargetEnterAndLeaveAsOneStep)
{
    PanoramaCreator().create_it();
    ASSERT_EQ(Panoramas().size(), 1u);
    Dereroze* p = Panoramas()[0];
    auto cameras = []
    {
        int n = 0;
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            n += g_cast<Camera>(it.object()) != nullptr;
        return n;
    };
    const int before = undo.get_current();
    ASSERT_TRUE(InsertFaceCamera(*p, 2));
    EXPECT_EQ(undo.get_current(), before + 1);
    EXPECT_EQ(cameras(), 1);
    Camera* made = nullptr;
    for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
        if (auto* c = g_cast<Camera>(it.object()))
            made = c;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->target(), nullptr);
    EXPECT_NE(made->target()->get_owner(), nullptr);
    EXPECT_EQ(std::string(made->get_label()), std::string(p->get_label()) + "_FT");
    undo.Undo();
    EXPECT_EQ(cameras(), 0);
    EXPECT_EQ(Panoramas().size(), 1u);
}

namespace
{
/// In the thread sanitizer's run.
struct PanoramaUndoThreads : PanoramaScene
{
};
} // namespace

// Undoing the creation while the faces render waits for them: the
// panorama leaves the scene only once its worker is done.
TEST_F(PanoramaUndoThreads, UndoingTheCreationWhileTheFacesRenderIsSafe)
{
    PanoramaCreator().create_it();
    ASSERT_EQ(Panoramas().size(), 1u);
    Dereroze* p = Panoramas()[0];
    p->camera(0)->set_viewport_resolution(32, 32);
    for (int face = 0; face < Dereroze::kFaces; ++face)
        p->camera(face)->set_viewport_rendering_type(3);
    ASSERT_NE(p->render_faces(), nullptr);
    undo.Undo();
    EXPECT_FALSE(p->rendering());
    EXPECT_TRUE(Panoramas().empty());
    undo.Redo();
    EXPECT_EQ(Panoramas().size(), 1u);
}
