/*
 * Checks the state and bookkeeping around a view port without rendering anything: colours,
 * call-backs, ownership, the rendering list, iteration and document links. Much of that state is
 * class-wide or global (named colours, registered call-backs, the current scene, the pointed and
 * playback view ports), so the tests put back what they change. They also detach local objects
 * before those go out of scope. The small recorders here receive what a view port reports, and a
 * test then compares the record with the expected sequence.
 */
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "image/ColorCollections.h"
#include "scene3d/Freshener.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/document/CScene.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using scenetest::Tree;

// Removes the named colours a test adds.
class NamedColours
{
public:
    // The position is looked up again at removal, so nothing relies on where an entry stood when
    // it was added. A negative result means the entry is not there, and it is skipped.
    ~NamedColours()
    {
        NamedColorCollection* named = ObjectSelector::Get()->get_named_color_collection();
        for (const auto& [name, index] : m_added)
        {
            const long i = named->find_color(name, index);
            if (i >= 0)
                named->at_free(i);
        }
    }
    // Only the pointer to the name is remembered, so the string must outlive this object; the
    // tests pass string literals.
    void add(const char* name, long index, const RGB_Color& c)
    {
        ObjectSelector::Get()->get_named_color_collection()->add_entry(name, index, "test", c);
        m_added.emplace_back(name, index);
    }

private:
    std::vector<std::pair<const char*, long>> m_added;
};

