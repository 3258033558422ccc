/*
 * Renders a rainbow as a square, camera-facing board whose colour and opacity are calculated from
 * geometry instead of being read from an image. compute_color turns a picture position into a
 * board point, and compute_local_sample rejects points outside the band or the arc before
 * band_color and sample_opacity are asked for values. Angles are held in radians, while the
 * accessors and the tracks bound to them speak degrees. Drawing goes through a queue element and,
 * with a fixed destination under perspective, a temporary shift in depth. The write and read
 * methods must keep the same field order.
 */
#include "plugins/rainbow/ZivaBow.h"
#include "plugins/rainbow/RainbowModule.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Registered under "ZivaBow_", typed "ZivaBow".
G_IMPLEMENT_RTTI(ZivaBow, FlipBoard)
const ::GMetaClass ZivaBow::gMetaClass_(&g_hRainbowModule, ZivaBow::gTypeInfo_, "ZivaBow_",
                                        &::GDefaultBuilder<ZivaBow>, &::GDefaultDestroyer<ZivaBow>,
                                        &FlipBoard::gMetaClass_);
const ::GMetaClass* ZivaBow::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const double kBowDegreesPerRadian = 180 / std::numbers::pi;
const double kBowRadiansPerDegree = std::numbers::pi * (1.0 / 180);
/// The board's mode that faces the camera fully.
constexpr int kBowFacingCamera = 1;
/// The queue's kind after the translucent objects (2 plain, 3 translucent).
constexpr RQueueElement::Type kBowQueueKind = 4;
/// The largest opacity byte.
constexpr double kBowOpaque = 255;

struct BowStop
{
    // Runs from 0 at the band's inner edge to 1 at its outer edge, the same scale as t in
    // band_color.
    double position;
    RGB_Color color;
};
/// Violet at the inner edge to red at the outer, positions in 49ths.
const BowStop kBowDefaultStops[] = {
    {0, RGB_Color(117, 72, 176)},          {6.0 / 49, RGB_Color(101, 137, 220)},
    {20.0 / 49, RGB_Color(115, 223, 129)}, {37.0 / 49, RGB_Color(237, 242, 130)},
    {1, RGB_Color(254, 148, 146)},
};

/// The angle of a point seen from the bow's centre, 0 to pi; rounding that
/// leaves the cosine's range is clamped.
double BowAngleOf(double dx, double d)
{
    // The cosine carries no sign for y, so points above and below the centre would give the same
    // angle. Picture samples have y at most 2 * radius, so they fall on one side only.
    return std::acos(std::clamp(dx / d, -1.0, 1.0));
}

/// The rainbow's element: drawn after the translucent objects, its
/// distance 0 instead of its box's nearest depth.
class ZivaBow_RQElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    void calculate_params(GRenderer& renderer) override
    {
        // Calls the queue element's version directly, bypassing G3D_RQElement's. The distance is
        // set afterwards so that the base calculation cannot replace it.
        RQueueElement::calculate_params(renderer);
        set_distance(0.0f);
    }
};

// Builds one track initialiser from adjacent string literals: "m_Radius" becomes
// "ZivaBow_m_Radius_track". Since values pass through the accessors, angle keys are in degrees and
// a radius key also resizes the board.
#define BOW_DOUBLE_TRACK(track, name, get, set)                                                    \
    track(*this, "ZivaBow_" name "_track", TrackAccessors<&ZivaBow::get, &ZivaBow::set>())
} // namespace

