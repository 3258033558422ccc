// Arc-length splines of the water plug-in: an ordered list of 3-D control
// points (CommonSpline), the polyline through them (LinearSpline) and a
// tension-controlled Hermite spline through them (CubicSpline). A point is
// addressed by one parameter x in [0, 1], the fraction of the total arc
// length from the first point. A river keeps its two shores as cubic
// splines and a boat wake its path, so the classes are exported for other
// plug-ins to build and stream.
//
// Points are edited with set_point and remove_point; coefficients must run
// before evaluation (every read ends with it). Evaluation where x falls in
// no segment (past the end, fewer than two points) returns gNoPoint.
#pragma once

#include "base/GObject.h"
#include "base/TGVector.h"
#include "math/Vector3D.h"

#include <vector>

/// The largest single-precision value, held as double: each component of
/// the "no point" answer of curve and river queries.
inline constexpr double kNoPointComponent = 3.4028234663852886e+38;
/// What curve and river queries return instead of failing; callers compare
/// against it.
inline constexpr Vector3D gNoPoint{kNoPointComponent, kNoPointComponent, kNoPointComponent};

class CommonSpline : public GStreamable
{
public:
    CommonSpline();
    ~CommonSpline() override;

    /// Inserts p before the point at index (later points move up); at or
    /// past the end p lands at index and the count becomes index + 1. A
    /// negative index throws TGVector_IndexOutOfRange_Exception. Nothing is
    /// recomputed.
    virtual void set_point(int index, const Vector3D& p);
    /// Removes the point at index; later points move down.
    virtual void remove_point(int index);

    int get_number_points() const { return int(m_points.getCount()); }
    Vector3D& get_point(int index) { return m_points[index]; }
    const Vector3D& get_point(int index) const { return m_points[index]; }
    /// Drops all points.
    void empty() { m_points.clear(); }

    /// Version byte 0, the point count (32 bits), the points (three doubles
    /// each). Reading refuses a count the stream cannot hold and leaves the
    /// points as they were when it fails.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    TGVector<Vector3D> m_points{4};
};

class LinearSpline : public CommonSpline
{
public:
    LinearSpline();
    ~LinearSpline() override;

    /// Recomputes the cumulative lengths; nothing with fewer than 2 points.
    virtual void coefficients();
    /// The point at x (hint: the segment used last, replaced by the one used
    /// now), or gNoPoint.
    virtual Vector3D interpolate(double x, int& hint);
    /// Inserts the curve's point at x as a new control point before the end
    /// of its segment, recomputes, and returns it; gNoPoint (and no change)
    /// when x lies in no segment.
    virtual Vector3D assign_point(double x);
    /// The segment k with L[k-1] <= x * length < L[k]; the last one at x = 1;
    /// 0 when there is none. The hint's neighbourhood is tried first.
    virtual int interval(double x, int hint) const;

    double get_length(double x) const { return x * m_length; }
    /// The length up to point i; 0 without lengths.
    double get_length_at(int i) const;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    virtual void allocate_arrays(int n);
    /// Lengths are usable only when computed for the current point count.
    bool has_lengths() const;

    double m_length = 0.0;
    std::vector<double> m_L;
};

class CubicSpline : public LinearSpline
{
public:
    /// The default tension halves the node tangents.
    static constexpr double kDefaultTension = 2.0;

    CubicSpline();
    ~CubicSpline() override;

    void coefficients() override;
    Vector3D interpolate(double x, int& hint) override;
    /// The derivative at x (not normalised), or gNoPoint.
    virtual Vector3D tangent(double x, int& hint);
    /// The normalised negative second derivative at x, or gNoPoint.
    virtual Vector3D normal(double x);
    /// tangent x normal, normalised, or gNoPoint.
    virtual Vector3D binormal(double x);

    double get_tension() const { return m_tension; }
    /// Stored only; takes effect at the next coefficients. A tension that is
    /// zero or not finite is refused with GLibraryException.
    void set_tension(double tension);
    void set_bound_cond(const Vector3D& start, const Vector3D& end, bool use);
    /// The segment k of x and its local parameter t (hint as for
    /// interpolate); false when x lies in no segment.
    bool segment_at(double x, int& hint, int& k, double& t) const;

    /// Version byte 1, the linear part, tension, boundary flag (32 bits),
    /// start and end tangents. Version 0 carries only the tension. A hostile
    /// record is refused and the spline keeps what it had.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void allocate_arrays(int n) override;
    virtual void boundary_conditions(int n);
    /// Arc length of segment k from t = 0 to t = x (Simpson's rule).
    double copmute_length(int k, float x) const;
    /// The speed |P'(t)| of segment k.
    double Func(int k, double t) const;
    /// The local t of segment k whose arc fraction matches global x.
    double get_natural_parameter(int k, double x) const;

private:
    Vector3D second_derivative(int k, double t) const;

    double m_tension = kDefaultTension;
    bool m_bound = false;
    Vector3D m_startTangent;
    Vector3D m_endTangent;
    std::vector<Vector3D> m_D, m_b, m_c, m_d, m_delta;
    std::vector<double> m_gamma;
};
