/*
 * Scatters grass over a square grid cut to a circle and draws each blade as the path of a small
 * body thrown up from the ground. Meadow::draw reseeds the shared random generator at a grid
 * point, tests the point and hands it to a Clump, which picks step count, blade count and colours
 * and has its Blades draw themselves as lines; Blade::draw_3d makes ribbons of triangles instead.
 * The order and number of Math::Rand calls are part of the picture: one call more, less or moved
 * changes the values drawn after it until the next reseeding.
 */
#include "scene3d/vegetation/Meadow.h"

#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/DistribConditions.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/vegetation/WindInTheGrass.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// A limit for one side of the grid, not for the total: at 1000 the loops in Meadow::draw visit up
// to 1001 x 1001 points.
int32_t Meadow::max_number_of_clumps = 1000;
// Atomic, so clumps made on several threads still get different numbers. The first clump gets 1,
// and its blades pass the number on as their line id.
std::atomic<uint32_t> Clump::s_id{0};

namespace
{
// Seeds of the clump grid start here.
constexpr long kMeadowSeedBase = 13200;
// The label of the grass material of a 3DS export.
constexpr const char* kGrassMaterial = "grass";
// A blade's screen size is capped here (so at most 101 steps).
constexpr double kMeadowLargestSize = 500;

GFColor MixGrassColor(const GFColor& a, const GFColor& b, double f)
{
    // f is the share of b: 0 gives a, 1 gives b, 0.25 gives three quarters of a. It is not clamped
    // here, so callers keep it within 0 to 1.
    const float g = float(f), h = float(1 - f);
    return GFColor(h * a.red + g * b.red, h * a.green + g * b.green, h * a.blue + g * b.blue);
}

float GrassMeanHeightOf(const GrassDialogData& block)
{
    // The height reached by a throw at speed v under a gravity of 1, the same gravity as the
    // blades' w -= tau. VVelocity 2 with deltaVVelocity 0.5 gives v = 3 and a height of 4.5.
    const float v = (1 + block.deltaVVelocity) * block.VVelocity;
    return v * v / 2;
}

// A renderer's colour shader of polygon blades, in its local storage.
struct BladeColourItem : GRendererLocalStorageItem
{
    ConstantColorShader shader{RGB_Color(0, 0, 0)};
};

// The A-buffer element kind of blade polygons' corners.
constexpr long kBladeElementKind = -1;
// Twice the area of a blade triangle that covers nothing.
constexpr double kBladeLeastArea = 1e-18;
} // namespace

ConstantColorShader& Meadow::BladeColourShader(const GrassDialogData& block, GRenderer& renderer)
{
    // The slot is looked up by renderer, so renderers working side by side do not recolour each
    // other's blades. The cast relies on the slot holding nothing but a BladeColourItem.
    auto* item = static_cast<BladeColourItem*>(block.color_shader_slot().get(renderer));
    if (!item)
    {
        item = new BladeColourItem;
        block.color_shader_slot().set(renderer, item);
    }
    return item->shader;
}

Shader* Meadow::get_material_for_3ds(BladeData* blade)
{
    // One lock shared by all meadows: two threads asking at once must not both build the material.
    static std::mutex made;
    std::lock_guard<std::mutex> lock(made);
    if (material_for_3ds)
        return material_for_3ds;
    auto* material = new Shader(Shader::MaterialShader, kGrassMaterial);
    // A clone goes into the material, so the blade's own shader is not shared with it. Only the
    // blade of the call that builds the material counts; later calls get what is already there.
    if (Shader* phong = blade && blade->get_data() ? blade->get_data()->get_phong() : nullptr)
        material->v_insert(g_cast<Shader>(phong->clone()));
    material->v_insert(new TextureShader(DefaultTextureMap.c_str()));
    material->v_insert(new PictureOpacityShader(DefaultBladesMask.c_str()));
    material_for_3ds = material;
    return material;
}

// --- Meadow ---------------------------------------------------------------------------------

