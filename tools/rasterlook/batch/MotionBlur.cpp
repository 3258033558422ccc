/*
 * Turns a numbered input sequence into a blurred output sequence by sliding a window of 32-bit
 * frame copies over it. Run trims the nine weights to their non-zero span, fills the window, then
 * repeats blend, resample, soften and save, dropping old frames and reading new ones in between.
 * The job carries the settings in and the ending out, and hold(), release() and the stop flag let
 * another thread pause or end the run between output frames.
 */
#include "tools/rasterlook/batch/MotionBlur.h"

#include "image/Colors.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
/// The factor of an 8-bit channel to floating-point RGB.
constexpr float kToUnit = 0.003921569f;

/// A 32-bit copy of a frame.
std::unique_ptr<PixelMap> Copy32(const PixelMap& frame)
{
    // Blend steps four bytes per pixel, so input of another format has to be converted first.
    auto copy =
        std::make_unique<PixelMap>(frame.get_width(), frame.get_height(), AbstractImage::RGBAlpha);
    for (int y = 0; y < frame.get_height(); ++y)
        for (int x = 0; x < frame.get_width(); ++x)
            copy->set_pixel(x, y, frame.get_pixel(x, y));
    return copy;
}
} // namespace

// For "blur.tga" and k = 7 the namings give blur0007.tga, blur.0007.tga and blur.tga.0007. Four
// digits are a minimum: frame 10000 takes five.
GFile MotionBlurJob::output_name(int k) const
{
    GFile base = output;
    const GString extension = output.get_extension();
    const GString ext = extension.isEmpty() ? GString() : GString(extension.c_str() + 1);
    base.remove_extension();
    char number[16];
    std::snprintf(number, sizeof number, "%04d", k);
    switch (naming)
    {
    case NameDotNumberExt:
        return GFile((base + "." + number + "." + ext).c_str());
    case NameExtDotNumber:
        return GFile((base + "." + ext + "." + number).c_str());
    default:
        return GFile((base + number + "." + ext).c_str());
    }
}

int MotionBlurJob::input_frames() const
{
    // The inner max keeps the upper bound at 1 or more for an empty sequence; std::clamp is
    // undefined when its bounds cross.
    return std::clamp(count, 1, std::max(int(input.get_map_count()), 1));
}

GString MotionBlurJob::ending_text() const
{
    char text[1200] = {};
    switch (ending)
    {
    case Ending::SizesDiffer:
        std::snprintf(text, sizeof text,
                      "Input frame %d differs in size from the first one: filtering stopped.",
                      mismatch);
        break;
    case Ending::TooFewFrames:
        std::snprintf(text, sizeof text,
                      "The sequence has too few frames for the frame weights (%d used): nothing "
                      "was written.",
                      input_frames());
        break;
    case Ending::SaveFailed:
        std::snprintf(text, sizeof text, "Can't write file %s: filtering stopped.",
                      failedFile.c_str());
        break;
    default:
        break;
    }
    return GString(text);
}

void MotionBlurJob::hold()
{
    std::lock_guard<std::mutex> lock(m_holdLock);
    m_held = true;
}

void MotionBlurJob::release()
{
    {
        std::lock_guard<std::mutex> lock(m_holdLock);
        m_held = false;
    }
    // Notified after the lock is gone, so a woken thread does not run straight into a held mutex.
    m_holdChange.notify_all();
}

void MotionBlurJob::wait_while_held()
{
    std::unique_lock<std::mutex> lock(m_holdLock);
    // Returns at once when not held; the predicate also covers spurious wakeups.
    m_holdChange.wait(lock, [this] { return !m_held; });
}

// `weights` needs one entry per frame, and the frames must be 32-bit and of out's size. `sum` is
// the caller's divisor and is not derived from the weights: values 100, 200, 100 with weights 0.5,
// 1, 0.5 and sum 2 give 300 / 2 = 150.
void MotionBlur::Blend(const std::vector<const PixelMap*>& frames, const float* weights, float sum,
                       PixelMap& out)
{
    const int width = out.get_width(), height = out.get_height();
    std::vector<float> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y)
    {
        std::fill(row.begin(), row.end(), 0.0f);
        for (size_t f = 0; f < frames.size(); ++f)
        {
            const float w = weights[f] * kToUnit;
            const unsigned char* p = frames[f]->row_address(y);
            for (int x = 0; x < width; ++x, p += 4)
            {
                row[3 * x] += w * p[0];
                row[3 * x + 1] += w * p[1];
                row[3 * x + 2] += w * p[2];
            }
        }
        unsigned char* q = out.get_pixels_address(y);
        for (int x = 0; x < width; ++x, q += 4)
        {
            q[0] = GFColor::FloatToUChar(row[3 * x] / sum);
            q[1] = GFColor::FloatToUChar(row[3 * x + 1] / sum);
            q[2] = GFColor::FloatToUChar(row[3 * x + 2] / sum);
            // The alpha byte is a transparency, so 0 is opaque.
            q[3] = 0;
        }
    }
}

