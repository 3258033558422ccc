#include "scene3d/vegetation/FuzzyCell.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/Colors.h"
#include "math/GClippingVolume.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "platform/standalone/FieldError.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/RenderableLine.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(FuzzyCell, StumpCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(FuzzyCell)

// The soft spheres below the plants ask the needle settings through this.
bool SoftSphere::PointsWithoutTransparency()
{
    return FuzzyCell::NoTransparency != 0;
}

namespace
{
constexpr uint8_t kFuzzyCellVersion = 2;
constexpr uint8_t kFuzzyFirstVersionedTree = 5;
constexpr uint8_t kFuzzyFirstWithAngle = 2;
constexpr uint8_t kFuzzyFirstWithExtraByte = 3;
constexpr float kFuzzyDefaultAngle = float(std::numbers::pi / 3);
constexpr double kFuzzyPi = std::numbers::pi;
// The most needles or points one cell draws, and stores.
constexpr double kFuzzyMaxNeedles = 1e6;
// The share of the root of the cell's half screen area, or of a short
// tuft's pixel length, that gives its needle count.
constexpr double kFuzzyNeedlesPerPixel = 0.04;
// The screen measure of the OpenGL preview's needles along a cell.
constexpr double kFuzzyGlMeasure = 5.0;
// A pine tuft is short on the screen below this many pixels; an output
// without a coverage buffer adds this many to its length.
constexpr long kFuzzyShortTuft = 10, kFuzzyTuftMargin = 5;
// A length of a needle's box at most this is none.
constexpr double kFuzzyNoLength = 1e-12;

// A whole number of needles: a count that is no number or below zero is
// none, and no cell draws more than the most.
long FuzzyWhole(double n)
{
    if (!(n > 0))
        return 0;
    return long(std::min(n, kFuzzyMaxNeedles));
}

bool FuzzyHasABuffer(GRenderer& renderer)
{
    return renderer.getIO() && renderer.getIO()->HasABuffer();
}

// One needle after another through one line. A needle that may leave the
// view is cut to the whole picture's view here, never to the strip a
// renderer draws, so every strip walks the same pixels of it.
class FuzzyNeedle
{
public:
    FuzzyNeedle(bool clip) : m_clip(clip) {}
    RenderableLine& line() { return m_line; }
    /// False when nothing of the needle is in view.
    bool set(GRenderer& renderer, const Vector3D& base, const Vector3D& tip, const Vector3D& n0,
             const Vector3D& n1, const Vector2D& c0, const Vector2D& c1)
    {
        m_points[0] = base, m_points[1] = tip;
        m_normals[0] = n0, m_normals[1] = n1;
        m_texture[0] = c0, m_texture[1] = c1;
        if (!m_clip || !renderer.getIO())
            return true;
        double t0 = 0, t1 = 1;
        if (renderer.picture_projector().clipping_volume().clip_segment(
                m_points[0], m_points[1], t0, t1) == GClippedSegmentOutside)
            return false;
        m_normals[0] = n0 + (n1 - n0) * t0, m_normals[1] = n0 + (n1 - n0) * t1;
        m_texture[0] = c0 + (c1 - c0) * t0, m_texture[1] = c0 + (c1 - c0) * t1;
        return true;
    }

private:
    bool m_clip;
    Vector3D m_points[2], m_normals[2];
    Vector2D m_texture[2];
    RenderableLine m_line{m_points, m_normals, m_texture, Cell::stdColor, true};
};

// Needles are flat when the renderer antialiases polygons.
bool FuzzyFast(GRenderer& renderer)
{
    const auto* filled = dynamic_cast<const GFilledPolygonRenderer*>(&renderer);
    return filled && filled->get_antialiasing_scheme() >= 1;
}
} // namespace

FuzzyCell::FuzzyCell() = default;

FuzzyCell::FuzzyCell(const CellData& d) : StumpCell(d, 1.0f, 0.0f, 0), needsClipping(1) {}

FuzzyCell::~FuzzyCell() = default;

