#include "plugins/Cataract/WaterFall2.h"

#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "image/GTools.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A collision object that only records the frames the computation restarts
// from; it never meets a particle.
class ComputationResetRecorder : public BCObject
{
public:
    explicit ComputationResetRecorder(std::vector<int32_t>& resets) : m_resets(resets) {}
    int intersect(float, const BaseParticle&, const BaseParticle&, float&, vec3f&, vec3f&,
                  int) override
    {
        return kBCNothing;
    }
    void reset_to_frame(int32_t frame) override { m_resets.push_back(frame); }
    void update_transform(int32_t) override {}

private:
    std::vector<int32_t>& m_resets;
};

// A global movie controller and an empty exposed scene for one test; the
// waterfall is made after the controller so that it follows its frames.
struct ComputationStage
{
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    std::unique_ptr<WaterFall2> fall;

    ComputationStage()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        fall = std::make_unique<WaterFall2>();
        // A short run-in keeps the sanitized test quick.
        fall->m_psg.m_first_frame = -20;
        fall->m_psg.m_psg_num = 10;
    }
    ~ComputationStage()
    {
        fall.reset();
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }
    void at(long frame) { movie.setCurrentFrame(frame, GAnimationTrack::Field(0)); }
};

// The same emitter and engine settings in a bare engine, evaluated from the
// first frame in one call: what the waterfall's array must hold at frame.
struct ComputationReference
{
    WaterFall2Emitter emitter;
    PSys engine;
    ParticleArray arr;

    ComputationReference(const WaterFall2& w, int32_t frame)
    {
        emitter.m_first_frame = w.m_psg.m_first_frame;
        emitter.m_psg_num = w.m_psg.m_psg_num;
        emitter.width = float(WaterFall2::kDefaultWidth);
        engine.generator = &emitter;
        // The gravity arrow points down, the wind has no strength.
        engine.gravity = {0, 0, -w.m_grav};
        PSysCallBackData data;
        engine.eval(frame, arr, nullptr, data);
    }
};

void ExpectSameParticles(const ParticleArray& got, const ParticleArray& want)
{
    ASSERT_EQ(got.count, want.count);
    ASSERT_GT(got.count, 0);
    for (int32_t i = 0; i < got.count; ++i)
    {
        const WF2Particle &a = got.records[i], &b = want.records[i];
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(BaseParticle)), 0) << "particle " << i;
        EXPECT_EQ(a.foam, b.foam) << "particle " << i;
    }
}
} // namespace

TEST(WaterfallComputation, RunsInOnceContinuesForwardAndRestartsFromTheKeptStateWhenGoingBack)
{
    ComputationStage stage;
    WaterFall2& w = *stage.fall;
    stage.at(0);
    ASSERT_FALSE(w.recalc());
    EXPECT_FALSE(w.getRebuild());
    EXPECT_EQ(w.m_start_state.frame, 0);
    ExpectSameParticles(w.m_start_state, ComputationReference(w, 0).arr);
    ExpectSameParticles(w.m_state, w.m_start_state);

    std::vector<int32_t> resets;
    w.m_psys.bc_objects.append(new ComputationResetRecorder(resets));
    struct Step
    {
        long frame;
        std::vector<int32_t> resets;
    } steps[] = {
        {30, {}},       // forward from the last computed frame
        {20, {0}},      // back: the kept frame-0 state, its objects told
        {20, {}},       // the same frame again changes nothing
        {-5, {0, -20}}, // before the kept state: from the emitter's first frame
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.frame);
        resets.clear();
        stage.at(s.frame);
        ASSERT_FALSE(w.recalc());
        EXPECT_EQ(resets, s.resets);
        EXPECT_EQ(w.m_state.frame, s.frame);
        EXPECT_EQ(w.m_start_state.frame, 0);
        ExpectSameParticles(w.m_state, ComputationReference(w, int32_t(s.frame)).arr);
    }
}

