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

protected:
    /// Attached only when the path ends in a light of the kind (-1: any).
    MFnLight(const MDagPath& path, int kind, MStatus* status);
};

class MFnPointLight : public MFnLight
{
public:
    explicit MFnPointLight(const MDagPath& path, MStatus* status = nullptr);
};

class MFnSpotLight : public MFnLight
{
public:
    explicit MFnSpotLight(const MDagPath& path, MStatus* status = nullptr);
    double coneAngle(MStatus* status = nullptr) const;
    double penumbraAngle(MStatus* status = nullptr) const;
};

class MFnDirectionalLight : public MFnLight
{
public:
    explicit MFnDirectionalLight(const MDagPath& path, MStatus* status = nullptr);
};
