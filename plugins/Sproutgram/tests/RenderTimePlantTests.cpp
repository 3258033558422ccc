// Render-time plants: rebuilt once for each time of the clock they are
// drawn or measured at, the cells a project stored drawn at time 0, a
// failed build remembered for its time with its messages shown once, the
// first materials table kept, LIGHT's failure stopping only its own build,
// the pages of its property editor, the undo of its insertion, and eight
// threads drawing it at a new time.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/RenderTimePlant.h"
#include "plugins/lsystem/LSystemTarget.h"

#include "animation/MovieController.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/JobRun.h"
#include "app/viewports/EditColorHandler.h"
#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "gui/GIdler.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "image/GTools.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
int gRenderTimeAsked = 0;
bool gRenderTimeAnswer = false;
// Stands in for the consent dialog. It is passed as a plain function and can't carry state, so the
// count and the answer are globals that the fixture resets.
bool RenderTimeQuestion(const GString&, const GString&, const GString&)
{
    ++gRenderTimeAsked;
    return gRenderTimeAnswer;
}

/// A trunk of one stump whose length grows with the time.
const std::string kGrowingTrunk = "STUMP length=_T + 1;";

class RenderTimePlant : public planttest::PlantScene
{
protected:
    RenderTimePlant()
    {
        // The clock is global: one that exists already is used as it is, and one is made and owned
        // here if there is none.
        if (!MovieController::Get())
        {
            own = std::make_unique<MovieController>();
            MovieController::Set(own.get());
        }
        // Puts the time at 0, whatever frame an earlier test left.
        MovieController::Get()->setCurrentFrame(0, GAnimationTrack::first_field);
        // No question waits for a user.
        before = ScriptConsent::SetQuestion(&RenderTimeQuestion);
        gRenderTimeAsked = 0;
        gRenderTimeAnswer = false;
    }
    ~RenderTimePlant() override
    {
        // The global pointer is cleared here, before the member that owns the controller is
        // destroyed.
        if (own)
            MovieController::Set(nullptr);
        if (sun)
            GStreamable::Destroy(static_cast<Projector_Manager*>(sun));
        GTools::ResetInterrupt();
        ScriptConsent::SetQuestion(before);
    }
    /// A light of the scene, so that LIGHT looks for its name.
    void Sun()
    {
        // LIGHT reports an unknown name when lights exist and stays silent when there are none, so
        // the tests of its message need this one.
        sun = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(0, 0, 10),
                                       Vector3D(0, 0, 0), RGB_Color(255, 0, 0), 1.0);
        sun->set_label("Sun");
        sun->powerOn(true);
    }
    static void At(long frame, bool secondField = false)
    {
        MovieController::Get()->setCurrentFrame(frame, secondField ? GAnimationTrack::second_field
                                                                   : GAnimationTrack::first_field);
    }
    // Passes the source text and builds nothing yet; the cells grow when the plant is first drawn
    // or measured.
    static GOwned<RTLSystem> Plant(const std::string& body)
    {
        return GOwned<RTLSystem>(new RTLSystem(GString(planttest::Source(body).c_str())));
    }
    /// The trunk's end after the build for the present time.
    static double Height(RTLSystem& plant)
    {
        // Called for its effect: measuring brings the plant to the present time, and the turtle's
        // apex is valid for that time afterwards. For kGrowingTrunk the result is _T + 1.
        plant.bounding_box();
        return plant.state.apex.x;
    }
    size_t Boxes() const { return boxes.texts().size(); }

    std::unique_ptr<MovieController> own;
    UniformLightSource3D* sun = nullptr;
    ScriptConsent::Question before = nullptr;
};

// Writes the plant and reads it again as a project would, which gives a second object that has the
// text and the cells but not the permission to run.
GOwned<RTLSystem> ReadBack(RTLSystem& plant)
{
    ompstream os;
    os.writeStreamablePointer(&plant, true);
    impstream is(os.buffer(), os.length());
    return GOwned<RTLSystem>(g_cast<RTLSystem>(is.readPointer()));
}
} // namespace

