#include "plugins/Postfilter/BoxFilter.h"

#include "plugins/Postfilter/PostfilterModule.h"

#include "base/BaseStrings.h"
#include "base/pstream.h"
#include "render/Z_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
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
/// The kernel flat in the order the general sum applies it (from its last
/// entry), with its float total summed in the same order, so that the
/// division matches a per-pixel sum bit for bit.
struct FlatKernel
{
    explicit FlatKernel(const FMatrix& weights) : n(int(weights.getRows()))
    {
        values.reserve(size_t(n) * size_t(n));
        for (int i = n - 1; i >= 0; --i)
            for (int j = n - 1; j >= 0; --j)
            {
                values.push_back(weights[i][j]);
                total += weights[i][j];
            }
    }
    int n;
    std::vector<float> values;
    float total = 0.0f;
};

/// A kernel of one row of weights times one column (a box is one): the
/// picture is summed in two one-dimensional passes, a box's as exact
/// running sums of bytes, another's in floats. Such a sum differs
/// from the general kernel's float sum by less than `band` (in steps of
/// 1/255 of the mean); a pixel whose mean lies that close to a rounding
/// boundary takes the general sum, so the bytes are the general kernel's.
struct SeparableKernel
{
    std::vector<float> columns; ///< weight of the source i columns on
    std::vector<float> rows;    ///< weight of the source j rows on
    bool box = false;           ///< every weight the same
    double band = 0;
    /// A box's byte for each sum of its bytes, -1 where the general sum
    /// decides.
    std::vector<int> boxBytes;
};

constexpr double kFloatStep = 1.0 / (1 << 24);

/// The byte of a mean of `v` steps of 1/255, or -1 within `band` of a
/// rounding boundary.
int ByteOfMean(double v, double band)
{
    if (v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    const double t = v + 0.5;
    const int k = int(t);
    const double f = t - k;
    return f < band || 1.0 - f < band ? -1 : k;
}

/// The two passes of the kernel, when it has them and they can decide most
/// pixels.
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
        k.columns[size_t(i)] = float(weights[i][q] / 255.0);
    for (int j = 0; j < n; ++j)
        k.rows[size_t(j)] = float(weights[p][j] / pivot / double(total) * 255.0);
    double off = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            off += std::fabs(double(weights[i][q]) * (weights[p][j] / pivot) - weights[i][j]);
    if (off > 1e-6 * absSum)
        return false;
    // The general sum's error: a rounding per entry (a byte over 255), per
    // product and per addition over n^2 terms of at most |w| each, the
    // division, the scaling by 255 and the half added (below 256); the
    // passes' own: their weights' roundings and a rounding per product and
    // per addition over n terms twice; twice both.
    const double spread = absSum / std::fabs(double(total));
    const double terms = double(n) * n;
    k.band = 2.0 * (255.0 * spread * (2.0 * terms + 8.0) * kFloatStep + 256.0 * kFloatStep) +
             2.0 * 255.0 * spread * (2.0 * n + 8.0) * kFloatStep +
             2.0 * 255.0 * off / std::fabs(double(total)) + 1e-9 * spread;
    if (!(k.band < 0.25))
        return false;
    k.box = equal;
    if (equal)
    {
        const double scale = double(weights[0][0]) / double(total);
        k.boxBytes.resize(size_t(255 * terms) + 1);
        for (size_t sum = 0; sum < k.boxBytes.size(); ++sum)
            k.boxBytes[sum] = ByteOfMean(double(sum) * scale, k.band);
    }
    return true;
}

/// The source rows a convolution reads, n of them in turn: row j holds
/// source row y + j - half for output row y, entry e the pixel of column
/// e - half (zeros outside the picture), as floats of 1/255 or as bytes.
template <int C, class T> class Window
{
public:
    Window(const Z_Buffer& z, int n)
        : m_z(z), m_n(n), m_w(z.get_width()), m_h(z.get_height()), m_half(n / 2),
          m_rgb(z.get_format() == AbstractImage::RGB), m_entries(size_t(m_w + n)),
          m_storage(size_t(n), std::vector<T>(m_entries * C))
    {
        for (int j = 0; j < n; ++j)
            m_rows.push_back(m_storage[size_t(j)].data());
        for (int j = 0; j < n; ++j)
            load(j, j - m_half);
    }

    const T* row(int j) const { return m_rows[size_t(j)]; }
    /// To the next output row: the first row leaves, source row `next`
    /// enters last.
    void turn(int next)
    {
        std::rotate(m_rows.begin(), m_rows.begin() + 1, m_rows.end());
        load(m_n - 1, next);
    }

private:
    void load(int j, int source)
    {
        T* buffer = m_rows[size_t(j)];
        std::fill(buffer, buffer + m_entries * C, T(0));
        if (source < 0 || source >= m_h)
            return;
        T* at = buffer + size_t(m_half) * C;
        if (m_rgb)
        {
            // Blue, green and red bytes, in the window's order.
            const unsigned char* from = m_z.row_address(source);
            for (size_t e = 0; e < size_t(m_w) * C; ++e)
                at[e] = Entry(from[e]);
            return;
        }
        for (int x = 0; x < m_w; ++x, at += C)
        {
            const RGBA_Color c = m_z.get_rgba(x, source);
            at[0] = Entry(c.blue);
            at[1] = Entry(c.green);
            at[2] = Entry(c.red);
            if constexpr (C == 4)
                at[3] = Entry(c.alpha);
        }
    }
    static T Entry(unsigned char v)
    {
        if constexpr (std::is_same_v<T, float>)
            return v * ByteToUnit;
        else
            return v;
    }

    const Z_Buffer& m_z;
    const int m_n, m_w, m_h, m_half;
    const bool m_rgb;
    const size_t m_entries;
    std::vector<std::vector<T>> m_storage;
    std::vector<T*> m_rows;
};

