// Drops on the headless top view of the manipulation fixture, made through
// the framework's drag and drop with injected mouse input: a library object
// becomes a new, named object under the root in one undo step, or lands on
// the scene under the mouse; several go in in the order of the drag; view
// ports that may not take drops refuse; a scene dropped on the program's
// project is asked about first and merged into it as one undo step; and no
// drop goes into an area of an earlier drag.
#include "app/viewports/WVPDragDropContext.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "app/shell/CMRVScene.h"
#include "gui/responders/GMover.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
struct Dropping : Tool
{
    Dropping() : Dropping(RUNTIME_CLASS(TestScene)) {}
    explicit Dropping(CRuntimeClass* documentClass) : Tool(documentClass)
    {
        ViewPortSettings::UseLandingOnDrop(false);
    }
    ~Dropping() override
    {
        ViewPortSettings::UseLandingOnDrop(landingBefore);
        for (G3D_Object* o : sources)
            GStreamable::destroy(o);
    }
    std::vector<G3D_Object*> Children()
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            out.push_back(G3D_Object::Scene()->at(i));
        return out;
    }
    /// A library entry: a cube of that name standing at the point, out of
    /// the scene.
    G3D_Object* Entry(const char* name, const Vector3D& at = Vector3D(0, 0, 0))
    {
        auto* cube = new Cube;
        cube->set_label(name);
        cube->set_loc_matr(Matrix3D::shift(at));
        sources.push_back(cube);
        return cube;
    }
    POINT Screen(GPoint pixel)
    {
        POINT p{pixel.x, pixel.y};
        ::ClientToScreen(port->GetSafeHwnd(), &p);
        return p;
    }
    /// Drags the objects from outside the view port to the pixel and drops
    /// them there; the drop effect.
    DROPEFFECT DropAt(std::vector<GStreamable*> objects, GPoint pixel)
    {
        GMover mover;
        for (GStreamable* o : objects)
            mover.add_dragged_object(new StreamableDraggedObject(o));
        return DropWith(mover, pixel);
    }
    DROPEFFECT DropWith(GMover& mover, GPoint pixel)
    {
        const POINT from = Screen(GPoint(-30, -30)), to = Screen(pixel);
        Draw();
        MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
        MrvInjectMouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        return mover.do_dragdrop(DROPEFFECT_COPY);
    }
    WVPDragDropContext* Context()
    {
        return g_cast<WVPDragDropContext>(
            ContextManager::GetAbstractDragDropContextFor(&WorldViewPort::gMetaClass_));
    }
    static GPoint Centre() { return GPoint(kWidth / 2, kHeight / 2); }

    const bool landingBefore = ViewPortSettings::UseLandingOnDrop();
    std::vector<G3D_Object*> sources;
};

/// A view port that says it is a preview.
class PreviewPort : public WorldViewPort
{
public:
    PreviewPort() : WorldViewPort(false) {}
    bool isPreviewWVP() override { return true; }
};
} // namespace

TEST_F(Dropping, ALibraryObjectBecomesANamedObjectUnderTheRootInOneUndoStep)
{
    ASSERT_NE(Context(), nullptr);
    selector.unselect_all();
    const size_t before = Children().size();
    G3D_Object* rock = Entry("Rock", Vector3D(3, 4, 5));
    EXPECT_EQ(DropAt({rock}, Centre()), DROPEFFECT(DROPEFFECT_COPY));
    ASSERT_EQ(Children().size(), before + 1);
    G3D_Object* made = Children().front();
    EXPECT_NE(made, rock) << "a copy of the entry";
    EXPECT_STREQ(made->get_label(), "Rock");
    EXPECT_EQ(made->get_owner(), G3D_Object::Scene());
    ExpectNear(Shift(made), Vector3D(3, 4, 5)); // landing is off: where the entry stood
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(Children().size(), before);
}

TEST_F(Dropping, SeveralObjectsGoInInTheOrderOfTheDragEachOneStep)
{
    const size_t before = Children().size();
    EXPECT_EQ(DropAt({Entry("First"), Entry("Second"), Entry("Third")}, Centre()),
              DROPEFFECT(DROPEFFECT_COPY));
    ASSERT_EQ(Children().size(), before + 3);
    // Each insertion goes to the head of the scene.
    EXPECT_STREQ(Children()[0]->get_label(), "Third");
    EXPECT_STREQ(Children()[1]->get_label(), "Second");
    EXPECT_STREQ(Children()[2]->get_label(), "First");
    EXPECT_EQ(undo.getCount(), 3);
}

TEST_F(Dropping, WithLandingOnTheObjectStandsWhereTheRayMeetsTheScene)
{
    // A flat ground at z = 2 under the whole view.
    auto* ground = new ProjectableMesh(9, 9, -40, -40, 10, 10);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            ground->set(i, j, 2);
    doc->insert(ground);
    ViewPortSettings::UseLandingOnDrop(true);
    G3D_Object* rock = Entry("Rock", Vector3D(0, 0, 30));
    ASSERT_TRUE(ViewPortSettings::CanLandingObject(rock));
    const GPoint at(kWidth / 2 + 50, kHeight / 2 - 20); // (5, 2) in the scene
    EXPECT_EQ(DropAt({rock}, at), DROPEFFECT(DROPEFFECT_COPY));
    G3D_Object* made = Children().front();
    ASSERT_STREQ(made->get_label(), "Rock");
    // Its origin on the ground under the mouse (a pixel is 0.1 wide).
    ExpectNear(Shift(made), Vector3D(5, 2, 2), 0.1);
}