TEST_F(RenderTimePlant, OneRebuildForEachTimeTheClockStandsAtEvenBetweenFrames)
{
    GOwned<RTLSystem> plant = Plant(kGrowingTrunk);
    rendertest::TestRenderer renderer(32, 32, true);
    const struct
    {
        long frame;
        bool secondField;
        long rebuilds;
        // The height is the time plus 1: frame 2 gives 3, and its second field, half a frame
        // later, 3.5. The rebuild counts are running totals. The last step returns to frame 1 and
        // builds a fourth time, since the cells of an earlier time are not kept.
        double height;
    } steps[] = {
        {1, false, 1, 2},
        {1, false, 1, 2},
        {2, false, 2, 3},
        // The second field is a time of its own, built once.
        {2, true, 3, 3.5},
        {2, true, 3, 3.5},
        {1, false, 4, 2},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.rebuilds);
        At(step.frame, step.secondField);
        // Each step draws, measures and draws again, so a rebuild for each use and not for each
        // time would overshoot the count.
        plant->draw(renderer, RendererType::SoftwarePixel);
        EXPECT_NEAR(Height(*plant), step.height, 1e-6);
        plant->draw(renderer, RendererType::SoftwarePixel);
        EXPECT_EQ(plant->rebuild_count(), step.rebuilds);
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(RenderTimePlant, APlantReadFromAProjectDrawsItsStoredCellsAtTimeZeroAndRunsOnlyWhenAllowed)
{
    GOwned<RTLSystem> made = Plant(kGrowingTrunk);
    At(4);
    // Measuring is what grows the cells that are then stored, here those of time 4 with a height
    // of 5.
    ASSERT_NEAR(Height(*made), 5, 1e-6);
    GOwned<RTLSystem> read = ReadBack(*made);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->sourceText, made->sourceText);
    EXPECT_FALSE(read->script_allowed());

    // Not allowed: the stored cells at every time, never a rebuild.
    for (long frame : {0, 3})
    {
        At(frame);
        EXPECT_NEAR(Height(*read), 5, 1e-6) << frame;
    }
    // Counts start from zero in the object read back, and without permission they stay there.
    EXPECT_EQ(read->rebuild_count(), 0);

    read->set_script_allowed(true);
    At(0);
    // A rebuild at time 0 would give 1. The 5 shows that the stored cells are drawn, although they
    // were grown at frame 4.
    EXPECT_NEAR(Height(*read), 5, 1e-6);
    EXPECT_EQ(read->rebuild_count(), 0) << "the stored cells stand for time 0";
    At(3);
    // The first time other than 0 runs the script: 3 + 1 = 4.
    EXPECT_NEAR(Height(*read), 4, 1e-6);
    EXPECT_EQ(read->rebuild_count(), 1);
}

TEST_F(RenderTimePlant, AFailedBuildCountsForItsTimeAndShowsItsMessagesOnce)
{
    const std::string missing = folder.file("none.rsc");
    const struct
    {
        const char* what;
        std::string body;
        bool cells; // an empty root suite rather than none
    } failures[] = {
        {"parse error", "STUMP length=;", true},
        {"material", "MATERIAL file=\"" + missing + "\", resource=\"Bark\"; STUMP;", false},
    };
    rendertest::TestRenderer renderer(16, 16, true);
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.what);
        GOwned<RTLSystem> plant = Plant(failure.body);
        // The boxes add up over the whole test, so each case counts from where it starts.
        const size_t before = Boxes();
        At(1);
        // Six uses at one time, three draws and three measurements. The failure has to be
        // remembered, or each of them would build again and show another box.
        for (int i = 0; i < 3; ++i)
        {
            plant->draw(renderer, RendererType::SoftwarePixel);
            EXPECT_TRUE(plant->bounding_box().bounds().isEmpty());
        }
        EXPECT_EQ(plant->rebuild_count(), 1);
        // A parse error leaves a root suite without cells and a failed material leaves no root, so
        // code that walks the plant must allow for both.
        EXPECT_EQ(plant->root != nullptr, failure.cells);
        EXPECT_EQ(plant->root ? plant->root->getCount() : 0, 0);
        EXPECT_EQ(Boxes(), before + 1);
        EXPECT_FALSE(plant->isCondemned());
        // Another time tries again, and says so again.
        At(2);
        plant->bounding_box();
        EXPECT_EQ(plant->rebuild_count(), 2);
        EXPECT_EQ(Boxes(), before + 2);
    }
    // Two boxes for each failure, one for each time: 0 and 1 belong to the parse error, 2 and 3 to
    // the missing file.
    const std::vector<std::string> shown = boxes.texts();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[0].find("invalid expression"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[2], missing + " not found. \nError code = 4");
}

