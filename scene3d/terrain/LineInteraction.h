// LineInteraction: fits a line or a spline onto a height-field surface. It
// sets vertices at a height above the surface, finds the segments that run
// into the ground by sampling at half the grid step, inserts vertices where
// the surface crosses a segment and at the crests under it, lifts them, and
// for splines shapes the tangents' vertical components so that the curve
// follows the ground. Marks (one bit per vertex) tell which vertices the
// last lift placed. No state is kept between calls; everything runs on the
// thread that owns the line.
//
// `LineInteraction` fits lines onto a `ProjectableMesh`: lifts by mode (every vertex, those at or
// below, those at or above the surface; vertices over no surface stay), sampling at half the grid
// step for ground contact, vertices inserted where a segment goes into and comes out of the ground
// and over crests (the segment of each insertion is found in the line as it then is, so the marks,
// a `Bits_Pointer` of one bit per vertex, stay on their vertices), then the lift; for splines the
// marked vertices get flat tangents and those that are no extremum slope with their neighbours. A
// fitting ends when a pass inserts nothing, after 64 passes at most.
#pragma once

#include "base/GCollection.h"
#include "scene3d/module/Forward.h"

class LineInteraction
{
public:
    /// Which vertices a lift moves; other values act as every_vertex.
    enum Lift_From_Land
    {
        every_vertex = 0,
        /// those at or below the surface
        at_or_below = 1,
        /// those at or above the surface: a floating vertex comes down
        at_or_above = 2,
    };

    /// Sets the vertices the mode selects at height above the surface and
    /// marks them; vertices over no surface stay.
    static void lift_from_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line, double height,
                               Bits_Pointer& marks, int mode);
    static void lift_vertex_from_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                      double height, unsigned short index);
    /// True when a sample of a segment lies at or below the surface; with a
    /// list, every such segment is appended once, else the search stops at
    /// the first.
    static bool collision_with_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                    TGCollection<unsigned short>* collisions);
    /// Appends the line parameters at which the surface crosses the segment
    /// and where its crests lie under it.
    static void line_intersection_parameters_with_mesh(ProjectableMesh& mesh,
                                                       Abstract_BrokenLine3D& line,
                                                       unsigned short segment,
                                                       TGCollection<float>& parameters);
    static bool all_intersection_parameters(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                            TGCollection<unsigned short>& collisions,
                                            TGCollection<float>& parameters);
    /// Inserts vertices at the intersection parameters, marks them beside
    /// the marks already held, and lifts; true when vertices were inserted.
    static bool insert_new_vertex_and_lift(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                           TGCollection<unsigned short>& collisions,
                                           Bits_Pointer& marks, double height, int mode);
    static void adaptate_line_to_mesh(ProjectableMesh& mesh, Abstract_BrokenLine3D& line,
                                      double height);
    static void adaptate_spline_to_mesh(ProjectableMesh& mesh, HSpline& spline, double height);
    /// Marked vertices get flat tangents; those that are no extremum slope
    /// with their neighbours.
    static void Z_justifing_tangent(HSpline& spline, const Bits_Pointer& marks);

private:
    static void min_max_justifing_tangent(HSpline& spline, Bits_Pointer& extrema);
    static void adjust_between_min_max(HSpline& spline, const Bits_Pointer& extrema,
                                       const Bits_Pointer& marks);
};
