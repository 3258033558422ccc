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
constexpr int Channels = 4;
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

void BoxFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    const int n = get_size();
    const int W = z.get_width(), H = z.get_height();
    if (W <= 0 || H <= 0)
        return;
    const int h = n / 2;
    const size_t entries = size_t(W + n);
    // The window: buffer j holds source row y + j - h for output row y,
    // entry e the pixel of column e - h (zeros outside the picture).
    std::vector<std::vector<float>> storage(size_t(n), std::vector<float>(entries * Channels));
    std::vector<float*> window(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        window[size_t(j)] = storage[size_t(j)].data();
    auto load = [&](float* buffer, int row)
    {
        std::fill(buffer, buffer + entries * Channels, 0.0f);
        if (row < 0 || row >= H)
            return;
        float* at = buffer + size_t(h) * Channels;
        for (int x = 0; x < W; ++x, at += Channels)
        {
            const RGBA_Color c = z.get_rgba(x, row);
            at[0] = c.blue * ByteToUnit;
            at[1] = c.green * ByteToUnit;
            at[2] = c.red * ByteToUnit;
            at[3] = c.alpha * ByteToUnit;
        }
    };
    for (int j = 0; j < n; ++j)
        load(window[size_t(j)], j - h);
    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            float sum[Channels] = {0.0f, 0.0f, 0.0f, 0.0f};
            float weights = 0.0f;
            for (int i = n - 1; i >= 0; --i)
                for (int j = n - 1; j >= 0; --j)
                {
                    const float w = m_weights[i][j];
                    const float* e = window[size_t(j)] + size_t(x + i) * Channels;
                    for (int c = 0; c < Channels; ++c)
                        sum[c] += w * e[c];
                    weights += w;
                }
            unsigned char out[Channels] = {0, 0, 0, 0};
            if (weights != 0.0f)
                for (int c = 0; c < Channels; ++c)
                    out[c] = ToByte(sum[c] / weights);
            z.set_pixel(x, y, RGBA_Color(out[2], out[1], out[0], out[3]));
        }
        if (n > 0)
        {
            std::rotate(window.begin(), window.begin() + 1, window.end());
            load(window.back(), y + n - h);
        }
    }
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