TEST_F(RenderTimePlant, TheMaterialsTableOfTheFirstLoadSurvivesAChangeOfTheMaterialFiles)
{
    const std::string file = Materials("bark.rsc", {"Bark"});
    GOwned<RTLSystem> plant =
        Plant("MATERIAL file=\"" + file + "\", resource=\"Bark\"; STUMP length=_T + 1;");
    At(1);
    plant->bounding_box();
    MaterialsTable* first = plant->get_materials();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getCount(), 1);
    // Kept to compare the pointer later: an equal label would not prove that it is the same
    // shader.
    Shader* bark = first->at(0);

    // The file now holds another material of that name.
    ResourceFile rewritten(file.c_str(), 3);
    rewritten.set_type(Shader::resource_type);
    GOwned<Shader> other(new Shader(Shader::MaterialShader, "Other"));
    // Stored under the name the source asks for, but with another label, so a fresh load would
    // bring a different shader.
    ASSERT_TRUE(rewritten.put(other.get(), "Bark"));
    // The file must be closed before the rebuild could read it.
    rewritten.close();
    At(2);
    // The height of 2 + 1 shows that the cells are new, while the table and its shader are the
    // ones from frame 1.
    EXPECT_NEAR(Height(*plant), 3, 1e-6);
    EXPECT_EQ(plant->rebuild_count(), 2);
    EXPECT_EQ(plant->get_materials(), first);
    ASSERT_EQ(first->getCount(), 1);
    EXPECT_EQ(first->at(0), bark);
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(RenderTimePlant, ALightNamingNoLightStopsOnlyThisBuildWithOneMessage)
{
    GOwned<RTLSystem> plant = Plant("STUMP; LIGHT name=\"Nowhere\"; STUMP length=LIGHT.dirX + 1; "
                                    "FOR i = 1, 20 DO STUMP; END");
    // Without a light in the scene the unknown name would give no message and the build would run
    // to its end.
    Sun();
    At(1);
    plant->bounding_box();
    // The second measurement is at the same time and must not repeat the message.
    plant->bounding_box();
    // In a build by Translate the same failure leaves the global interrupt flag up. Here it must
    // be down afterwards, since the flag would stop the drawing of the whole picture.
    EXPECT_FALSE(GTools::GetFlag()) << "the rendering goes on";
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "No light with name: Nowhere");
    ASSERT_NE(plant->root, nullptr);
    // A full derivation would grow 1 + 1 + 20 = 22 cells. The bounds leave open exactly where the
    // build stops, but the stump before LIGHT has to be there.
    EXPECT_LT(plant->root->getCount(), 21) << "the build stopped";
    EXPECT_GE(plant->root->getCount(), 1);
}

