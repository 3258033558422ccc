// MeshBuilder: where the columns of a river mesh meet its two shores. Each
// shore's spline is sampled in parameter space so that along a bend the
// outer shore takes longer steps and the inner one shorter steps, which
// keeps the columns roughly square to the flow; the steps are then
// smoothed. The river builds one on its stack for each mesh build.
//
// `MeshBuilder`, the sampling of the two shores that lengthens the outer shore's steps in a bend
// and smooths them (a parameter within 1e-9 of 1 counts as 1, so no shore end is lost to rounding).
#pragma once

#include "base/TGVector.h"

class LinearSpline;
class Vector3D;

class MeshBuilder
{
public:
    /// Samples both shores with n wanted samples along a shore; size is a
    /// length of the river that scales the response to turns. With n <= 1,
    /// or a shore that cannot be evaluated, the lists stay empty.
    MeshBuilder(LinearSpline& left, LinearSpline& right, int n, double size);

    /// Parameter i of the left (right) shore: 0 before the list, 1 past it.
    double left_param(int i) const { return param(left_params, i); }
    double right_param(int i) const { return param(right_params, i); }
    /// The smaller of the two list lengths: the number of columns.
    int count() const { return m_count; }
    /// The lengths of the two lists before the smaller one sets the count.
    int left_count() const { return int(left_params.getCount()); }
    int right_count() const { return int(right_params.getCount()); }

private:
    static double param(const TGVector<double>& list, int i);
    /// Fills work with the sampling of one shore with sign sigma and moves
    /// it into out.
    void sample(LinearSpline& shore, double sigma, TGVector<double>& out);

    const int m_n;
    const double m_size;
    TGVector<double> left_params;
    TGVector<double> right_params;
    TGVector<double> work;
    int m_count = 0;
};

/// The signed turn of A, B, C in the horizontal plane: for a turn of less
/// than a right angle, the signed curvature of the circle through them,
/// times sigma; 0 when two consecutive points coincide.
double SignedTurn(const Vector3D& a, const Vector3D& b, const Vector3D& c, double sigma);