Meadow::Meadow(float radius, const Vector2D& centre, GrassDialogData* block, RoadDetector* detector)
    : m_blade(block), m_clump(block), m_colors(block), m_block(block), m_detector(detector),
      m_radius(radius), m_centre(centre)
{
    const double scale = block->meshScale;
    // The density is per unit of area, so its inverse root is the distance between points. Density
    // 4 at scale 1 gives 0.5, and a radius of 10 then gives 40 steps a side.
    double spacing = std::sqrt(1.0 / double(block->clumpsDensity)) / scale;
    const double across = 2.0 * radius / spacing;
    // Written as a negation so that a NaN, as from a negative density, ends here too and not in
    // the conversion to an integer.
    if (!(across >= 0))
        m_count = 0;
    else if (across > double(max_number_of_clumps))
    {
        m_count = max_number_of_clumps;
        // The grid is widened so that it still spans the diameter: radius 500 at spacing 0.5 would
        // need 2000 steps, and gets 1000 at spacing 1.
        spacing = 2.0 * radius / m_count;
    }
    else
        m_count = int32_t(std::floor(across));
    m_spacing = float(spacing);
    m_meanHeight = GrassMeanHeightOf(*block);
    m_lower = centre - Vector2D(radius, radius);
    m_upper = centre + Vector2D(radius, radius);
}

Meadow::~Meadow() = default;

Vector2D Meadow::grid_point(int32_t i, int32_t j) const
{
    return Vector2D(m_lower.x + i * double(m_spacing), m_lower.y + j * double(m_spacing));
}

void Meadow::begin_render(GRenderer& renderer, int flag)
{
    RenderableObject::begin_render(renderer, flag);
    if (m_block->polygon_blades() &&
        dynamic_cast<ShaderRendererEvaluator*>(renderer.getEvaluator()))
    {
        // The same object that Blade::draw_3d recolours before it puts its polygons, so one
        // installation serves all blades of this renderer.
        ConstantColorShader& colour = BladeColourShader(*m_block, renderer);
        SetShaders(renderer, &colour);
        colour.prepare_to_draw_with_globals(this, renderer);
    }
    if (RenderableMesh* mesh = m_block->get_mesh())
        prepare_lights(mesh, renderer);
}

void Meadow::end_blades(GRenderer& renderer)
{
    if (m_block && m_block->polygon_blades())
        RelaxShaders(renderer, &BladeColourShader(*m_block, renderer));
}

void Meadow::draw(GRenderer& renderer, RendererType type)
{
    if (!m_block)
        return;
    const bool shaded = int(type) > int(RendererType::Wireframe);
    m_block->check_antialiasing_scheme(&renderer);
    if (shaded)
        begin_render(renderer, 1);
    // A breeze makes the renderer's field at its first use and reseeds the
    // generator for it: made here, before the clumps reseed it, so that no
    // blade's draws depend on which blade a strip of the picture met first.
    if (auto* breeze = dynamic_cast<LightBreezeInTheGrass*>(m_block->get_wind()))
        breeze->wind_field(renderer);
    const double r2 = double(m_radius) * m_radius;
    for (int32_t i = 0; i <= m_count && !renderer.interrupted(); ++i)
        for (int32_t j = 0; j <= m_count; ++j)
        {
            // Leaves by break, not by return, so that the rendering is still closed and the
            // outline dropped below; the outer loop then stops by its own test.
            if (renderer.interrupted())
                break;
            const Vector2D p = grid_point(i, j);
            // Every position reseeds the generator: one whose clump cannot
            // reach the renderer's view (a strip of the picture) is skipped
            // without changing what any other draws.
            if (shaded && !clump_may_show(p, renderer))
                continue;
            const long h = grid_seed(i, j);
            Math::SetRand(h);
            // Throws away a number of values that depends on the seed before the first one is
            // used. Draws of 0.5 and 0.5 give q = 51.5 and k = 26. Changing this changes every
            // clump.
            const double q = 97 * Math::Rand() + 3;
            const long k = long(std::floor(Math::Rand() * (q - 2) + 2));
            for (long n = 0; n < k; ++n)
                Math::Rand(1);
            const double dx = p.x - m_centre.x, dy = p.y - m_centre.y;
            // The circle and the conditions are tested at the bare grid point; draw_clump shifts
            // the clump afterwards, so one near the rim can stand a little outside.
            if (dx * dx + dy * dy <= r2 && check_conditions(p.x, p.y))
                draw_clump(p, renderer, type, h);
        }
    if (shaded)
    {
        end_render(renderer);
        end_blades(renderer);
    }
    // The outline is kept for one drawing only, so the next one asks the area for its region
    // again.
    m_outline.reset();
    m_outlineTried = false;
}