TEST_F(RenderTimePlant, ItsInsertionIsUndoneAndItsEditorLeavesOutThePlantEditorAndColourPages)
{
    // The target line names the builder.
    const std::string text = "//TARGET=RT_PLANT\r\n" + planttest::Source("STUMP length=;");
    // The first line of the text picks the target class, which the cast below confirms.
    std::unique_ptr<LSystemTarget> built(LSystemTarget::build_target(GString(text.c_str())));
    auto* target = g_cast<RTLSystemTarget>(built.get());
    ASSERT_NE(target, nullptr);
    ScriptConsent::Trust(GString(text.c_str())); // as the compile does
    // Succeeds although the body has a syntax error, because the text is parsed when the plant is
    // drawn or measured and not here. The output stays null: this target puts the plant into the
    // scene itself, so the test has to look for it there.
    EXPECT_TRUE(target->build_from(text.c_str(), nullptr, nullptr));
    EXPECT_EQ(target->output.get(), nullptr);
    RTLSystem* inserted = nullptr;
    // Walks the scene and keeps the first render-time plant it meets.
    for (GResponder_Traverser walk(G3D_Object::Scene(), true); walk(); ++walk)
        inserted = inserted ? inserted : g_cast<RTLSystem>(walk.object());
    ASSERT_NE(inserted, nullptr) << "inserted though it does not parse";
    EXPECT_TRUE(inserted->script_allowed());

    // The property editor's tree of the plant: a plant's pages without the
    // plant editor and the colour page.
    PropertiesEditor editor;
    // The current editor is global; the previous one is kept so that it can be put back after this
    // local editor's window is gone.
    PropertiesEditor* before = PropertiesEditor::set_editor(&editor);
    ASSERT_TRUE(editor.CreateEditorWindow(main));
    inserted->set_materials(new MaterialsTable); // so that its page shows
    editor.set_new_object(inserted, false, true);
    struct Seen
    {
        int root = 0, plainPlant = 0, colour = 0, plantEditor = 0, materials = 0;
    } seen;
    // The callback captures nothing and gets the counters through the data pointer. It returns
    // true so that the walk goes on through the tree.
    editor.traverse_handlers_tree(
        [](GEditorHandler& h, void* data)
        {
            auto& s = *static_cast<Seen*>(data);
            s.root += g_cast<RTLSystemHandler>(&h) != nullptr;
            s.colour += g_cast<GObjectColorHandler>(&h) != nullptr;
            s.plantEditor += g_cast<PlantEditorHandler>(&h) != nullptr;
            s.materials += std::string(h.getClassName()) == "MaterialsTableEditorHandler";
            return true;
        },
        &seen);
    editor.DestroyWindow();
    PropertiesEditor::set_editor(before);
    EXPECT_EQ(seen.root, 1);
    EXPECT_EQ(seen.colour, 0);
    EXPECT_EQ(seen.plantEditor, 0);
    EXPECT_EQ(seen.materials, 1) << "the pages below the plant are there";

    // A plain plant's handler has the colour page that this one leaves out.
    PlantHandler plain;
    // Both handlers get the same plant, so the difference in the number of pages comes from the
    // handlers and not from the object.
    plain.set_object(inserted);
    GEditorHandlerCollection plantPages(true);
    plain.collect_subnodes(plantPages);
    RTLSystemHandler handler;
    handler.set_object(inserted);
    GEditorHandlerCollection pages(true);
    handler.collect_subnodes(pages);
    // One page fewer, the colour page.
    EXPECT_EQ(pages.getCount(), plantPages.getCount() - 1);

    // Undoing the insertion takes the plant out of the scene, which leaves it without an owner.
    undo.Undo();
    EXPECT_EQ(inserted->get_owner(), nullptr);
}

using RenderTimePlantThreads = RenderTimePlant;

