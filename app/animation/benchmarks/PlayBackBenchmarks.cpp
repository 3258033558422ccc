// A play-back of 1000 frames of 500 animated objects through the movie
// player on its thread, with the bar's call-backs, the waits and the frame
// change entered at its end, beside a plain loop that sets the same 1000
// frames on the same controller; the program prints the ratio, which shows what
// the thread and the bar add to applying the tracks.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/animation/CAnimationMoviePlayer.h"
#include "app/animation/CAnimatorBar.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/windows.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace
{
constexpr int kObjects = 500;
constexpr int kFrames = 1000;

std::atomic<int> gLeft{0};
CAnimationMoviePlayer* gPlaying = nullptr;

/// Counts the frames down and stops the play-back at the last one.
void CountFrame(GCallBackReason reason, void*, void*)
{
    if (reason == 0 && gLeft.fetch_sub(1) == 1 && gPlaying)
        gPlaying->set_step(0);
}

/// A film 0 to 999 with 500 objects whose position tracks have keys at 0,
/// 500 and 999, a bar and an undo buffer.
struct Film
{
    Film()
    {
        MrvSetHeadless(TRUE);
        MovieController::Set(&controller);
        controller.setFrameRange(0, kFrames - 1, false);
        for (int i = 0; i < kObjects; ++i)
        {
            auto* object = new G3D_Object;
            GAnimationTrack& track = object->get_position_track();
            track.insert_key(new GVector3DAnimatableParameter(0, Vector3D(i, 0, 0)));
            track.insert_key(new GVector3DAnimatableParameter(500, Vector3D(i, 9, 1)));
            track.insert_key(new GVector3DAnimatableParameter(kFrames - 1, Vector3D(0, i, 3)));
            controller.addAnimatableObject(*object);
            objects.push_back(object);
        }
        bar.Create(nullptr);
        MovieController::RegisterCallback(0, &CountFrame, nullptr);
    }
    ~Film()
    {
        MovieController::UnRegisterCallback(0, &CountFrame, nullptr);
        bar.stop_and_wait();
        bar.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(undoBefore);
        for (G3D_Object* object : objects)
        {
            controller.removeAnimatableObject(*object);
            GStreamable::destroy(object);
        }
        MovieController::Set(nullptr);
    }

    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::vector<G3D_Object*> objects;
    CAnimatorBar bar;
};

void PlayBack(benchmark::State& state)
{
    Film film;
    for (auto _ : state)
    {
        gLeft = kFrames;
        gPlaying = new CAnimationMoviePlayer(&film.bar, 1);
        film.bar.set_animation_player(gPlaying);
        CAnimationPlayer::WaitForRun(INFINITE);
        // The end of the run: the player deleted, the frame change entered.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        gPlaying = nullptr;
        film.undo.flush();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The same frames on the same controller: each moves the 500 objects to
// the next frame, wrapping round at the end of the film.
void PlainFrames(benchmark::State& state)
{
    Film film;
    for (auto _ : state)
    {
        gLeft = kFrames;
        long frame = film.controller.getCurrentFrame();
        for (int i = 0; i < kFrames; ++i)
        {
            frame = frame + 1 > film.controller.getLastFrame() ? 0 : frame + 1;
            film.controller.setCurrentFrame(frame, GAnimationTrack::first_field, true);
        }
        benchmark::DoNotOptimize(film.controller.getCurrentFrame());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
} // namespace

BENCHMARK(PlayBack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

const mrvbench::RatioLine kPlayBackLine("play-back, 1000 frames, 500 objects", "PlayBack/real_time",
                                        "PlainFrames/real_time");