ZivaBow::ZivaBow()
    : BOW_DOUBLE_TRACK(m_RadiusTrack, "m_Radius", get_radius, set_radius),
      BOW_DOUBLE_TRACK(m_WidthTrack, "m_Width", get_width, set_width),
      BOW_DOUBLE_TRACK(m_StartAngleTrack, "m_StartAngle", get_start_angle, set_start_angle),
      BOW_DOUBLE_TRACK(m_StopAngleTrack, "m_StopAngle", get_stop_angle, set_stop_angle),
      BOW_DOUBLE_TRACK(m_StartFadeTrack, "m_StartFade", get_start_fade, set_start_fade),
      BOW_DOUBLE_TRACK(m_EndFadeTrack, "m_EndFade", get_end_fade, set_end_fade),
      BOW_DOUBLE_TRACK(m_TransparencyTrack, "m_Transparency", get_transparency, set_transparency),
      BOW_DOUBLE_TRACK(m_BorderTransparencyCoeffTrack, "m_BorderTransparencyCoeff",
                       get_border_transparency_coeff, set_border_transparency_coeff),
      m_RainbowGradientTrack(
          *this, "ZivaBow_m_RainbowGradient_track",
          [](const ZivaBow& o, GOrderColorAnimatableParameter& key)
          { key.value.copy(o.m_RainbowGradient); },
          [](ZivaBow& o, const GOrderColorAnimatableParameter& key)
          { o.m_RainbowGradient.copy(key.value); })
{
    set_facing_mode(kBowFacingCamera);
    set_apply_shaders(false);
    set_radius(200);
    set_width(30);
    set_default_gradient();
    setTransparent(true);
    get_PM_size();
    set_label(GetNextName(&gMetaClass_).c_str());
}

ZivaBow::~ZivaBow() = default;

// ---------------------------------------------------------------- parameters

void ZivaBow::set_radius(double radius)
{
    m_Radius = radius;
    // The board is a square of side 2 * radius, so radius 200 gives 400 by 400. Width needs no
    // resize because the band grows inwards from the radius.
    set_size(2 * radius, 2 * radius);
}

void ZivaBow::set_width(double width)
{
    m_Width = width;
}

// Takes degrees and stores radians, so 90 is kept as about 1.5708. The stop angle and both fades
// work alike; sampling compares the stored radians directly with acos results.
void ZivaBow::set_start_angle(double degrees)
{
    m_StartAngle = degrees * kBowRadiansPerDegree;
}

void ZivaBow::set_stop_angle(double degrees)
{
    m_StopAngle = degrees * kBowRadiansPerDegree;
}

void ZivaBow::set_start_fade(double degrees)
{
    m_StartFade = degrees * kBowRadiansPerDegree;
}

void ZivaBow::set_end_fade(double degrees)
{
    m_EndFade = degrees * kBowRadiansPerDegree;
}

// Despite the name, a larger value is more opaque: 1 gives the full byte 255 and 0 gives nothing.
void ZivaBow::set_transparency(double opacity)
{
    m_Transparency = opacity;
}

void ZivaBow::set_destination(double depth)
{
    m_Destination = depth;
}

// Sets the share of opacity left at the band's two edges. With 1 the edges are as strong as the
// middle; with 0 they vanish.
void ZivaBow::set_border_transparency_coeff(double factor)
{
    m_BorderTransparencyCoeff = factor;
}

void ZivaBow::set_default_gradient()
{
    // Old stops must go first, or the defaults would be mixed in among them.
    m_RainbowGradient.free_all();
    for (const BowStop& s : kBowDefaultStops)
        m_RainbowGradient.insert(new OrderedColor(s.color, s.position));
}

double ZivaBow::get_start_angle() const
{
    return m_StartAngle * kBowDegreesPerRadian;
}

double ZivaBow::get_stop_angle() const
{
    return m_StopAngle * kBowDegreesPerRadian;
}

double ZivaBow::get_start_fade() const
{
    return m_StartFade * kBowDegreesPerRadian;
}

double ZivaBow::get_end_fade() const
{
    return m_EndFade * kBowDegreesPerRadian;
}

void ZivaBow::swap_gradient_colors()
{
    OrderedColorCollection mirrored;
    // Walking from last to first yields the mirrored positions in ascending order, the order
    // band_color needs to find neighbouring stops. A stop at 6/49 moves to 43/49.
    for (long i = m_RainbowGradient.getCount() - 1; i >= 0; --i)
    {
        const OrderedColor* c = m_RainbowGradient.at(i);
        mirrored.insert(new OrderedColor(c->color, 1 - c->position));
    }
    m_RainbowGradient.copy(mirrored);
}

// ---------------------------------------------------------------- sampling

ZivaBowSample ZivaBow::compute_picture_sample(int i, int j) const
{
    const double side = 2 * m_Radius;
    // Rows count downwards while y counts upwards, so row 0 lies at y = 2 * radius. The middle of
    // that row is the bow's centre.
    return compute_local_sample(side * i / m_PictureSize, side - side * j / m_PictureSize);
}