bool Meadow::clump_may_show(const Vector2D& p, GRenderer& renderer) const
{
    const double world = m_block->param_to_world();
    const double t = m_blade.flightSpread + m_blade.flight;
    // The farthest a blade can get sideways from the grid point: the clump's random shift, the
    // longest flight and the clump's radius. It must not fall short of what draw_clump and
    // Clump::draw can reach, or blades would vanish at the edges of strips.
    const double side = m_spacing * world + m_blade.GetMaxHVelocity() * t +
                        m_clump.clumpsRadius / m_block->meshScale * world;
    double range = 0;
    if (RenderableMesh* mesh = m_block->get_mesh())
    {
        float lo = 0, hi = 0;
        mesh->get_heights_range(lo, hi);
        range = double(hi) - lo;
    }
    const Vector3D root = m_block->make_pos(p);
    const double m = m_meanHeight * m_block->bladesWidth + 2 * Blade::PixelSize(renderer, root);
    const double reach = side + m;
    // The ground is known only at the grid point, so the mesh's height range is allowed for both
    // below and above. With a rise of 5, m = 1 and range = 3 the box is 13 high, from 4 below the
    // root to 9 above.
    const double high = m_blade.GetMaxVVelocity() * t + 2 * m + 2 * range;
    return renderer.isBoxVisible(GBox(root - Vector3D(reach, reach, m + range),
                                      Vector3D(2 * reach, 0, 0), Vector3D(0, 2 * reach, 0),
                                      Vector3D(0, 0, high)));
}

void Meadow::draw_clump(Vector2D p, GRenderer& renderer, RendererType type, long seed)
{
    // x is drawn before y, in statements of their own, which fixes the order of the two values.
    p.x += Math::Rand(m_spacing);
    p.y += Math::Rand(m_spacing);
    const bool roads_matter =
        (m_block->get_placing_conditions().m_Ignore & kMeadowRoadsAllowed) == 0;
    // Tested after the shift, at the place where the clump would really stand. Leaving here does
    // not disturb other clumps, since the next grid point reseeds the generator.
    if (roads_matter && m_detector && on_the_road(m_block->make_pos(p)) != 0)
        return;
    Clump clump(m_clump, m_blade, m_colors, p, m_meanHeight);
    clump.draw(renderer, type, seed, this);
}

bool Meadow::check_conditions(double x, double y) const
{
    const PlacingConditions& placing = m_block->get_placing_conditions();
    const DistribConditions& distrib = m_block->get_distrib_conditions();
    const bool placing_off = (placing.m_Ignore & 1) != 0;
    const bool distrib_off = distrib.get_ignore_all();
    RenderableMesh* mesh = m_block->get_mesh();
    // Without a mesh there is no surface point or normal to test, so the position is accepted.
    if ((placing_off && distrib_off) || !mesh)
        return true;
    Vector3D point, normal;
    mesh->get_pos_and_norm(float(x), float(y), point, normal, true);
    // The distribution conditions need only the point; the normal matters to the placing
    // conditions alone.
    if (placing_off)
        return distrib.valid_cond(point);
    if (!placing.valid(point, normal))
        return false;
    return distrib_off || distrib.valid_cond(point);
}

bool Meadow::point_inside_area(const Vector2D& p)
{
    if (!m_area)
        return true;
    if (!m_outlineTried)
    {
        // Set before the region is asked for, so a failure is remembered too and not repeated for
        // every blade.
        m_outlineTried = true;
        if (Polyangle* region = m_area->get_region())
            m_outline.reset(region->get_point_array());
    }
    // An area that yields no outline refuses every point, unlike a meadow without an area, which
    // accepts them all.
    return m_outline && m_outline->contains(float(p.x), float(p.y));
}

int Meadow::on_the_road(const Vector3D& P) const
{
    RenderableMesh* mesh = m_block->get_mesh();
    if (!mesh || !m_detector)
        return 0;
    // P is in the mesh's own space and the detector is given global points. The 0 returned above
    // means no road, so a meadow without mesh or detector has none.
    return m_detector->probe(mesh->make_global() * P);
}

