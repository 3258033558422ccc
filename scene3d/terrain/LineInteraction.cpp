/*
 * Drapes a line or spline over a mesh surface by alternating two steps until no sampled point
 * touches the ground: find the segments in contact, then insert vertices there and lift them.
 * Vertices are taken into the mesh's frame, compared with the surface height at their x and y, and
 * taken back. Segment numbers flow from the collision test into the search for line parameters,
 * and from there into the insertion, which also shifts the marks. For splines the tangents are
 * reshaped after each lift, before the next collision test, because they decide the curve between
 * the vertices.
 */
#include "scene3d/terrain/LineInteraction.h"

#include "math/Matrix3D.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/Bits_Pointer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kShortestSampledSegment = 1.17549435e-36f;
constexpr float kLowestSurface = -3.4028235e38f;
constexpr double kFlatTangent = 1.17549435e-36;
// A fitting stops after this many insertion passes even when a sample still
// touches the ground (each pass halves the pieces that did).
constexpr int kMostFittingPasses = 64;

// The transforms between the line's frame and the mesh's.
struct FittingFrames
{
    // Both products are computed once, here, so neither object's transform may change while the
    // frames are in use; moving vertices of the line is fine.
    FittingFrames(ProjectableMesh& mesh, Abstract_BrokenLine3D& line)
        : toMesh(mesh.make_local() * line.make_global()),
          toLine(line.make_local() * mesh.make_global())
    {
    }
    Matrix3D toMesh, toLine;
};

// A surface height where the mesh has one.
bool SurfaceHeight(const ProjectableMesh& mesh, const Vector3D& p, double& z)
{
    // Heights at or below half of VeryLowAltitude count as no surface. z is written even when the
    // answer is false, so a caller must not use it then.
    z = mesh.make_z(p.x, p.y);
    return z > ProjectableMesh::VeryLowAltitude / 2 && std::isfinite(z);
}

// The parameter step of a segment, 0 when it is not sampled.
double SegmentSampleStep(ProjectableMesh& mesh, Abstract_BrokenLine3D& line, unsigned short segment)
{
    // The samples lie about half a grid step apart along the segment, measured by the finer of the
    // two grid directions.
    const double h = 0.5 * std::min(mesh.get_dx(), mesh.get_dy());
    const double s = line.get_segment_length(segment);
    const double total = line.get_total_lenght();
    // Written as negated comparisons so that a NaN length also ends up as not sampled.
    if (!(s >= kShortestSampledSegment) || !(total > 0) || !(h > 0))
        return 0;
    // The segment length is a share of the total, so s * total is its real length. With a grid
    // step of 2, s = 0.25 and a total of 40, h is 1, the segment is 10 long and dt is 0.1.
    double dt = h / (s * total);
    // This holds exactly when the segment is shorter than 2 units: at h = 1 and a length of 1.6,
    // dt goes from 0.625 to 0.3125.
    if (dt > h / 2)
        dt /= 2;
    return dt;
}

unsigned short SegmentCount(Abstract_BrokenLine3D& line)
{
    // Segments are numbered from 1, segment s running from vertex s - 1 to vertex s, so a count of
    // 0 makes the loops over them do nothing.
    return line.points_number() < 2 ? 0 : line.segment_number();
}
} // namespace

void LineInteraction::lift_from_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                     double height, Bits_Pointer& marks, int mode)
{
    // The marks are only grown here, and the loop sets bits without clearing any, so a vertex
    // marked by an earlier lift stays marked.
    if (marks.bits_number() < line.points_number())
        marks.resize(line.points_number());
    const FittingFrames frames(mesh, line);
    for (unsigned short i = 0; i < line.points_number(); ++i)
    {
        Vector3D p = frames.toMesh * line.get_vertex(i);
        double z = 0;
        if (!SurfaceHeight(mesh, p, z))
            continue;
        // Equality selects the vertex in both directional modes. With the surface at 10 and height
        // 0.5, at_or_below moves a vertex from 9 to 10.5 and leaves one at 11 alone.
        const bool chosen = mode == at_or_below ? z >= p.z : mode == at_or_above ? z <= p.z : true;
        if (!chosen)
            continue;
        p.z = z + height;
        line.set_vertex(frames.toLine * p, i);
        marks.set_1(i);
    }
}