ZivaBowSample ZivaBow::compute_local_sample(double x, double y) const
{
    ZivaBowSample sample;
    const double d = std::hypot(y - 2 * m_Radius, x - m_Radius);
    // The centre is (radius, 2 * radius). With radius 200 and width 30, only distances strictly
    // between 170 and 200 pass. A zero width lets nothing through, which keeps the divisions by
    // width out of reach.
    if (!(d < m_Radius && d > m_Radius - m_Width))
        return sample;
    const double a = BowAngleOf(x - m_Radius, d);
    // The negated form also rejects a NaN angle, which 0 / 0 gives at the centre itself when the
    // width exceeds the radius.
    if (!(m_StartAngle < a && a < m_StopAngle))
        return sample;
    sample.color = band_color(d - (m_Radius - m_Width));
    sample.opacity = uint8_t(sample_opacity(x, y) & 0xFF);
    return sample;
}

RGB_Color ZivaBow::band_color(double p) const
{
    const double t = p / m_Width;
    const OrderedColorCollection& g = m_RainbowGradient;
    for (long k = 0; k + 1 < g.getCount(); ++k)
    {
        const OrderedColor& lo = *g.at(k);
        const OrderedColor& hi = *g.at(k + 1);
        if (!(lo.position <= t && t <= hi.position))
            continue;
        const double span = hi.position - lo.position;
        // With the default stops and t = 0.5, the pair 20/49 and 37/49 matches and f is 4.5/17,
        // about 0.26, so the lower colour dominates. Two stops at one position would divide by
        // zero, hence the upper colour there.
        const float f = span > 0 ? float((t - lo.position) / span) : 1.0f;
        GFColor c = GFColor(hi.color) * f + GFColor(lo.color) * (1 - f);
        return RGB_Color(c);
    }
    return RGB_Color();
}

// Expects a point already accepted by compute_local_sample, as it does not test the band or the
// arc itself.
int ZivaBow::sample_opacity(double x, double y) const
{
    const double t255 = m_Transparency * kBowOpaque;
    const double d = std::hypot(y - 2 * m_Radius, x - m_Radius);
    const double a = BowAngleOf(x - m_Radius, d);
    const double half = m_Width / 2;
    double r = d - (m_Radius - m_Width);
    // Folds the band about its middle, so r is 0 at both edges and half the width at the centre
    // line. With coefficient 0.2 and r halfway between, border is 0.6.
    if (r > half)
        r = m_Width - r;
    const double border = m_BorderTransparencyCoeff + (1 - m_BorderTransparencyCoeff) * r / half;
    const double arc = m_StopAngle - m_StartAngle;
    double u = m_StartFade;
    // When the fades overlap, the end fade keeps its length and the start fade gets what remains:
    // an arc of 90 degrees with fades of 60 and 50 leaves 40 for the start.
    if (m_StartFade + m_EndFade > arc)
        u = std::max(arc - m_EndFade, 0.0);
    double b = t255;
    // Rises from 1 to the full value across the fade. A zero-length fade makes this range empty,
    // so the division by u is not reached; the end fade is protected in the same way.
    if (m_StartAngle < a && a < m_StartAngle + u)
        b = 1 + (t255 - 1) * (a - m_StartAngle) / u;
    if (m_StopAngle - m_EndFade < a && a < m_StopAngle)
        b = 1 + (t255 - 1) * (m_StopAngle - a) / m_EndFade;
    return int(border * b);
}

// ---------------------------------------------------------------- drawing

void ZivaBow::get_PM_size()
{
    // compute_picture_sample divides by this size, so both the constructor and read call this
    // method before sampling can happen.
    m_PictureSize = kVirtualPictureSide;
    set_computed_picture_size(kVirtualPictureSide, kVirtualPictureSide);
}

RGB_Color ZivaBow::compute_color(int x, int y, float& alpha, const PixelMap*)
{
    const ZivaBowSample s = compute_picture_sample(x, y);
    alpha = float(s.opacity * (1.0 / kBowOpaque));
    return s.color;
}