// For each colour the order of precedence is walked through: built-in value, then the value set,
// then a named colour over both.
TEST(ViewPortModel, NamedColoursOverrideTheBuiltInOnes)
{
    struct Case
    {
        const char* name;
        long index;
        // Getter and setter share one name, and the pointer types of these two members select the
        // overload. That is why each case below lists the same function twice.
        RGB_Color (*get)();
        void (*set)(const RGB_Color&);
        RGB_Color builtin;
    };
    const Case cases[] = {
        {"WorldViewPort_Grid",
         0,
         &ViewPortSettings::GridColor1,
         &ViewPortSettings::GridColor1,
         {0, 0, 0}},
        {"WorldViewPort_Grid",
         1,
         &ViewPortSettings::GridColor2,
         &ViewPortSettings::GridColor2,
         {32, 32, 32}},
        {"WorldViewPort_Grid",
         2,
         &ViewPortSettings::GridColor3,
         &ViewPortSettings::GridColor3,
         {64, 64, 64}},
        {"WorldViewPort_Background",
         0,
         &ViewPortSettings::BackgroundColor,
         &ViewPortSettings::BackgroundColor,
         {72, 72, 72}},
        {"WorldViewPort_Ctrl",
         0,
         &ViewPortSettings::FaceAxisColor,
         &ViewPortSettings::FaceAxisColor,
         {0, 255, 0}},
        {"WorldViewPort_Ctrl",
         1,
         &ViewPortSettings::BackAxisColor,
         &ViewPortSettings::BackAxisColor,
         {0, 128, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + std::to_string(c.index));
        EXPECT_EQ(c.get(), c.builtin);
        c.set(RGB_Color(1, 2, 3));
        EXPECT_EQ(c.get(), RGB_Color(1, 2, 3));
        {
            // The inner scope ends the life of the named colour, so the check after it sees the
            // setting uncovered again.
            NamedColours named;
            named.add(c.name, c.index, RGB_Color(200, 100, 50));
            EXPECT_EQ(c.get(), RGB_Color(200, 100, 50));
        }
        // The value set earlier is still there: the named colour only hid it and did not overwrite
        // it.
        EXPECT_EQ(c.get(), RGB_Color(1, 2, 3));
        // The setting is class-wide, so it would otherwise carry 1, 2, 3 into later tests.
        c.set(c.builtin);
    }
}

TEST(ViewPortModel, BackgroundColourByRendererType)
{
    NamedColours named;
    named.add("WorldViewPort_Background", 1, RGB_Color(10, 20, 30));
    WorldViewPort view;
    // Without a renderer type the named entry at index 1 answers. The class-wide background tested
    // above uses index 0 of the same name.
    EXPECT_EQ(view.get_background_color(), RGB_Color(10, 20, 30));
    view.set_background_color(RGB_Color(5, 6, 7));

    Tree<G3D_Scene> scene;
    // The components are scaled to 0..255 and rounded: 0.5 gives 127.5 and is expected as 128
    // below.
    scene.set_background_color(GFColor(1.0f, 0.0f, 0.5f));
    G3D_Scene* before = G3D_Object::Scene();
    G3D_Object::SetScene(&scene);
    // These three types ignore both the scene's colour and the view port's own one, and take the
    // class-wide background.
    for (RendererType type :
         {RendererType::BoundingBoxes, RendererType::Skeleton, RendererType::Wireframe})
        EXPECT_EQ(view.get_background_color(type), ViewPortSettings::BackgroundColor())
            << int(type);
    EXPECT_EQ(view.get_background_color(RendererType::OpenGL), RGB_Color(255, 0, 128));
    EXPECT_EQ(view.get_background_color(RendererType::SoftwarePixel), RGB_Color(255, 0, 128));
    // From here the view port's own colour (5, 6, 7) replaces the scene's for the software type,
    // while Skeleton still takes the class-wide one.
    view.draw_background_color(true);
    EXPECT_EQ(view.get_background_color(RendererType::SoftwarePixel), RGB_Color(5, 6, 7));
    EXPECT_EQ(view.get_background_color(RendererType::Skeleton),
              ViewPortSettings::BackgroundColor());
    // The global pointer must leave the local scene before that scene is destroyed at the end of
    // the test.
    G3D_Object::SetScene(before);
}

// The two vectors grow together, so equal positions belong to one call.
struct Calls
{
    std::vector<int> reasons;
    std::vector<WorldViewPort*> views;
};

// The info is read without a null check, so whoever raises a reason while this is registered must
// pass one.
void Record(GCallBackReason reason, void* info, void* data)
{
    auto* calls = static_cast<Calls*>(data);
    calls->reasons.push_back(reason);
    calls->views.push_back(static_cast<ViewPortSettings::Reason_BaseInfo*>(info)->viewport);
}

TEST(ViewPortModel, CallbacksReachTheirReasonsUntilUnregistered)
{
    Calls drawing, all;
    EXPECT_TRUE(ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawObjects, &Record,
                                                   &drawing));
    // The same reason, function and data a second time is refused. The single entry expected in
    // drawing.reasons below confirms that no double call results.
    EXPECT_FALSE(ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawObjects, &Record,
                                                    &drawing));
    EXPECT_TRUE(ViewPortSettings::RegisterCallback(GAnyReason, &Record, &all));

    WorldViewPort view;
    ViewPortSettings::Reason_BaseInfo info;
    info.viewport = &view;
    // Reasons 0 to 3 are raised once each: the specific registration receives just 1, the
    // GAnyReason one all four in order.
    for (int r = 0; r <= 3; ++r)
        ViewPortSettings::EvokeCallback(r, &info);
    EXPECT_EQ(drawing.reasons, std::vector<int>{1});
    EXPECT_EQ(all.reasons, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(all.views, std::vector<WorldViewPort*>(4, &view));

    // The result is the number of registrations removed. Both must go before the test ends, since
    // they hold addresses of local variables.
    EXPECT_EQ(ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_DrawObjects, &Record,
                                                   &drawing),
              1);
    EXPECT_EQ(ViewPortSettings::UnRegisterCallback(GAnyReason, &Record, &all), 1);
    EXPECT_EQ(ViewPortSettings::EvokeCallback(1, &info), 0);
    EXPECT_EQ(drawing.reasons.size(), 1u);
}

void RecordType(GCallBackReason, void* info, void* data)
{
    static_cast<std::vector<RendererType>*>(data)->push_back(
        static_cast<ViewPortSettings::Reason_BaseInfo*>(info)->renderer_type);
}