/// An entry of 1/255 steps: what the window holds, or a byte made so.
inline float Unit(float e)
{
    return e;
}
inline float Unit(unsigned char e)
{
    return e * ByteToUnit;
}

/// The general kernel's bytes at column x of the present output row.
template <int C, class T>
void GeneralSum(const Window<C, T>& window, const FlatKernel& k, int x, unsigned char out[4])
{
    // One named sum a channel: they stay in registers.
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    const float* w = k.values.data();
    for (int i = k.n - 1; i >= 0; --i)
        for (int j = k.n - 1; j >= 0; --j, ++w)
        {
            const T* e = window.row(j) + size_t(x + i) * C;
            s0 += *w * Unit(e[0]);
            s1 += *w * Unit(e[1]);
            s2 += *w * Unit(e[2]);
            if constexpr (C == 4)
                s3 += *w * Unit(e[3]);
        }
    const float sum[4] = {s0, s1, s2, s3};
    if (k.total != 0.0f)
        for (int c = 0; c < C; ++c)
            out[c] = ToByte(sum[c] / k.total);
}

/// Writes one output row's bytes.
template <int C> class RowStore
{
public:
    explicit RowStore(Z_Buffer& z) : m_z(z), m_rgb(z.get_format() == AbstractImage::RGB) {}
    void start(int y)
    {
        m_y = y;
        m_row = m_rgb ? m_z.rgb_ptr(0, y) : nullptr;
    }
    void put(int x, const unsigned char out[4])
    {
        if (m_row)
            m_row[x] = RGB_Color(out[2], out[1], out[0]);
        else
            m_z.set_pixel(x, m_y, RGBA_Color(out[2], out[1], out[0], out[3]));
    }

private:
    Z_Buffer& m_z;
    const bool m_rgb;
    int m_y = 0;
    RGB_Color* m_row = nullptr;
};

/// The convolution with C channels per entry (3 for pictures without alpha,
/// whose alpha reads 0 and is not stored), pixel by pixel.
template <int C> void Convolve(Z_Buffer& z, const FlatKernel& k)
{
    Window<C, float> window(z, k.n);
    RowStore<C> store(z);
    for (int y = 0; y < z.get_height(); ++y)
    {
        store.start(y);
        for (int x = 0; x < z.get_width(); ++x)
        {
            unsigned char out[4] = {0, 0, 0, 0};
            GeneralSum(window, k, x, out);
            store.put(x, out);
        }
        if (k.n > 0)
            window.turn(y + k.n - k.n / 2);
    }
}

