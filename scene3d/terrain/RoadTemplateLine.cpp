/*
 * Finds a path for a road as a broken line that is refined step by step over the surfaces its
 * projector knows. fractal adds points between the present ones, refinement_step moves each inner
 * point to a better place between its neighbours, and refine alternates the two; optimize repeats
 * the step for as long as the criterion of the whole line improves. snap_to_ends ties the line to
 * its start and end vista points. Vertices are kept in the line's own coordinates while the
 * projector works in world ones, so methods convert by make_global and its inverse around each
 * call to it.
 */
#include "scene3d/terrain/RoadTemplateLine.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GEvent.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/WaterDetector.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/VistaPointEnds.h"

#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(RoadTemplateLine, ProjectableBrokenLine3D,
                              &::GDefaultBuilder<RoadTemplateLine>)

namespace
{
// The label suffix of a template line, and the label of one between two
// vista points.
constexpr const char* kTemplateSuffix = "_RoadTemplate";
// Vista points labelled A and B give RoadTemplate_A_B; a missing point or label leaves its place
// empty.
constexpr const char* kVistaTemplateLabel = "RoadTemplate_%s_%s";
constexpr const char* kFractalizing = "Fractalizing...";
constexpr const char* kCalculatingCriterion = "Calculating pedestrian criterion.";
constexpr const char* kOptimizingCriterion = "Optimizing... Criterion: %d";
constexpr const char* kOptimizing = "Optimizing...";
// The precision of the points found between two others.
constexpr double kInbetweenPrecision = 0.01;
// An optimisation ends when a step gains less than this share of the
// criterion.
constexpr double kTemplateOptimizeGain = 1e-3;
} // namespace

G_IMPLEMENT_CLASS_CALLBACKS(RoadTemplateLine)

void RoadTemplateLine::TakeLambda(const RoadTemplateLine& line, GDoubleAnimatableParameter& key)
{
    // The cast is needed because get_lambda is not const: it brings the stored value into range
    // before returning it.
    key.value = const_cast<RoadTemplateLine&>(line).get_lambda();
}

void RoadTemplateLine::ApplyLambda(RoadTemplateLine& line, const GDoubleAnimatableParameter& key)
{
    line.set_lambda(key.value);
}

RoadTemplateLine::RoadTemplateLine() : ProjectableBrokenLine3D(0)
{
    set_default();
}

RoadTemplateLine::RoadTemplateLine(bool closed, RGB_Color normal, RGB_Color selected)
    : ProjectableBrokenLine3D(closed ? 1 : 0, normal, selected, 1, 0)
{
    set_default();
}

RoadTemplateLine::RoadTemplateLine(ProjectableBrokenLine3D* line) : RoadTemplateLine()
{
    if (!line)
        return;
    // Vertices are taken over in the source line's own coordinates; its placement is not applied.
    // A null line gives an empty template.
    for (unsigned short i = 0; i < line->points_number(); ++i)
        insert_last(line->get_vertex(i));
}

RoadTemplateLine::RoadTemplateLine(G3D_Object* from, G3D_Object* to) : ProjectableBrokenLine3D(0)
{
    m_startVista = from;
    m_endVista = to;
    make_land_modificator();
    GString label;
    label.format(kVistaTemplateLabel, from && from->get_label() ? from->get_label() : "",
                 to && to->get_label() ? to->get_label() : "");
    set_label(label.c_str());
    // With an end missing, the line has its label and modificator but no points.
    if (!from || !to)
        return;
    Vector3D p1 = VistaPointEnds::Location(*from), p2 = VistaPointEnds::Location(*to);
    double cost = 0;
    // The first middle point is found in world coordinates. Three points are the fewest that
    // refinement_step can work on, as it moves only points with a neighbour on both sides.
    const Vector3D m = m_projector.inbetween_point(p1, p2, get_lambda(), kInbetweenPrecision, cost);
    const Matrix3D local = make_global().inversed();
    insert_last(local * p1);
    insert_last(local * m);
    insert_last(local * p2);
    refine();
    // refine returns early when a key interrupts it, without snapping; this call ties the ends in
    // that case too.
    snap_to_ends();
}

RoadTemplateLine::~RoadTemplateLine()
{
    // The projector holds a plain pointer to the detector, so it is told to forget it before the
    // detector is freed.
    if (m_water)
        m_projector.set_water(nullptr);
}

void RoadTemplateLine::set_default()
{
    make_land_modificator();
    GString name;
    ProjectableBrokenLine3D::next_name(name);
    name += kTemplateSuffix;
    set_label(name.c_str());
    m_lands = m_projector.get_meshes();
}

