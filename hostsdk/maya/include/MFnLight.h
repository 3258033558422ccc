// MColor and the light function sets: MFnLight, whose colour, intensity
// and switches every light has, and MFnPointLight, MFnSpotLight (its cone)
// and MFnDirectionalLight, each attached only to its kind of light.
#pragma once

#include "hostsdk/maya/include/MDagPath.h"

class MColor
{
public:
    MColor(float r_ = 0, float g_ = 0, float b_ = 0, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    float r, g, b, a;
};

class MFnLight : public MFnDagNode
{
public:
    explicit MFnLight(const MDagPath& path, MStatus* status = nullptr);

    MColor color(MStatus* status = nullptr) const;
    float intensity(MStatus* status = nullptr) const;
    bool useRayTraceShadows(MStatus* status = nullptr) const;
    bool lightDiffuse(MStatus* status = nullptr) const;
    bool lightSpecular(MStatus* status = nullptr) const;
    MStatus setColor(const MColor& colour);
    MStatus setIntensity(float intensity);
    MStatus setUseRayTraceShadows(bool on);
    MStatus setObject(const MDagPath& path) override;

protected:
    /// Attached only when the path ends in a light of the kind (-1: any).
    MFnLight(const MDagPath& path, int kind, MStatus* status);
    /// Not attached until it creates a light of the kind.
    explicit MFnLight(int kind);
    /// A new light of the set's kind, "<kind>1" with its shape, under the
    /// world; attaches to the shape and gives the transform.
    MObject createLight(const char* name, MStatus* status);

    int m_kind = -1;
};

/// The lights with depth-map shadows: point, spot and directional lights.
class MFnNonExtendedLight : public MFnLight
{
public:
    explicit MFnNonExtendedLight(const MDagPath& path, MStatus* status = nullptr);

    bool useDepthMapShadows(MStatus* status = nullptr) const;
    MStatus setUseDepthMapShadows(bool on);
    short depthMapResolution(MStatus* status = nullptr) const;
    MStatus setDepthMapResolution(short resolution);
    MStatus setObject(const MDagPath& path) override;

protected:
    MFnNonExtendedLight(const MDagPath& path, int kind, MStatus* status)
        : MFnLight(path, kind, status)
    {
    }
    explicit MFnNonExtendedLight(int kind) : MFnLight(kind) {}
};

class MFnPointLight : public MFnNonExtendedLight
{
public:
    MFnPointLight();
    explicit MFnPointLight(const MDagPath& path, MStatus* status = nullptr);
    MObject create(bool uiVisible = true, MStatus* status = nullptr);
};

class MFnSpotLight : public MFnNonExtendedLight
{
public:
    MFnSpotLight();
    explicit MFnSpotLight(const MDagPath& path, MStatus* status = nullptr);
    MObject create(bool uiVisible = true, MStatus* status = nullptr);
    double coneAngle(MStatus* status = nullptr) const;
    double penumbraAngle(MStatus* status = nullptr) const;
    MStatus setConeAngle(double angle);
    MStatus setPenumbraAngle(double angle);
};

class MFnDirectionalLight : public MFnNonExtendedLight
{
public:
    MFnDirectionalLight();
    explicit MFnDirectionalLight(const MDagPath& path, MStatus* status = nullptr);
    MObject create(bool uiVisible = true, MStatus* status = nullptr);
};
