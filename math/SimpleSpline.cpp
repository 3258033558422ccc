#include "math/SimpleSpline.h"

#include "math/MathModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
const double kLargestFloat = 3.4028234663852886e+38;

} // namespace

G_IMPLEMENT_META(SimpleSpline, GStreamable, &g_hMathModule)

SimpleSpline::SimpleSpline() = default;

SimpleSpline::SimpleSpline(int n)
{
    set_points_num(n);
}

SimpleSpline::SimpleSpline(const SimpleSpline& other)
    : GStreamable(other), m_n(other.m_n), m_tension(other.m_tension), m_spacing(other.m_spacing)
{
    if (other.m_x)
    {
        allocate();
        std::copy(other.m_x, other.m_x + m_n, m_x);
        std::copy(other.m_y, other.m_y + m_n, m_y);
        std::copy(other.m_m, other.m_m + m_n, m_m);
    }
}

SimpleSpline& SimpleSpline::operator=(const SimpleSpline& other)
{
    if (this != &other)
    {
        SimpleSpline copy(other);
        GStreamable::operator=(other);
        std::swap(m_n, copy.m_n);
        std::swap(m_tension, copy.m_tension);
        std::swap(m_spacing, copy.m_spacing);
        std::swap(m_x, copy.m_x);
        std::swap(m_y, copy.m_y);
        std::swap(m_m, copy.m_m);
        std::swap(m_alpha, copy.m_alpha);
        std::swap(m_beta, copy.m_beta);
    }
    return *this;
}

SimpleSpline::~SimpleSpline()
{
    deallocate();
}

void SimpleSpline::allocate()
{
    deallocate();
    size_t n = size_t(std::max(m_n, 0)) + 1;
    m_x = new double[n]();
    m_y = new double[n]();
    m_m = new double[n]();
    m_alpha = new double[n]();
    m_beta = new double[n]();
}

void SimpleSpline::deallocate()
{
    delete[] m_x;
    delete[] m_y;
    delete[] m_m;
    delete[] m_alpha;
    delete[] m_beta;
    m_x = m_y = m_m = m_alpha = m_beta = nullptr;
}

void SimpleSpline::set_points_num(int n)
{
    if (n < 0)
        throw GLibraryException("A spline cannot have a negative number of points");
    if (n == m_n && m_x)
        return;
    m_n = n;
    allocate();
}

void SimpleSpline::set_point(int i, double x, double y)
{
    if (m_x && i >= 0 && i < m_n)
    {
        m_x[i] = x;
        m_y[i] = y;
    }
}

void SimpleSpline::get_point(int i, double& x, double& y) const
{
    if (m_x && i >= 0 && i < m_n)
    {
        x = m_x[i];
        y = m_y[i];
    }
}

void SimpleSpline::coeff()
{
    int n = m_n;
    if (!m_x || n < 2)
    {
        if (m_m && n > 0)
            std::fill(m_m, m_m + n, 0.0);
        return;
    }
    const double* x = m_x;
    const double* y = m_y;
    auto h = [x](int i) { return x[i + 1] - x[i]; };
    // Row i: lower d, diagonal c, upper a, right side b.
    auto row = [&](int i, double& d, double& c, double& a, double& b)
    {
        if (i == 0)
        {
            d = 0.0;
            c = 2.0 * h(0);
            a = h(0);
            b = (y[1] - y[0]) / h(0);
        }
        else
        {
            d = h(i - 1);
            c = 2.0 * (h(i - 1) + h(i));
            a = h(i);
            b = (y[i + 1] - y[i]) / h(i) - (y[i] - y[i - 1]) / h(i - 1);
        }
    };
    m_alpha[0] = m_beta[0] = 0.0;
    for (int i = 1; i < n; ++i)
    {
        double d, c, a, b;
        row(i - 1, d, c, a, b);
        double e = c + d * m_alpha[i - 1];
        m_alpha[i] = -a / e;
        m_beta[i] = (b - d * m_beta[i - 1]) / e;
    }
    double hl = x[n - 1] - x[n - 2];
    m_m[n - 1] =
        (-(y[n - 1] - y[n - 2]) / hl - hl * m_beta[n - 1]) / (hl * m_alpha[n - 1] + 2.0 * hl);
    for (int i = n - 1; i >= 1; --i)
        m_m[i - 1] = m_alpha[i] * m_m[i] + m_beta[i];
}