double FuzzyCell::get_foliage_density() const
{
    const Plant* p = plant();
    return p ? p->foliage_density : 1.0;
}

double FuzzyCell::get_shadow_density() const
{
    const Plant* p = plant();
    return p ? p->foliage_shadow_density : 1.0;
}

unsigned char FuzzyCell::check_fast_needles() const
{
    switch (FastNeedles)
    {
    case AllSlow:
        return 0;
    case FastInAreas:
        // The plants areas place stand under no responder.
        return !data.tree || !data.tree->get_owner();
    default:
        // Not yet set by the preferences: their default, all fast.
        return 1;
    }
}

double FuzzyCell::counting_density(GRenderer& renderer, RendererType type) const
{
    return is_preview_rendering(renderer, type) ? get_shadow_density() : get_foliage_density();
}

void FuzzyCell::draw(GRenderer& renderer, RendererType type)
{
    if (type <= RendererType::Wireframe)
    {
        LineCell::draw(renderer, type);
        return;
    }
    if (needleKind < SoftPoints || needleKind > PineTuft)
        return;
    if (needleKind == SoftPoints)
        needsClipping = 1;
    else
    {
        needsClipping = 0;
        if (renderer.use_3D_clipping())
        {
            const GBox b = bounding_box();
            const double r = std::max({b.getXlen(), b.getYlen(), b.getZlen()});
            switch (renderer.clipping_volume().check_sphere(b.getCenter(), r))
            {
            case GClippedSphereOutside:
                return;
            case GClippedSphereCrossing:
                needsClipping = 1;
                break;
            default:
                break;
            }
        }
    }
    if (check_fast_needles())
        type = RendererType::OpenGL;
    switch (needleKind)
    {
    case SoftPoints:
        pels_fill(renderer, type);
        break;
    case AlongCell:
        lines_fill(renderer, type);
        break;
    default:
        pine_needles_fill(renderer, type);
        break;
    }
}

void FuzzyCell::gl_draw(GRenderer& renderer)
{
    switch (needleKind)
    {
    case SoftPoints:
        gl_pels_fill(renderer);
        break;
    case AlongCell:
        gl_lines_fill(renderer);
        break;
    case PineTuft:
        gl_pine_needles_fill(renderer);
        break;
    default:
        break;
    }
}

Vector3D FuzzyCell::pels_centre() const
{
    const CellData& before = previousData();
    const Vector3D t0 = before.axes.x * double(previousTension);
    const Vector3D t1 = data.axes.x * (0.5 * double(tension));
    return CellSegments::Hermite(data.origin, data.apex, t0, t1, 0.5);
}

template <class Draw> void FuzzyCell::pels(Draw drawSphere)
{
    Math::SetRand(seed);
    SoftSphere sphere(pels_centre(), 0.5f * length, FuzzyWhole(needleCount), data.axes, seed);
    sphere.set_lighting_object(data.tree);
    sphere.set_preview_density(get_shadow_density());
    sphere.set_final_density(get_foliage_density());
    drawSphere(sphere);
}

void FuzzyCell::pels_fill(GRenderer& renderer, RendererType type)
{
    pels([&](SoftSphere& sphere) { drawWithLocalMaterials(&sphere, renderer, type); });
}

void FuzzyCell::gl_pels_fill(GRenderer& renderer)
{
    pels([&](SoftSphere& sphere) { gl_drawWithLocalMaterials(&sphere, renderer); });
}

