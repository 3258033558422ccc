// The image loaders and image filters of the older interface: a file
// loaded through the loaders in turn, and a frame rendered with its
// buffers handed to the scene's image filters.
#include "hostsdk/lightwave/src/LayoutHost.h"

#include <algorithm>
#include <cstring>

namespace lwsim
{
namespace
{
// Runs image servers of the older interface: loaders fill an `Image` through protocol call-backs,
// while filters read one frame and write another. A filter instance made by AddImageFilter is then
// edited, saved, loaded or removed by its index, and RenderFrame runs the instances in list order.
// The frame call-backs receive no data pointer, so RenderFrame sets globals before each filter,
// which allows only one render at a time.
struct Loading
{
    // Owned by the caller of LoadImageFile. The protocol beside it lives in this record, so a
    // loader may use it only during its activation.
    Image* image;
    LWImageProtocol protocol;
};

// Negative sizes become 0. The pixels start as zeros, so lines never sent stay black.
void ImageSize(void* priv, int width, int height)
{
    Image& image = *static_cast<Loading*>(priv)->image;
    image.width = std::max(0, width);
    image.height = std::max(0, height);
    image.rgb.assign(std::size_t(image.width) * std::size_t(image.height) * 3, 0);
}

int SendLine(void* priv, int y, const unsigned char* line)
{
    Image& image = *static_cast<Loading*>(priv)->image;
    if (y < 0 || y >= image.height || !line)
        return 1;
    std::memcpy(&image.rgb[std::size_t(y) * std::size_t(image.width) * 3], line,
                std::size_t(image.width) * 3);
    ++image.linesSent;
    return 0;
}

int ImageDone(void* priv, int)
{
    static_cast<Loading*>(priv)->image->done = true;
    return 0;
}

// A null answer tells the loader that its pixel type is not taken; only three bytes a pixel is.
LWImageProtocol* Begin(void* priv, int type)
{
    auto* loading = static_cast<Loading*>(priv);
    if (type != kLWImageRGB24)
        return nullptr;
    loading->protocol = {type, loading, ImageSize, SendLine, ImageDone};
    return &loading->protocol;
}

void LoaderDone(void*, LWImageProtocol*) {}

// The frame the filters run over, and Layout for its monitor.
Frame* g_frame = nullptr;
Layout* g_rendering = nullptr;

// Rows follow one another: in a frame 4 wide, x 1 of row 2 is index 9. It reads `g_frame`, so
// callers check Inside first.
std::size_t Pixel(int x, int y)
{
    return std::size_t(y) * std::size_t(g_frame->width) + std::size_t(x);
}

// Also false while no filter runs, since `g_frame` is then null; the line and pixel functions rely
// on that.
bool Inside(int x, int y)
{
    return g_frame && x >= 0 && y >= 0 && x < g_frame->width && y < g_frame->height;
}

const unsigned char* ByteLine(int type, int y)
{
    if (!Inside(0, y))
        return nullptr;
    std::vector<unsigned char>* lines[] = {&g_frame->red, &g_frame->green, &g_frame->blue,
                                           &g_frame->alpha};
    // Buffer types 32 to 35 map to the table's entries 0 to 3, so blue, 34, is entry 2. Depth is
    // refused here and comes from FloatLine.
    if (type < kLWBufferRed || type > kLWBufferAlpha)
        return nullptr;
    return &(*lines[type - kLWBufferRed])[Pixel(0, y)];
}

const float* FloatLine(int type, int y)
{
    return type == kLWBufferDepth && Inside(0, y) ? &g_frame->depth[Pixel(0, y)] : nullptr;
}

// What a filter writes goes into the output, read again only by the next filter.
Frame* g_output = nullptr;

void SetRGB(int x, int y, const unsigned char rgb[3])
{
    // One check serves both frames, because the input is a copy of the output and has its size.
    if (!Inside(x, y))
        return;
    g_output->red[Pixel(x, y)] = rgb[0];
    g_output->green[Pixel(x, y)] = rgb[1];
    g_output->blue[Pixel(x, y)] = rgb[2];
}

void SetAlpha(int x, int y, unsigned char alpha)
{
    if (Inside(x, y))
        g_output->alpha[Pixel(x, y)] = alpha;
}

void MonitorInit(void*, unsigned count)
{
    g_rendering->monitorCount = int(count);
}

int MonitorStep(void*, unsigned count)
{
    g_rendering->monitorSteps += int(count);
    // An `abortAtStep` of 0 never aborts. With 5 and steps of 2 the totals are 2, 4 and 6, so the
    // third call aborts. Steps add up across the filters of a render.
    return g_rendering->abortAtStep && g_rendering->monitorSteps >= g_rendering->abortAtStep;
}

void MonitorDone(void*)
{
    ++g_rendering->monitorDone;
}

struct Reading
{
    const std::string* bytes;
    std::size_t at;
};

int ReadState(void* data, char* bytes, int count)
{
    auto* r = static_cast<Reading*>(data);
    // Reads no further than the end: with 10 bytes, 8 of them read, a request for 4 gives 2 and
    // the next gives 0.
    const std::size_t n = std::min(std::size_t(std::max(count, 0)), r->bytes->size() - r->at);
    std::memcpy(bytes, r->bytes->data() + r->at, n);
    r->at += n;
    return int(n);
}

void WriteState(void* data, const char* bytes, int count)
{
    static_cast<std::string*>(data)->append(bytes, std::size_t(std::max(count, 0)));
}
} // namespace

Frame::Frame(int w, int h, std::array<unsigned char, 4> rgba, float z)
    : width(w), height(h), red(std::size_t(w * h), rgba[0]), green(std::size_t(w * h), rgba[1]),
      blue(std::size_t(w * h), rgba[2]), alpha(std::size_t(w * h), rgba[3]),
      depth(std::size_t(w * h), z)
{
}

int Layout::LoadImageFile(const std::string& path, Image& image)
{
    // Stays 1, a file not read, when no loader could be activated.
    int result = 1;
    for (const auto& [className, name] : Servers())
    {
        if (className != kLWImageLoaderClass)
            continue;
        // Each loader starts with an empty image, so nothing remains from one that gave up.
        image = Image{};
        Loading loading{&image, {}};
        // The result starts at 1, so a loader that sets nothing counts as not reading the file and
        // the next one is tried. Results 0 and 2 end the search.
        LWImageLoaderLocal local{&loading, 1, path.c_str(), Begin, LoaderDone};
        if (Activate(className, name, kLWOlderActivationVersion, &local) != kLWActivateOk)
            continue;
        result = local.result;
        if (result != 1)
            return result;
    }
    return result;
}

bool Layout::AddImageFilter(const std::string& name)
{
    ImageFilter filter;
    filter.name = name;
    // The activation fills in the handler, and `create` then makes the instance. The filter is
    // listed only after both succeed.
    if (Activate(kLWImageFilterHandlerClass, name, kLWOlderActivationVersion, &filter.handler) !=
            kLWActivateOk ||
        !filter.handler.create)
        return false;
    LWError error = nullptr;
    filter.instance = filter.handler.create(&error);
    if (!filter.instance)
        return false;
    imageFilters.push_back(filter);
    sceneServers[kLWImageFilterHandlerClass].push_back(name);
    return true;
}

int Layout::EditImageFilter(size_t filter)
{
    // The interface server has the filter's own name and gets the instance as its local. An index
    // out of range throws.
    return Activate(kLWImageFilterInterfaceClass, imageFilters.at(filter).name,
                    kLWOlderActivationVersion, imageFilters.at(filter).instance);
}

void Layout::RemoveImageFilter(size_t filter)
{
    // Copied out before the erase, since destroy still needs the handler and instance. Later
    // filters move down one index.
    const ImageFilter gone = imageFilters.at(filter);
    imageFilters.erase(imageFilters.begin() + std::ptrdiff_t(filter));
    gone.handler.destroy(gone.instance);
}

std::string Layout::SaveImageFilter(size_t filter)
{
    std::string bytes;
    const LWSaveState state{&bytes, WriteState};
    imageFilters.at(filter).handler.save(imageFilters.at(filter).instance, &state);
    return bytes;
}

void Layout::LoadImageFilter(size_t filter, const std::string& bytes)
{
    Reading reading{&bytes, 0};
    const LWLoadState state{&reading, ReadState};
    imageFilters.at(filter).handler.load(imageFilters.at(filter).instance, &state);
}

void Layout::RenderFrame(int frame, Frame& image)
{
    interfaceInfo.currentTime = frame / sceneInfo.framesPerSecond;
    for (const ImageFilter& filter : imageFilters)
    {
        // The filter reads this copy while it writes to `image`, so its own output never feeds its
        // neighbouring pixels; the next copy includes that output.
        Frame input = image;
        g_frame = &input;
        g_output = &image;
        g_rendering = this;
        LWMonitor monitor{this, MonitorInit, MonitorStep, MonitorDone};
        const LWFilterAccess access{image.width, image.height, frame,  interfaceInfo.currentTime,
                                    ByteLine,    FloatLine,    SetRGB, SetAlpha,
                                    &monitor};
        filter.handler.process(filter.instance, &access);
        // `input` ends with this pass, so the pointers are cleared before they could dangle.
        g_frame = g_output = nullptr;
    }
}
} // namespace lwsim