GBox Meadow::bounding_box()
{
    if (!m_block)
        return GBox();
    const double t = m_blade.flightSpread + m_blade.flight;
    const double scale = m_block->meshScale;
    const double side = m_blade.GetMaxHVelocity() * t + (m_clump.clumpsRadius + m_spacing) * scale;
    double range = 0;
    if (RenderableMesh* mesh = m_block->get_mesh())
    {
        float lo = 0, hi = 0;
        mesh->get_heights_range(lo, hi);
        range = double(hi) - lo;
    }
    // Only two corners of the square are measured, and the ground between them may lie higher or
    // lower, so the whole height range is added to the longest rise.
    const double up = m_blade.GetMaxVVelocity() * t + range;
    const Vector3D a = m_block->make_pos(m_lower), b = m_block->make_pos(m_upper);
    // make_pos may swap which corner is the smaller one, so the limits are sorted again axis by
    // axis.
    const Vector3D lo(std::min(a.x, b.x) - side, std::min(a.y, b.y) - side,
                      std::min(a.z, b.z) - up);
    const Vector3D hi(std::max(a.x, b.x) + side, std::max(a.y, b.y) + side,
                      std::max(a.z, b.z) + up);
    return GBox(lo, Vector3D(hi.x - lo.x, 0, 0), Vector3D(0, hi.y - lo.y, 0),
                Vector3D(0, 0, hi.z - lo.z));
}

// --- Clump ----------------------------------------------------------------------------------

Clump::Clump(const ClumpData& clump, const BladeData& blade, const GrassColorData& colors,
             const Vector2D& position, float mean_height)
    : m_position(position), m_clump(clump), m_blade(blade), m_colors(colors),
      m_meanHeight(mean_height), m_id(s_id.fetch_add(1, std::memory_order_relaxed) + 1)
{
    m_root = clump.data->make_pos(position);
}

float Clump::get_n_steps(GRenderer& renderer)
{
    const ProjectorInfo& view = renderer.get_full_projector_info(GRenderer::FullViewport);
    double size = 1;
    // The blade's extent is the larger of its rise, vertical squared over 2, and its sideways
    // reach.
    const double e = std::max(double(m_blade.vertical) * m_blade.vertical / 2,
                              double(m_blade.flight) * m_blade.sideways);
    const double angle = view.getRasterAngle();
    if (angle != 0)
    {
        // Keeps d - m_meanHeight at or above the mean height, so a clump at or behind the eye
        // gives no zero or negative divisor.
        const double d = std::max(double(m_depth), 2.0 * m_meanHeight);
        size = e / (d - m_meanHeight) / (std::tan(angle / 2) + 1e-12);
    }
    else
        size = e / view.getTop();
    size *= view.getYResolution();
    if (!(size >= 0))
        size = 0; // a flat or empty view shows nothing to count
    // Kept in the member because draw also derives the number of blades from it; get_n_steps must
    // therefore run first, and after m_depth is set.
    m_size = std::min(size, kMeadowLargestSize);
    // One step for every 5 pixels, plus one. An extent of 0.5 at d = 11, mean height 1, a 90
    // degree angle and 1000 rows gives 0.05, then 50 pixels and 11 steps.
    return float(0.2 * m_size + 1);
}

void Clump::color_perturbation(GFColor& c, const GFColor& variance)
{
    auto move = [](float& channel, float spread)
    {
        channel = float(channel + Math::Rand(spread));
        if (channel < 0)
            channel = 0;
        else if (channel > 1)
            channel = 0.8f; // as the program always did
    };
    move(c.red, variance.red);
    move(c.green, variance.green);
    move(c.blue, variance.blue);
}

void Clump::assign_blade_colors(BladeData& blade) const
{
    // colorRatio is the share of blades that take top2. The random change below touches the
    // blade's colour only, not the root's.
    blade.bladeColor = Math::Rand() <= m_colors.colorRatio ? m_colors.top2 : m_colors.top1;
    blade.rootColor = m_colors.root1;
    color_perturbation(blade.bladeColor, m_colors.variance);
    // Distance pulls both colours towards the means. At depth 1000 and mean height 5, g is 0.5; a
    // then runs from 0.05 to 0.5 with the draw, and a = 0.5 gives h = 0.5, an even mix.
    const double g = 0.005 * m_depth / (0.005 * m_depth + m_meanHeight);
    const double a = 0.1 * g + Math::Rand() * (g - 0.1 * g);
    const double h = a * a * (3 - 2 * a);
    blade.bladeColor = MixGrassColor(blade.bladeColor, m_colors.meanTop, h);
    blade.rootColor = MixGrassColor(blade.rootColor, m_colors.meanRoot, h);
}