TEST_F(RenderTimePlantThreads, EightStripsDrawingItAtANewTimeRebuildItOnce)
{
    Sun();
    // Thirty stumps of length _T / 5 reach 30 at frame 5. LIGHT comes after the loop, so its
    // failure gives a message without cutting the trunk short.
    const GString text(
        planttest::Source("FOR i = 1, 30 DO STUMP length=_T / 5; [ LINE; ] END LIGHT name=\"No\";")
            .c_str());
    GOwned<RTLSystem> plant(new RTLSystem(text));

    constexpr int kStrips = 8;
    // Each strip has a renderer of its own; the plant is what the threads share.
    std::vector<std::unique_ptr<rendertest::TestRenderer>> renderers;
    for (int i = 0; i < kStrips; ++i)
        renderers.push_back(std::make_unique<rendertest::TestRenderer>(16, 16, true));
    // Sized before the threads start, and each thread writes its own element, so these need no
    // lock.
    std::vector<double> heights(kStrips, 0.0), apexes(kStrips, 0.0);
    auto drawOnStrips = [&]
    {
        std::vector<std::thread> strips;
        for (int i = 0; i < kStrips; ++i)
            strips.emplace_back(
                [&, i]
                {
                    // Whichever strip comes first builds the plant for the new time; the others
                    // must use that build and not start their own.
                    plant->draw(*renderers[size_t(i)], RendererType::SoftwarePixel);
                    heights[size_t(i)] = plant->bounding_box().bounds().size().x;
                    // Other strips walk the plant's state while they draw.
                    GSingleLock held(plant->lock);
                    apexes[size_t(i)] = plant->state.apex.x;
                });
        // The threads refer to locals of this test, so they are joined before the lambda returns.
        for (std::thread& strip : strips)
            strip.join();
    };

    // A text that is no longer trusted is not parsed where its question
    // would wait for a user: the strips draw what there is.
    At(4);
    // The text is not trusted yet. The strips must neither rebuild nor ask, because a question
    // from a drawing thread would hold up the picture.
    drawOnStrips();
    EXPECT_EQ(plant->rebuild_count(), 0);
    EXPECT_EQ(gRenderTimeAsked, 0);

    ScriptConsent::Trust(text);
    // A new time after the text is trusted, so that the eight strips now meet a plant that has to
    // be rebuilt.
    At(5);
    drawOnStrips();
    EXPECT_EQ(plant->rebuild_count(), 1);
    for (int i = 0; i < kStrips; ++i)
    {
        EXPECT_NEAR(apexes[size_t(i)], 30, 1e-6);
        // Compared exactly: the strips measure the same single build, so not even rounding may
        // differ.
        EXPECT_EQ(heights[size_t(i)], heights[0]);
    }
    // The message waits for the interface thread's idle time, and comes once.
    GIdler::CallAllIdleFunctions();
    // The second round would show the message again if the first had left it waiting.
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"No light with name: No"});
    EXPECT_EQ(gRenderTimeAsked, 0);
}