int SimpleSpline::interval(double x, int hint) const
{
    int n = m_n;
    if (!m_x || n < 2)
        return 0;
    const double* p = m_x;
    if (x == p[n - 1] || std::isnan(x))
        return n - 1;
    if (hint >= 1 && hint <= n - 1)
    {
        if (p[hint - 1] <= x && x < p[hint])
            return hint;
        if (hint + 1 < n && p[hint] <= x && x < p[hint + 1])
            return hint + 1;
        if (hint >= 2 && p[hint - 2] <= x && x < p[hint - 1])
            return hint - 1;
    }
    if (x < p[0] || x > p[n - 1])
        return 0;
    for (int k = 1; k < n; ++k)
        if (p[k - 1] <= x && x < p[k])
            return k;
    return 0;
}

double SimpleSpline::get(double x, int& hint) const
{
    int k = interval(x, hint);
    if (k == 0)
        return kLargestFloat;
    hint = k;
    double delta = m_x[k] - m_x[k - 1];
    double t = (x - m_x[k - 1]) / delta;
    double c = 1.0 - t;
    return delta * delta * (c * (c * c - 1.0) * m_m[k - 1] + t * (t * t - 1.0) * m_m[k]) /
               m_tension +
           c * m_y[k - 1] + t * m_y[k];
}

bool SimpleSpline::can_add(double x) const
{
    if (m_n < 2 || !m_x)
        return true;
    double gap = (m_x[m_n - 1] - m_x[0]) * m_spacing;
    for (int i = 0; i < m_n; ++i)
        if (!(std::fabs(x - m_x[i]) >= gap))
            return false;
    return true;
}

void SimpleSpline::add_point(double x, double y)
{
    if (std::isnan(x) || !can_add(x))
        return;
    int n = m_x ? m_n : 0;
    // The new point goes before the first point beyond it, so that the
    // abscissas stay ascending also for a point outside the range.
    int k = 0;
    while (k < n && m_x[k] < x)
        ++k;
    SimpleSpline grown(n + 1);
    for (int i = 0; i < k; ++i)
        grown.set_point(i, m_x[i], m_y[i]);
    grown.set_point(k, x, y);
    for (int i = k; i < n; ++i)
        grown.set_point(i + 1, m_x[i], m_y[i]);
    std::swap(m_n, grown.m_n);
    std::swap(m_x, grown.m_x);
    std::swap(m_y, grown.m_y);
    std::swap(m_m, grown.m_m);
    std::swap(m_alpha, grown.m_alpha);
    std::swap(m_beta, grown.m_beta);
    coeff();
    EvokeCallback(spline_changed, this);
}

void SimpleSpline::remove_point(int i)
{
    if (!m_x || m_n < 3 || i < 0 || i >= m_n)
        return;
    std::copy(m_x + i + 1, m_x + m_n, m_x + i);
    std::copy(m_y + i + 1, m_y + m_n, m_y + i);
    --m_n;
    coeff();
    EvokeCallback(spline_changed, this);
}

G_IMPLEMENT_CLASS_CALLBACKS(SimpleSpline)

void SimpleSpline::write(opstream& os)
{
    int n = m_x ? m_n : 0;
    os.writeByte(0);
    os.writeDWord(uint32_t(n));
    for (int i = 0; i < n; ++i)
        os << m_x[i] << m_y[i];
    os << m_tension << m_spacing;
}

void SimpleSpline::read(ipstream& is)
{
    is.readByte(); // version, not checked
    uint32_t n = is.readDWord();
    is.check();
    if (n > 0x7FFFFFFFu)
        throw InvalidPStream_Exception(
            mrv::FieldError("A spline", "point count", int32_t(n), "is negative"));
    is.checkCount(n, 16);
    SimpleSpline r(static_cast<int>(n));
    for (int i = 0; i < int(n); ++i)
    {
        double x = 0, y = 0;
        is >> x >> y;
        r.set_point(i, x, y);
    }
    is >> r.m_tension >> r.m_spacing;
    is.check();
    r.coeff();
    std::swap(m_n, r.m_n);
    std::swap(m_tension, r.m_tension);
    std::swap(m_spacing, r.m_spacing);
    std::swap(m_x, r.m_x);
    std::swap(m_y, r.m_y);
    std::swap(m_m, r.m_m);
    std::swap(m_alpha, r.m_alpha);
    std::swap(m_beta, r.m_beta);
}