Matrix3D ZivaBow::getAddMatrix(GRenderer& renderer)
{
    const Vector3D n = renderer.getNormal();
    const Vector3D a = (-n).normalized();
    const Vector3D up = getViewPortUp(renderer);
    const Matrix3D face = Matrix3D::hmtr(a, up, GetFBVertices(0)).get_rotate();
    const Vector3D h = n * up;
    // Roll is zero when h is perpendicular to the Z axis, so the turn corrects only the remaining
    // tilt.
    const double roll = (h ^ Vector3D(0, 0, 1)) - std::numbers::pi / 2;
    const Matrix3D turn = Matrix3D::rot(-n, roll);
    const Vector3D c = get_center();
    // Applied from right to left: the centre goes to the origin, the board is faced and turned,
    // then it moves back. Rotation therefore leaves the centre in place.
    return Matrix3D::shift(c) * turn * face * Matrix3D::shift(-c);
}

double ZivaBow::centre_depth(const Projector& view) const
{
    auto* self = const_cast<ZivaBow*>(this);
    return view.getWorldDepth(make_global() * self->get_center());
}

void ZivaBow::draw(GRenderer& renderer, RendererType type)
{
    if (!m_FixedDestination || !renderer.isPerspective())
    {
        FlipBoard::draw(renderer, type);
        return;
    }
    const Matrix3D global = make_global();
    const double depth = centre_depth(renderer);
    // Moves along the view normal by the missing depth: a destination of 1000 and a centre at 400
    // give a shift of 600.
    const Vector3D v = renderer.getNormal().normalized() * (m_Destination - depth);
    const GTransformation saved = renderer.fromLocalToWorld();
    // The shift stands left of the global matrix, so it acts in world space after the object's own
    // transform. The renderer's earlier transform is put back after drawing.
    renderer.setLocalCSMatrix(Matrix3D::shift(v) * global);
    FlipBoard::draw(renderer, type);
    renderer.setLocalCSTransform(saved);
}

void ZivaBow::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                       unsigned flags)
{
    queue.insert_element(new ZivaBow_RQElement(this, type, flags, kBowQueueKind));
}

// ---------------------------------------------------------------- records

void ZivaBow::write(opstream& os)
{
    os.writeByte(version);
    FlipBoard::write(os);
    os << m_Radius << m_Width;
    os.writeStreamable(&m_RainbowGradient);
    os << m_StartAngle << m_StopAngle << m_StartFade << m_EndFade << m_Transparency;
    os << m_RadiusTrack << m_WidthTrack << m_StartAngleTrack << m_StopAngleTrack << m_StartFadeTrack
       << m_EndFadeTrack << m_TransparencyTrack << m_RainbowGradientTrack;
    os << m_Destination << m_FixedDestination;
    // These two come last because read expects them only from version 1 onwards.
    os << m_BorderTransparencyCoeff;
    os << m_BorderTransparencyCoeffTrack;
}

void ZivaBow::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > version)
        throw OldVersionOfClass_Exception(v, "ZivaBow");
    FlipBoard::read(is);
    // The board's part set the unit scale of the lengths that follow.
    const double scale = GSUSInfo::InputScale();
    double radius = 0, width = 0;
    is >> radius >> width;
    is.readStreamable(&m_RainbowGradient);
    double angles[5] = {};
    for (double& a : angles)
        is >> a;
    is >> m_RadiusTrack >> m_WidthTrack >> m_StartAngleTrack >> m_StopAngleTrack >>
        m_StartFadeTrack >> m_EndFadeTrack >> m_TransparencyTrack >> m_RainbowGradientTrack;
    double destination = 0;
    int32_t fixed = 0;
    is >> destination >> fixed;
    // Version 0 records carry no border coefficient, so they get 0.2.
    double border = 0.2;
    if (v >= 1)
    {
        is >> border;
        is >> m_BorderTransparencyCoeffTrack;
    }
    is.checkFinite({radius, width, destination, angles[0], angles[1], angles[2], angles[3],
                    angles[4], border});
    is.check();
    // Only lengths take the unit scale. Fields are assigned directly because the recorded angles
    // are already radians, and the setters would convert them a second time.
    m_Radius = radius * scale;
    m_Width = width * scale;
    m_Destination = destination * scale;
    m_StartAngle = angles[0];
    m_StopAngle = angles[1];
    m_StartFade = angles[2];
    m_EndFade = angles[3];
    m_Transparency = angles[4];
    m_FixedDestination = fixed;
    m_BorderTransparencyCoeff = border;
    setTransparent(true);
    // The picture size is not among the bow's recorded fields, so it is set again here.
    get_PM_size();
}
