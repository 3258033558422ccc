// GClippingVolume: the intersection of half-spaces (view frusta, user
// clipping boxes, shadow frusta). An empty volume contains everything.
#pragma once

#include "math/GClippingHalfSpace.h"

#include "base/GCollection.h"

#include <iosfwd>

class GBasicBox;
class GBox;
class Matrix3D;

/// The signed distance of a point to the intersection of `n` half-spaces,
/// from its distance to each (`distance_to(i)`): outside, the negative one
/// closest to 0; inside, the smallest. `n` is at least 1.
template <class DistanceTo> double VolumeDistanceOf(long n, DistanceTo distance_to)
{
    bool outside = false;
    double best = 0.0;
    for (long i = 0; i < n; ++i)
    {
        const double s = distance_to(i);
        if (s < 0.0)
        {
            if (!outside || s > best)
                best = s;
            outside = true;
        }
        else if (!outside && (i == 0 || s < best))
            best = s;
    }
    return best;
}

class GClippingVolume : public GCollection
{
public:
    GClippingVolume();
    /// The half-spaces are copied one by one.
    GClippingVolume(const GClippingVolume& other);
    GClippingVolume& operator=(const GClippingVolume& other);
    ~GClippingVolume() override;

    /// Appends and takes ownership; null is ignored.
    void add(GClippingHalfSpace* h);
    /// Appends the half-space of point and normal (may throw
    /// NormalToPlaneHasZeroLength_Exception; nothing is added then).
    void add_halfspace(const Vector3D& point, const Vector3D& normal);
    /// Deletes half-space i; other indices are ignored.
    void remove(long i);
    GClippingHalfSpace* at(long i) const
    {
        return static_cast<GClippingHalfSpace*>(GCollection::at(i));
    }
    GClippingHalfSpace* operator[](long i) const { return at(i); }
    /// Removes every half-space: the volume becomes everything.
    void occupy_all();

    GClippingVolume& operator&=(const GClippingVolume& v);
    GClippingVolume& operator&=(const GClippingHalfSpace& h);
    /// Six half-spaces bounding the box.
    GClippingVolume& operator&=(const GBasicBox& b);
    /// Six half-spaces bounding the box (may throw for a zero edge).
    GClippingVolume& operator&=(const GBox& b);

    bool contains(const Vector3D& p) const;
    /// Empty volume: 3.4028234663852886e38. Outside: the negative distance
    /// closest to 0; inside: the smallest distance.
    double distance(const Vector3D& p) const;
    void modify(const Matrix3D& m);
    void inv_modify(const Matrix3D& inverse);

    /// Clips in place by every half-space, last first; false when nothing
    /// is left.
    bool clip_segment(Vector3D& a, Vector3D& b) const;
    /// The same with the parameters of the clipped ends on the segment as
    /// passed in (t0 for a, t1 for b).
    GClippedSegmentType clip_segment(Vector3D& a, Vector3D& b, double& t0, double& t1) const;
    /// clip_segment on copies.
    GClippedSegmentType calculate_intersection(const Vector3D& a, const Vector3D& b, double& t0,
                                               double& t1) const;
    GClippedSphereType check_sphere(const Vector3D& centre, double radius) const;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
};

/// "Planes=" count, then one line per half-space.
std::ostream& operator<<(std::ostream& os, const GClippingVolume& v);