void Clump::draw(GRenderer& renderer, RendererType type, long seed, Meadow* meadow)
{
    if (!renderer.getIO())
        return;
    GrassDialogData* block = m_clump.data;
    const double t = m_blade.flightSpread + m_blade.flight;
    // Blades stand up to the clump radius away, in parameters scaled back
    // to lengths.
    const double r = m_blade.GetMaxHVelocity() * t +
                     m_clump.clumpsRadius / block->meshScale * block->param_to_world();
    // Set before get_n_steps and assign_blade_colors, which both read it.
    m_depth = renderer.GetDepth(m_root);
    // Blades up to their width and soft rim outside the view still show.
    const double m = m_meanHeight * block->bladesWidth + 2 * Blade::PixelSize(renderer, m_root);
    const Vector3D lo = m_root - Vector3D(r + m, r + m, m);
    const double high = m_blade.GetMaxVVelocity() * t + 2 * m;
    if (!renderer.isBoxVisible(GBox(lo, Vector3D(2 * (r + m), 0, 0), Vector3D(0, 2 * (r + m), 0),
                                    Vector3D(0, 0, high))))
        return;
    const float N = get_n_steps(renderer);
    // Thins out small clumps smoothly: 40 pixels or more give f = 5.05, 20 pixels 2.55, and a size
    // of 0 only 0.05.
    const double o = std::clamp(0.025 * m_size, 0.0, 1.0);
    const double f = 5 * (o * o * (3 - 2 * o) + 0.01);
    const double b = m_clump.clumpNBlades + Math::Rand() * m_clump.clumpDeltaNBlades;
    const double tb = (1.5 * Math::Rand() + 0.5) * b * f;
    const long u = tb > 0 ? long(std::floor(tb)) : 0;
    const double rest = tb > 0 ? tb - double(u) : 0.0;
    const bool outline = block->clipToArea && block->get_mesh();
    const double scale = block->meshScale;
    // The fraction becomes one more, shorter blade, so the grass does not jump as the count
    // changes: tb = 12.3 gives 12 full blades and a 13th with 0.3 of the flight.
    const long last = rest != 0 ? u + 1 : u;
    for (long i = 0; i < last; ++i)
    {
        const long w = -i * seed;
        // y drawn before x, one a statement: arguments have no order of
        // their own, and builds of every compiler place the clumps alike.
        const double dy = Math::Rand(m_clump.clumpsRadius) / scale;
        const double dx = Math::Rand(m_clump.clumpsRadius) / scale;
        const Vector2D p(m_position.x + dx, m_position.y + dy);
        // Roads are tested here for each blade, besides the test of the clump's centre in
        // draw_clump. Without a meadow neither test is made.
        const bool refused =
            (block->avoidRoads && meadow && meadow->on_the_road(block->make_pos(p)) != 0) ||
            (outline && meadow && !meadow->point_inside_area(p));
        if (refused)
        {
            if (i == u)
                break;
            continue;
        }
        // Reseeded only after the place is drawn and accepted, so the colours depend on w alone
        // and not on how many values came before.
        Math::SetRand(w);
        assign_blade_colors(m_blade);
        // With reseedBlades the shape gets a seed of its own: seed, seed + 1, seed + 4 and so on.
        // Otherwise it starts from the same seed as the colours.
        const long shape = block->reseedBlades ? seed + i * i : w;
        const float flight = m_blade.flight;
        if (i == u)
            m_blade.flight = float(flight * rest);
        Blade blade(m_blade, p, N, m_meanHeight);
        Math::SetRand(shape);
        blade.draw(renderer, type, long(m_id));
        // The blade data serve the whole clump, so the shortened flight is put back.
        m_blade.flight = flight;
    }
}

// --- Blade ----------------------------------------------------------------------------------

Blade::Blade(BladeData& blade, const Vector2D& place, float steps, float mean_height)
    : m_place(place), m_data(blade), m_steps(steps), m_meanHeight(mean_height)
{
    m_root = blade.get_data()->make_pos(place);
}

void Blade::light(GRenderer& renderer, GFColor& c)
{
    output.color = c;
    output.opacity = 1;
    // The blade itself is the surface point that gets lit, with its colour as input and result;
    // without a phong shader the colour comes back unchanged.
    if (PhongPhotometricShader* phong = m_data.get_phong())
        phong->apply(*this, renderer, true);
    c = output.color;
}