template <class Draw>
void FuzzyCell::needles_along(GRenderer& renderer, bool gl, RendererType type, Draw drawLine)
{
    getPreviousTension();
    Math::SetRand(seed);
    if (!gl && !renderer.getIO())
    {
        export_needles_to_3ds(renderer);
        return;
    }
    double a = 0, b = kFuzzyGlMeasure;
    if (!gl)
    {
        const GRect rect = CellSegments::PictureRect(renderer, bounding_box());
        a = (double(rect.w) * double(rect.h) + 5) / 2;
        b = std::sqrt(std::max(a, 0.0));
    }
    long n = FuzzyWhole(std::ceil(double(FuzzyWhole(needleCount)) * b * kFuzzyNeedlesPerPixel));
    const bool fast = !gl && FuzzyFast(renderer);
    const bool covered = !gl && FuzzyHasABuffer(renderer);

    const CellData& before = previousData();
    const Vector3D t0 = before.axes.x * double(previousTension);
    const Vector3D t1 = data.axes.x * (0.5 * double(tension));
    const double rY = (data.axes.y.length() + before.axes.y.length()) / 2;
    const double rZ = (data.axes.z.length() + before.axes.z.length()) / 2;
    const Vector3D y1 = CellSegments::Unit(data.axes.y) * rY;
    const Vector3D y0 = CellSegments::Unit(before.axes.y) * rY;
    const Vector3D z1 = CellSegments::Unit(data.axes.z) * rZ;
    const Vector3D z0 = CellSegments::Unit(before.axes.z) * rZ;
    const Vector3D meanX = (before.axes.x + data.axes.x) / 2.0;
    const double c = std::cos(double(needleAngle)), s = std::sin(double(needleAngle));

    FuzzyNeedle needle(needsClipping != 0);
    RenderableLine& line = needle.line();
    if (gl)
        line.set_width(5 / (kFuzzyGlMeasure + 0.1) + 0.04);
    n = FuzzyWhole(double(n) * (gl ? get_foliage_density() : counting_density(renderer, type)));
    for (long i = 0; i < n; ++i)
    {
        const double t = Math::Rand();
        const Vector3D base = CellSegments::Hermite(data.origin, data.apex, t0, t1, t);
        const Vector3D yt = y1 * t + y0 * (1 - t);
        const Vector3D zt = z1 * t + z0 * (1 - t);
        const double phi = Math::Rand() * 8 * kFuzzyPi - 4 * kFuzzyPi;
        const Vector3D radial = yt * std::cos(phi) + zt * std::sin(phi);
        const bool seen = needle.set(renderer, base, base + meanX * c + radial * s, data.axes.z, zt,
                                     Vector2D(0, 0), Vector2D(0, 1));
        if (!gl)
        {
            if (a > 3000 && double(i) > (4000 - a) * double(n) * 0.001)
                line.set_width(0.02);
            if (fast)
                line.set_width(5 / (b + 0.1) + 0.04);
            if (covered)
                line.set_width(b * 0.005 + 0.2);
        }
        if (seen)
            drawLine(line);
    }
}

void FuzzyCell::lines_fill(GRenderer& renderer, RendererType type)
{
    needles_along(renderer, false, type,
                  [&](RenderableLine& line) { drawWithLocalMaterials(&line, renderer, type); });
}

void FuzzyCell::gl_lines_fill(GRenderer& renderer)
{
    needles_along(renderer, true, RendererType::OpenGL,
                  [&](RenderableLine& line) { gl_drawWithLocalMaterials(&line, renderer); });
}