// The terrain's hook drops its skin for the renderer types it learns here.
TEST(ViewPortModel, RenderingHooksLearnTheRaisingViewPortsRendererType)
{
    const std::vector<RendererType> raised = {RendererType::Skeleton, RendererType::OpenGL,
                                              RendererType::BoundingBoxes};
    std::vector<RendererType> types;
    ASSERT_TRUE(ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                        &RecordType, &types));
    WorldViewPort view;
    for (RendererType type : raised)
    {
        view.set_renderer_type(type);
        // Only the view port is filled in. The renderer type that the hook reads must therefore be
        // supplied from the view port while the reason is being raised.
        ViewPortSettings::Reason_BaseInfo info;
        info.viewport = &view;
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    }
    EXPECT_EQ(ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                        &RecordType, &types),
              1);
    EXPECT_EQ(types, raised);
}

// The owner is tracked in two ways: get_owner notices the owner's destruction, get_real_owner
// keeps the address that was set.
TEST(ViewPortModel, OwnerReadsNullOnceDestroyedButTheRealOwnerStays)
{
    WorldViewPort view;
    EXPECT_EQ(view.get_owner(), nullptr);
    GObject* first = new GObject;
    GObject second;
    EXPECT_EQ(view.set_owner(first), nullptr);
    EXPECT_EQ(view.get_owner(), first);
    delete first;
    EXPECT_EQ(view.get_owner(), nullptr);
    // This address belongs to a deleted object, so it may be compared but not followed.
    EXPECT_EQ(view.get_real_owner(), first);
    // set_owner returns the previous owner as get_owner sees it, hence null for the deleted one.
    EXPECT_EQ(view.set_owner(&second), nullptr);
    EXPECT_EQ(view.set_owner(nullptr), &second);
    EXPECT_EQ(view.get_real_owner(), nullptr);
}

// An owner that counts the view ports it is refreshed for.
class Watcher : public GObject, public Freshener
{
public:
    void refresh(WorldViewPort* viewport) override
    {
        seen.push_back(viewport);
        // The camera is copied during the call, which lets a test tell whether the new parameters
        // were already in place when the owner was notified.
        cameraAtRefresh = viewport->getCameraInfo().position;
    }
    std::vector<WorldViewPort*> seen;
    Vector3D cameraAtRefresh;
};

TEST(ViewPortModel, ViewPortAndFrameAreObjectsFoundByDerivationOnly)
{
    const struct
    {
        const char* name;
        const char* type;
    } classes[] = {{"MFCWorldViewPort", "WorldViewPort"}, {"MFCGProjection", "GProjection"}};
    for (const auto& c : classes)
    {
        const GMetaClass* meta = GMetaClass::FindByName(c.name);
        ASSERT_TRUE(meta) << c.name;
        EXPECT_TRUE(meta->isKindOf(GObject::gMetaClass_)) << c.name;
        EXPECT_STREQ(meta->getTypeInfo().name(), c.type);
        // The classes can be found by name but not created through their meta class.
        EXPECT_EQ(meta->buildObject(), nullptr) << c.name;
    }

    auto* view = new WorldViewPort(true);
    GObject* object = view;
    EXPECT_EQ(g_cast<WorldViewPort>(object), view);
    EXPECT_STREQ(object->getClassName(), "MFCWorldViewPort");
    TGPointer<WorldViewPort> weak(view);
    EXPECT_EQ(weak.get(), view);
    // The pointed view port forgets it with the object.
    WorldViewPort other;
    G3D_Object::PointedViewport(view);
    delete view;
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(G3D_Object::PointedViewport(), nullptr);
    G3D_Object::PointedViewport(&other);
    {
        // Destroying a view port that is not the pointed one must leave the pointer alone.
        WorldViewPort third;
    }
    // The pointer is held as a Projector, so the view port is converted to that base before
    // comparing.
    EXPECT_EQ(G3D_Object::PointedViewport(), static_cast<Projector*>(&other));
    G3D_Object::PointedViewport(nullptr);
}