void Blade::get_phong_colors(GRenderer& renderer)
{
    position = m_root;
    eye_direction = renderer.fromLocalPointToEye(m_root);
    const GPoint pixel = renderer.getPixel(m_root);
    output.x = pixel.x;
    output.y = pixel.y;
    output.depth = renderer.GetDepth(m_root);
    normal = m_data.get_data()->make_normal(m_place);
    u = float(m_place.x);
    v = float(m_place.y);
    // The wind bends the normal before the copy below and before the lighting, so both see the
    // bent one.
    if (WindInTheGrass* wind = m_data.get_wind())
        wind->deflect_normal(renderer, *this);
    geometric_normal = normal;
    dPdu = dPdv = Vector3D(0, 0, 0);
    // The lit colours replace the plain ones in the blade's data, so this runs once for each
    // assignment of colours; a second run would light them twice. The whole blade takes its light
    // from the root.
    light(renderer, m_data.bladeColor);
    light(renderer, m_data.rootColor);
}

GFColor Blade::GetDrawColor(double x) const
{
    const double a = std::clamp(x, 0.0, 1.0);
    // x is 1 at the root and 0 at the tip, and the root's colour fades quickly: 0.9 still gives
    // about 0.9 of it, 0.5 only 0.16. The clamp catches the negative x of a last, partial step.
    const double f = a * a * a * a * (3 - 2 * a * a);
    return MixGrassColor(m_data.bladeColor, m_data.rootColor, f);
}

double Blade::PixelSize(GRenderer& renderer, const Vector3D& p)
{
    const ProjectorInfo& view = renderer.get_full_projector_info(GRenderer::FullViewport);
    const double width = view.getPixelWidth();
    if (!view.isPerspective())
        return width;
    const double focus = view.focus_distance();
    if (focus == 0)
        return 0;
    // A point behind the view plane counts as lying on it. With a focus of 10, a point at depth 30
    // has pixels 4 times as wide.
    const double depth = std::max(0.0, renderer.getDepth(p));
    return width * (depth + focus) / focus;
}

void Blade::start_flight(double N, double& tau, double& w, Vector3D& d) const
{
    // tau is the time of one step, w the upward speed and d the sideways speed. Four values are
    // drawn, in this order, whichever way the blade is drawn. The speed is raised by 25% for a
    // single step but only by 2.5% for ten.
    tau = (Math::Rand(m_data.flightSpread) + m_data.flight) / N;
    w = (Math::Rand(m_data.verticalSpread) + m_data.vertical) * (1 + 0.25 / N);
    d.x = Math::Rand(m_data.sideways);
    d.y = Math::Rand(m_data.sideways);
    d.z = 0;
}

void Blade::draw_3d(GRenderer& renderer, RendererType)
{
    double N = m_steps;
    if (renderer.use_antialiasing_mask())
        N = 1.5 * N + 2;
    const double c = double(m_meanHeight) * m_data.get_data()->bladesWidth;
    // Three rails move in parallel: P is the spine, A stands off along X, B along Y and down. They
    // span two ribbons that share P.
    Vector3D P = m_root, A = P + Vector3D(c, 0, 0), B = P + Vector3D(0, c, -c);
    double tau = 0, w = 0;
    Vector3D d;
    start_flight(N, tau, w, d);
    get_phong_colors(renderer);
    if (WindInTheGrass* wind = m_data.get_wind())
        wind->deflect_blade(renderer, *this, d);
    const GClippingVolume& volume = renderer.clipping_volume();
    const GrassDialogData* block = m_data.get_data();
    const bool polygons = block && block->polygon_blades();
    for (long k = 0; k < N; ++k)
    {
        w -= tau;
        const Vector3D step(tau * d.x, tau * d.y, tau * w);
        const Vector3D P1 = P + step;
        Vector3D A1 = A + step, B1 = B + step;
        // Tapers the upper half to a point. With N = 8 the factors from k = 4 on are 3/4, 2/3, 1/2
        // and 0, each applied to what is left, so the width falls evenly through 0.75, 0.5 and
        // 0.25 to 0.
        if (N > 6 && k >= N / 2)
        {
            const double phi = (N - k - 1) / (N - k);
            A1 = A1 * phi + P1 * (1 - phi);
            B1 = B1 * phi + P1 * (1 - phi);
        }
        m_drawColor = GetDrawColor((N - k - 1) / N);
        const bool seen = volume.contains(P) || volume.contains(A) || volume.contains(B) ||
                          volume.contains(P1) || volume.contains(A1) || volume.contains(B1);
        // Only the drawing is skipped for an unseen step; the rails below still advance, as later
        // steps start from them.
        if (seen)
        {
            const RGB_Color colour(m_drawColor);
            if (polygons)
            {
                // Polygons carry no colour of their own, so the shader must be set before they are
                // put.
                Meadow::BladeColourShader(*block, renderer).set_color(colour);
                put_polygon(renderer, P, P1, A1);
                put_polygon(renderer, P, A, A1);
                put_polygon(renderer, P, P1, B1);
                put_polygon(renderer, P, B, B1);
            }
            else
            {
                renderer.putTriangle(P, P1, A1, colour);
                renderer.putTriangle(P, A, A1, colour);
                renderer.putTriangle(P, P1, B1, colour);
                renderer.putTriangle(P, B, B1, colour);
            }
        }
        P = P1;
        A = A1;
        B = B1;
    }
}

