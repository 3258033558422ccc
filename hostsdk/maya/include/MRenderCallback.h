// MRenderCallback, MRenderData and MRenderShadowData: what the stand-in
// Maya's "render" command hands to a plug-in while it renders. The shadow
// call-back comes once for every depth map (six times for a point light,
// one per cube direction) before the picture is shaded with them; the
// render call-back comes once the picture is finished.
//
// A depth map is seen from the light: its view matrix takes world points
// into the light's space (looking down -Z), its projection matrix takes
// those to (x s, y s, z, -z) for a perspective map and (x s, y s, z, 1)
// for a parallel one, s the scale of the map's half side. Depth-map
// space is (column, row, d) with row 0 at the bottom, d = -1/z in a
// perspective map and 1/z in a parallel one (0 for z = 0); a map's value
// is -1/z (z the light-space depth of the nearest surface, negative in
// front) for point and spot lights and -z for directional ones, and 0
// where the light sees nothing. Pixel (column c, row r) is sampled at its
// corner (c, r).
#pragma once

#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MStatus.h"

class MFloatMatrix
{
public:
    MFloatMatrix()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                matrix[i][j] = i == j ? 1.0f : 0.0f;
    }
    /// Widened to doubles.
    MMatrix asMatrix() const
    {
        MMatrix wide;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                wide.matrix[i][j] = matrix[i][j];
        return wide;
    }

    float matrix[4][4];
};

class MRenderData
{
public:
    int xsize = 0; // the picture's width and height
    int ysize = 0;
    int bytesPerChannel = 1;
    /// Four bytes a pixel, as in a Windows bitmap (blue, green, red,
    /// opacity), rows from the bottom.
    unsigned char* rgbaArr = nullptr;
    float* depthArr = nullptr;
};

class MRenderShadowData
{
public:
    enum LightType
    {
        kInvalid = 0,
        kPoint = 1,
        kDirectional = 2,
        kSpot = 3,
    };

    /// World point to (column, row, depth) of the map, and back.
    void worldToZbuffer(const MPoint& world, MPoint& zbuffer) const;
    void zbufferToWorld(const MPoint& zbuffer, MPoint& world) const;

    LightType lightType = kInvalid;
    unsigned short shadowResX = 0;
    unsigned short shadowResY = 0;
    MFloatPoint lightPosition;
    MFloatMatrix viewMatrix;
    MFloatMatrix projectionMatrix;
    float* depthMaps = nullptr; // resX x resY, row 0 first; may be null
};

class MRenderCallback
{
public:
    virtual ~MRenderCallback() = default;
    /// The call-backs run in the order of their priority, then of adding.
    static MStatus addCallback(MRenderCallback* callback, int priority = 0);
    static MStatus removeCallback(MRenderCallback* callback);

    virtual bool shadowCastCallback(const MRenderShadowData&) { return true; }
    virtual bool renderCallback(const MRenderData&) { return true; }
};
