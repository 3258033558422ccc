// The shadow masks a light owns: it asks each to render its map and
// combines their answers into the shadow of a point.
//
// A light's `ShadowsCollection` holds weak references to the masks it owns, one entry each, in the
// order of the masks' identities (a serial given when a mask is made, so the order is the order of
// making or reading and never depends on addresses); `search` is a binary search over it, `sort`
// reorders by another comparison (searches then look through every entry), `remove_deleted_shadows`
// drops masks destroyed elsewhere (also done before writing). A copy takes the mode only: the masks
// stay with the collection that destroys them.
#pragma once

#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <functional>
#include <vector>

class Projector;
class ipstream;
class opstream;

class ShadowsCollection
{
public:
    /// Orders two masks for sort(): true when the first goes first.
    typedef std::function<bool(const ShadowMaskCommon&, const ShadowMaskCommon&)> Compare;

    ShadowsCollection() = default;
    /// The masks belong to the collection that holds them: a copy takes
    /// the mode and starts without masks, so that neither destroys the
    /// other's.
    ShadowsCollection(const ShadowsCollection& other) : m_finest_only(other.m_finest_only) {}
    ShadowsCollection& operator=(const ShadowsCollection& other)
    {
        m_finest_only = other.m_finest_only;
        return *this;
    }
    virtual ~ShadowsCollection();

    long getCount() const { return long(m_masks.size()); }
    /// Null when the mask has been destroyed elsewhere.
    ShadowMaskCommon* at(long i) const { return m_masks[size_t(i)].get(); }
    /// Takes the mask over and keeps the masks in the order of their
    /// identities; a mask already there keeps its index. The index.
    virtual long insert(ShadowMaskCommon* mask);
    /// Orders the masks by `compare` (stable); searches then look through
    /// every entry until the masks are in identity order again.
    virtual void sort(const Compare& compare);
    /// True when the mask is there: `index` is its position, else the
    /// position it would be inserted at.
    virtual bool search(const ShadowMaskCommon* mask, long& index) const;
    /// Removes the mask without destroying it (the caller takes it).
    bool detach(ShadowMaskCommon* mask);
    /// Destroys every mask, from the last to the first.
    void clear();
    /// Drops the entries whose mask is gone, from the last to the first.
    void remove_deleted_shadows();

    /// Switches every mask on or off.
    void shadowOn(unsigned char on);
    /// Some mask is used.
    bool isShadow() const;
    void init_map(Projector& view, LightSource& light);
    /// 1 without masks. Mode 0: the darkest answer of the used masks whose
    /// view contains P; otherwise the answer of the finest such mask.
    double get_intensity(const Vector3D& P, const Vector3D& N) const;
    /// get_intensity of each point and normal, in order.
    void get_intensities(const Vector3D* P, const Vector3D* N, long count, double* out) const;

    /// Version 2: the masks as pointers (each mask's record the first
    /// time), then the mode.
    virtual void write(opstream& os);
    /// Destroys the present masks, then reads the stored ones (versions 0
    /// to 2; before version 2 the mode stays as it was).
    virtual void read(ipstream& is);

    unsigned char m_finest_only = 0;

private:
    std::vector<TGPointer<ShadowMaskCommon>> m_masks;
    /// The masks are in identity order (binary searches hold).
    bool m_identity_order = true;
};
