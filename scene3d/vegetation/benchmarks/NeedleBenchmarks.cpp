// A trunk of stumps carrying pine tufts drawn at 1280 x 720 by the
// filled-polygon renderer, slow (FastNeedles 0) and flat (2), in needles per
// second, beside the same renderer drawing the lines that drawing handed
// it, recorded once, through RenderableLine alone in a plain loop: the same
// lines, material, view, output and evaluator without making the needles.
#include "math/FMatrix.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lines/RenderableLine.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Measures how much of the cost of drawing needles lies in the lines themselves. Tufts that count
// and can copy the lines they hand on are hung on a plant; one untimed drawing fills the list, and
// each timed pass then draws the plant and replays the list through the same renderer. The needle
// mode is a static setting, so it is chosen before the plant is built and put back once the timing
// is over.
constexpr int kNeedleW = 1280, kNeedleH = 720;
// With 60 needles a tuft this asks for 40 x 10 x 60 = 24000 needles; the needles_per_drawing
// counter tells how many lines were really handed over.
constexpr int kNeedleStumps = 40, kTuftsPerBranch = 10;
constexpr float kNeedlesPerTuft = 60;

double NeedleNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A constant colour keeps the cost of shading out of both sides of the comparison.
class NeedleWhite : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
    }
};

// One line as a needle cell handed it to the renderer.
struct RecordedLine
{
    Vector3D points[2], normals[2];
    Vector2D texture[2];
    double width;
    bool inside;
    RendererType type;
    // Borrowed from the tuft, so the recorded lines are usable only while the plant lives.
    Shader* material;
};

// A pine tuft that counts its needles and, while asked, records them.
class RecordedTuft : public FuzzyCell
{
public:
    using FuzzyCell::FuzzyCell;
    void drawWithLocalMaterials(RenderableObject* object, GRenderer& renderer,
                                RendererType type) override
    {
        // `drawn` has to be set before the first drawing, whereas `record` may stay null.
        ++*drawn;
        if (record)
        {
            // The cast is unchecked: it relies on the needle cell handing over nothing but
            // RenderableLine objects.
            const auto& line = static_cast<const RenderableLine&>(*object);
            RecordedLine r{};
            for (int i = 0; i < 2; ++i)
            {
                r.points[i] = line.get_point(i);
                r.normals[i] = line.get_normal(i);
                r.texture[i] = line.get_texture_coordinate(i);
            }
            r.width = line.get_width();
            r.inside = line.is_inside();
            r.type = type;
            r.material = getMaterial();
            record->push_back(r);
        }
        FuzzyCell::drawWithLocalMaterials(object, renderer, type);
    }
    long* drawn = nullptr;
    std::vector<RecordedLine>* record = nullptr;
};

// `size` is the length along the growing axis, `across` that of the other two: angle 0 with 26 and
// 4 gives (26, 0, 0), (0, 4, 0) and (0, 0, 4). Equal rest axes mean the cell starts undeformed.
CellData NeedleFrame(double a, double size, double across)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(a), std::sin(a), 0) * size;
    d.axes.y = Vector3D(-std::sin(a), std::cos(a), 0) * across;
    d.axes.z = Vector3D(0, 0, across);
    d.rest_axes = d.axes;
    return d;
}

struct NeedlePlant
{
    NeedlePlant()
    {
        plant.reset(new Plant);
        auto* trunk = new CellSuite;
        CellData start;
        // The trunk starts at half the picture's height; 40 stumps of 26 add 1040, so it ends near
        // x = 1140, inside the width of 1280.
        start.axes.x = Vector3D(100, 360, 20);
        trunk->insert(new JumpCell(start, 1));
        for (int i = 0; i < kNeedleStumps; ++i)
        {
            auto* stump = new StumpCell(NeedleFrame(0.0, 26, 4), 1, 1);
            trunk->insert(stump);
            stump->branch = new CellSuite;
            for (int k = 0; k < kTuftsPerBranch; ++k)
            {
                // Branches alternate sides, at about 74 degrees to the trunk. Ten tufts laid end
                // to end would reach some 212 units up or down, less than the 360 available.
                auto* tuft = new RecordedTuft(NeedleFrame((i % 2 ? 1 : -1) * 1.3, 22, 3));
                tuft->needleKind = FuzzyCell::PineTuft;
                tuft->needleCount = kNeedlesPerTuft;
                // Gives seeds 0 to 399 without repeats, the same in every run.
                tuft->seed = i * kTuftsPerBranch + k;
                // Points into this NeedlePlant, which must therefore stay where it was built.
                tuft->drawn = &drawn;
                stump->branch->insert(tuft);
                tufts.push_back(tuft);
            }
        }
        plant->root = trunk;
        plant->prepare_cell_materials();
        plant->invalidate();
        // Called for its effect, not its result: the box is worked out here, ahead of any timed
        // drawing.
        plant->bounding_box();
    }
    // Null stops the recording; the list must outlive any drawing made while it is set.
    void recording(std::vector<RecordedLine>* into)
    {
        for (RecordedTuft* t : tufts)
            t->record = into;
    }
    std::unique_ptr<Plant, GStreamableDestroyer> plant;
    std::vector<RecordedTuft*> tufts;
    long drawn = 0;
};

void BM_NeedlesDrawn(benchmark::State& state)
{
    const auto kept = FuzzyCell::FastNeedles;
    FuzzyCell::FastNeedles = FuzzyCell::NeedlesType(state.range(0));
    NeedlePlant p;
    NeedleWhite white;
    FMatrix depth(kNeedleW, kNeedleH);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(kNeedleW, kNeedleH));
    r.setIO(new GRendererFMatrixInputOutput(depth), true);
    r.setEvaluator(&white, false);
    std::vector<RecordedLine> lines;
    p.recording(&lines);
    p.plant->draw(r, RendererType::SoftwarePixel);
    // Without this the timed drawings would pay for copying and lengthen the very list being
    // replayed.
    p.recording(nullptr);

    double tDraw = 0, tLines = 0;
    long needles = 0, replayed = 0;
    for (auto _ : state)
    {
        p.drawn = 0;
        double t = NeedleNow();
        p.plant->draw(r, RendererType::SoftwarePixel);
        tDraw += NeedleNow() - t;
        needles += p.drawn;
        t = NeedleNow();
        for (RecordedLine& l : lines)
        {
            // Building the line from its stored values is part of the replay's time.
            RenderableLine line(l.points, l.normals, l.texture, Cell::stdColor, l.inside);
            line.set_width(l.width);
            line.borrow_shaders(l.material);
            line.draw(r, l.type);
            // Takes the borrowed material off before the line is destroyed, as it still belongs to
            // the tuft.
            line.borrow_shaders(nullptr);
        }
        tLines += NeedleNow() - t;
        replayed += long(lines.size());
    }
    // Restored so that whatever runs next in this process sees the mode it had before.
    FuzzyCell::FastNeedles = kept;
    // Both are rates per line, so their quotient is a share of time: 2 million needles a second
    // against 5 million lines alone gives 0.4.
    const double needlesPerS = double(needles) / tDraw, linesPerS = double(replayed) / tLines;
    state.counters["needles_per_drawing"] = double(lines.size());
    state.counters["needles_per_s"] = needlesPerS;
    state.counters["lines_alone_per_s"] = linesPerS;
    // The share of the needles' time their lines take.
    state.counters["line_share"] = needlesPerS / linesPerS;
}
BENCHMARK(BM_NeedlesDrawn)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
