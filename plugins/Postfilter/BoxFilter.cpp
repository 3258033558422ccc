#include "BoxFilter.h"

#include "PostfilterModule.h"

#include "base/BaseStrings.h"
#include "base/pstream.h"
#include "render/Z_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(BoxFilter, GRenderingFilter, &g_hPostfilterModule)
G_IMPLEMENT_META(ReducingVideoFlickeringFilter, BoxFilter, &g_hPostfilterModule)

namespace
{
constexpr float ByteToUnit = 1.0f / 255.0f;

/// 0 for v not above 0, 255 from 1 on, else v * 255 rounded.
unsigned char ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<unsigned char>(v * 255.0f + 0.5f);
}
} // namespace

BoxFilter::BoxFilter() : GRenderingFilter(NormalClass) {}

BoxFilter::~BoxFilter() = default;

void BoxFilter::set_size(int n)
{
    m_weights.resize(n, n, false);
    m_weights.zero();
}

namespace
{
/// A kernel of one row of weights times one column (a box is one): the
/// picture is summed in two one-dimensional passes in double precision,
/// where a box's running sums are exact. Such a sum differs from the
/// general kernel's float sum by less than `band` (in steps of 1/255 of the
/// mean); a pixel whose mean lies that close to a rounding boundary takes
/// the general sum, so the bytes are those of the general kernel.
struct SeparableKernel
{
    std::vector<double> columns; ///< weight of the source i columns on
    std::vector<double> rows;    ///< weight of the source j rows on
    bool box = false;            ///< every weight the same
    double scale = 0;            ///< a box's weight over the total
    double band = 0;
};

constexpr double kFloatStep = 1.0 / (1 << 24);

/// The two passes of the n x n kernel with float total `total`, when it has
/// them and they can decide most pixels.
bool FindSeparable(const FMatrix& weights, float total, SeparableKernel& k)
{
    const int n = int(weights.getRows());
    if (n < 2 || !(std::fabs(total) > 0.0f) || !std::isfinite(total))
        return false;
    int p = 0, q = 0;
    double absSum = 0;
    bool equal = true;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const float w = weights[i][j];
            if (!std::isfinite(w) || (w != 0.0f && std::fabs(w) < FLT_MIN * 256.0f))
                return false;
            absSum += std::fabs(double(w));
            equal = equal && w == weights[0][0];
            if (std::fabs(w) > std::fabs(weights[p][q]))
                p = i, q = j;
        }
    const double pivot = weights[p][q];
    if (pivot == 0.0)
        return false;
    k.columns.assign(size_t(n), 0.0);
    k.rows.assign(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        k.columns[size_t(i)] = weights[i][q];
    for (int j = 0; j < n; ++j)
        k.rows[size_t(j)] = weights[p][j] / pivot;
    double off = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            off += std::fabs(k.columns[size_t(i)] * k.rows[size_t(j)] - weights[i][j]);
    if (off > 1e-6 * absSum)
        return false;
    k.box = equal;
    k.scale = double(weights[0][0]) / double(total);
    // The general sum's error: a rounding per product and per addition over
    // n^2 terms of at most |w| each, the division, the scaling by 255 and
    // the half added (below 256); twice that, and the passes' own error.
    const double spread = absSum / std::fabs(double(total));
    const double terms = double(n) * n;
    k.band = 2.0 * (255.0 * spread * (terms + 4.0) * kFloatStep + 256.0 * kFloatStep) +
             2.0 * 255.0 * off / std::fabs(double(total)) + 1e-9 * spread;
    return k.band < 0.25;
}

/// The convolution with C channels per entry (3 for pictures without alpha,
/// whose alpha reads 0 and is not stored).
template <int C> class Convolution
{
public:
    Convolution(Z_Buffer& z, const FMatrix& weights)
        : m_z(z), m_n(int(weights.getRows())), m_w(z.get_width()), m_h(z.get_height()),
          m_half(m_n / 2), m_rgb(z.get_format() == AbstractImage::RGB), m_entries(size_t(m_w + m_n))
    {
        // Any screen copy of the picture is dropped once, before direct writes.
        z.get_pixels_address();
        m_storage.assign(size_t(m_n), std::vector<float>(m_entries * C));
        for (int j = 0; j < m_n; ++j)
            m_window.push_back(m_storage[size_t(j)].data());
        // The kernel, flat in the order it is applied, and its sum (in the
        // same order, so the division matches a per-pixel sum bit for bit).
        m_kernel.reserve(size_t(m_n) * size_t(m_n));
        for (int i = m_n - 1; i >= 0; --i)
            for (int j = m_n - 1; j >= 0; --j)
            {
                m_kernel.push_back(weights[i][j]);
                m_total += weights[i][j];
            }
        m_separable = FindSeparable(weights, m_total, m_passes);
    }

    void run()
    {
        for (int j = 0; j < m_n; ++j)
            load(j, j - m_half);
        if (m_separable)
            startPasses();
        for (int y = 0; y < m_h; ++y)
        {
            for (int x = 0; x < m_w; ++x)
            {
                unsigned char out[4] = {0, 0, 0, 0};
                if (!m_separable || !decide(x, out))
                    general(x, out);
                store(x, y, out);
            }
            if (m_n > 0)
            {
                std::rotate(m_window.begin(), m_window.begin() + 1, m_window.end());
                if (m_separable)
                    leavePasses();
                load(m_n - 1, y + m_n - m_half);
                if (m_separable)
                    enterPasses();
            }
        }
    }

private:
    /// Window row j holds source row `row` (zeros outside the picture),
    /// entry e the pixel of column e - half.
    void load(int j, int row)
    {
        float* buffer = m_window[size_t(j)];
        std::fill(buffer, buffer + m_entries * C, 0.0f);
        if (row < 0 || row >= m_h)
            return;
        float* at = buffer + size_t(m_half) * C;
        for (int x = 0; x < m_w; ++x, at += C)
        {
            const RGBA_Color c =
                m_rgb ? RGBA_Color(m_z.get_rgb_direct(x, row)) : m_z.get_rgba(x, row);
            at[0] = c.blue * ByteToUnit;
            at[1] = c.green * ByteToUnit;
            at[2] = c.red * ByteToUnit;
            if constexpr (C == 4)
                at[3] = c.alpha * ByteToUnit;
        }
    }

    /// The general kernel at column x of the present output row.
    void general(int x, unsigned char out[4]) const
    {
        // One named sum a channel: they stay in registers.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        const float* w = m_kernel.data();
        for (int i = m_n - 1; i >= 0; --i)
            for (int j = m_n - 1; j >= 0; --j, ++w)
            {
                const float* e = m_window[size_t(j)] + size_t(x + i) * C;
                s0 += *w * e[0];
                s1 += *w * e[1];
                s2 += *w * e[2];
                if constexpr (C == 4)
                    s3 += *w * e[3];
            }
        const float sum[4] = {s0, s1, s2, s3};
        if (m_total != 0.0f)
            for (int c = 0; c < C; ++c)
                out[c] = ToByte(sum[c] / m_total);
    }

    void store(int x, int y, const unsigned char out[4])
    {
        if (m_rgb)
            m_z.set_rgb_direct(x, y, RGB_Color(out[2], out[1], out[0]));
        else
            m_z.set_pixel(x, y, RGBA_Color(out[2], out[1], out[0], out[3]));
    }

    // ---- the two passes ----

    /// The horizontal pass of window row j into its row of sums: a box's
    /// plain sums of n entries, else the columns' weights.
    void rowPass(int j)
    {
        const float* e = m_window[size_t(j)];
        double* out = m_rowSums[size_t(j)].data();
        if (m_passes.box)
        {
            double run[C] = {};
            for (int i = 0; i < m_n - 1; ++i)
                for (int c = 0; c < C; ++c)
                    run[c] += e[size_t(i) * C + size_t(c)];
            for (int x = 0; x < m_w; ++x)
                for (int c = 0; c < C; ++c)
                {
                    run[c] += e[size_t(x + m_n - 1) * C + size_t(c)];
                    out[size_t(x) * C + size_t(c)] = run[c];
                    run[c] -= e[size_t(x) * C + size_t(c)];
                }
            return;
        }
        for (int x = 0; x < m_w; ++x)
            for (int c = 0; c < C; ++c)
            {
                double s = 0;
                for (int i = 0; i < m_n; ++i)
                    s += m_passes.columns[size_t(i)] * e[size_t(x + i) * C + size_t(c)];
                out[size_t(x) * C + size_t(c)] = s;
            }
    }

    void startPasses()
    {
        m_rowSums.assign(size_t(m_n), std::vector<double>(size_t(m_w) * C));
        m_columnSums.assign(size_t(m_w) * C, 0.0);
        for (int j = 0; j < m_n; ++j)
        {
            rowPass(j);
            if (m_passes.box)
                for (size_t k = 0; k < m_columnSums.size(); ++k)
                    m_columnSums[k] += m_rowSums[size_t(j)][k];
        }
    }

    /// After the window turned: its last row of sums leaves (a box's
    /// column sums drop it), to be made again for the row that enters.
    void leavePasses()
    {
        std::rotate(m_rowSums.begin(), m_rowSums.begin() + 1, m_rowSums.end());
        if (m_passes.box)
            for (size_t k = 0; k < m_columnSums.size(); ++k)
                m_columnSums[k] -= m_rowSums.back()[k];
    }

    void enterPasses()
    {
        rowPass(m_n - 1);
        if (m_passes.box)
            for (size_t k = 0; k < m_columnSums.size(); ++k)
                m_columnSums[k] += m_rowSums.back()[k];
    }

    /// The bytes of column x from the passes; false when a channel's mean
    /// lies too near a rounding boundary to tell.
    bool decide(int x, unsigned char out[4]) const
    {
        for (int c = 0; c < C; ++c)
        {
            const size_t k = size_t(x) * C + size_t(c);
            double mean;
            if (m_passes.box)
                mean = m_columnSums[k] * m_passes.scale;
            else
            {
                double s = 0;
                for (int j = 0; j < m_n; ++j)
                    s += m_passes.rows[size_t(j)] * m_rowSums[size_t(j)][k];
                mean = s / double(m_total);
            }
            const double v = mean * 255.0;
            if (v <= 0.0)
                out[c] = 0;
            else if (v >= 255.0)
                out[c] = 255;
            else
            {
                const double t = v + 0.5;
                if (std::fabs(t - std::nearbyint(t)) < m_passes.band)
                    return false;
                out[c] = static_cast<unsigned char>(t);
            }
        }
        return true;
    }

    Z_Buffer& m_z;
    const int m_n, m_w, m_h, m_half;
    const bool m_rgb;
    const size_t m_entries;
    std::vector<std::vector<float>> m_storage;
    std::vector<float*> m_window;
    std::vector<float> m_kernel;
    float m_total = 0.0f;
    bool m_separable = false;
    SeparableKernel m_passes;
    std::vector<std::vector<double>> m_rowSums;
    std::vector<double> m_columnSums;
};
} // namespace

void BoxFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    if (z.get_width() <= 0 || z.get_height() <= 0)
        return;
    if (z.get_format() == AbstractImage::RGB)
        Convolution<3>(z, m_weights).run();
    else
        Convolution<4>(z, m_weights).run();
}

void BoxFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    m_weights.write_matrix(os);
}

void BoxFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    FMatrix kernel;
    kernel.read_matrix(is);
    if (kernel.getRows() != kernel.getCols())
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_weights = kernel;
}

// ---- video flicker -------------------------------------------------------------------------

ReducingVideoFlickeringFilter::ReducingVideoFlickeringFilter()
{
    set_size(3);
    set_weight(1, 0, 0.25f);
    set_weight(1, 1, 0.5f);
    set_weight(1, 2, 0.25f);
}

ReducingVideoFlickeringFilter::~ReducingVideoFlickeringFilter() = default;

void ReducingVideoFlickeringFilter::postprocess(Z_Buffer& z, const RFilterInfo& info)
{
    if (EnvironMapShader::Busy)
        return;
    BoxFilter::postprocess(z, info);
}

void ReducingVideoFlickeringFilter::write(opstream& os)
{
    os.writeByte(0);
    BoxFilter::write(os);
}

void ReducingVideoFlickeringFilter::read(ipstream& is)
{
    is.readByte();
    BoxFilter::read(is);
}
