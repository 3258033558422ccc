// The compound sky: its record, its background in both kinds of buffer, the
// order of its elements, and how a sky enters a scene: the creation command
// with its three layers and default light as one undo step, one sky per
// scene (a second one replaces the first only when the user says so) and no
// sky inside a sky or a layer.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/CompoundSkyCreation.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using commandtest::SceneFixture;

using skytest::PixelsOf;

namespace
{
// The camera sits at the origin looking along +y with z up. The angle follows the picture's
// height: h = 4 gives 2 * atan(0.1), about 0.2 radians.
ProjectorInfo View(int w, int h)
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
                                       float(h), float(2 * std::atan(h / 40.0)));
    return ProjectorInfo(camera.convert_to_viewport_info(GPoint(w, h)), GPoint(w, h));
}

std::vector<uint8_t> Record(GStreamable& o)
{
    ompstream os;
    o.write(os);
    return std::vector<uint8_t>(os.buffer(), os.buffer() + os.length());
}

// Collects the objects of type T in the traverser's order. The traversal can yield the parent
// itself, which is left out even when its type matches.
template <class T> std::vector<T*> ChildrenOf(G3D_Object* parent)
{
    std::vector<T*> out;
    for (G3D_Object_Traverser it(parent, true); it(); ++it)
        if (auto* o = g_cast<T>(it.object()); o && it.object() != parent)
            out.push_back(o);
    return out;
}

/// The application's scene with the sky's creation at hand.
struct SkyScene : SceneFixture
{
    G3D_Object* Scene() { return G3D_Object::Scene(); }
    std::vector<CompoundSky*> Skies() { return ChildrenOf<CompoundSky>(Scene()); }
    std::vector<UniformLightSource3D*> Lights()
    {
        return ChildrenOf<UniformLightSource3D>(Scene());
    }
    // The creator lives only for this call; what it makes stays in the scene and in the undo list,
    // where the tests look for it.
    void CreateSky()
    {
        CompoundSkyCreator creator;
        creator.create_it();
    }
};
} // namespace

// --- the object ---------------------------------------------------------------------------

TEST(CompoundSkyStream, RoundTripsByteForByteAndReadsTheHiddenFlagStrictly)
{
    CompoundSky sky;
    sky.m_background = GFColor(0.1f, 0.2f, 0.3f);
    sky.m_background_hidden = false;
    sky.m_space_depth = 1234.5f;
    sky.m_background_track.insert_key(new GFColorAnimatableParameter(5, GFColor(1, 0, 0)));
    const std::vector<uint8_t> bytes = Record(sky);
    ASSERT_EQ(bytes.front(), 0);

    CompoundSky back;
    impstream is(bytes.data(), bytes.size());
    back.read(is);
    EXPECT_EQ(Record(back), bytes);
    EXPECT_FALSE(back.m_background_hidden);
    EXPECT_EQ(back.m_space_depth, 1234.5f);

    // The hidden flag is the byte before the last float: only 1 sets it.
    struct Row
    {
        uint8_t stored;
        bool hidden;
    };
    for (const Row row : {Row{0, false}, Row{1, true}, Row{2, false}})
    {
        std::vector<uint8_t> edited = bytes;
        // Four bytes of float end the record, so the flag is at size - 5. The edit changes that
        // byte alone and leaves the length as it was.
        edited[edited.size() - 5] = row.stored;
        CompoundSky read;
        impstream in(edited.data(), edited.size());
        read.read(in);
        EXPECT_EQ(read.m_background_hidden, row.hidden) << int(row.stored);
    }

    // A record cut anywhere in the sky's own fields is refused.
    for (size_t cut = bytes.size() - 5; cut < bytes.size(); ++cut)
    {
        CompoundSky read;
        impstream in(bytes.data(), cut);
        EXPECT_THROW(read.read(in), InvalidPStream_Exception) << cut;
    }
}