void RoadTemplateLine::make_land_modificator()
{
    // Removes every modificator found, not just the first, so that the line ends up with exactly
    // one, which influences the terrain.
    while (LandscapeModificator* old = LandscapeModificator::has_me(this))
    {
        detach(old);
        GStreamable::destroy(old);
    }
    auto* m = new BrokLineLandModificator();
    m->influenceOnLandscape(1);
    attach(m);
}

void RoadTemplateLine::set_lands_to_align_with(const SurfaceDetector::MeshList& list)
{
    // Kept from last to first: a list of A, B, C is stored as C, B, A.
    SurfaceDetector::MeshList reversed(list.rbegin(), list.rend());
    m_lands = std::move(reversed);
}

void RoadTemplateLine::validate_lambda()
{
    // Written as a negation so that a value that is not a number also becomes kMinLambda; x <
    // kMinLambda would let it through.
    if (!(m_lambda >= kMinLambda))
        m_lambda = kMinLambda;
    else if (m_lambda > kMaxLambda)
        m_lambda = kMaxLambda;
}

double RoadTemplateLine::get_lambda()
{
    validate_lambda();
    return m_lambda;
}

void RoadTemplateLine::set_lambda(double x)
{
    m_lambda = x;
    validate_lambda();
}

void RoadTemplateLine::snap_to_surfaces()
{
    // A line that influences the terrain is not laid on it. fractal makes the same distinction for
    // the points it adds.
    if (influenceOnLandscape() != 0 || points_number() < 2)
        return;
    const Matrix3D global = make_global(), local = global.inversed();
    for (unsigned short i = 0; i < points_number(); ++i)
        if (BrokenLineVertex* vertex = at(i))
            vertex->set_vertex_direct(local * m_projector.put_on_surface(global * get_vertex(i)));
}

Vector3D RoadTemplateLine::world_vertex(unsigned short i, const Matrix3D& global)
{
    return global * get_vertex(i);
}

void RoadTemplateLine::set_world_vertex(unsigned short i, const Vector3D& p, const Matrix3D& local)
{
    if (BrokenLineVertex* vertex = at(i))
        vertex->set_vertex_direct(local * p);
}

void RoadTemplateLine::fractal(bool)
{
    const bool onSurfaces = influenceOnLandscape() == 0;
    if (onSurfaces)
        snap_to_surfaces();
    const int count = points_number();
    if (count < 2)
        return;
    MsgBox::put_information("%s", kFractalizing);
    const Matrix3D global = make_global(), local = global.inversed();
    // From the last segment to the first, so that an insertion never shifts the points still to be
    // visited. An open line of 3 points is split at n = 1 and then n = 0 and has 5 points; a
    // closed one starts with the segment from the last point back to the first and gets 6.
    for (int n = get_closed() ? count - 1 : count - 2; n >= 0; --n)
    {
        const int next = n + 1 == int(points_number()) ? 0 : n + 1;
        const Vector3D a = get_vertex(static_cast<unsigned short>(n));
        const Vector3D b = get_vertex(static_cast<unsigned short>(next));
        const double length = (b - a).length();
        // Points that coincide get no point between them; the negation also skips a length that is
        // not a number.
        if (!(length > 1e-12))
            continue;
        Vector3D p = (a + b) * 0.5;
        // Each random shift is drawn from the segment's length, so short segments are disturbed
        // less than long ones as the line gets finer.
        p.z += Math::Rand(length) * get_shift_z();
        p.y += Math::Rand(length) * get_shift_y();
        p.x += Math::Rand(length) * get_shift_x();
        if (onSurfaces)
            p = local * m_projector.put_on_surface(global * p);
        insert_at_vertex(create_item(p), static_cast<unsigned short>(n + 1), 1);
    }
    EvokeCallback(kChanged, this);
    MsgBox::put_information();
}

void RoadTemplateLine::refine()
{
    for (int32_t i = 0; i < m_refineCount; ++i)
    {
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return;
        }
        // A period of 0 turns the splitting off and also keeps the remainder from dividing by
        // zero. With a period of 4 and 10 rounds, points are added before rounds 0, 4 and 8.
        if (m_fractalPeriod != 0 && i % m_fractalPeriod == 0)
            fractal();
        refinement_step();
    }
    snap_to_ends();
    EvokeCallback(kChanged, this);
}

