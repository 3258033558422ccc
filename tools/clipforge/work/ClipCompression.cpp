/*
 * Turns a list of image files into an AVI movie and converts the resize settings to and from nine
 * bytes. A run first clears the target path and opens the writer, then loads, sizes and writes one
 * image at a time, so only the current one is held in memory. All its exits after that go through
 * one closure, which reports the frames written so far. Each call from the caller is optional, and
 * a missing one has a fixed effect.
 */
#include "tools/clipforge/work/ClipCompression.h"

#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/fileapi.h"

#include <memory>
#include <string>

namespace
{
// One byte of mode and two numbers of four bytes, at offsets 1 and 5.
constexpr size_t kStoredSize = 9;

std::string WithPath(const char* format, const GFile& path)
{
    std::string text = format;
    const size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path.c_str());
    return text;
}

// Shifting fixes the order, low byte first, whatever the byte order of the machine.
void PutDWord(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)(v >> (8 * i)));
}

uint32_t GetDWord(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

std::vector<unsigned char> ResizeSettings::stored() const
{
    std::vector<unsigned char> out{mode};
    PutDWord(out, uint32_t(width));
    PutDWord(out, uint32_t(height));
    return out;
}

bool ResizeSettings::restore(const unsigned char* data, size_t size)
{
    // Everything is checked before the first assignment, so a refusal changes nothing. Bytes after
    // the ninth are ignored.
    if (!data || size < kStoredSize || data[0] > SmoothResize)
        return false;
    mode = data[0];
    width = int32_t(GetDWord(data + 1));
    height = int32_t(GetDWord(data + 5));
    return true;
}

ClipCompression::Ending ClipCompression::Run(const std::vector<GFile>& items,
                                             const ResizeSettings& resize,
                                             const GAVICompressionOptions& options,
                                             const GFile& avi, const Calls& calls, int* written)
{
    int frames = 0;
    const auto finish = [&](Ending ending)
    {
        if (written)
            *written = frames;
        return ending;
    };
    const bool exists = ::GetFileAttributesA(avi.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Without a `replace` call an existing file is replaced unasked. A refusal leaves it
    // untouched.
    if (exists && calls.replace && !calls.replace(avi))
        return finish(Ending::Stopped);
    GOutputAVIFile writer;
    if ((exists && !::DeleteFileA(avi.c_str())) || !writer.open(avi.c_str()))
    {
        if (calls.say)
            calls.say(WithPath("Can't open AVI file:\n%1", avi));
        return finish(Ending::CannotOpen);
    }
    writer.set_options(options);
    int firstWidth = 0, firstHeight = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (calls.progress)
            calls.progress(int(i), int(items.size()));
        std::unique_ptr<PixelMap> image(calls.load ? calls.load(items[i]) : nullptr);
        if (!image)
        {
            // A skipped image sets no size: the first readable one does.
            if (calls.skipUnreadable && calls.skipUnreadable(items[i]))
                continue;
            return finish(Ending::UnreadableImage);
        }
        std::unique_ptr<PixelMap> sized;
        // A width or height of 0 or less falls back to the first image's size, even in a resize
        // mode.
        if (resize.mode != ResizeSettings::TakeFirstSize && resize.width > 0 && resize.height > 0)
            sized.reset(PixelMapTools::Resize(*image, resize.width, resize.height,
                                              resize.mode == ResizeSettings::FastResize));
        else if (firstWidth == 0)
        {
            firstWidth = image->get_width();
            firstHeight = image->get_height();
        }
        else if (image->get_width() != firstWidth || image->get_height() != firstHeight)
            // Every frame of a movie has the size of the first.
            sized.reset(PixelMapTools::Resize(*image, firstWidth, firstHeight, false));
        PixelMap& frame = sized ? *sized : *image;
        if (!writer.put_map(frame.get_handle()))
        {
            if (calls.say)
                calls.say("Can't write a frame to AVI file");
            return finish(Ending::CannotWrite);
        }
        ++frames;
        // Looked at after the frame is counted, so a stop during the last frame still ends as
        // Stopped.
        if (calls.stop && *calls.stop)
            return finish(Ending::Stopped);
    }
    return finish(Ending::Complete);
}