// Bit 0 of the mask says that sub-objects are drawn. The member would then be drawn through its
// group as well, so it is dropped from the list.
TEST(ViewPortModel, RenderingListKeepsOnlyTheTopObjectsWhenSubObjectsAreDrawn)
{
    Tree<G3D_Group> root;
    auto* group = new G3D_Group;
    auto* member = new G3D_Object;
    auto* single = new G3D_Object;
    root.insert(group);
    root.insert(single);
    group->insert(member);

    WorldViewPort view;
    G3D_ObjectListToRender list;
    list.insert(member);
    list.insert(group);
    list.insert(single);
    for (unsigned long mask : {0ul, 2ul, 1ul, 3ul})
    {
        list.mask(mask);
        view.set_rendering_list(list);
        G3D_ObjectListToRender out;
        view.get_rendering_list(out);
        EXPECT_EQ(out.mask(), mask);
        // Mask 2 has bit 0 clear and keeps 3 objects, with group and single at 1 and 2; mask 3
        // keeps 2, with them at 0 and 1. Counting from the end serves both.
        const long expected = (mask & 1) ? 2 : 3;
        ASSERT_EQ(out.getCount(), expected) << mask;
        EXPECT_EQ(out.at(expected - 2), group) << mask;
        EXPECT_EQ(out.at(expected - 1), single) << mask;
    }
    EXPECT_EQ(list.getCount(), 3); // the list given stays

    // Reset: the scene's root with its sub-objects, or nothing.
    CScene doc;
    // An MFC document deletes itself when its last view is removed, which must not happen to one
    // on the stack.
    doc.m_bAutoDelete = FALSE;
    doc.AddView(&view);
    view.reset_rendering_list(true);
    G3D_ObjectListToRender out;
    view.get_rendering_list(out);
    EXPECT_EQ(out.mask(), 1ul);
    ASSERT_EQ(out.getCount(), 1);
    EXPECT_EQ(out.at(0), static_cast<G3D_Object*>(&doc));
    view.reset_rendering_list(false);
    view.get_rendering_list(out);
    // An empty reset still sets the sub-object bit.
    EXPECT_EQ(out.mask(), 1ul);
    EXPECT_EQ(out.getCount(), 0);
    doc.RemoveView(&view);
}

TEST(ViewPortModel, AFreshenerOwnerIsRefreshedWhileItsFlagIsClear)
{
    WorldViewPort view;
    // Changes the camera through new_viewport_parameters, the call that is expected to notify the
    // owner.
    auto move = [&view](double x)
    {
        CameraParameters_Info c = view.getCameraInfo();
        c.position = Vector3D(x, 0, 500);
        view.new_viewport_parameters(c);
    };
    GObject plain;
    view.set_owner(&plain);
    move(1); // an owner without the interface is left alone

    auto* watcher = new Watcher;
    view.set_owner(watcher);
    move(2);
    ASSERT_EQ(watcher->seen, std::vector<WorldViewPort*>{&view});
    EXPECT_EQ(watcher->cameraAtRefresh, Vector3D(2, 0, 500)); // the new camera
    // A set flag holds the refresh back, so the count stays at 1 for this move; clearing it lets
    // the next move through.
    watcher->set_fresh_event(true);
    move(3);
    EXPECT_EQ(watcher->seen.size(), 1u);
    watcher->set_fresh_event(false);
    move(4);
    EXPECT_EQ(watcher->seen.size(), 2u);

    delete watcher;
    move(5); // a destroyed owner is not called
    // The move itself still takes effect without an owner to notify.
    EXPECT_EQ(view.getCameraInfo().position, Vector3D(5, 0, 500));
}
} // namespace