void LineInteraction::lift_vertex_from_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                            double height, unsigned short index)
{
    if (index >= line.points_number())
        return;
    const FittingFrames frames(mesh, line);
    Vector3D p = frames.toMesh * line.get_vertex(index);
    double z = 0;
    if (!SurfaceHeight(mesh, p, z))
        return;
    // The height is added along the mesh's own z axis, before the point returns to the line's
    // frame.
    p.z = z + height;
    line.set_vertex(frames.toLine * p, index);
}

bool LineInteraction::collision_with_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                          TGCollection<unsigned short>* collisions)
{
    const FittingFrames frames(mesh, line);
    bool any = false;
    for (unsigned short segment = 1; segment <= SegmentCount(line); ++segment)
    {
        const double dt = SegmentSampleStep(mesh, line, segment);
        if (dt <= 0)
            continue;
        // t = 1 is left out because that vertex is the next segment's t = 0.
        for (double t = 0; t < 1; t += dt)
        {
            const Vector3D p = frames.toMesh * line.interpolation(segment, float(t));
            double z = 0;
            if (SurfaceHeight(mesh, p, z) && z >= p.z)
            {
                any = true;
                if (!collisions)
                    return true;
                // The list receives a newly allocated number; the fitting loops release them with
                // free_all after each pass. Leaving the sampling loop here keeps a segment from
                // being listed twice.
                collisions->insert(new unsigned short(segment));
                break;
            }
        }
    }
    return any;
}

void LineInteraction::line_intersection_parameters_with_mesh(ProjectableMesh& mesh,
                                                             Abstract_BrokenLine3D& line,
                                                             unsigned short segment,
                                                             TGCollection<float>& parameters)
{
    if (segment == 0 || segment > SegmentCount(line))
        return;
    // Only inner samples are examined, starting at dt, so a step of 1 or more leaves nothing to
    // look at.
    const double dt = SegmentSampleStep(mesh, line, segment);
    if (!(dt > 0) || dt >= 1)
        return;
    const FittingFrames frames(mesh, line);
    // Where the line goes into the ground (the first sample at or below the
    // surface) and comes out (the last such sample) vertices are inserted,
    // and where the surface passes a crest under the line; the samples at or
    // below the surface are the ones a lift of the touching vertices moves.
    bool above = true;
    // State of the current stretch in the ground: the previous surface height, and whether a crest
    // may still be added. Both are reset once a sample is above the surface again.
    double lastSurface = kLowestSurface;
    bool armed = true;
    float last = -1;
    auto add = [&](double p)
    {
        // A sample that both enters and leaves the ground gives one vertex.
        const float x = line.segment_parameter_to_line(segment, float(p));
        if (x != last)
            parameters.insert(new float(x));
        last = x;
    };
    for (double t = dt; t < 1; t += dt)
    {
        const Vector3D p = frames.toMesh * line.interpolation(segment, float(t));
        double z = 0;
        if (!SurfaceHeight(mesh, p, z))
            z = kLowestSurface;
        if (z < p.z)
        {
            // Coming out is noticed one sample late, hence the step back. With dt = 0.1 and
            // samples 0.3 to 0.5 in the ground, 0.3 is added on entry and 0.5 when 0.6 is found
            // above.
            if (!above)
                add(t - dt);
            above = true;
            lastSurface = kLowestSurface;
            armed = true;
            continue;
        }
        // A crest lies between two samples when the surface starts to fall: heights 3, 5, 4 at
        // 0.3, 0.4, 0.5 give a vertex at 0.45. Disarming limits this to one crest for each stretch
        // in the ground; later passes can add more.
        if (above)
            add(t);
        else if (armed && z < lastSurface)
        {
            armed = false;
            add(t - dt / 2);
        }
        above = false;
        lastSurface = z;
    }
}

