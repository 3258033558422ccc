#include "BoxFilter.h"

#include "PostfilterModule.h"

#include "base/BaseStrings.h"
#include "base/pstream.h"
#include "render/Z_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <algorithm>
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
/// The convolution with C channels per entry (3 for pictures without alpha,
/// whose alpha reads 0 and is not stored).
template <int C> void Convolve(Z_Buffer& z, const FMatrix& weights)
{
    const int n = int(weights.getRows());
    const int W = z.get_width(), H = z.get_height();
    const int h = n / 2;
    const bool rgb = z.get_format() == AbstractImage::RGB;
    const size_t entries = size_t(W + n);
    // Any screen copy of the picture is dropped once, before direct writes.
    z.get_pixels_address();
    // The window: buffer j holds source row y + j - h for output row y,
    // entry e the pixel of column e - h (zeros outside the picture).
    std::vector<std::vector<float>> storage(size_t(n), std::vector<float>(entries * C));
    std::vector<float*> window(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        window[size_t(j)] = storage[size_t(j)].data();
    auto load = [&](float* buffer, int row)
    {
        std::fill(buffer, buffer + entries * C, 0.0f);
        if (row < 0 || row >= H)
            return;
        float* at = buffer + size_t(h) * C;
        for (int x = 0; x < W; ++x, at += C)
        {
            const RGBA_Color c = rgb ? RGBA_Color(z.get_rgb_direct(x, row)) : z.get_rgba(x, row);
            at[0] = c.blue * ByteToUnit;
            at[1] = c.green * ByteToUnit;
            at[2] = c.red * ByteToUnit;
            if constexpr (C == 4)
                at[3] = c.alpha * ByteToUnit;
        }
    };
    for (int j = 0; j < n; ++j)
        load(window[size_t(j)], j - h);
    // The kernel, flat in the order it is applied, and its sum (in the same
    // order, so the division matches a per-pixel sum bit for bit).
    std::vector<float> kernel;
    kernel.reserve(size_t(n) * size_t(n));
    float total = 0.0f;
    for (int i = n - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j)
        {
            kernel.push_back(weights[i][j]);
            total += weights[i][j];
        }
    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            // One named sum a channel: they stay in registers.
            float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
            const float* w = kernel.data();
            for (int i = n - 1; i >= 0; --i)
                for (int j = n - 1; j >= 0; --j, ++w)
                {
                    const float* e = window[size_t(j)] + size_t(x + i) * C;
                    s0 += *w * e[0];
                    s1 += *w * e[1];
                    s2 += *w * e[2];
                    if constexpr (C == 4)
                        s3 += *w * e[3];
                }
            const float sum[4] = {s0, s1, s2, s3};
            unsigned char out[4] = {0, 0, 0, 0};
            if (total != 0.0f)
                for (int c = 0; c < C; ++c)
                    out[c] = ToByte(sum[c] / total);
            if (rgb)
                z.set_rgb_direct(x, y, RGB_Color(out[2], out[1], out[0]));
            else
                z.set_pixel(x, y, RGBA_Color(out[2], out[1], out[0], out[3]));
        }
        if (n > 0)
        {
            std::rotate(window.begin(), window.begin() + 1, window.end());
            load(window.back(), y + n - h);
        }
    }
}
} // namespace

void BoxFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    if (z.get_width() <= 0 || z.get_height() <= 0)
        return;
    if (z.get_format() == AbstractImage::RGB)
        Convolve<3>(z, m_weights);
    else
        Convolve<4>(z, m_weights);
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