namespace
{
class RenderTimePlantConsent : public RenderTimePlant
{
protected:
    RenderTimePlantConsent()
    {
        // Gives the tests a settings key of their own, so that answers stored elsewhere don't
        // decide here.
        RegistryManager::get().Initialize("Velmark", "RenderTimePlantConsent");
        // A null entry deletes the whole section, and with it approvals kept from an earlier run,
        // which would answer in place of the question.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    }
    // The setting outlives the fixture, so it is switched off for the tests that follow.
    ~RenderTimePlantConsent() override { ScriptConsent::SetAllowInJobs(false); }
    /// A plant as a project or a library gives it, labelled "P" by its
    /// build: not yet allowed. The note makes its text one of its own.
    GOwned<RTLSystem> Stored(const char* note)
    {
        // Approval goes by the text, so the same trunk with another note has to be asked about
        // anew.
        GOwned<RTLSystem> made = Plant(kGrowingTrunk + " // " + note + "\n");
        made->bounding_box(); // its cells for time 0
        return ReadBack(*made);
    }
};
} // namespace

TEST_F(RenderTimePlantConsent, ADroppedPlantAsksAndRebuildsOnlyAfterRun)
{
    // The refused round has to come first. The clock then still stands at 0, so the cells stored
    // have a height of 1, which the refused plant keeps at frame 2. The approved one rebuilds
    // there to 3.
    for (bool run : {false, true})
    {
        SCOPED_TRACE(run);
        gRenderTimeAnswer = run;
        GOwned<RTLSystem> plant = Stored(run ? "Run" : "Refused");
        G3D_Object::Scene()->insert(plant.get());
        // One question for each insertion: a total of 1 after the refused round and 2 after the
        // other.
        EXPECT_EQ(gRenderTimeAsked, run ? 2 : 1);
        EXPECT_EQ(plant->script_allowed(), run);
        At(2);
        EXPECT_NEAR(Height(*plant), run ? 3 : 1, 1e-6);
        EXPECT_EQ(plant->rebuild_count(), run ? 1 : 0);
        // Taken out before the owning pointer of this round destroys the plant, so the scene keeps
        // no pointer to it.
        G3D_Object::Scene()->remove(plant.get());
    }
}

TEST_F(RenderTimePlantConsent, AProjectAsksOnceAndAJobRefusesItUnlessAllowInJobsIsSet)
{
    GOwned<RTLSystem> plant = Stored("Grower");
    G3D_Object::Scene()->insert(plant.get());
    std::vector<ScriptCarrier*> carriers = ScriptConsent::CarriersIn(G3D_Object::Scene());
    // The plant in the scene is found as the one carrier of a script; the approvals below work on
    // this list.
    ASSERT_EQ(carriers.size(), 1u);
    // A project's one question covers it: refused, it stays passive.
    const int asked = gRenderTimeAsked;
    // The answer is still the fixture's default, no.
    EXPECT_FALSE(ScriptConsent::ApproveProject(carriers));
    EXPECT_EQ(gRenderTimeAsked, asked + 1);
    EXPECT_FALSE(plant->script_allowed());

    GString line;
    // A job doesn't ask. It refuses and fills the line with the project's name and the labels of
    // the plants concerned.
    EXPECT_FALSE(ScriptConsent::ApproveForJob(carriers, GString("p.mrv"), line));
    EXPECT_EQ(line.str(), "Project p.mrv holds scripts that are not approved: P");
    EXPECT_FALSE(plant->script_allowed());

    ScriptConsent::SetAllowInJobs(true);
    // The setting lets the script run in the job, but the line still names the plant that was not
    // approved.
    EXPECT_TRUE(ScriptConsent::ApproveForJob(carriers, GString("p.mrv"), line));
    EXPECT_EQ(line.str(), "Scripts not approved run because AllowInJobs is set: P");
    At(3);
    EXPECT_NEAR(Height(*plant), 4, 1e-6);
    G3D_Object::Scene()->remove(plant.get());
}

TEST_F(RenderTimePlant, TwoFramesOfAPlantGrowingWithTheTimeRenderedInSoftware)
{
    // The two frames stand side by side in one picture of 320 by 220 pixels, each in a half of its
    // own.
    constexpr int kFrameW = 160, kFrameH = 220;
    const RGB_Color sky(20, 24, 40);
    const std::string bark = folder.file("bark.rsc");
    {
        // The inner scope ends the file and the shader before the plant loads its material from
        // the path.
        ResourceFile file(bark.c_str(), 3);
        file.set_type(Shader::resource_type);
        GOwned<Shader> material(new Shader(Shader::MaterialShader, "Bark"));
        material->insert(new ConstantColorShader(RGB_Color(150, 100, 60)));
        material->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
        ASSERT_TRUE(file.put(material.get(), "Bark"));
    }
    // Up the picture, a trunk one stump longer at each frame.
    GOwned<RTLSystem> plant = Plant("MATERIAL file=\"" + bark +
                                    "\", resource=\"Bark\"; AXIS rotZ=-PI/2, scaleX=30, "
                                    "scaleY=6, scaleZ=6; FOR i = 0, _T DO STUMP; END");
    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    PositionalLight sun(Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true);
    A_Buffer picture(2 * kFrameW, kFrameH);
    picture.ClearBuffer(sky);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    const ProjectorInfo whole = rendertest::PixelAlignedView(2 * kFrameW, kFrameH);
    r.setProjectorInfo(whole);
    r.set_full_projector_info(whole, GRenderer::PictureViewport);
    r.set_full_projector_info(whole, GRenderer::FullViewport);
    r.setIO(new GRendererABufferInputOutput(picture), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    // Row 0 is the top of the picture, so the full height means that no pixel of the plant was
    // found.
    int top[2] = {kFrameH, kFrameH};
    for (int side = 0; side < 2; ++side)
    {
        // The loop from 0 to _T grows 2 stumps at frame 1 and 5 at frame 4. At a scale of 30 these
        // are 60 and 150 pixels, so the second trunk ends about 90 rows higher, and the test asks
        // for more than 60.
        At(side == 0 ? 1 : 4);
        // Rebuilds for the new time first, so that the root point read below is that of the new
        // cells.
        plant->bounding_box();
        const Vector3D foot(kFrameW * (side + 0.5) + 0.37, kFrameH - 10.0 + 0.21, 100);
        // Adds the distance that is still missing, so the foot lands in the middle of its half
        // whatever offset the frame before left: x is 80.37 at first, then 240.37.
        plant->root_offset += foot - plant->get_root_point();
        // The box has to follow the moved root before the plant is drawn.
        plant->make_undisturbed_box();
        plant->prepare_cell_materials();
        plant->begin_render(r, 0);
        plant->draw(r, RendererType::SoftwarePixel);
        plant->end_render(r);
        // Runs from the bottom row upwards and overwrites top each time, so the last row stored is
        // the highest one that holds something other than sky.
        for (int y = kFrameH - 1; y >= 0; --y)
            for (int x = side * kFrameW; x < (side + 1) * kFrameW; ++x)
                if (!(picture.GetPixel(x, y) == sky))
                    top[side] = y;
    }
    // Moving the root and remaking the box doesn't count as a rebuild; one for each of the two
    // times remains.
    EXPECT_EQ(plant->rebuild_count(), 2);
    EXPECT_LT(top[0], kFrameH - 40) << "the first frame's plant stands";
    EXPECT_LT(top[1], top[0] - 60) << "the later frame's plant is taller";
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "sproutgram-rt-plant"));
}