TEST(WaterfallComputation, EscDiscardsTheArrayBeingComputedAndTheNextCallComputesIt)
{
    struct Case
    {
        const char* what;
        int32_t first_frame;
        int32_t start_frame_after_esc;
    } cases[] = {
        {"during the run-in", -20, ParticleArray::kNoFrame},
        {"after an empty run-in", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComputationStage stage;
        WaterFall2& w = *stage.fall;
        w.m_psg.m_first_frame = c.first_frame;
        stage.at(10);
        GTools::Interrupt();
        EXPECT_TRUE(w.recalc());
        EXPECT_FALSE(GTools::GetFlag());
        EXPECT_EQ(w.m_start_state.frame, c.start_frame_after_esc);
        EXPECT_EQ(w.m_state.frame, ParticleArray::kNoFrame);
        EXPECT_EQ(w.m_state.count, 0);

        ASSERT_FALSE(w.recalc());
        EXPECT_EQ(w.m_start_state.frame, 0);
        EXPECT_EQ(w.m_state.frame, 10);
        ExpectSameParticles(w.m_state, ComputationReference(w, 10).arr);
    }
}

TEST(WaterfallComputation, LeavesTheWaterfallAtTheCurrentFrame)
{
    ComputationStage stage;
    WaterFall2& w = *stage.fall;
    w.m_psg.m_first_frame = 0;
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 10));
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(50, 60));
    stage.at(20);
    const int32_t births_now = w.m_psg.m_psg_num;
    w.go_to_frame(19, GAnimationTrack::Field(0));
    ASSERT_NE(w.m_psg.m_psg_num, births_now);

    ASSERT_FALSE(w.recalc());
    EXPECT_EQ(w.m_psg.m_psg_num, births_now);
    EXPECT_EQ(w.m_state.frame, 20);
}

TEST(WaterfallComputation, AChangeMarkedForRebuildingStartsAgainWithoutSplashes)
{
    ComputationStage stage;
    WaterFall2& w = *stage.fall;
    stage.at(5);
    ASSERT_FALSE(w.recalc());
    w.add_splash(0.1f, {}, {});
    std::vector<int32_t> resets;
    w.m_psys.bc_objects.append(new ComputationResetRecorder(resets));
    w.setRebuild();
    ASSERT_FALSE(w.recalc());
    EXPECT_TRUE(w.splashes().empty());
    EXPECT_EQ(w.m_psys.bc_objects.count(), 0);
    EXPECT_TRUE(resets.empty());
    EXPECT_EQ(w.m_state.frame, 5);
    ExpectSameParticles(w.m_state, ComputationReference(w, 5).arr);
}

// The progress totals of the defaults' run-in (100 births a frame from
// frame -200) are 100 + 200 + ... + 20,000; they are summed without moving
// the scene, from the particle-number track's values, which the scene
// would give (0.5 rounds to 1), with Esc heard meanwhile; births per
// frame stop at the cap.
TEST(WaterfallComputation, TotalsFollowTheTrackWithoutMovingTheSceneAndHearEsc)
{
    WaterFall2Emitter emitter;
    emitter.width = float(WaterFall2::kDefaultWidth);
    PSys engine;
    engine.generator = &emitter;
    engine.gravity = {0, 0, -10};
    struct TotalsProbe : PSysCallBack
    {
        int64_t total = 0;
        void psysDrawSeg(const WF2Particle&, const WF2Particle&, float, PSysCallBackData&) override
        {
        }
        bool psysEvalEnd(PSysCallBackData& data) override
        {
            total = std::max(total, data.total);
            return stop;
        }
        bool stop = false;
    } probe;
    ParticleArray arr;
    PSysCallBackData data;
    ASSERT_FALSE(engine.eval(0, arr, &probe, data));
    EXPECT_EQ(probe.total, 2010000);
    EXPECT_EQ(arr.count, 20000);
    // Esc while the totals are summed stops before any birth.
    ParticleArray stopped;
    probe.stop = true;
    EXPECT_TRUE(engine.eval(0, stopped, &probe, data));
    EXPECT_EQ(stopped.count, 0);

    ComputationStage stage;
    WaterFall2& w = *stage.fall;
    w.m_psg.m_first_frame = 0;
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 100));
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(50, 0));
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(60, 0.5));
    w.go_to_frame(7, GAnimationTrack::Field(0));
    const int32_t at_seven = w.m_psg.m_psg_num;
    int32_t last = 101;
    for (int32_t f : {0, 10, 25, 49, 50, 60})
    {
        SCOPED_TRACE(f);
        const int32_t planned = w.m_psg.planned(f);
        EXPECT_EQ(w.m_psg.m_psg_num, at_seven) << "the scene stays at its frame";
        EXPECT_EQ(planned, w.m_psg.count(f)) << "what the scene gives at the frame";
        if (f <= 50)
            EXPECT_LT(planned, last);
        last = planned;
        w.go_to_frame(7, GAnimationTrack::Field(0));
    }
    EXPECT_EQ(w.m_psg.planned(60), 1);

    emitter.m_psg_num = 5000000;
    EXPECT_EQ(emitter.count(3), WaterFall2Emitter::kMostBirthsPerFrame);
    EXPECT_EQ(emitter.planned(3), WaterFall2Emitter::kMostBirthsPerFrame);
}
