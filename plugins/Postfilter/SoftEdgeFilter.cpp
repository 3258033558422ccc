#include "plugins/Postfilter/SoftEdgeFilter.h"

#include "plugins/Postfilter/PostfilterModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/Z_Buffer.h"

// Registered under the name project files keep, which is not the type's.
G_IMPLEMENT_RTTI(SoftEdgeFilter, GRenderingFilter)
const GMetaClass SoftEdgeFilter::gMetaClass_(&g_hPostfilterModule, SoftEdgeFilter::gTypeInfo_,
                                             "SoftEdgeZBufferFilter",
                                             &GDefaultBuilder<SoftEdgeFilter>,
                                             &GDefaultDestroyer<SoftEdgeFilter>,
                                             &GRenderingFilter::gMetaClass_);
const GMetaClass* SoftEdgeFilter::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
#define FIELD_TRACK(field)                                                                         \
    field##_track(*this, "SoftEdgeFilter_" #field "_track",                                        \
                  TrackAccessors<&SoftEdgeFilter::field, &SoftEdgeFilter::field>())
} // namespace

SoftEdgeFilter::SoftEdgeFilter()
    : GRenderingFilter(NormalClass), FIELD_TRACK(m_delta_depth), FIELD_TRACK(m_start_depth),
      FIELD_TRACK(m_max_effect), FIELD_TRACK(m_blur_weight)
{
}

SoftEdgeFilter::~SoftEdgeFilter() = default;

void SoftEdgeFilter::postprocess(GRenderer& renderer, bool)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_field_info = renderer.get_field_info();
}

GFieldRenderingInfo SoftEdgeFilter::get_field_info() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_field_info;
}

void SoftEdgeFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    const GFieldRenderingInfo fields = get_field_info();
    const int W = z.get_width(), H = z.get_height();
    const float delta = float(m_delta_depth), start = float(m_start_depth);
    const float effect = float(m_max_effect), blur = float(m_blur_weight);
    for (int y = 1; y < H - 1; ++y)
    {
        if (!fields.row_in_field(y))
            continue;
        for (int x = 1; x < W - 1; ++x)
        {
            const float T = z.GetDepth(x, y) + delta;
            const float q = T / (T + start + 0.001f);
            GFColor background;
            int k = 0;
            for (int i = x - 1; i <= x + 1; ++i)
                for (int j = y - 1; j <= y + 1; ++j)
                    if (z.GetDepth(i, j) > T && fields.row_in_field(j))
                    {
                        background += GFColor(z.get_pixel(i, j));
                        ++k;
                    }
            const GFColor C(z.get_pixel(x, y));
            const GFColor mean = (C + background) / float(k + 1);
            const float a = q * effect;
            const GFColor N = C * (1.0f - a) + mean * a;
            z.set_pixel(x, y, RGB_Color(N));
            const float b = q * blur;
            for (int i = x - 1; i <= x + 1; ++i)
                for (int j = y - 1; j <= y + 1; ++j)
                    if (z.GetDepth(i, j) > T)
                        z.set_pixel(i, j,
                                    RGB_Color(GFColor(z.get_pixel(i, j)) * (1.0f - b) + N * b));
        }
    }
}

void SoftEdgeFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    os << m_delta_depth << m_start_depth << m_max_effect << m_blur_weight;
    os << m_delta_depth_track << m_start_depth_track << m_max_effect_track << m_blur_weight_track;
}

void SoftEdgeFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    double delta = 0, start = 0, effect = 0, blur = 0;
    is >> delta >> start >> effect >> blur;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    m_delta_depth = delta * GSUSInfo::InputScale();
    m_start_depth = start * GSUSInfo::InputScale();
    m_max_effect = effect;
    m_blur_weight = blur;
    is >> m_delta_depth_track >> m_start_depth_track >> m_max_effect_track >> m_blur_weight_track;
}
