// Progress of long operations (renderings, filters, solvers): a text with a
// percentage in the status line and the rendering-information window (the
// class's call-backs), and the renderer's interruption as a "stop" answer.
// Also the bounding-sphere visibility test of a point set and the local
// axis frame that plant and mesh code carry.
//
// `RenderingProgress`, `RendererGlobals::checkVertices` and `Axis` are in
// `scene3d/viewbase/RenderingProgress.h`, the depth-buffer picture tools
// (`Z_Buffer_Tools::SmoothBoundaries`, `ApplyCameraMotionBlurFilter`) in
// `scene3d/filters/Z_Buffer_Tools.h`; the sky's and the terrain's queue elements (`GSky_RQElement`,
// `ZMatrix_RQElement`) and that of a cloud layer (`GCloudLayer_RQElement`, ordered by minus the
// height of `Clouds` in `scene3d/sky/Clouds.h`) join `G3D_RQElement`.
#pragma once

#include "base/CallBack.h"
#include "base/GString.h"
#include "math/GClippingHalfSpace.h"
#include "math/Vector3D.h"

#include <atomic>
#include <cstdint>

class GRenderer;
class Matrix3D;
class ipstream;
class opstream;

class RenderingProgress
{
public:
    /// What kind of rendering runs, for others to read.
    enum RenderingType
    {
        RI_None = 0,
        RI_Preview,
        RI_Final
    };
    /// What the call-backs receive.
    struct Info
    {
        double percent;
        const char* text;
    };

    /// `format` takes a double (the percentage) and a string (the object
    /// name). The text of 0 % is shown at once unless a report was shown
    /// within the test period (many short operations, as every strip's
    /// drawing of an object, show one now and then).
    explicit RenderingProgress(const GString& format, GRenderer* renderer = nullptr,
                               const GString& name = GString());
    RenderingProgress(const RenderingProgress& other) = default;
    RenderingProgress& operator=(const RenderingProgress& other) = default;
    /// When it showed a report: clears the status line and tells the
    /// call-backs 100 %.
    ~RenderingProgress();

    void set_format(const GString& format) { m_format = format; }
    void set_object_name(const GString& name) { m_name = name; }
    const GString& get_format() const { return m_format; }
    const GString& get_object_name() const { return m_name; }
    GRenderer* get_renderer() const { return m_renderer; }
    bool interrupted() const { return m_interrupted; }

    /// Reports progress (0 to 1) at most once per test period over all
    /// reporters; false once the operation is to stop.
    bool info(double fraction);
    /// Shows at once; `done` clears the status line.
    void put_info(double fraction, bool done);

    /// How many times the reports have read the clock, on every thread:
    /// a thread's reports read it about once every 2 to 8 ms of its calls
    /// (`PollPace`), each report when the period is 0.
    static std::uint64_t ClockReads();

    static void SetTimePeriodToTest(unsigned ms) { gTimePeriodToTest = ms; }
    static unsigned GetTimePeriodToTest() { return gTimePeriodToTest; }
    /// The reports give the call-backs an `Info`, one call at a time.
    /// Reported away from the thread of the rendering view port's window,
    /// they are posted there with the view port's call-backs; else they run
    /// where reported.
    G_DECLARE_CLASS_CALLBACKS()
    static const GCallBackReason Reason_RenderingInformationRefresh;

    static std::atomic<unsigned> gTimePeriodToTest;
    static std::atomic<int> RI_TypeOf_Rendering;
    static std::atomic<bool> isFinalRendering;

private:
    /// Whether a report is to be shown now: once a test period over all
    /// reporters, each thread reading the clock at a pace.
    static bool DisplayDue();

    GRenderer* m_renderer;
    GString m_format;
    GString m_name;
    bool m_interrupted = false;
    bool m_shown = false;
};

class RendererGlobals
{
public:
    /// The points' bounding sphere against the renderer's clipping volume;
    /// inside (2) without an output, outside (0) without points.
    static GClippedSphereType checkVertices(int count, Vector3D* points, GRenderer& renderer);
};

/// An orthogonal frame of three directions.
class Axis
{
public:
    Axis() : x(1, 0, 0), y(0, 1, 0), z(0, 0, 1) {}
    /// a·x + b·y + c·z.
    Vector3D Vector(float a, float b, float c) const { return x * a + y * b + z * c; }
    /// Rotations about the frame's own axes.
    void XRot(double angle);
    void YRot(double angle);
    void ZRot(double angle);
    void Rotate(const Matrix3D& m);
    void normalise();
    void load(ipstream& is);
    void save(opstream& os) const;

    Vector3D x, y, z;
};