TEST(CompoundSkyDrawing, BackgroundFillsTheDepthBufferBehindEverythingAndTheABuffer)
{
    constexpr int W = 6, H = 4;
    CompoundSky sky;
    sky.m_background = GFColor(0.2f, 0.4f, 0.6f);
    // The picture holds byte colours, so the expected value goes through the same conversion from
    // the float colour instead of being written out by hand.
    const RGB_Color expected(sky.m_background);
    rendertest::ConstantEvaluator evaluator;

    // Draws the sky into a fresh picture each time, so that one combination of hidden flag and
    // evaluator cannot leave pixels for the next.
    auto depthBuffer = [&](bool hidden, bool withEvaluator)
    {
        sky.m_background_hidden = hidden;
        PixelMap picture(W, H);
        auto* sink = new GRendererPixelMapInputOutput(picture, true);
        // FLT_MAX marks a pixel where nothing has been drawn yet; the background may cover those
        // pixels only.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                sink->set_depth(x, y, FLT_MAX);
        sink->set_depth(2, 1, 50.0f); // something drawn nearer stays
        GRenderer r;
        r.setProjectorInfo(View(W, H));
        r.setIO(sink, true);
        if (withEvaluator)
            r.setEvaluator(&evaluator, false);
        sky.draw(r, RendererType::SoftwarePixel);
        r.setEvaluator(nullptr, false);
        return picture;
    };
    const PixelMap shown = depthBuffer(false, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGB_Color c = shown.get_pixel(x, y);
            // The near pixel was given a depth but no colour, so it must still be black: the
            // background failed the depth test there.
            if (x == 2 && y == 1)
                EXPECT_EQ(c, RGB_Color(0, 0, 0));
            else
                EXPECT_EQ(c, expected) << x << "," << y;
        }
    // Hiding the background or drawing without an evaluator is each enough on its own to leave the
    // whole picture black.
    for (const PixelMap& none : {depthBuffer(true, true), depthBuffer(false, false)})
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(none.get_pixel(x, y), RGB_Color(0, 0, 0));

    // Into an A-buffer: in front of its own far fill, behind a near sample.
    sky.m_background_hidden = false;
    A_Buffer a(W, H);
    // The fill has a colour unlike the sky's and lies at the greatest depth, so any pixel the
    // background missed would show it.
    a.set_fill(GFColor(1, 0, 1), 1.0f, FLT_MAX);
    a.initCaches();
    a.set_projector_info(View(W, H), nullptr);
    GRenderer r;
    r.setProjectorInfo(View(W, H));
    r.setIO(new GRendererABufferInputOutput(a), true);
    r.setEvaluator(&evaluator, false);
    sky.draw(r, RendererType::SoftwarePixel);
    r.setEvaluator(nullptr, false);
    // The samples are read back only after the caches have been flushed for the full range of
    // columns, 0 to W - 1.
    a.flushCaches(0, W - 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGBA_Color c = a.get_rgba(x, y);
            EXPECT_EQ(RGB_Color(c.red, c.green, c.blue), expected) << x << "," << y;
        }
}

