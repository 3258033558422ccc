// The motion-blur batch filter's run: every output frame blends up to nine
// consecutive input frames (N-4 .. N+4 around a centre frame) with their
// weights, is resampled to the output size and softened by a 3 x 3 filter
// whose strength comes from the pixel size; frames are written as a new
// numbered sequence.
//
// The run reads the job and writes back only its ending; it talks to
// whoever shows its progress through the notify call, once per output frame
// and once at its end, which always comes.
#pragma once

#include "base/GFile.h"
#include "image/PixelMapLocation.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class PixelMap;

struct MotionBlurJob
{
    static constexpr int kWeights = 9;

    /// How output names carry the frame number.
    enum Naming
    {
        NameNumberExt,    // name####.ext
        NameDotNumberExt, // name.####.ext
        NameExtDotNumber  // name.ext.####
    };
    /// How a run ended.
    enum class Ending
    {
        Complete,
        Stopped,
        /// Frame `mismatch` differs in size from frame 0.
        SizesDiffer,
        /// The window is as long as the input: nothing to write.
        TooFewFrames,
        /// `failedFile` could not be written.
        SaveFailed,
    };

    /// Input frames to use; clamped to 1 .. the sequence's frame count.
    int count = 1;
    std::atomic<bool> stop{false};
    PixelMapLocation input;
    GFile output;
    int naming = NameNumberExt;
    std::array<float, kWeights> weights{0, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0};
    float weightSum = 4.0f;
    int step = 1;
    int width = 720, height = 480;
    float pixelSizeX = 1.05f, pixelSizeY = 1.15f;
    /// The first frame whose size differs from frame 0, -1 while none did.
    int mismatch = -1;
    Ending ending = Ending::Complete;
    GFile failedFile;

    /// The name of output frame k.
    GFile output_name(int k) const;
    /// The input frames the run uses: the count within 1 .. the sequence's.
    int input_frames() const;
    /// Why a run that ended otherwise than complete or stopped wrote
    /// nothing more; empty for those two.
    GString ending_text() const;

    /// While held (the user is asked whether to stop), the run waits after
    /// the frame in hand, before it looks at the stop flag.
    void hold();
    void release();
    void wait_while_held();

private:
    std::mutex m_holdLock;
    std::condition_variable m_holdChange;
    bool m_held = false;
};

class MotionBlur
{
public:
    /// (frames read, ended): after each output frame, and once ended.
    using Notify = std::function<void(int read, bool ended)>;

    /// Runs the job to its end; the codecs' options are asked at the first
    /// file when `ask`.
    static void Run(MotionBlurJob& job, const Notify& notify, bool ask);

    /// Into `out` (32-bit, the frames' size): the weighted sum of the frames
    /// over `sum`, in floating-point RGB.
    static void Blend(const std::vector<const PixelMap*>& frames, const float* weights, float sum,
                      PixelMap& out);
    /// Into `out`, a copy of `in` (32-bit, the same size) softened inside its
    /// border by the pixel sizes (1 and 1: unchanged).
    static void Soften(const PixelMap& in, float pixelSizeX, float pixelSizeY, PixelMap& out);
};
