// Rendering filters: persistent objects that prepare a renderer before the
// objects are drawn, post-process the finished picture and depth buffer,
// or act on every sample inside the A-buffer's resolution through an
// atmosphere element of their own (their "shadik"). A filter list keeps
// them by priority class, then priority.
#pragma once

#include "render/GRenderer.h"

#include "math/ViewportRecords.h"

#include "base/GCollection.h"
#include "base/GObject.h"
#include "image/Colors.h"

class ABF;
class GRenderer;
class GRenderingFilterList;
class Projector;
class Z_Buffer;

/// What the post passes of the filters receive: the projector information
/// of the finished picture and its field information.
struct RFilterInfo
{
    ProjectorInfo projector_info;
    GFieldRenderingInfo field_info;
};

/// The result part of a filtered sample.
struct FilterOutputParameters
{
    /// Opacity of the chain of filters applied so far.
    float accumulated_opacity = 0.0f;
    /// Opacity of the current filter.
    float opacity = 0.0f;
    GFColor color;
    long x = 0;
    long y = 0;
    /// Depth of the sample.
    float distance = 0.0f;

    bool isAbsolutelyOpaque() const { return opacity >= 1.0f; }
    bool isAbsolutelyTransparent() const { return !(opacity > 0.0f); }
};

/// A working value of a filter: 32 bits, read as it was written.
union FilterWorkValue
{
    int32_t i;
    float f;
};

/// One sample as the atmosphere filters see it.
class FilterLocalParameters : public GRTTIObject
{
public:
    static constexpr float UnknownHeight = -3.4028235e38f;

    FilterOutputParameters output;
    /// Scratch word of the caller, not copied.
    int32_t scratch = 0;
    /// Working values of the filters (zero at first).
    FilterWorkValue work[6] = {};
    /// Cached height of the sample; UnknownHeight until computed.
    float height = UnknownHeight;
    Projector* projector = nullptr;

    FilterLocalParameters() = default;
    /// Copies the output, the working values, the height and the projector.
    FilterLocalParameters(const FilterLocalParameters& other);
    FilterLocalParameters& operator=(const FilterLocalParameters& other);
    ~FilterLocalParameters() override;

    /// The world height (z) of the sample's pixel at its distance, computed
    /// once through the projector and cached.
    float getHeight();

    G_DECLARE_META()
};

class GRenderingFilter : public GStreamable
{
public:
    enum PriorityClass
    {
        FirstClass = 0,
        NormalClass = 1,
        LastClass = 2,
    };
    /// Stages: 16 inside the A-buffer's resolution, 32 the post-processing
    /// of a finished picture.
    enum RFTypes
    {
        InABufferStage = 16,
        PostProcessStage = 32,
    };

    /// The operations on the atmosphere filter elements, installed by the
    /// A-buffer element code.
    struct ShadikOperations
    {
        /// Into (out of) the atmosphere's first filter list.
        void (*insert)(ABF* shadik);
        void (*remove)(ABF* shadik);
        void (*disable)(ABF* shadik, bool disabled);
        void (*destroy)(ABF* shadik);
    };
    static void SetShadikOperations(const ShadikOperations& operations);
    static ShadikOperations GetShadikOperations();

    explicit GRenderingFilter(PriorityClass priority_class = NormalClass);
    /// Turn-off flag, class and priority; a copy has no shadik.
    GRenderingFilter(const GRenderingFilter& other);
    GRenderingFilter& operator=(const GRenderingFilter& other);
    /// The shadik leaves the atmosphere and is deleted.
    ~GRenderingFilter() override;

    /// Version 3: turn-off flag, priority class, priority (32 bits each).
    void read(ipstream& is) override;
    void write(opstream& os) override;

    /// Uses of the shadik in the atmosphere: it leaves at the last removal
    /// and enters at the first insertion.
    virtual void RemoveShadik();
    virtual void InsertShadik();
    virtual void preprocess(GRenderer& renderer, bool flag);
    virtual void postprocess(Z_Buffer& buffer, GRenderer& renderer);
    virtual void postprocess(Z_Buffer& buffer, const RFilterInfo& info);
    virtual void postprocess(GRenderer& renderer, bool flag);
    virtual int is_turnoff() const;
    /// Also disables (enables) the shadik.
    virtual void turn_off(int off);
    /// Takes the priority after the highest of its class in the list.
    virtual bool can_insert(const GRenderingFilterList* list);
    virtual long get_priority() const;
    virtual void set_priority_class(PriorityClass priority_class);
    /// Stages the filter can serve: 1.
    virtual unsigned long CanUse() const;
    /// True for the post-processing stage only.
    virtual bool UseAtStage(RFTypes stage) const;
    /// Changes one sample (atmosphere filters).
    virtual void modify(FilterLocalParameters& params) const;

    PriorityClass get_priority_class() const { return m_priorityClass; }
    /// Subclasses choose the priority within the class.
    void set_priority(long priority) { m_priority = priority; }
    ABF* get_shadik() const { return m_shadik; }
    int get_shadik_uses() const { return m_shadikUses; }

    G_DECLARE_META()

protected:
    /// Gives the filter its atmosphere element (owned; the present one is
    /// taken out of the atmosphere and deleted first).
    void set_shadik(ABF* shadik);

private:
    void dropShadik();

    int m_turnoff = 0;
    PriorityClass m_priorityClass;
    long m_priority = 0;
    ABF* m_shadik = nullptr;
    int m_shadikUses = 0;
};

/// The filters of a scene or view port, owned, ordered by class (0, 1, 2)
/// and by priority within a class.
class GRenderingFilterList : public GSortedCollection
{
public:
    GRenderingFilterList();
    ~GRenderingFilterList() override;

    GRenderingFilter* at(long i) const
    {
        return static_cast<GRenderingFilter*>(GCollection::at(i));
    }

    /// Class offset (0, 4096, 8192) plus the priority, at most 4096.
    static long SortKey(const GRenderingFilter* filter);

    // Each runs the filters that are not turned off, in list order.
    void preprocess(GRenderer& renderer, bool flag);
    /// With an A-buffer output only the post-processing-stage filters.
    void postprocess(GRenderer& renderer, bool flag);
    /// On an A-buffer only the post-processing-stage filters.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info);
    void postprocess(Z_Buffer& buffer, GRenderer& renderer);

    const void* keyOf(const void* item) const override;
    int compare(const void* key1, const void* key2) const override;
    /// Filters of equal keys are all kept, in insertion order.
    long v_insert(void* item) override;
    void v_at_insert(long i, void* item) override;
    void v_at_put(long i, void* item) override;
    /// Version 1, then the sorted collection.
    void write(opstream& os) override;
    /// Version 0 streams hold the plain collection.
    void read(ipstream& is) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};
