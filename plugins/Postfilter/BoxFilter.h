// Convolution post filters: every pixel of a finished picture becomes the
// weighted mean of the n x n pixels around it. Pixels outside the picture
// count as black with their full weight, so borders darken.
#pragma once

#include "math/FMatrix.h"
#include "render/GRenderingFilter.h"

class BoxFilter : public GRenderingFilter
{
public:
    BoxFilter();
    BoxFilter(const BoxFilter&) = default;
    BoxFilter& operator=(const BoxFilter&) = default;
    ~BoxFilter() override;

    /// n, the kernel's side.
    int get_size() const { return int(m_weights.getRows()); }
    /// An n x n kernel of zeros.
    void set_size(int n);
    /// Weight of the source pixel i columns and j rows from the kernel's
    /// corner; callers keep 0 <= i, j < n.
    float get_weight(int i, int j) const { return m_weights[i][j]; }
    void set_weight(int i, int j, float w) { m_weights[i][j] = w; }

    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    /// Version 0, the filter, the kernel's shape and weights.
    void write(opstream& os) override;
    /// A kernel that is not square is refused (InvalidPStream_Exception);
    /// the filter keeps the one it had.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    FMatrix m_weights;
};

/// Softens line flicker for interlaced video: each pixel mixed with the
/// pixels above and below it (1/4, 1/2, 1/4).
class ReducingVideoFlickeringFilter : public BoxFilter
{
public:
    ReducingVideoFlickeringFilter();
    ~ReducingVideoFlickeringFilter() override;

    /// Nothing while an environment map is rendered.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// Version 0, then the box filter.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
