// The shadow masks a light owns: it asks each to render its map and
// combines their answers into the shadow of a point.
#pragma once

#include "math/Vector3D.h"

#include <vector>

class LightSource;
class Projector;
class ipstream;
class opstream;
class ShadowMaskCommon;

class ShadowsCollection
{
public:
    ShadowsCollection() = default;
    /// The masks are owned: a copy starts empty.
    ShadowsCollection(const ShadowsCollection&) : ShadowsCollection() {}
    ShadowsCollection& operator=(const ShadowsCollection&) { return *this; }
    ~ShadowsCollection();

    long getCount() const { return long(m_masks.size()); }
    ShadowMaskCommon* at(long i) const { return m_masks[size_t(i)]; }
    /// Takes the mask over; a mask already there keeps its index.
    long insert(ShadowMaskCommon* mask);
    /// Destroys every mask, from the last to the first.
    void clear();

    /// Switches every mask on or off.
    void shadowOn(unsigned char on);
    /// Some mask is used.
    bool isShadow() const;
    void init_map(Projector& view, LightSource& light);
    /// 1 without masks. Mode 0: the darkest answer of the used masks whose
    /// view contains P; otherwise the answer of the finest such mask.
    double get_intensity(const Vector3D& P, const Vector3D& N) const;

    /// Version 2: the masks as pointers (each mask's record the first
    /// time), then the mode.
    void write(opstream& os);
    /// Destroys the present masks, then reads the stored ones (versions 1
    /// and 2).
    void read(ipstream& is);

    unsigned char m_finest_only = 0;

private:
    std::vector<ShadowMaskCommon*> m_masks;
};
