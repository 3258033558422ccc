// SimpleSpline: a persistent one-dimensional cubic spline y(x) through a
// short list of points with ascending x, with zero slope at both ends and a
// tension that flattens its curvature. A class-wide call-back list hears of
// every point added or removed.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"

class SimpleSpline : public GStreamable
{
public:
    /// Two points, tension 2, spacing factor 0.001; the arrays come with
    /// set_points_num or read.
    SimpleSpline();
    /// n points (0, 0) ... to be set with set_point.
    explicit SimpleSpline(int n);
    /// Copies are deep.
    SimpleSpline(const SimpleSpline& other);
    SimpleSpline& operator=(const SimpleSpline& other);
    ~SimpleSpline() override;

    /// New arrays of n points when n differs from the count (or there are
    /// none yet); a negative n throws GLibraryException.
    void set_points_num(int n);
    int get_points_num() const { return m_n; }
    /// Point i when 0 <= i < n; no recomputation (call coeff).
    void set_point(int i, double x, double y);
    void get_point(int i, double& x, double& y) const;
    void set_tension(double tension) { m_tension = tension; }
    double get_tension() const { return m_tension; }

    /// Recomputes the curvature coefficients from the points.
    void coeff();
    /// The value at x, or the largest float outside [x0, x(n-1)]; hint is
    /// the interval used last time (0 at first) and takes the one used now.
    double get(double x, int& hint) const;
    /// k with x(k-1) <= x < x(k); n - 1 at the last point; 0 outside.
    int interval(double x, int hint) const;

    /// Adds a point in x order (nothing when it lies too close to another),
    /// recomputes, and calls the call-backs with spline_changed and this
    /// spline.
    void add_point(double x, double y);
    /// Removes point i (nothing with fewer than 3 points), recomputes and
    /// calls the call-backs.
    void remove_point(int i);

    /// Reasons of the splines' class-wide call-backs; the argument is the
    /// spline.
    enum Reason
    {
        spline_changed = 0, ///< a point was added or removed
    };

    G_DECLARE_CLASS_CALLBACKS()

    /// Version byte 0, n (32 bits), the points (x, y doubles), tension,
    /// spacing factor. Reading refuses counts beyond the data.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    bool can_add(double x) const;
    void allocate();
    void deallocate();

private:
    int m_n = 2;
    double m_tension = 2.0;
    double m_spacing = 0.001;
    double* m_x = nullptr;
    double* m_y = nullptr;
    double* m_m = nullptr;
    double* m_alpha = nullptr;
    double* m_beta = nullptr;
};