TEST_F(SkyScene, ElementsQueueBackgroundFirstThenFarToNearWithSpaceObjectsAmongLayers)
{
    auto* sky = new CompoundSky;
    sky->m_space_depth = 5000.0f;
    Scene()->insert(sky);
    auto* far = new RampLayer;
    far->set_depth(1e6);
    auto* near = new RampLayer;
    near->set_depth(1000.0);
    auto* planet = new RenderableObject; // at the origin: as if at the depth of space
    auto* hidden = new RampLayer;
    hidden->hide();
    // The order of insertion differs from the expected order of drawing, with near before planet,
    // so the queue cannot pass by just keeping it.
    for (G3D_Object* o : std::initializer_list<G3D_Object*>{far, near, planet, hidden})
        sky->insert(o);

    rendertest::TestRenderer r(8, 8);
    RenderingQueue queue(r);
    sky->do_collect_objects_for_draw(queue, r, RendererType::SoftwarePixel,
                                     G3D_Object::dfSubobjects);
    std::vector<G3D_Object*> order;
    std::vector<float> distances;
    for (long i = 0; i < queue.getCount(); ++i)
    {
        auto* e = dynamic_cast<G3D_RQElement*>(queue.at(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->get_type(), 1);
        order.push_back(e->object());
        distances.push_back(e->get_distance());
    }
    // Distances are reciprocals, so the farthest element has the smallest value and comes first.
    // The planet at depth 5000 falls between 1e6 and 1000, and the hidden layer is not queued at
    // all.
    EXPECT_EQ(order, (std::vector<G3D_Object*>{sky, far, planet, near}));
    ASSERT_EQ(distances.size(), 4u);
    // 2^-128, a denormal that survives: nothing flushes it to zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(distances[0]), 0x00200000u);
    // The planet's own distance from the origin is added to the depth of space: 1 / (0 + 5000) =
    // 0.0002. The division is done in double and rounded once, as exact equality requires.
    EXPECT_EQ(distances[2], float(1.0 / (planet->location().length() + 5000.0)));
}

TEST_F(SkyScene, RefreshOrderPullsTheScenesLayersIntoTheSky)
{
    auto* sky = new CompoundSky;
    Scene()->insert(sky);
    auto* group = new G3D_Group;
    Scene()->insert(group);
    auto* stray = new RampLayer;
    group->insert(stray);
    auto* own = new RampLayer;
    sky->insert(own);
    // Ordering also gathers: the layer inside the group changes owner and leaves the group empty,
    // while the sky's own layer stays where it is.
    sky->refresh_order();
    EXPECT_EQ(stray->get_owner(), sky);
    EXPECT_EQ(own->get_owner(), sky);
    EXPECT_EQ(group->getCount(), 0);
    EXPECT_TRUE(Scene()->is_shown());
}

namespace
{
/// The sky rendered as a renderer renders it: its elements queued and drawn
/// in the queue's order into a depth-buffer picture of its own.
PixelMap RenderSky(CompoundSky& sky, const ProjectorInfo& view)
{
    PixelMap picture(view.getResolution().x, view.getResolution().y);
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    {
        RenderingQueue queue(r);
        sky.do_collect_objects_for_draw(queue, r, RendererType::SoftwarePixel,
                                        G3D_Object::dfSubobjects);
        for (long i = 0; i < queue.getCount(); ++i)
            queue.at(i)->perform_draw(r);
    }
    r.setEvaluator(nullptr, false);
    return picture;
}

} // namespace

using CompoundSkyThreads = SkyScene;

TEST_F(CompoundSkyThreads, RenderingsAtOnceEachMatchTheSoloPicture)
{
    auto* sky = new CompoundSky;
    Scene()->insert(sky);
    sky->insert(new RampLayer);
    auto* sun = new SunDiskWithHalo;
    sun->m_light_dir = Vector3D(0.1, 1, 0.3).normalized();
    // The geometry is prepared after the direction has been set and before the sun joins the sky,
    // so the threads do not start from an unprepared sun.
    sun->prepare_geometry();
    sky->insert(sun);
    // A light that left the scene: every rendering lets it go, none harms it.
    UniformLightSource3D light(UniformLightSource3D::Parallel, Vector3D(10, 100, 30),
                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    // This light was never inserted into the scene, yet the sun points at it. All three renderings
    // meet that stale link at about the same time.
    sun->set_light_source(&light);
    const Vector3D kept = sun->m_light_dir;
    const CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0.1, 1, 0.3).normalized(),
                                       Vector3D(0, 0, 1), 90.0f, 0.9f);
    const ProjectorInfo view(camera.convert_to_viewport_info(GPoint(120, 90)), GPoint(120, 90));

    // The vector has its final size before any thread starts, because each thread keeps a pointer
    // to its own element and a later growth would move them.
    std::vector<std::vector<RGB_Color>> pictures(3);
    std::vector<std::thread> threads;
    for (auto& out : pictures)
        threads.emplace_back([&, p = &out] { *p = PixelsOf(RenderSky(*sky, view)); });
    for (auto& t : threads)
        t.join();
    // Dropping the light must not disturb the direction the sun had, or the pictures would depend
    // on which rendering came first.
    EXPECT_EQ(sun->get_light_source(), nullptr);
    EXPECT_EQ(sun->m_light_dir, kept);
    // The solo picture is made after the joins, when the light is already gone, so equality also
    // shows that losing it midway left no trace.
    const std::vector<RGB_Color> solo = PixelsOf(RenderSky(*sky, view));
    for (const auto& p : pictures)
        EXPECT_EQ(p, solo);
}

