// The curves area painted off-screen at 1200 × 600 with 12 listed channels
// (four vector tracks of 40 keys) over 5000 visible frames, beside a plain
// loop that samples the same channels at the same frames and draws each as
// one polyline into an off-screen bitmap of the same size; the program
// prints the ratio, which shows what the dividers' runs, the rulers, the
// grid, the key markers and the copy to the window add to the curves.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "platform/mfc/afxgdi.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kCurveWidth = 1200, kCurveHeight = 600;
constexpr int kCurveTracks = 4, kCurveKeys = 40;
constexpr long kCurveFrames = 5000;

/// Four objects whose position tracks have 40 keys across 5000 frames, all
/// their channels listed, and a hidden area showing frames 0 to 5000.
struct CurveScene
{
    CurveScene()
    {
        MrvSetHeadless(TRUE);
        MovieController::Set(&controller);
        controller.setFrameRange(0, kCurveFrames - 1, false);
        for (int t = 0; t < kCurveTracks; ++t)
        {
            objects.emplace_back(new G3D_Object);
            GAnimationTrack& track = objects.back()->get_position_track();
            for (int k = 0; k < kCurveKeys; ++k)
                track.insert_key(new GVector3DAnimatableParameter(
                    long(k) * kCurveFrames / kCurveKeys,
                    Vector3D(50 * std::sin(k + t), 40 * std::cos(k * 0.5), k - 20)));
            for (int c = 0; c < 3; ++c)
            {
                items.emplace_back(new TrackServiceItem(&track, new RangedVectorTrackDivider(c),
                                                        "channel", GCurveEditor::getRColor()));
                editor.getTrackServices()->insert(items.back().get());
            }
        }
        area.CreateEx(0, AfxRegisterWndClass(0), "curves", WS_POPUP, 0, 0, kCurveWidth,
                      kCurveHeight, nullptr, nullptr);
        area.setPosition(CRect(-int(kCurveFrames) / 50, 100, int(kCurveFrames), -100));
        editor.setPanes(nullptr, &area);
    }
    ~CurveScene()
    {
        editor.setPanes(nullptr, nullptr);
        editor.getTrackServices()->empty();
        area.DestroyWindow();
        MovieController::Set(nullptr);
    }
    MovieController controller;
    GCurveEditor& editor = GCurveEditor::getEditor();
    GCurveEditorCurvesArea area;
    std::vector<std::unique_ptr<G3D_Object, GStreamableDestroyer>> objects;
    std::vector<std::unique_ptr<TrackServiceItem>> items;
};

void CurvesAreaPaint(benchmark::State& state)
{
    CurveScene scene;
    CClientDC window(&scene.area);
    CDC memory;
    memory.CreateCompatibleDC(&window);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&window, kCurveWidth, kCurveHeight);
    CBitmap* old = memory.SelectObject(&bitmap);
    // What the area's paint does: everything drawn off-screen, one block copy.
    for (auto _ : state)
    {
        scene.area.drawAll(&memory);
        window.BitBlt(0, 0, kCurveWidth, kCurveHeight, &memory, 0, 0, SRCCOPY);
    }
    memory.SelectObject(old);
    state.SetItemsProcessed(state.iterations() * 12 * kCurveFrames);
}

// The same channels read by the same dividers at the same visible frames,
// each drawn as one polyline of one point per frame into a bitmap of the
// area's size: the curves without anything around them.
void PlainPolylines(benchmark::State& state)
{
    CurveScene scene;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP target = ::CreateBitmap(kCurveWidth, kCurveHeight, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), target);
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    dc.SelectObject(&pen);
    const CRect range = scene.area.getPosition();
    const long first =
        scene.area.convertScreenToRelative(CPoint(GCurveEditorCurvesArea::kValueRulerWidth, 0)).x;
    const long last = scene.area.convertScreenToRelative(CPoint(kCurveWidth, 0)).x;
    const double sx = double(kCurveWidth) / (range.right - range.left);
    const double sy = double(kCurveHeight) / (range.top - range.bottom);
    std::vector<POINT> points(size_t(last - first));
    for (auto _ : state)
    {
        for (const auto& item : scene.items)
        {
            for (long j = first; j < last; ++j)
            {
                const double v = item->get_divider()->get_value(item->get_track(), j);
                points[size_t(j - first)] = {int(sx * double(j - range.left)),
                                             int(sy * (range.top - v))};
            }
            dc.Polyline(points.data(), int(points.size()));
        }
        benchmark::DoNotOptimize(::GetPixel(dc.GetSafeHdc(), 0, 0));
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(target);
    state.SetItemsProcessed(state.iterations() * 12 * kCurveFrames);
}
} // namespace

BENCHMARK(CurvesAreaPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPolylines)->Unit(benchmark::kMillisecond);

const mrvbench::RatioLine kCurvesAreaLine("curves area, 12 channels over 5000 frames at 1200 x 600",
                                          "CurvesAreaPaint", "PlainPolylines");