bool LineInteraction::all_intersection_parameters(ProjectableMesh& mesh,
                                                  Abstract_BrokenLine3D& line,
                                                  TGCollection<unsigned short>& collisions,
                                                  TGCollection<float>& parameters)
{
    for (long i = 0; i < collisions.getCount(); ++i)
        line_intersection_parameters_with_mesh(mesh, line, *collisions.at(i), parameters);
    return parameters.getCount() > 0;
}

bool LineInteraction::insert_new_vertex_and_lift(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                                 TGCollection<unsigned short>& collisions,
                                                 Bits_Pointer& marks, double height, int mode)
{
    TGCollection<float> parameters;
    if (!all_intersection_parameters(mesh, line, collisions, parameters))
        return false;
    // Room for one more bit per parameter, so the shifting below cannot push a mark off the end.
    Bits_Pointer newMarks(static_cast<unsigned long>(parameters.getCount()) + line.points_number());
    for (unsigned long b = 0; b < marks.bits_number() && b < newMarks.bits_number(); ++b)
        if (marks[b])
            newMarks.set_1(b);
    bool inserted = false;
    for (long k = 0; k < parameters.getCount(); ++k)
    {
        // The segment is looked up in the line as it now is, so the vertex
        // inserted lands at that segment's index whatever came before it.
        const float x = *parameters.at(k);
        // The interval is half open, so a parameter lying exactly on a vertex belongs to the
        // segment that starts there. One at or past the end of the line finds no segment and is
        // skipped.
        unsigned short j = 0;
        for (unsigned short s = 1; s <= SegmentCount(line); ++s)
            if (line.get_length_to_vertex(static_cast<unsigned short>(s - 1)) <= x &&
                x < line.get_length_to_vertex(s))
            {
                j = s;
                break;
            }
        if (j == 0)
            continue;
        // The marks may shift only if a vertex was really added, which the change in the count
        // tells.
        const unsigned short before = line.points_number();
        line.insert_vertex(x);
        if (line.points_number() == before)
            continue;
        inserted = true;
        // Runs from the top down so that each bit is read before it is overwritten. For marks 1,
        // 0, 1 and an insertion at index 1 the result is 1, 1, 0, 1, the second being the new
        // vertex.
        for (long b = long(newMarks.bits_number()) - 1; b > long(j); --b)
            if (newMarks[static_cast<unsigned long>(b - 1)])
                newMarks.set_1(static_cast<unsigned long>(b));
            else
                newMarks.set_0(static_cast<unsigned long>(b));
        newMarks.set_1(j);
    }
    if (!inserted)
        return false;
    newMarks.resize(line.points_number());
    marks.resize(line.points_number());
    marks.copy(&newMarks);
    lift_from_mesh(mesh, line, height, marks, mode);
    return true;
}

void LineInteraction::adaptate_line_to_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                            double height)
{
    Bits_Pointer marks(line.points_number());
    // Vertices floating above the surface come down too, unlike in the spline fitting, which first
    // lifts just those at or below it.
    lift_from_mesh(mesh, line, height, marks, every_vertex);
    TGCollection<unsigned short> collisions;
    for (int pass = 0; pass < kMostFittingPasses && collision_with_mesh(mesh, line, &collisions);
         ++pass)
    {
        const bool inserted =
            insert_new_vertex_and_lift(mesh, line, collisions, marks, height, at_or_below);
        // Emptied before the next collision test, which appends; old numbers would refer to
        // segments as they were before the insertion.
        collisions.free_all();
        if (!inserted)
            break;
    }
}