// --- entering a scene ---------------------------------------------------------------------

TEST_F(SkyScene, SkyMenuMakesOneUndoStepOfRampSunAndAltostratusWithADefaultLight)
{
    // Any box would be answered with OK and counted; the zero count below shows that creating a
    // first sky asks nothing.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    const int before = undo.get_current();
    CreateSky();
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_EQ(undo.get_current(), before + 1);

    const std::vector<CompoundSky*> skies = Skies();
    ASSERT_EQ(skies.size(), 1u);
    EXPECT_TRUE(skies[0]->m_background_hidden);
    // The step holds the layers' creations in their order, the sun's light
    // made beside it.
    auto* step = dynamic_cast<CreateCompoundSkyCommand*>(undo.get_command(undo.get_current()));
    ASSERT_NE(step, nullptr);
    std::vector<std::string> made;
    // Steps of other kinds and creations without an object are passed over, so the list holds only
    // the class names of objects made.
    for (int i = 0; i < step->getCount(); ++i)
        if (auto* c = dynamic_cast<CreateObjectCommand*>(step->at(i)))
            if (c->get_object())
                made.push_back(c->get_object()->getMetaClass()->getName());
    EXPECT_EQ(made, (std::vector<std::string>{"RampLayer", "SunDiskWithHalo",
                                              "UniformLightSource3D", "AltostratusClouds"}));
    // Four objects were made but the sky holds three: the light belongs to the scene, as its owner
    // shows below.
    EXPECT_EQ(skies[0]->getCount(), 3);

    const std::vector<UniformLightSource3D*> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_STREQ(lights[0]->get_label(), "LightSource0 (default)");
    EXPECT_EQ(lights[0]->get_owner(), Scene());
    EXPECT_EQ(lights[0]->getLightType(), UniformLightSource3D::Parallel);
    EXPECT_LT((lights[0]->location() - Vector3D(0, 100, 10)).length(), 1e-9);
    const std::vector<SunDiskWithHalo*> suns = ChildrenOf<SunDiskWithHalo>(skies[0]);
    ASSERT_EQ(suns.size(), 1u);
    EXPECT_EQ(suns[0]->get_light_source(), lights[0]);
    EXPECT_EQ(suns[0]->get_blend_mode(), SkyLayer::AddUsingOpacity);

    // One undo must remove both the sky and its light, and one redo must bring both back, since
    // they are parts of a single step.
    undo.Undo();
    EXPECT_TRUE(Skies().empty());
    EXPECT_TRUE(Lights().empty());
    undo.Redo();
    EXPECT_EQ(Skies().size(), 1u);
    EXPECT_EQ(Lights().size(), 1u);
}

TEST_F(SkyScene, SecondSkyReplacesTheFirstOnlyOnYesAndUndoesInTwoSteps)
{
    {
        mrvtest::MessageBoxAnswer quiet(IDOK);
        CreateSky();
    }
    CompoundSky* first = Skies().at(0);
    const int steps = undo.get_current();
    const std::string question = "Sky Already Exists in the Scene. Replace it?";

    {
        // Only a box with Yes and No buttons gets the refusal; any other box gets OK, so the
        // refusal applies to the question alone.
        mrvtest::MessageBoxAnswer no([](const mrvtest::MessageBoxSeen& b)
                                     { return (b.type & MB_YESNO) ? IDNO : IDOK; });
        CreateSky();
        const std::vector<std::string> texts = no.texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), question);
        // After No the same sky object is still there, the lights are unchanged and no undo step
        // has been added.
        EXPECT_EQ(Skies(), std::vector<CompoundSky*>{first});
        EXPECT_EQ(Lights().size(), 1u);
        EXPECT_EQ(undo.get_current(), steps);
    }
    {
        mrvtest::MessageBoxAnswer yes([](const mrvtest::MessageBoxSeen& b)
                                      { return (b.type & MB_YESNO) ? IDYES : IDOK; });
        CreateSky();
        EXPECT_EQ(yes.texts().back(), question);
    }
    const std::vector<CompoundSky*> now = Skies();
    ASSERT_EQ(now.size(), 1u);
    // The first sky still exists in the undo list, as the last check relies on, so a different
    // pointer really means a different sky.
    EXPECT_NE(now[0], first);
    // The removal and the creation are separate steps, which is why the scene has no sky at all
    // between the two undos.
    EXPECT_EQ(undo.get_current(), steps + 2);
    undo.Undo(); // the new sky goes
    EXPECT_TRUE(Skies().empty());
    undo.Undo(); // the old one comes back
    EXPECT_EQ(Skies(), std::vector<CompoundSky*>{first});
}