template <class Draw>
void FuzzyCell::pine_needles(GRenderer& renderer, bool gl, RendererType type, Draw drawLine)
{
    Math::SetRand(seed);
    if (!gl && !renderer.getIO())
    {
        export_needles_to_3ds(renderer);
        return;
    }
    long n = FuzzyWhole(needleCount);
    long s = CellSegments::PixelDistance(renderer, data.origin, data.apex);
    if (gl || !FuzzyHasABuffer(renderer))
        s += kFuzzyTuftMargin;
    if (s < kFuzzyShortTuft)
        n = FuzzyWhole(std::ceil(double(s) * double(needleCount) * kFuzzyNeedlesPerPixel));
    const bool fast = !gl && FuzzyFast(renderer);
    const bool covered = !gl && FuzzyHasABuffer(renderer);
    const double L = data.axes.x.length() * double(length);
    const Vector3D unitX = CellSegments::Unit(data.axes.x);

    FuzzyNeedle needle(needsClipping != 0);
    RenderableLine& line = needle.line();
    const double ds = double(s);
    if (gl)
        line.set_width(2 / (ds + 0.1) + 0.02);
    n = FuzzyWhole(double(n) * (gl ? get_foliage_density() : counting_density(renderer, type)));
    for (long i = 0; i < n; ++i)
    {
        Axis f = data.axes;
        f.x = unitX;
        f.Rotate(Matrix3D::rot(CellSegments::Unit(f.x), Math::Rand() * 4 * kFuzzyPi));
        f.Rotate(Matrix3D::rot(CellSegments::Unit(f.y), Math::Rand() * double(needleAngle)));
        const double column = Math::Rand();
        const bool seen = needle.set(renderer, data.origin, data.origin + f.x * L, data.axes.z, f.z,
                                     Vector2D(column, 0), Vector2D(column, 1));
        if (!gl)
        {
            if (s > 70 && double(i) > (100 - ds) * double(n) / 30)
                line.set_width(0.01);
            if (fast)
                line.set_width(2 / (ds + 0.1) + 0.02);
            if (covered)
                line.set_width(std::sqrt(ds) * 0.001 + 0.2);
        }
        if (seen)
            drawLine(line);
    }
}

void FuzzyCell::pine_needles_fill(GRenderer& renderer, RendererType type)
{
    pine_needles(renderer, false, type,
                 [&](RenderableLine& line) { drawWithLocalMaterials(&line, renderer, type); });
}

void FuzzyCell::gl_pine_needles_fill(GRenderer& renderer)
{
    pine_needles(renderer, true, RendererType::OpenGL,
                 [&](RenderableLine& line) { gl_drawWithLocalMaterials(&line, renderer); });
}

bool FuzzyCell::has_material_for_3ds()
{
    if (backMaterial != -1)
        return true;
    backSide = 0;
    const Plant* p = plant();
    const MaterialsTable* table = p ? p->get_materials() : nullptr;
    if (!table)
        return false;
    const GString label = getMaterial()->get_label() + ExportSuffix;
    backMaterial = int32_t(table->find_by_label(label));
    return backMaterial != -1;
}

void FuzzyCell::make_material_for_3ds()
{
    Plant* p = plant();
    if (!p)
        return;
    const GFile& picture = needleKind == PineTuft ? PineNeedlesMask : SpruceNeedlesMask;
    backSide = 0;
    const Shader* base = getMaterial();
    auto* copy = static_cast<Shader*>(base->clone(true));
    copy->set_label((base->get_label() + ExportSuffix).c_str());
    copy->insert(new PictureOpacityShader(picture.c_str()));
    if (!p->get_materials())
        p->set_materials(new MaterialsTable);
    MaterialsTable& table = *p->get_materials();
    table.insert(copy);
    backMaterial = int32_t(table.getCount() - 1);
}

Shader* FuzzyCell::get_material_for_3ds()
{
    if (!has_material_for_3ds())
        make_material_for_3ds();
    backSide = 1;
    Shader* material = getMaterial();
    backSide = 0;
    return material;
}

void FuzzyCell::save_for_3ds(GRenderer& renderer)
{
    GRenderablePolygon polygon(3);
    const Vector3D normal = CellSegments::Unit((cornerPoints[1] - cornerPoints[0]) *
                                               (cornerPoints[2] - cornerPoints[0]));
    for (int j = 0; j < 3; ++j)
    {
        SurfaceLocalParameters& v = *polygon.at(j);
        v.position = cornerPoints[size_t(j)];
        v.normal = normal;
        v.u = float(cornerTexture[size_t(j)].x);
        v.v = float(cornerTexture[size_t(j)].y);
    }
    UnitIncrease unit(renderer);
    renderer.putPolygon(polygon, GRenderer::kInsideView, GRenderer::kBothSides);
}

