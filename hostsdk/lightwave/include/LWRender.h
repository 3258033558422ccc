// The handler servers Layout calls while it renders and draws its views:
// pixel filters (every sample), volumetrics (every shadow ray), image
// filters (every frame, version 4) and custom objects (every view). Layout
// hands each activation a local whose function records it owns; the
// server fills them.
#pragma once

#include "hostsdk/lightwave/include/LWOlderServers.h"

constexpr const char* kLWPixelFilterHandlerClass = "PixelFilterHandler";
constexpr const char* kLWVolumetricHandlerClass = "VolumetricHandler";
constexpr const char* kLWCustomObjHandlerClass = "CustomObjHandler";
/// The version Layout activates these handlers with; the custom object's.
constexpr int kLWHandlerVersion = 4;
constexpr int kLWCustomObjVersion = 5;

using LWInstance = void*;

/// How an instance is made, copied, stored and described.
struct LWInstanceFuncs
{
    void* priv;
    LWInstance (*create)(void* priv, void* context, LWError* error);
    void (*destroy)(LWInstance instance);
    LWError (*copy)(LWInstance to, LWInstance from);
    LWError (*load)(LWInstance instance, const LWLoadState* state);
    LWError (*save)(LWInstance instance, const LWSaveState* state);
    const char* (*describe)(LWInstance instance);
};

/// Calls around a render: before it, at each frame's time, after it.
struct LWRenderFuncs
{
    LWError (*init)(LWInstance instance, int mode);
    void (*cleanup)(LWInstance instance);
    LWError (*newTime)(LWInstance instance, int frame, double time);
};

/// The items a custom object uses, and when their identifiers change.
struct LWItemFuncs
{
    const LWItemID* (*useItems)(LWInstance instance);
    void (*changeID)(LWInstance instance, const LWItemID* ids);
};

/// One sample of a pixel: its position in pixels, its values by buffer
/// type (the colours 32 to 35 and the depth 12, as floats), its output
/// and Layout's ray cast (the distance to the first surface, negative
/// when the ray hits none).
struct LWPixelAccess
{
    double sx, sy;
    void (*getVal)(int type, int count, float* values);
    void (*setRGBA)(const float rgba[4]);
    double (*rayCast)(const double position[3], const double direction[3]);
};

struct LWPixelFilterHandler
{
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    void (*evaluate)(LWInstance instance, const LWPixelAccess* access);
    unsigned (*flags)(LWInstance instance);
};

/// A finished frame: its lines by buffer type as floats (the colours 32
/// to 35 from 0 to 1, the depth 12), and the output pixels.
struct LWImageFilterAccess
{
    int width, height;
    int frame;
    double start;
    const float* (*getLine)(int type, int y);
    void (*setRGB)(int x, int y, const float rgb[3]);
    void (*setAlpha)(int x, int y, float alpha);
    LWMonitor* monitor;
};

struct LWImageFilter4Handler
{
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    void (*process)(LWInstance instance, const LWImageFilterAccess* access);
    unsigned (*flags)(LWInstance instance);
};

/// A ray through a volume: its kind, origin, direction and far end, and
/// how a volumetric adds what it finds along it.
constexpr int kLWVolumeShadowRay = 4;
struct LWVolumeSample
{
    double dist;
    double stride;
    double opacity[3];
    double color[3];
};
struct LWVolumeAccess
{
    void* ray;
    int flags;
    double o[3];
    double dir[3];
    double farClip;
    void (*addSample)(void* ray, const LWVolumeSample* sample);
};

struct LWVolumetricHandler
{
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    double (*evaluate)(LWInstance instance, LWVolumeAccess* access);
    unsigned (*flags)(LWInstance instance);
};

/// Drawing a custom object in a view: lines between two points of a
/// coordinate system (0 world, 1 the item's own).
constexpr int kLWCoordinatesWorld = 0;
constexpr int kLWCoordinatesObject = 1;
struct LWCustomObjAccess
{
    int view;
    int flags;
    void* dispData;
    void (*line)(void* dispData, const double a[3], const double b[3], int coordinates);
};

struct LWCustomObjHandler
{
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    void (*evaluate)(LWInstance instance, const LWCustomObjAccess* access);
    unsigned (*flags)(LWInstance instance);
};