namespace
{
TEST(ViewPortModel, IteratorWalksTheViewPortsOfTheGlobalScene)
{
    G3D_Scene* before = G3D_Object::Scene();
    G3D_Object::SetScene(nullptr);
    // With no global scene the iterator is at its end from the start.
    EXPECT_FALSE(WorldViewPort_Iterator(true)());

    CScene doc;
    doc.m_bAutoDelete = FALSE;
    WorldViewPort a, b(true);
    // A view of another class, placed between the two view ports, which the iterator must step
    // over.
    GMRVView other;
    doc.AddView(&a);
    doc.AddView(&other);
    doc.AddView(&b);
    G3D_Object::SetScene(&doc);

    std::vector<WorldViewPort*> seen;
    for (WorldViewPort_Iterator it(true); it(); it++)
        seen.push_back(it);
    EXPECT_EQ(seen, (std::vector<WorldViewPort*>{&a, &b}));
    // Windowless views are not visible.
    EXPECT_FALSE(WorldViewPort_Iterator(false)());

    WorldViewPort_Iterator it(true);
    ++it;
    // A copy has its own position: it stays on the second view port when the original restarts.
    WorldViewPort_Iterator copy = it;
    EXPECT_EQ(copy.viewport(), &b);
    it.restart();
    EXPECT_EQ(it.viewport(), &a);

    G3D_Object::SetScene(before);
    doc.RemoveView(&a);
    doc.RemoveView(&other);
    doc.RemoveView(&b);
}

TEST(ViewPortModel, CommandRoutingLocatesTheViewPort)
{
    WorldViewPort view;
    CWnd plain;
    // A window that is a view port is its own answer; a plain window without one, or null, gives
    // null.
    EXPECT_EQ(WorldViewPort::GetFirst(&view), &view);
    EXPECT_EQ(WorldViewPort::GetFirst(&plain), nullptr);
    EXPECT_EQ(WorldViewPort::GetFirst(nullptr), nullptr);
}
} // namespace

namespace
{
TEST(ViewPortModel, DocumentRootAndPlaybackViewPort)
{
    CScene doc;
    doc.m_bAutoDelete = FALSE;
    {
        WorldViewPort view;
        EXPECT_EQ(view.GetDocument(), nullptr);
        EXPECT_EQ(view.getRootObject(), nullptr);
        doc.AddView(&view);
        EXPECT_EQ(view.GetDocument(), &doc);
        EXPECT_EQ(view.getRootObject(), static_cast<G3D_Object*>(&doc));

        // The playback view port is a class-wide pointer. It must read null once the inner scope
        // has ended and the view is gone.
        ViewPortSettings::SetActiveWVPForPlayback(&view);
        EXPECT_EQ(ViewPortSettings::GetActiveWVPForPlayback(), &view);
        doc.RemoveView(&view);
    }
    EXPECT_EQ(ViewPortSettings::GetActiveWVPForPlayback(), nullptr);
}
} // namespace

// These values are shared by the whole process, so the test holds only if earlier tests have put
// back what they changed.
TEST(ViewPortModel, ClassWideSettingsStartAtTheirDefaults)
{
    EXPECT_FALSE(ViewPortSettings::UseDepthBufferingIfBackgroundMapIsZBuffer());
    EXPECT_FALSE(ViewPortSettings::UseLandingOnDrop());
    EXPECT_TRUE(ViewPortSettings::NeedSaveLastRenderedPicture());
    EXPECT_TRUE(ViewPortSettings::GetUsePutPixel());
    EXPECT_FALSE(ViewPortSettings::UseTabletPressure());
    EXPECT_EQ(ViewPortSettings::LastRenderingTime(), 0u);
    EXPECT_EQ(ViewPortSettings::GetModeDuringDragging(), RendererType::Skeleton);
    EXPECT_EQ(ViewPortSettings::GetDetailsDuringDragging(), 0);

    // The rendering time is kept in 32 bits.
    ViewPortSettings::LastRenderingTime(0x100000005ul);
    // 0x100000005 is 2^32 + 5; the bit above the lower 32 is dropped and 5 remains.
    EXPECT_EQ(ViewPortSettings::LastRenderingTime(), 5u);
    ViewPortSettings::LastRenderingTime(0);
}