double RoadTemplateLine::refinement_step()
{
    const int count = points_number();
    if (count < 3)
        return 0;
    const Matrix3D global = make_global(), local = global.inversed();
    const double lambda = get_lambda();
    double forward = 0, backward = 0;
    // Sweeps forwards and then back, each point using neighbours already moved in the same sweep,
    // so a change at either end can travel the whole line in one step. With 5 points the order is
    // 1, 2, 3 and then 3, 2, 1; the first and last points stay put.
    for (int i = 0; i <= count - 3; ++i)
    {
        Vector3D p0 = world_vertex(static_cast<unsigned short>(i), global);
        Vector3D p2 = world_vertex(static_cast<unsigned short>(i + 2), global);
        set_world_vertex(static_cast<unsigned short>(i + 1),
                         m_projector.inbetween_point(p0, p2, lambda, kInbetweenPrecision, forward),
                         local);
    }
    for (int i = count - 3; i >= 0; --i)
    {
        Vector3D p0 = world_vertex(static_cast<unsigned short>(i), global);
        Vector3D p2 = world_vertex(static_cast<unsigned short>(i + 2), global);
        set_world_vertex(static_cast<unsigned short>(i + 1),
                         m_projector.inbetween_point(p0, p2, lambda, kInbetweenPrecision, backward),
                         local);
    }
    gl_set_dirty();
    // The result is the cost from the backward sweep. optimize does not use it and measures the
    // whole line anew.
    return backward;
}

double RoadTemplateLine::calculate_criterion()
{
    // Measuring may move the points: they are laid on the surfaces first, so that the sum
    // describes the line as it will stand.
    snap_to_surfaces();
    const int count = points_number();
    if (count < 3)
        return 0;
    MsgBox::put_information("%s", kCalculatingCriterion);
    const Matrix3D global = make_global();
    const double lambda = get_lambda();
    double sum = 0;
    // Each inner point is judged together with its two neighbours, and one that lies under water
    // adds a fixed penalty. A line of 5 points adds up 3 such terms.
    for (int i = 0; i <= count - 3; ++i)
    {
        const Vector3D p0 = world_vertex(static_cast<unsigned short>(i), global);
        const Vector3D p1 = world_vertex(static_cast<unsigned short>(i + 1), global);
        const Vector3D p2 = world_vertex(static_cast<unsigned short>(i + 2), global);
        sum += ProjectorOnMultipleMeshes::pedestrian_criterion(p0, p1, p2, lambda);
        double depth = 0;
        if (m_water && m_water->under_water(p1, depth))
            sum += kUnderWaterPenalty;
    }
    MsgBox::put_information(kOptimizingCriterion, int(sum));
    return sum;
}

void RoadTemplateLine::optimize()
{
    MsgBox::put_information("%s", kOptimizing);
    m_projector.smart_rebuild_skin();
    // The projector lets go of the old detector before it is freed, and gets a new one only when
    // water is to be bypassed. Without one, calculate_criterion adds no penalty.
    m_projector.set_water(nullptr);
    m_water.reset();
    if (m_bypassWater)
    {
        m_water = std::make_unique<WaterDetector>(true);
        m_projector.set_water(m_water.get());
    }
    // Each step is judged by the whole line's criterion, the same measure
    // before and after it: a step that makes it worse is taken back.
    double best = calculate_criterion();
    for (int step = 0; step < kMaxOptimizeSteps; ++step)
    {
        if (GTools::InterruptedByKey())
            break;
        // Saved after the criterion has laid the points on the surfaces, so these are exactly the
        // points that best was measured on.
        std::vector<Vector3D> saved;
        for (unsigned short i = 0; i < points_number(); ++i)
            saved.push_back(get_vertex(i));
        refinement_step();
        const double c = calculate_criterion();
        // The negation also takes back a step whose criterion is not a number.
        if (!(c <= best))
        {
            for (unsigned short i = 0; i < points_number() && i < saved.size(); ++i)
                if (BrokenLineVertex* vertex = at(i))
                    vertex->set_vertex_direct(saved[i]);
            gl_set_dirty();
            break;
        }
        const double gain = best - c;
        best = c;
        // Falling from 1000.5 to 1000 gains 0.5, less than a thousandth of 1000, so the search
        // ends and keeps that step. An unchanged criterion ends it as well.
        if (gain <= kTemplateOptimizeGain * std::abs(best))
            break;
    }
    MsgBox::put_information(kOptimizingCriterion, int(best));
    EvokeCallback(kChanged, this);
    MsgBox::put_information();
}

