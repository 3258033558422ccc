// What a waterfall's filled drawing puts on the screen: camera-facing discs
// (a flip board with a round-spot shader) along the path each particle
// travels during the frame, its trace, and the splashes on the river. The
// disc layouts are worked out here apart from the board that draws them.
//
// Moving a particle through one more frame calls the emitter, which moves the waterfall, its arrows
// and its collision objects to that frame; doing so from every strip thread of a rendering would
// race on the scene. So the render-start hook, on the thread that starts a filled rendering of a
// view port that previews no material, runs `recalc` and then `prepare_drawing`: the same walk of
// copies through the frame, whose `psysDrawSeg` keeps each piece's two ends (and a kept trace,
// newest first) in a `WF2Prepared`, then the splash discs of the frame. `draw` only turns those
// pieces into lit discs through the renderer it is given (pixel sizes and lighting are the strip
// renderer's, the pieces the same for all); a view port with nothing prepared draws nothing, and a
// preview view port draws what was prepared last. A software rendering of a waterfall landing on a
// terrain is pixel for pixel the same on one and four strips (`WaterfallRendering`, kept as
// `cataract-waterfall.png`).
#pragma once

#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/shaders/Shader.h"

#include <vector>

struct WF2Splash;
class GRenderer;
class SurfaceLocalParameters;

/// The photometry of a thin strand (a drop's streak).
struct StrandLook
{
    float ambient = 0.3f;
    float diffuse = 0.7f;
    float specular = 0.7f;
    float power = 3.0f;
    GFColor color{1, 1, 1};
};

/// The colour of a strand sample whose normal holds the strand's direction:
/// each light that has a direction adds its colour times the sine of its
/// angle to the strand to the diffuse sum, and times (sL sE - cL cE) to the
/// power to the specular sum where that is positive (E the view from the
/// eye); (ambient light x ambient + diffuse sum x diffuse) x colour +
/// specular sum x specular, the highlight untinted.
GFColor StrandLight(const SurfaceLocalParameters& s, GRenderer& r, Shader* owner,
                    const StrandLook& look);

/// The round spot of a disc: the colour, and the opacity fading smoothly
/// from the middle to nothing at the rim.
class WaterFall2Shader : public Shader
{
public:
    WaterFall2Shader();
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    GFColor color{0, 0, 0};
    float opacity = 0;
};

/// One disc to draw, in the particle frame.
struct WF2Disc
{
    Vector3D position;
    double size = 0;
    GFColor color;
    float opacity = 0;
};

/// A particle's place, age and lit look at one end of a segment.
struct WF2DiscEnd
{
    Vector3D position;
    float age = 0;
    GFColor color;
    float opacity = 0;
};

namespace WF2Discs
{
/// How far a particle of this age has appeared: 0 before, 1 once it has,
/// eased over the appear period (a period of 0 appears at any positive age).
float Appearance(float age, float appear_period);

/// The discs of a segment from a to b of discs size across, where pixel is
/// the larger pixel size at its ends and screen_distance its length on the
/// screen in pixels: one disc per disc size covered, at least one, the
/// segment's opacity shared among them; discs under two pixels are drawn at
/// two with the opacity of the covered part.
void Pair(const WF2DiscEnd& a, const WF2DiscEnd& b, double size, double pixel,
          double screen_distance, float appear_period, std::vector<WF2Disc>& out);

/// The splashes alive at time t (seconds): white discs that grow from
/// size0 to size1, rise along their velocity by height and fade out over
/// life seconds.
void Splashes(const std::vector<WF2Splash>& splashes, double t, float life, float height,
              float opacity, float size0, float size1, std::vector<WF2Disc>& out);
} // namespace WF2Discs

/// A particle's state at one end of a prepared piece of its path.
struct WF2PieceEnd
{
    Vector3D position;
    Vector3D velocity;
    float age = 0;
    float foam = 0;
    float size = 0;
};

/// One piece of a particle's path prepared for drawing, and for a particle
/// that keeps a trace where its trace positions lie in the prepared list.
struct WF2Piece
{
    WF2PieceEnd from, to;
    int32_t trace_first = 0;
    int32_t trace_count = 0;
};

/// What a rendering draws of a waterfall, prepared once on the thread that
/// starts it: the pieces of every particle's path through the frame, their
/// traces (newest first), the splash discs, and whether Esc cut it short.
struct WF2Prepared
{
    std::vector<WF2Piece> pieces;
    std::vector<Vector3D> traces;
    std::vector<WF2Disc> splashes;
    bool stopped = false;
};