void Blade::put_polygon(GRenderer& renderer, const Vector3D& a, const Vector3D& b,
                        const Vector3D& c)
{
    // The rails meet at the tip: a triangle without area covers nothing.
    const Vector3D normal = (b - a) * (c - a);
    // The product's length is twice the triangle's area. It also has to be large enough to
    // normalize, and the negated test turns away a NaN as well.
    if (!(normal.length() > kBladeLeastArea))
        return;
    GRenderablePolygon polygon(3);
    const Vector3D corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
    {
        SurfaceLocalParameters& v = *polygon.at(k);
        v.position = corners[k];
        v.normal = normal.normalized();
        v.output.element_kind = kBladeElementKind;
    }
    // The two triangles of a ribbon step wind opposite ways and so have opposite normals; drawing
    // one side only would drop half of the ribbon.
    renderer.putPolygon(polygon, GRenderer::kInsideView, GRenderer::kBothSides);
}

void Blade::draw(GRenderer& renderer, RendererType, long line_id)
{
    const double N = m_steps;
    double tau = 0, w = 0;
    Vector3D d;
    // Drawn before the wind is asked, so the flight takes the first values after the reseeding in
    // Clump::draw.
    start_flight(N, tau, w, d);
    get_phong_colors(renderer);
    if (WindInTheGrass* wind = m_data.get_wind())
        wind->deflect_blade(renderer, *this, d);
    GRendererInputOutput* io = renderer.getIO();
    const bool antialiased = io && io->HasABuffer();
    const double width = double(m_data.get_data()->bladesWidth) * m_meanHeight;
    // Shared by the steps of this blade and by no other, so it must be handed on from root to tip
    // in order.
    GRenderer::SLineHist hist;
    const bool clipping = renderer.use_3D_clipping();
    Vector3D P = m_root;
    for (long k = 0; k < N; ++k)
    {
        w -= tau;
        const Vector3D next = P + Vector3D(tau * d.x, tau * d.y, tau * w);
        // The last, partial step never gets a negative width.
        const double f0 = std::max(0.0, 1 - k / N), f1 = std::max(0.0, 1 - (k + 1) / N);
        m_drawColor = GetDrawColor((N - k - 1) / N);
        if (antialiased)
        {
            // A segment in front of the eye goes whole to the raster, which
            // keeps to the renderer's own pixels: cut at the side of a strip
            // of the picture, it would end there with a soft cap and its
            // joints would differ from the picture drawn in one piece.
            const bool whole = clipping && renderer.getDepth(P) > 0 && renderer.getDepth(next) > 0;
            if (whole)
                renderer.use_3D_clipping(false);
            // Each end's width is turned into pixels at its own depth: a width of 0.02 halfway up,
            // where a pixel measures 0.005, gives 0.5 * 0.02 / 0.005 = 2. The small addend keeps a
            // pixel size of 0 from dividing by zero.
            renderer.putAALine2(P, next, float(f0 * width / (PixelSize(renderer, P) + 1e-12)),
                                float(f1 * width / (PixelSize(renderer, next) + 1e-12)),
                                m_drawColor, 1.0f, &hist, line_id);
            // Restored after each segment, and only where it was switched off, so later drawing
            // finds the clipping as it was.
            if (whole)
                renderer.use_3D_clipping(true);
        }
        else
            renderer.putLine(P, next, RGB_Color(m_drawColor));
        P = next;
    }
}