void RoadTemplateLine::snap_to_ends()
{
    const int count = points_number();
    if (count < 2)
        return;
    const Matrix3D global = make_global(), local = global.inversed();
    G3D_Object* start = m_startVista.get();
    G3D_Object* end = m_endVista.get();
    bool moved = false;
    auto place = [&](unsigned short i, const Vector3D& p)
    {
        const Vector3D before = get_vertex(i);
        set_world_vertex(i, p, local);
        // Compares the vertex before and after as stored, so that ends already in place do not
        // count as a move.
        moved = moved || get_vertex(i) != before;
    };
    if (start)
        place(0, m_projector.put_on_surface(VistaPointEnds::Location(*start)));
    if (end)
        place(static_cast<unsigned short>(count - 1),
              m_projector.put_on_surface(VistaPointEnds::Location(*end)));
    // The points next to the ends are turned to the vista points' best directions. That takes at
    // least 4 points: with 3, point 1 would be the neighbour of both ends and be placed twice.
    if (count >= 4)
    {
        if (start)
            place(1, m_projector.put_on_surface(
                         VistaPointEnds::SnapToBestDirection(*start, world_vertex(1, global))));
        if (end)
        {
            const auto i = static_cast<unsigned short>(count - 2);
            place(i, m_projector.put_on_surface(
                         VistaPointEnds::SnapToBestDirection(*end, world_vertex(i, global))));
            gl_set_dirty();
            EvokeCallback(kChanged, this);
            return;
        }
    }
    if (moved)
    {
        gl_set_dirty();
        EvokeCallback(kChanged, this);
    }
}

void RoadTemplateLine::handle_event(GEvent& event)
{
    if (event.what == 512 &&
        (event.command == kFractalCommand || event.command == kSnapToEndsCommand))
    {
        // Hidden while the points change and shown again afterwards. The event is then cleared and
        // does not reach the base class.
        hide();
        if (event.command == kFractalCommand)
            fractal();
        else
            snap_to_ends();
        show();
        clear_event(event);
        return;
    }
    ProjectableBrokenLine3D::handle_event(event);
}

void RoadTemplateLine::object_modified()
{
    ProjectableBrokenLine3D::object_modified();
    EvokeCallback(kChanged, this);
}

void RoadTemplateLine::draw(GRenderer& renderer, RendererType type)
{
    ProjectableBrokenLine3D::draw(renderer, type);
}

void RoadTemplateLine::unfractal()
{
    // A line of 4 points or fewer is not thinned out any further.
    if (points_number() > 4)
        ProjectableBrokenLine3D::unfractal();
}

void RoadTemplateLine::write(opstream& os)
{
    os.writeByte(kVersion);
    ProjectableBrokenLine3D::write(os);
    os.writeStreamablePointer(m_startVista.get(), false);
    os.writeStreamablePointer(m_endVista.get(), false);
    m_projector.write(os);
    os << m_lambda << m_lambdaTrack;
    os.writeByte(m_bypassWater ? 1 : 0);
    os.writeByte(m_secondOption ? 1 : 0);
    std::vector<ProjectableMesh*> lands;
    // Lands that no longer exist are left out, and the rest are gathered first so that the count
    // written matches the pointers that follow.
    for (auto it = m_lands.rbegin(); it != m_lands.rend(); ++it)
        if (ProjectableMesh* land = it->get())
            lands.push_back(land);
    os.writeDWord(uint32_t(lands.size()));
    for (ProjectableMesh* land : lands)
        os.writeStreamablePointer(land, false);
}

void RoadTemplateLine::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // A record from a newer version is refused before anything else is read. Older ones lack the
    // later fields, which keep the values they have.
    if (v > kVersion)
        throw InvalidPStream_Exception();
    ProjectableBrokenLine3D::read(is);
    // Anything but a vista point at an end reads as none.
    G3D_Object* ends[2] = {};
    // Both pointers are read whatever they turn out to be, since the fields after them depend on
    // the stream's position.
    for (G3D_Object*& end : ends)
        if (G3D_Object* object = is.readPointer<G3D_Object>())
            end = VistaPointEnds::IsVistaPoint(object) ? object : nullptr;
    is.check();
    m_startVista = ends[0];
    m_endVista = ends[1];
    if (v >= 1)
        m_projector.read(is);
    if (v >= 2)
    {
        is >> m_lambda >> m_lambdaTrack;
        m_bypassWater = is.readByte() != 0;
        m_secondOption = is.readByte() != 0;
        // Checked before validate_lambda, which would quietly turn a value that is not a number
        // into the lower limit.
        is.checkFinite({m_lambda});
        validate_lambda();
    }
    // make_land_modificator is not used here because it would switch the influence on; a line
    // loaded without a modificator gets one that leaves the terrain alone.
    if (!LandscapeModificator::has_me(this))
    {
        auto* m = new BrokLineLandModificator();
        m->influenceOnLandscape(0);
        attach(m);
    }
    m_lands.clear();
    if (v >= 3)
    {
        const uint32_t count = is.readDWord();
        // The count comes from the stream, so it is checked before the loop relies on it.
        is.checkCount(count, 4);
        // Stored from the last to the first: each one read goes in front,
        // so that the list keeps its order through a save and a load.
        for (uint32_t i = 0; i < count; ++i)
            if (auto* land = is.readPointer<ProjectableMesh>())
                m_lands.emplace(m_lands.begin(), land);
    }
    is.check();
}
