// The part of the link that drives the 3ds Max renderer for the
// application: the rendering and cancel flags and the render request
// record, which the link's handlers read.
#pragma once

#include "hostlink/mix/MixObjects.h"

#include <atomic>

class MaxRenderInterface
{
public:
    MaxRenderInterface() { SetRequestDefaults(); }
    virtual ~MaxRenderInterface() = default;

    /// While 3ds Max renders for the link, the scene is not touched.
    bool IsRendering() const { return m_IsRendering.load() != 0; }

protected:
    /// A depth request of the whole image at the unit scale.
    void SetRequestDefaults()
    {
        m_RenderRequest = mix::MXC_RenderData();
        m_RenderRequest.m_MapFormat = 3;
    }

    std::atomic<int> m_IsRendering{0};
    std::atomic<int> m_Cancel{0};
    std::atomic<int> m_RenderInProgress{0};
    mix::MXC_RenderData m_RenderRequest;
};
