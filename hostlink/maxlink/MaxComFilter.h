// MaxComFilter: the rendering filter that composes the application's
// finished pictures with 3ds Max (MaxRendering.h). Its first pass hands the
// rendering's camera and clipping to the link; its second sends the picture
// when the link object in the scene asked for a merge. A filter list holds
// one. FilterInsert puts one into the scene of a project saved before the
// interface object carried it, once condemned objects go.
#pragma once

#include "render/GRenderingFilter.h"

class MaxComFilter : public GRenderingFilter
{
public:
    /// Enabled ("Call MAX Renderer").
    MaxComFilter();
    ~MaxComFilter() override;

    /// Version 0, the base's fields, the switch (any non-zero is on).
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// No filter of this class is in the list yet.
    bool can_insert(const GRenderingFilterList* list) override;
    void postprocess(GRenderer& renderer, bool flag) override;
    void postprocess(Z_Buffer& picture, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    bool enabled() const { return m_Enabled; }
    void set_enabled(bool on) { m_Enabled = on; }

    /// Offers a filter to the scene's list: added when the list takes it,
    /// else deleted; true when added.
    static bool OfferToScene(MaxComFilter* filter);
    /// Takes the last filter of this class out of the scene's list and
    /// frees it; true when there was one.
    static bool RemoveFromScene();

    G_DECLARE_META()

private:
    bool m_Enabled = true;
};

/// Holds a filter for the scene; when it goes, the filter is offered to the
/// scene's list.
class FilterInsert : public GObject
{
public:
    FilterInsert() = default;
    explicit FilterInsert(MaxComFilter* filter) : m_Filter(filter) {}
    ~FilterInsert() override;
    FilterInsert(const FilterInsert&) = delete;
    FilterInsert& operator=(const FilterInsert&) = delete;

    G_DECLARE_META()

private:
    MaxComFilter* m_Filter = nullptr;
};