TEST_F(Dropping, ViewPortsThatMayNotTakeDropsRefuseAndChangeNothing)
{
    PreviewPort preview;
    const struct
    {
        const char* name;
        WorldViewPort* target;
        void (*set)(WorldViewPort*, bool);
    } cases[] = {
        {"usable", port, [](WorldViewPort*, bool) {}},
        {"preview", &preview, [](WorldViewPort*, bool) {}},
        {"locked", port, [](WorldViewPort* p, bool on) { p->lock_viewport(on); }},
        {"rendering", port,
         [](WorldViewPort*, bool on) { ViewPortSettings::SequentialRendering(on); }},
        {"no events", port, [](WorldViewPort* p, bool on) { p->pass_events_to_objects(!on); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool usable = std::string(c.name) == "usable";
        c.set(c.target, true);
        // Without drag data a usable view port has nothing to do and
        // answers 1; the others refuse with 0.
        EXPECT_EQ(Context()->onDrop(nullptr, 0, Centre(), c.target), usable ? 1 : 0);
        if (c.target == port)
        {
            const size_t before = Children().size();
            EXPECT_EQ(DropAt({Entry("Rock")}, Centre()),
                      usable ? DROPEFFECT(DROPEFFECT_COPY) : DROPEFFECT(DROPEFFECT_NONE));
            EXPECT_EQ(Children().size(), before + (usable ? 1 : 0));
        }
        c.set(c.target, false);
    }
}

TEST_F(Dropping, WhileAMeshIsSelectedALibraryObjectIsRefusedOutsideItsAreas)
{
    auto* mesh = new ProjectableMesh(9, 9, -20, -20, 5, 5);
    doc->insert(mesh);
    Select({mesh});
    const size_t before = Children().size();
    EXPECT_EQ(DropAt({Entry("Rock")}, Centre()), DROPEFFECT(DROPEFFECT_NONE));
    EXPECT_EQ(Children().size(), before);
    EXPECT_EQ(undo.getCount(), 1) << "only the selection";
}

namespace
{
/// A scene of the library, handed out as a new scene of one cube,
/// "Dropped", each time.
class DraggedScene : public DraggedObject
{
public:
    const GMetaClass* get_object_class_id() override { return &G3D_Scene::gMetaClass_; }

protected:
    GObject* copy_object() override
    {
        auto* scene = new G3D_Scene;
        auto* cube = new Cube;
        cube->set_label("Dropped");
        scene->insert(cube);
        return scene;
    }
};

int gAsked = 0;
WVPDragDropContext::SceneAnswer gAnswer = WVPDragDropContext::Cancel;

/// Drops on the program's own project, whose merge is the real one.
struct DroppingOnAProject : Dropping
{
    DroppingOnAProject() : Dropping(RUNTIME_CLASS(CMRVScene)) {}
};
} // namespace

TEST_F(DroppingOnAProject, ADroppedSceneIsAskedAboutFirstAndMergingKeepsTheObjects)
{
    const WVPDragDropContext::AskAboutScene before = WVPDragDropContext::SetSceneQuestion(
        []
        {
            ++gAsked;
            return gAnswer;
        });
    ASSERT_NE(dynamic_cast<CMRVScene*>(doc), nullptr);
    Add(Vector3D(1, 1, 0))->set_label("Standing");
    const std::vector<G3D_Object*> objects = Children();
    const auto labels = [this]
    {
        std::vector<std::string> out;
        for (G3D_Object* o : Children())
            out.emplace_back(o->get_label() ? o->get_label() : "");
        return out;
    };
    const std::vector<std::string> standing = labels();
    for (auto answer : {WVPDragDropContext::Cancel, WVPDragDropContext::Merge})
    {
        SCOPED_TRACE(int(answer));
        gAsked = 0;
        gAnswer = answer;
        GMover mover;
        mover.add_dragged_object(new DraggedScene);
        DropWith(mover, Centre());
        EXPECT_EQ(gAsked, 1);
        if (answer == WVPDragDropContext::Cancel)
        {
            EXPECT_EQ(Children(), objects);
            EXPECT_EQ(undo.getCount(), 0);
            continue;
        }
        // Merged: the standing objects stay, the dropped cube joins them, and
        // one undo step takes it out again.
        std::vector<std::string> merged = standing;
        merged.insert(merged.begin(), "Dropped");
        EXPECT_EQ(labels(), merged);
        for (G3D_Object* o : objects)
            EXPECT_EQ(o->get_owner(), G3D_Object::Scene());
        EXPECT_EQ(undo.getCount(), 1);
        undo.Undo();
        EXPECT_EQ(Children(), objects);
    }
    WVPDragDropContext::SetSceneQuestion(before);
}

TEST_F(Dropping, TheAreaOfAnEarlierDragIsForgottenAtEveryDragOverAndAtTheLeave)
{
    WVPDragDropContext* context = Context();
    Area area;
    for (int way = 0; way < 2; ++way)
    {
        SCOPED_TRACE(way);
        context->set_current_area(&area);
        if (way == 0)
            context->onDragLeave(port);
        else
            EXPECT_EQ(context->onDragOver(nullptr, 0, Centre(), port), 0);
        EXPECT_EQ(context->get_current_area(), nullptr);
    }
    // So a drop after an abandoned drag makes a scene object.
    context->set_current_area(&area);
    context->onDragLeave(port);
    const size_t before = Children().size();
    EXPECT_EQ(DropAt({Entry("Rock")}, Centre()), DROPEFFECT(DROPEFFECT_COPY));
    EXPECT_EQ(Children().size(), before + 1);
}