void MotionBlur::Soften(const PixelMap& in, float pixelSizeX, float pixelSizeY, PixelMap& out)
{
    // The copy supplies the border pixels and the alpha bytes, which the loops below leave alone.
    // `out` must be a different picture from `in`, since neighbours are read after earlier pixels
    // have been written.
    out.copy(in);
    const float a = pixelSizeY - 1, b = pixelSizeX - 1;
    // The total of the nine filter weights, equal to (1 + 2a)(1 + 2b), so even areas keep their
    // brightness. Sizes 1.05 and 1.15 give b = 0.05, a = 0.15 and norm = 1.1 * 1.3 = 1.43.
    const float norm = 1 + 2 * a + 2 * b + 4 * a * b;
    const int width = in.get_width(), height = in.get_height();
    for (int y = 1; y + 1 < height; ++y)
    {
        const unsigned char* above = in.row_address(y - 1);
        const unsigned char* here = in.row_address(y);
        const unsigned char* below = in.row_address(y + 1);
        unsigned char* q = out.get_pixels_address(y);
        for (int x = 1; x + 1 < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const int i = 4 * x + c;
                const float sum =
                    here[i] + b * (here[i - 4] + here[i + 4]) + a * (above[i] + below[i]) +
                    a * b * (above[i - 4] + below[i + 4] + above[i + 4] + below[i - 4]);
                q[i] = GFColor::FloatToUChar(sum * kToUnit / norm);
            }
    }
}

void MotionBlur::Run(MotionBlurJob& job, const Notify& notify, bool ask)
{
    const int available = int(job.input.get_map_count());
    const int n = job.input_frames();
    // Both ends start at the centre, so the window always includes it, even if all weights are
    // zero. Weights of 0, 0, 0, 0.5, 1, 0.5, 0, 0, 0 give first 3, last 5 and a window of 3.
    int first = 4, last = 4;
    for (int i = 0; i <= 4; ++i)
        if (job.weights[size_t(i)] != 0)
        {
            first = i;
            break;
        }
    for (int i = 8; i >= 4; --i)
        if (job.weights[size_t(i)] != 0)
        {
            last = i;
            break;
        }
    const int window = last - first + 1;
    const float* weights = job.weights.data() + first;
    const auto end = [&](MotionBlurJob::Ending ending, int read)
    {
        // Set before the notification, so the receiver can already read how the run ended.
        job.ending = ending;
        notify(read, true);
    };

    std::vector<std::unique_ptr<PixelMap>> held;
    int read = 0;
    const auto next = [&]() -> std::unique_ptr<PixelMap>
    {
        job.input.set_index(read);
        const PixelMap* frame = job.input.get_map();
        // Advances even if no frame came back, so the frame just tried is read - 1.
        ++read;
        return frame ? Copy32(*frame) : nullptr;
    };
    for (int i = 0; i < std::min(window, n); ++i)
        held.push_back(next());
    // Starts at 0 so that a missing first frame is caught before its size is used. A frame that
    // cannot be had ends the run as a size mismatch.
    for (int i = 0; i < int(held.size()); ++i)
        if (!held[size_t(i)] || held[size_t(i)]->get_width() != held[0]->get_width() ||
            held[size_t(i)]->get_height() != held[0]->get_height())
        {
            job.mismatch = i;
            return end(MotionBlurJob::Ending::SizesDiffer, read);
        }
    if (window >= n)
        return end(MotionBlurJob::Ending::TooFewFrames, read);

    PixelMap blended(held[0]->get_width(), held[0]->get_height(), AbstractImage::RGBAlpha);
    PixelMap resampled(job.width, job.height, AbstractImage::RGBAlpha);
    PixelMap softened(job.width, job.height, AbstractImage::RGBAlpha);
    for (int k = 0;; ++k)
    {
        // Borrowed pointers, rebuilt for each output because `held` changes below.
        std::vector<const PixelMap*> frames;
        for (const auto& frame : held)
            frames.push_back(frame.get());
        Blend(frames, weights, job.weightSum, blended);
        PixelMapTools::Resize(blended, resampled, false);
        Soften(resampled, job.pixelSizeX, job.pixelSizeY, softened);
        const GFile name = job.output_name(k);
        if (!PixelMapTools::SaveToFile(softened, name.c_str(), ask && k == 0))
        {
            job.failedFile = name;
            return end(MotionBlurJob::Ending::SaveFailed, read);
        }
        // Waiting before the stop test lets an answer given during the hold take effect before
        // another frame is made.
        job.wait_while_held();
        if (job.stop)
            return end(MotionBlurJob::Ending::Stopped, read);
        // The next window would start at input step * (k + 1), and the run goes on only while its
        // end stays below n. With n = 10, window 3 and step 1 it ends at k = 6, after seven files.
        // Passing n reports the progress as full.
        if (job.step * (k + 1) + window >= n)
            return end(MotionBlurJob::Ending::Complete, n);
        // Slide: the first frames go, the next unread ones come in.
        const int freed = std::min(job.step, window);
        held.erase(held.begin(), held.begin() + freed);
        for (int i = 0; i < freed; ++i)
        {
            std::unique_ptr<PixelMap> frame = read < available ? next() : nullptr;
            if (!frame || frame->get_width() != blended.get_width() ||
                frame->get_height() != blended.get_height())
            {
                job.mismatch = read - 1;
                return end(MotionBlurJob::Ending::SizesDiffer, read);
            }
            held.push_back(std::move(frame));
        }
        notify(read, false);
    }
}