void FuzzyCell::export_needles_to_3ds(GRenderer& renderer)
{
    Shader* material = get_material_for_3ds();
    RenderableObject::SetShaders(renderer, material);
    const double c = std::cos(double(needleAngle));
    const double L = data.axes.x.length() * double(length);
    const Vector3D dZ = CellSegments::Unit(data.axes.z) * (c * L);
    const Vector3D dY = CellSegments::Unit(data.axes.y) * (c * L);
    const Vector3D sides[4] = {dZ, -1.0 * dZ, dY, -1.0 * dY};
    makeCorners(3, false);
    for (const Vector3D& d : sides)
    {
        cornerPoints = {data.origin, data.apex, data.apex + d};
        cornerTexture = {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1)};
        save_for_3ds(renderer);
    }
    for (const Vector3D& d : sides)
    {
        cornerPoints = {data.origin, data.origin + d, data.apex + d};
        cornerTexture = {Vector2D(0, 0), Vector2D(1, 0), Vector2D(1, 1)};
        save_for_3ds(renderer);
    }
    freeCorners();
    RenderableObject::RelaxShaders(renderer, material);
}

GBox FuzzyCell::box_Pels()
{
    const double r = double(length) *
                     std::max({data.axes.x.length(), data.axes.y.length(), data.axes.z.length()});
    const Vector3D centre = pels_centre();
    return GBox(centre - Vector3D(r, r, r), Vector3D(2 * r, 0, 0), Vector3D(0, 2 * r, 0),
                Vector3D(0, 0, 2 * r));
}

namespace
{
// The box of needles from the origin across the cell: `along` lengths of
// the needle along X, one each way across Y and Z.
GBox FuzzyNeedlesBox(const CellData& d, float length, double along)
{
    double a = d.axes.x.length() * double(length);
    if (!(std::fabs(a) > kFuzzyNoLength))
        a = 1;
    const Vector3D x = CellSegments::Unit(d.axes.x), y = CellSegments::Unit(d.axes.y),
                   z = CellSegments::Unit(d.axes.z);
    return GBox(d.origin - y * a - z * a, x * (along * a), y * (2 * a), z * (2 * a));
}
} // namespace

GBox FuzzyCell::box_Lines()
{
    return FuzzyNeedlesBox(data, length, 2);
}

GBox FuzzyCell::box_PineNeedles()
{
    return FuzzyNeedlesBox(data, length, 1);
}

GBox FuzzyCell::bounding_box()
{
    data.apex = data.origin + data.axes.x * double(length);
    if (!data.previous)
        data.previous = &data;
    switch (needleKind)
    {
    case SoftPoints:
        box = box_Pels();
        break;
    case AlongCell:
        box = box_Lines();
        break;
    case PineTuft:
        box = box_PineNeedles();
        break;
    default:
        box = StumpCell::bounding_box();
        break;
    }
    return box;
}

void FuzzyCell::write(opstream& os)
{
    os.writeByte(kFuzzyCellVersion);
    StumpCell::write(os);
    os.writeByte(needleKind);
    os << needleCount << int(seed) << needleAngle;
}

void FuzzyCell::read(ipstream& is)
{
    const uint8_t v = CellTree::saved_version >= kFuzzyFirstVersionedTree ? is.readByte() : 0;
    StumpCell::read(is);
    needleKind = is.readByte();
    int stored = 0;
    is >> needleCount >> stored;
    needleAngle = kFuzzyDefaultAngle;
    if (v >= kFuzzyFirstWithAngle)
    {
        is >> needleAngle;
        if (v >= kFuzzyFirstWithExtraByte)
            is.readByte();
    }
    is.check();
    if (!std::isfinite(needleCount) || needleCount < 0 || needleCount > kFuzzyMaxNeedles)
        throw InvalidPStream_Exception(
            mrv::FieldError("FuzzyCell", "needle count", needleCount, "is out of range"));
    if (!std::isfinite(needleAngle))
        throw InvalidPStream_Exception(
            mrv::FieldError("FuzzyCell", "needle angle", needleAngle, "is no number"));
    seed = stored;
    needsClipping = 1;
}