void LineInteraction::adaptate_spline_to_mesh(ProjectableMesh& mesh, HSpline& spline, double height)
{
    Bits_Pointer marks(spline.points_number());
    lift_from_mesh(mesh, spline, height, marks, at_or_below);
    Z_justifing_tangent(spline, marks);
    TGCollection<unsigned short> collisions;
    for (int pass = 0; pass < kMostFittingPasses && collision_with_mesh(mesh, spline, &collisions);
         ++pass)
    {
        const bool inserted =
            insert_new_vertex_and_lift(mesh, spline, collisions, marks, height, at_or_below);
        collisions.free_all();
        if (!inserted)
            break;
        Z_justifing_tangent(spline, marks);
    }
}

void LineInteraction::Z_justifing_tangent(HSpline& spline, const Bits_Pointer& marks)
{
    // Flattening comes first: marked extrema and the ends of an open spline keep this flat
    // tangent, and the later slope step measures horizontal tangent lengths. Unmarked vertices
    // keep their tangents, and marks must hold a bit for each vertex.
    for (unsigned short i = 0; i < spline.points_number(); ++i)
        if (marks[i])
        {
            Vector3D in, out;
            spline.get_tangents(i, in, out);
            in.z = out.z = 0;
            spline.set_tangents(i, in, out);
        }
    Bits_Pointer extrema(spline.points_number());
    min_max_justifing_tangent(spline, extrema);
    adjust_between_min_max(spline, extrema, marks);
}

void LineInteraction::min_max_justifing_tangent(HSpline& spline, Bits_Pointer& extrema)
{
    const int n = spline.points_number();
    if (n < 3)
        return;
    auto z = [&](int i) { return spline.get_vertex(static_cast<unsigned short>(i)).z; };
    auto test = [&](int i, int before, int after)
    {
        // Strict on both sides, so a vertex level with a neighbour is no extremum: heights 1, 3, 2
        // mark the middle one, 1, 3, 3 do not.
        if ((z(i) > z(before) && z(i) > z(after)) || (z(i) < z(before) && z(i) < z(after)))
            extrema.set_1(static_cast<unsigned long>(i));
    };
    for (int i = 1; i + 1 < n; ++i)
        test(i, i - 1, i + 1);
    if (spline.get_closed())
    {
        test(0, n - 1, 1);
        test(n - 1, n - 2, 0);
    }
}

void LineInteraction::adjust_between_min_max(HSpline& spline, const Bits_Pointer& extrema,
                                             const Bits_Pointer& marks)
{
    const int n = spline.points_number();
    if (n < 3)
        return;
    auto z = [&](int i) { return spline.get_vertex(static_cast<unsigned short>(i)).z; };
    for (int i = 0; i < n; ++i)
    {
        const auto bit = static_cast<unsigned long>(i);
        if (!marks[bit] || extrema[bit])
            continue;
        int before = i - 1, after = i + 1;
        if (i == 0 || i == n - 1)
        {
            if (!spline.get_closed())
                continue;
            // On a closed spline the first and last vertices are each other's neighbours.
            before = i == 0 ? n - 1 : n - 2;
            after = i == 0 ? 1 : 0;
        }
        const double dz = z(after) - z(before);
        Vector3D in, out;
        spline.get_tangents(static_cast<unsigned short>(i), in, out);
        const double a = in.length(), b = out.length();
        if (a < kFlatTangent && b < kFlatTangent)
            continue;
        // Sharing dz in the ratio of the tangent lengths gives both sides one slope. For dz = 6, a
        // = 2 and b = 1, c is 2, out.z is 2 and in.z is 4, a slope of 2 on each side. A vanishing
        // out tangent splits dz evenly.
        const double c = b < kFlatTangent ? 1 : a / b;
        out.z = dz / (c + 1);
        in.z = c * dz / (c + 1);
        spline.set_tangents(static_cast<unsigned short>(i), in, out);
    }
}