/// The same bytes by the two passes: the sums of each window row across
/// (n of them, one a window row), then down the columns.
template <int C> class SeparableConvolution
{
public:
    SeparableConvolution(Z_Buffer& z, const FlatKernel& flat, const SeparableKernel& k)
        : m_z(z), m_flat(flat), m_k(k), m_n(flat.n), m_w(z.get_width()), m_window(z, m_n),
          m_across(k.box ? 0 : size_t(m_n), std::vector<float>(size_t(m_w) * C)),
          m_boxAcross(k.box ? size_t(m_n) : 0, std::vector<int>(size_t(m_w) * C)),
          m_boxDown(k.box ? size_t(m_w) * C : 0, 0), m_down(k.box ? 0 : size_t(m_w) * C, 0.0f)
    {
        for (int j = 0; j < m_n; ++j)
            enter(j);
    }

    void run()
    {
        const int H = m_z.get_height();
        RowStore<C> store(m_z);
        // A box whose every sum has its byte, on a picture of three bytes a
        // pixel in the window's order, has its rows' bytes looked up whole.
        const bool wholeRows =
            C == 3 && m_k.box && m_z.get_format() == AbstractImage::RGB &&
            std::find(m_k.boxBytes.begin(), m_k.boxBytes.end(), -1) == m_k.boxBytes.end();
        for (int y = 0; y < H; ++y)
        {
            store.start(y);
            down();
            if (wholeRows)
            {
                auto* to = reinterpret_cast<unsigned char*>(m_z.rgb_ptr(0, y));
                const int* bytes = m_k.boxBytes.data();
                for (size_t e = 0; e < m_boxDown.size(); ++e)
                    to[e] = static_cast<unsigned char>(bytes[m_boxDown[e]]);
            }
            else
                for (int x = 0; x < m_w; ++x)
                {
                    unsigned char out[4] = {0, 0, 0, 0};
                    if (!decide(x, out))
                        GeneralSum(m_window, m_flat, x, out);
                    store.put(x, out);
                }
            m_window.turn(y + m_n - m_n / 2);
            if (m_k.box)
            {
                std::rotate(m_boxAcross.begin(), m_boxAcross.begin() + 1, m_boxAcross.end());
                for (size_t e = 0; e < m_boxDown.size(); ++e)
                    m_boxDown[e] -= m_boxAcross.back()[e];
            }
            else
                std::rotate(m_across.begin(), m_across.begin() + 1, m_across.end());
            enter(m_n - 1);
        }
    }

private:
    /// The sums across window row j (a box's running sums of n bytes, its
    /// column sums taking them in).
    void enter(int j)
    {
        const unsigned char* e = m_window.row(j);
        if (m_k.box)
        {
            int* out = m_boxAcross[size_t(j)].data();
            const size_t entries = size_t(m_w) * C;
            if (m_n == 3)
                SumsOf<3>(e, out, entries);
            else if (m_n == 5)
                SumsOf<5>(e, out, entries);
            else
            {
                int run[C] = {};
                for (int i = 0; i < m_n - 1; ++i)
                    for (int c = 0; c < C; ++c)
                        run[c] += e[size_t(i) * C + size_t(c)];
                for (int x = 0; x < m_w; ++x)
                    for (int c = 0; c < C; ++c)
                    {
                        const size_t at = size_t(x) * C + size_t(c);
                        run[c] += e[at + size_t(m_n - 1) * C];
                        out[at] = run[c];
                        run[c] -= e[at];
                    }
            }
            for (size_t at = 0; at < entries; ++at)
                m_boxDown[at] += out[at];
            return;
        }
        float* out = m_across[size_t(j)].data();
        const size_t entries = size_t(m_w) * C;
        std::fill(out, out + entries, 0.0f);
        for (int i = 0; i < m_n; ++i)
        {
            const float a = m_k.columns[size_t(i)];
            const unsigned char* from = e + size_t(i) * C;
            for (size_t at = 0; at < entries; ++at)
                out[at] += a * from[at];
        }
    }

    /// A small box's sums of N bytes across, each summed apart (the same
    /// integers as running sums, in a loop the compiler packs).
    template <int N> static void SumsOf(const unsigned char* e, int* out, size_t entries)
    {
        for (size_t at = 0; at < entries; ++at)
        {
            int sum = 0;
            for (int i = 0; i < N; ++i)
                sum += e[at + size_t(i) * C];
            out[at] = sum;
        }
    }

    /// The sums down the window's columns of the row sums (a box keeps
    /// its own).
    void down()
    {
        if (m_k.box)
            return;
        std::fill(m_down.begin(), m_down.end(), 0.0f);
        for (int j = 0; j < m_n; ++j)
        {
            const float b = m_k.rows[size_t(j)];
            const float* from = m_across[size_t(j)].data();
            for (size_t at = 0; at < m_down.size(); ++at)
                m_down[at] += b * from[at];
        }
    }

    /// The bytes of column x from the passes; false when a channel's mean
    /// lies too near a rounding boundary to tell.
    bool decide(int x, unsigned char out[4]) const
    {
        for (int c = 0; c < C; ++c)
        {
            const size_t at = size_t(x) * C + size_t(c);
            int byte;
            if (m_k.box)
                byte = m_k.boxBytes[size_t(m_boxDown[at])];
            else
                byte = ByteOfMean(m_down[at], m_k.band);
            if (byte < 0)
                return false;
            out[c] = static_cast<unsigned char>(byte);
        }
        return true;
    }

    Z_Buffer& m_z;
    const FlatKernel& m_flat;
    const SeparableKernel& m_k;
    const int m_n, m_w;
    Window<C, unsigned char> m_window;
    std::vector<std::vector<float>> m_across;
    std::vector<std::vector<int>> m_boxAcross;
    std::vector<int> m_boxDown;
    std::vector<float> m_down;
};

template <int C> void Filter(Z_Buffer& z, const FMatrix& weights)
{
    // Any screen copy of the picture is dropped once, before direct writes.
    z.get_pixels_address();
    const FlatKernel flat(weights);
    SeparableKernel passes;
    if (FindSeparable(weights, flat.total, passes))
        SeparableConvolution<C>(z, flat, passes).run();
    else
        Convolve<C>(z, flat);
}
} // namespace

void BoxFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    if (z.get_width() <= 0 || z.get_height() <= 0)
        return;
    if (z.get_format() == AbstractImage::RGB)
        Filter<3>(z, m_weights);
    else
        Filter<4>(z, m_weights);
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
