// The A-buffer cloud filter: an atmosphere element that shades the ray
// from the eye to each sample through a list of cumulonimbus clouds,
// farthest first. Packed, it carries every parameter of its clouds;
// unpacked (on a rendering thread) it builds free-standing clouds that it
// owns, their voxels made once per process for given parameters and frame.
#pragma once

#include "plugins/Stormcell/Cumulonimbus.h"

#include "math/Matrix3D.h"
#include "render/ABE.h"

#include <atomic>
#include <vector>

struct CloudFilterElement
{
    TGPointer<Cumulonimbus> cloud;
    /// World to the cloud's frame.
    Matrix3D transform;

    CloudFilterElement(Cumulonimbus* c, const Matrix3D& t) : cloud(c), transform(t) {}
    /// Equal distances to the eye.
    bool operator==(const CloudFilterElement& o) const;
    /// This cloud is farther than the other.
    bool operator<(const CloudFilterElement& o) const;
};

class Stormcell : public ABE_Kind<Stormcell, ABF>
{
public:
    static constexpr GClassID ClassID{706019985, 937458803};
    /// Bytes of a record without its profile points and light directions.
    static constexpr long RecordBytes = 200;

    /// An empty filter that follows the shadow-mask renderings.
    Stormcell();
    /// The class's prototype.
    explicit Stormcell(GClassID id);
    Stormcell(const Stormcell& other);
    Stormcell& operator=(const Stormcell& other);
    ~Stormcell() override;

    /// A new, empty filter.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// Refuses (-1, nothing changed) counts and sizes beyond `available`,
    /// and clouds that cannot be built (Cumulonimbus::Buildable).
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    void modify(FilterLocalParameters& p) const override;

    void add_cloud(Cumulonimbus* c);
    void sort_clouds();
    void clear_list() { m_elements.clear(); }
    void set_destroy_clouds(bool d) { m_destroy = d ? 1 : 0; }
    int get_destroy_clouds() const { return m_destroy; }
    void set_render_shadow(bool r) { m_render_shadow = r; }
    bool get_render_shadow() const { return m_render_shadow; }
    const std::vector<CloudFilterElement>& elements() const { return m_elements; }

private:
    static void ShadowMaskCall(GCallBackReason reason, void* info, void* data);

    std::vector<CloudFilterElement> m_elements;
    int m_destroy = 0;
    std::atomic<bool> m_render_shadow{false};
    bool m_registered = false;
    /// Clouds this filter made (and owns) in Unpack.
    std::vector<Cumulonimbus*> m_owned;
};
