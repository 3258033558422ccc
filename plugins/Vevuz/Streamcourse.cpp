/*
 * Converts an old-format river once, after it has been loaded. read takes the record and arms the
 * idle call; idle runs CreateSkeletons and then condemns the behaviour. CreateSkeletons builds
 * both shores from the bed points, hands them to the river and lowers the template before a
 * carving modificator is attached to it. The pointers to river and template are tested at both
 * stages, since either may be gone by idle time.
 */
#include "plugins/Vevuz/Streamcourse.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"

G_IMPLEMENT_META(RiverTemplateLine, ProjectableBrokenLine3D, &g_hVevuzModule)
G_IMPLEMENT_META(Streamcourse, MeshModifierBehaviour, &g_hVevuzModule)

namespace
{
/// The river keeps only the first of its responder options.
constexpr unsigned long kKeptRiverOptions = 0x1;
} // namespace

RiverBedPoint::RiverBedPoint(const GPoint& grid_, const Vector2D& direction_)
    : grid(grid_), direction(direction_)
{
}

RiverTemplateLine::RiverTemplateLine()
    : ProjectableBrokenLine3D(0, ProjectableBrokenLine3D::normal_color, RGB_Color(255, 255, 255), 1,
                              1)
{
}

RiverTemplateLine::~RiverTemplateLine() = default;

Streamcourse::Streamcourse() : GIdler(false)
{
    shouldWrite(false);
}

// The conversion never runs here: it inserts lines into the scene, which
// a destruction at idle time must not do.
Streamcourse::~Streamcourse() = default;

void Streamcourse::read(ipstream& is)
{
    is.readByte();
    MeshModifierBehaviour::read(is);
    // Read to advance the stream, like the discarded double below; the order of these reads is the
    // layout of the record.
    is.readDWord();
    double discarded = 0;
    is >> mesh_step >> shore_height >> bed_height >> discarded >> kept[0] >> kept[1];
    river = is.readPointer<RiverSurface>();
    template_line = is.readPointer<RiverTemplateLine>();
    const uint32_t count = is.readDWord();
    bed_points.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        RiverBedPoint point;
        is >> point.grid >> point.centre >> point.left >> point.right >> point.direction >>
            point.value;
        bed_points.push_back(point);
    }
    RiverSurface* r = river.get();
    // Without both there is nothing to convert, so idling stays off and no conversion becomes
    // pending.
    if (!r || !template_line.get())
        return;
    r->set_river_mesh_step(mesh_step);
    r->set_options(~kKeptRiverOptions, false);
    r->auxiliary(false);
    r->cast_shadow(false);
    convert_pending = 1;
    allow_idle(true);
}

void Streamcourse::attaching_to_object(GResponder* target, unsigned char attaching)
{
    MeshModifierBehaviour::attaching_to_object(target, attaching);
    // Acts on attaching alone; on detaching the river's land is left as it is.
    if (attaching && river.get())
        river->set_land(g_cast<ZMatrix>(target));
}

void Streamcourse::idle()
{
    // Idling is switched off and the flag cleared before the work starts, so a further idle call
    // cannot convert a second time.
    allow_idle(false);
    if (!convert_pending)
        return;
    convert_pending = 0;
    CreateSkeletons();
    condemn();
}

void Streamcourse::CreateSkeletons()
{
    RiverSurface* r = river.get();
    RiverTemplateLine* t = template_line.get();
    if (!r || !t || !G3D_Object::Scene())
        return;
    auto* left = new ProjectableBrokenLine3D(0);
    auto* right = new ProjectableBrokenLine3D(0);
    // Both shores get one vertex for each bed point, in the same order, with shore_height as z
    // before this matrix is applied.
    const Matrix3D m = r->make_global().inversed();
    for (const RiverBedPoint& p : bed_points)
    {
        left->insert_last(m * Vector3D(p.left.x, p.left.y, shore_height));
        right->insert_last(m * Vector3D(p.right.x, p.right.y, shore_height));
    }
    G3D_Object::Scene()->insert(left);
    GString name;
    ProjectableBrokenLine3D::next_name(name);
    right->set_label(name.c_str());
    G3D_Object::Scene()->insert(right);
    r->set_left_shore(left);
    r->AssignSplines(RiverSurface::kLeftSide);
    r->set_right_shore(right);
    r->AssignSplines(RiverSurface::kRightSide);

    const Matrix3D g = t->make_global();
    const Matrix3D gi = g.inversed();
    const double depth = shore_height - bed_height;
    for (unsigned short i = 0; i < t->points_number(); ++i)
    {
        // The drop is made in global coordinates, so that it is vertical however the template is
        // turned, and the vertex then goes back to local ones. With the shore at 5 and the bed at
        // 2, each vertex sinks by 3.
        Vector3D v = g * t->get_vertex(i);
        v.z -= depth;
        t->set_vertex(gi * v, i);
    }
    auto* carving = new BrokLineLandModificator;
    carving->influenceOnLandscape(1);
    t->attach(carving);
}