TEST_F(SkyScene, NoSkyGoesIntoASkyOrALayer)
{
    auto* sky = new CompoundSky;
    Scene()->insert(sky);
    auto* layer = new RampLayer;
    sky->insert(layer);
    auto* group = new G3D_Group;
    sky->insert(group);
    const std::string message = "Can't insert sky object into another sky";
    // The group is a plain one, but it stands inside the sky, so the check has to look at the
    // target's ancestors and not just at its own type.
    for (G3D_Object* target : std::initializer_list<G3D_Object*>{sky, layer, group})
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        CompoundSky inner;
        // The first question needs only the class, the second a real object. Both refuse, yet only
        // one message appears for the pair.
        EXPECT_FALSE(G3D_InsertChecker::AskCanInsert(target, &CompoundSky::gMetaClass_));
        EXPECT_FALSE(G3D_InsertChecker::AskPreInsert(target, &inner));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{message});
        // Other objects are welcome.
        EXPECT_TRUE(G3D_InsertChecker::AskCanInsert(target, &RampLayer::gMetaClass_));
        // A plain object passes, and the count of boxes stays at the one from the refusal.
        G3D_Object plain;
        EXPECT_TRUE(G3D_InsertChecker::AskPreInsert(target, &plain));
        EXPECT_EQ(boxes.count(), 1u);
    }
    // A sky inside a group is found too.
    auto* wrapped = new G3D_Group;
    wrapped->insert(new CompoundSky);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // The outer object is an ordinary group, so the refusal depends on looking through its
    // contents before it is inserted.
    EXPECT_FALSE(layer->insert(wrapped));
    // The refused insertion left the group without an owner in the scene, so the test destroys it
    // itself.
    GStreamable::destroy(wrapped);
}

TEST_F(SkyScene, SkyItemNamesEveryLayerOfTheSceneAsDependent)
{
    // The selector makes the sky's item and the layers' from these classes.
    EXPECT_EQ(SelectObjectSelectorItemFor(&CompoundSky::gMetaClass_),
              &CompoundSkySelectorItem::gMetaClass_);
    EXPECT_EQ(SelectObjectSelectorItemFor(&SunDiskWithHalo::gMetaClass_),
              &G3DObjectMRSelectorItem::gMetaClass_);

    auto* sky = new CompoundSky;
    Scene()->insert(sky);
    auto* deep = new RampLayer;
    deep->set_depth(2e6);
    auto* shallow = new RampLayer;
    shallow->set_depth(10.0);
    sky->insert(deep);
    // This layer goes straight into the scene, outside the sky, and must be listed all the same.
    Scene()->insert(shallow);
    CompoundSkySelectorItem item;
    G3D_Object_List list;
    EXPECT_TRUE(item.get_dependent_objects(list));
    std::vector<G3D_Object*> got;
    for (long i = 0; i < list.getCount(); ++i)
        got.push_back(list.at(i));
    // The shallow layer at depth 10 comes before the deep one at 2e6, although it was inserted
    // later.
    EXPECT_EQ(got, (std::vector<G3D_Object*>{shallow, deep}));
}
