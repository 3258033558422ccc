// The application's shadow maps in 3ds Max: the "SHMP" stream and file
// reader, one map's sampling (depth tests, reconstructed surfaces or both)
// and its stored form in a light's scene data.
//
// A map's depths are d[x][y], x the raster column, y the row, in 3ds Max
// units; a depth above 1e10 is a cell through which the light saw nothing.
#pragma once

#include "math/FMatrix.h"
#include "math/GClippingVolume.h"
#include "math/Projector.h"

#include <cstdint>
#include <memory>
#include <vector>

class ILoad;
class ISave;

namespace mix
{
class GenericStream;
}

/// Nine values every map carries and stores, not read here.
struct LightShadowMapExtra
{
    float a = 1.0f, b = -1.0f, c = -1.0f, d = 2.0f, e = 2.0f;
    std::int32_t f = 1, g = 0, h = 0, i = 4;

    bool Write(ISave* save) const;
    /// The answer of the ninth read.
    bool Read(ILoad* load);
};

class LightShadowMap
{
public:
    /// A depth above this is an empty cell.
    static constexpr double kEmpty = 1e10;
    static constexpr int kDepthTests = 0, kSurface = 1, kBoth = 2;

    /// How much light reaches world point P: 0 full shadow, 1 full light.
    float Lookup(const Vector3D& p) const;
    /// 1 outside the raster or when the stored depth (with the bias)
    /// reaches P's; else 0.
    double DepthTest(int x, int y, const Vector3D& p) const;
    double SampleBilinear(const Vector3D& p) const;
    double SampleSurface(const Vector3D& p) const;
    bool InRaster(int x, int y) const;
    /// Depth of P on the surface through three corners (as raster cells).
    double TriangleDepth(const int (&a)[2], const int (&b)[2], const int (&c)[2],
                         const Vector3D& p) const;
    /// The surface through the three valid corners of four (`missing` left out).
    double MissingCornerDepth(int missing, const int (&corners)[4][2], const Vector3D& p) const;
    /// The surface through four valid corners, split along c1-c2.
    double QuadDepth(const int (&corners)[4][2], const Vector3D& p) const;
    /// P·a - o along the projector's view axis.
    double Depth(const Vector3D& p) const { return (m_axis & p) - m_offset; }

    void Save(ISave* save) const;
    /// False for extents that are not positive, past the cap, past the
    /// bytes left, or a read that fails.
    bool Load(ILoad* load);

    /// The projection and the raster from the application; the clip
    /// volume is left as it is.
    void SetProjector(const ProjectorInfo& info);
    /// A map that can project: one from a stream, not one from scene data.
    bool Projects() const { return m_projects; }
    /// Resizes the raster to n x n cells.
    void SetResolution(int n);
    int Width() const { return int(m_depths.getRows()); }
    int Height() const { return int(m_depths.getCols()); }

    Projector m_projector;
    GClippingVolume m_clip;
    FMatrix m_depths;
    LightShadowMapExtra m_extra;
    std::int32_t m_filterMode = kDepthTests;
    std::int32_t m_loaded = 0;
    float m_bias = 1.0f;

private:
    bool m_projects = false;
    /// The projector's view axis and offset, kept for the depth of a point.
    Vector3D m_axis{0, 0, 1};
    double m_offset = 1.0;
    /// DepthTest for P's depth along the axis.
    double TestAt(int x, int y, double depth) const;
    /// The world point of raster cell (x, y) seen at `depth`.
    Vector3D CellPoint(int x, int y) const;
    /// The unit direction of the ray through P towards the light.
    Vector3D RayDirection(const Vector3D& p) const;
};

/// The maps a light owns, in order.
class LightShadowMapList
{
public:
    /// The least light any map lets through to P (three floats, world).
    float ShadowFactor(const float* p) const;
    int Count() const { return int(m_maps.size()); }
    LightShadowMap* operator[](int i) const { return m_maps[size_t(i)].get(); }
    void Append(std::unique_ptr<LightShadowMap> map) { m_maps.push_back(std::move(map)); }

private:
    std::vector<std::unique_ptr<LightShadowMap>> m_maps;
};

/// The world point seen through raster cell (x, y) at `depth`.
Vector3D RasterDepthToWorld(int x, int y, double depth, const Projector& projector);

/// Where the ray S + t dir meets the plane of P0, P1, P2 (into X); true
/// when X lies inside the triangle.
bool IntersectTrianglePlane(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2,
                            const Vector3D& s, const Vector3D& dir, Vector3D& x);

/// The maps of an "SHMP" stream from its start; null for another stream,
/// for no maps, or when the first map is damaged (a damaged map ends the
/// reading with the maps before it). `isSpot` does not change what is read.
std::unique_ptr<LightShadowMapList> ReadShadowMaps(mix::GenericStream& stream, bool isSpot);
/// The same from a .shm file the user picks; null when cancelled or the
/// file cannot be opened.
std::unique_ptr<LightShadowMapList> LoadShadowMapFile(bool isSpot);