namespace
{
/// `morvane -job` on a project of one render-time plant and a camera
/// looking at it, with the plant modules beside a copy of the program and
/// the plant's text trusted by the settings.
class RenderTimePlantJob : public ::testing::Test
{
protected:
    struct Run : jobtest::Run
    {
        std::vector<std::string> pictures; // the frames' files, in their order
    };
    Run RunJob(const std::string& body, const std::string& frames,
               const std::string& settings = std::string())
    {
        namespace fs = std::filesystem;
        const std::string bin = folder.file("bin");
        // The program and its modules are copied once for a test; a later run in the same folder
        // uses them again.
        if (!fs::exists(bin + "/morvane"))
        {
            fs::create_directories(bin);
            fs::copy_file(MRV_MORVANE, bin + "/morvane");
            fs::permissions(bin + "/morvane", fs::perms::owner_all);
            for (const char* module : {MRV_LSYSTEM_MODULE, MRV_GROWSCRIPT_MODULE,
                                       MRV_SPROUTGRAM_MODULE, MRV_SPROUTGRAM_ANCESTOR})
                fs::copy_file(module, bin + "/" + fs::path(module).filename().string());
        }
        const std::string shots = folder.file("shots");
        // Emptied for each run, so that a picture of an earlier case isn't counted for this one.
        fs::remove_all(shots);
        fs::create_directories(shots);
        const GString text(planttest::Source(body).c_str());
        {
            // The scene and the stream end with this scope, which finishes the project file before
            // the job reads it.
            CMRVScene scene;
            auto* plant = new RTLSystem(text);
            // Builds the plant once before it is saved, which gives it its label, P, the name the
            // job uses in its messages.
            plant->bounding_box();
            scene.insert(plant);
            // A light of another name than the plant asks for.
            auto* sun = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(0, 0, 80),
                                                 Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
            sun->set_label("Sun");
            sun->powerOn(true);
            scene.insert(sun);
            scene.insert(
                jobtest::BmpCamera(shots, Vector3D(-60, -60, 40), Vector3D(0, 0, 10), 96, 72));
            ofpstream os(folder.file("plant.mrv").c_str(), IO_Write | IO_Create);
            scene.save_desktop(os);
        }
        // Trust is stored as the hash of the text, so the job runs the plant without a question.
        // The extra settings follow and may open a section of their own, as the module budget
        // does.
        jobtest::WriteSettings(folder.file("registry"), "Scripts",
                               "\"Trusted\"=sz:\"" + ScriptConsent::Hash(text) + "\"\n" + settings);
        job = folder.file("plant.job");
        mrvtest::WriteText(job, "\"plant.mrv\"\n" + frames);
        Run run;
        // Assigns the base part of the result; the pictures are gathered afterwards.
        static_cast<jobtest::Run&>(run) = jobtest::RunJob(bin + "/morvane", job, folder.path(),
                                                          folder.file("registry"), MRV_BIN_DIR);
        for (const auto& entry : fs::directory_iterator(shots))
            run.pictures.push_back(entry.path().string());
        // A directory is listed in no fixed order, and the tests take the first picture for the
        // first frame.
        std::sort(run.pictures.begin(), run.pictures.end());
        return run;
    }

