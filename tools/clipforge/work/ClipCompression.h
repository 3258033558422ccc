// Writing the movie: every listed image in order as the next frame of an
// AVI file, through the image library's AVI writer, at the first image's
// size or resized to a given one; the resize settings' stored form.
//
// The run asks its questions and says its messages through the calls it is
// given, so that it can run on a worker thread beside the dialog, or
// unattended.
#pragma once

#include "base/GFile.h"
#include "image/AVIFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class PixelMap;

/// How the frames are sized (the registry value "Resize" keeps it).
struct ResizeSettings
{
    enum Mode : uint8_t
    {
        TakeFirstSize = 0,
        FastResize = 1,
        SmoothResize = 2,
    };
    uint8_t mode = TakeFirstSize;
    int32_t width = 0, height = 0;

    /// 9 bytes: the mode, the width and the height.
    std::vector<unsigned char> stored() const;
    /// From the stored form; false (and unchanged) when it is not one.
    bool restore(const unsigned char* data, size_t size);
};

struct ClipCompression
{
    enum class Ending
    {
        Complete,
        Stopped,
        /// The AVI file could not be replaced or created (message 10010).
        CannotOpen,
        /// A frame could not be written (message 10011).
        CannotWrite,
        /// An image could not be read and the user stopped (message 10009).
        UnreadableImage,
    };

    struct Calls
    {
        /// Before item i of n is written.
        std::function<void(int item, int count)> progress;
        /// The image of an item (a new one the run releases), or null.
        std::function<PixelMap*(const GFile& item)> load;
        /// Whether to go on without an image that could not be read.
        std::function<bool(const GFile& item)> skipUnreadable;
        /// Whether an existing file at the path may be replaced.
        std::function<bool(const GFile& path)> replace;
        /// A message that ends the run.
        std::function<void(const std::string& text)> say;
        /// Set to stop after the frame in hand (by another thread too).
        const std::atomic<bool>* stop = nullptr;
    };

    /// Writes the movie; the frames written in `written`.
    static Ending Run(const std::vector<GFile>& items, const ResizeSettings& resize,
                      const GAVICompressionOptions& options, const GFile& avi, const Calls& calls,
                      int* written = nullptr);
};
