// Layout's older plug-in interface: a module of system version 2 whose
// server records have three fields, activated with version 1; the image
// loaders and image filters of that interface, and the services they
// fetch by name ("LW Item Info 2", "LW Camera Info", "LWPanelServices").
#pragma once

#include "hostsdk/lightwave/include/LWServices.h"

constexpr std::uint32_t kLWOlderSystemVersion = 2;
constexpr int kLWOlderActivationVersion = 1;
constexpr const char* kLWItemInfo2 = "LW Item Info 2";

/// One server of an older module; a table ends with a record of nulls.
struct LWOlderServerRecord
{
    const char* className;
    const char* serverName;
    LWActivateFunc activate;
};

/// What an older module exports as "_mod_descrip".
struct LWOlderModuleDescriptor
{
    std::uint32_t synchronisation;
    std::uint32_t systemVersion;
    std::uint32_t machine;
    void* (*startup)();
    void (*shutdown)(void* moduleData);
    const LWOlderServerRecord* servers;
};

constexpr const char* kLWImageLoaderClass = "ImageLoader";
constexpr const char* kLWImageFilterHandlerClass = "ImageFilterHandler";
constexpr const char* kLWImageFilterInterfaceClass = "ImageFilterInterface";

/// An image as a loader sends it: its size, then its lines.
constexpr int kLWImageRGB24 = 0; // three bytes a pixel
struct LWImageProtocol
{
    int type;
    void* priv;
    void (*size)(void* priv, int width, int height);
    int (*sendLine)(void* priv, int y, const unsigned char* line);
    int (*done)(void* priv, int error);
};

/// The loader's local: its result is 0 when loaded, 1 for a file it does
/// not read, 2 when not all of the image was read.
struct LWImageLoaderLocal
{
    void* priv;
    int result;
    const char* filename;
    LWImageProtocol* (*begin)(void* priv, int type);
    void (*done)(void* priv, LWImageProtocol* protocol);
};

/// The buffers of a rendered frame an image filter reads.
enum LWFrameBuffer : int
{
    kLWBufferDepth = 12, // floats
    kLWBufferRed = 32,   // bytes from here on
    kLWBufferGreen = 33,
    kLWBufferBlue = 34,
    kLWBufferAlpha = 35,
};
/// The flag of a filter that needs the depth buffer.
constexpr unsigned kLWFilterNeedsDepth = 1u << 12;

/// A progress monitor: `step` answers non-zero when the user aborts.
struct LWMonitor
{
    void* data;
    void (*init)(void* data, unsigned count);
    int (*step)(void* data, unsigned count);
    void (*done)(void* data);
};

struct LWFilterAccess
{
    int width, height;
    int frame;
    double start; // the frame's start time
    const unsigned char* (*bufLine)(int type, int y);
    const float* (*fltLine)(int type, int y);
    void (*setRGB)(int x, int y, const unsigned char rgb[3]);
    void (*setAlpha)(int x, int y, unsigned char alpha);
    LWMonitor* monitor;
};

/// How an instance's settings travel in a scene file.
struct LWLoadState
{
    void* readData;
    int (*read)(void* data, char* bytes, int count);
};
struct LWSaveState
{
    void* writeData;
    void (*write)(void* data, const char* bytes, int count);
};

using LWError = const char*;
/// What an image filter's handler activation fills in.
struct LWImageFilterHandler
{
    void* (*create)(LWError* error);
    void (*destroy)(void* instance);
    LWError (*copy)(void* from, void* to);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    void (*process)(void* instance, const LWFilterAccess* access);
    unsigned (*flags)(void* instance);
};