    mrvtest::ScratchFolder folder{"mrv-rt-plant-job-"};
    std::string job;
};

/// The lines the program said, without the sanitizer's own notes ("==").
size_t Lines(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = 0; at < text.size();)
    {
        // A last line without a line end stops at the end of the text. For "a" and "==b" on two
        // lines the count is 1.
        const size_t end = std::min(text.find('\n', at), text.size());
        lines += text.compare(at, 2, "==") != 0;
        at = end + 1;
    }
    return lines;
}
} // namespace

TEST_F(RenderTimePlantJob, ATrustedPlantGrowsFromFrameToFrame)
{
    // The loop grows 2 stumps at frame 1 and 21 at frame 20, enough for the pictures to differ.
    const Run run =
        RunJob("AXIS scaleX=4, scaleY=4, scaleZ=4; FOR i = 0, _T DO STUMP; END", "1\t\n20\t\n");
    EXPECT_EQ(run.code, 0u) << run.err;
    ASSERT_EQ(run.pictures.size(), 2u) << run.err;
    // Read as bytes: the test asks whether the pictures differ, not how.
    const std::vector<unsigned char> first = mrvtest::ReadBytes(run.pictures[0]);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, mrvtest::ReadBytes(run.pictures[1])) << "the plant did not grow";
}

// A plant that does not grow for a frame fails the frame: the job ends with
// status 1, the frame free again and no picture of it, in one line that
// names the frame, the plant and why.
TEST_F(RenderTimePlantJob, APlantThatCannotGrowFailsItsFrame)
{
    // The saved scene has a light, but not one called Nowhere, so LIGHT reports it. In the second
    // case dword 00000032 is hexadecimal for 50, and the loop wants at least 101 stumps.
    const struct
    {
        const char* what;
        std::string body;
        std::string settings;
        std::string why;
    } cases[] = {
        {"missing light", "STUMP; LIGHT name=\"Nowhere\"; STUMP length=LIGHT.dirX + 1;", "",
         "The plant P did not grow: No light with name: Nowhere"},
        {"module budget", "FOR i = 0, 100 + _T DO STUMP; END",
         "[HKEY_CURRENT_USER\\software\\Velmark\\Morvane 4\\Flora for 3DS]\n"
         "\"ModuleBudget\"=dword:00000032\n",
         "The plant P did not grow: P: the derivation passed 50 modules"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Two frames are asked for, so that the state of the second shows what happens after the
        // first fails.
        const Run run = RunJob(c.body, "1\t\n2\t\n", c.settings);
        EXPECT_EQ(run.code, 1u) << run.err;
        EXPECT_NE(run.err.find("frame 1 was not rendered; it is free again. " + c.why),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(run.pictures.empty()) << run.pictures.front();
        // The frame is free again, its failure counted with its reason.
        const std::string text = mrvtest::ReadText(job);
        // rfind from position 0 tests for a prefix. The job file now counts its 2 frames, lists
        // frame 1 without a mark and adds the failure with its reason.
        EXPECT_EQ(text.rfind("\"plant.mrv\"\n;frames 2\n1\t\n;failed 1 1 " + c.why, 0), 0u) << text;
        // What follows the failure line is the entry of frame 2 as it was written: the job ended
        // at the first failure and did not take it up.
        EXPECT_EQ(text.substr(text.find('\n', text.find(";failed")) + 1), "2\t\n") << text;
    }
}
