// CommFilter: the rendering filter through which a host rendering
// exchanges the application's picture with the host's buffer when the
// renderer post-processes it. Without a host rendering in progress (a
// filter read from a project) it touches no buffer.
#pragma once

#include "render/GRenderingFilter.h"

#include <cstdint>

class CommFilter : public GRenderingFilter
{
public:
    CommFilter() : GRenderingFilter(FirstClass) {}
    ~CommFilter() override;

    /// An int32 0, then the base's data.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// A list holds at most one CommFilter.
    bool can_insert(const GRenderingFilterList* list) override;

    G_DECLARE_META()
};

/// The set bits of a coverage mask.
int CountMaskBits(std::uint32_t mask);
