/*
 * Shows a rendering's progress at a limited rate and tells the reporting code whether to go on.
 * Reports pass a time gate shared by all reporters; those let through are formatted, put in the
 * message line and posted to the rendering window's thread, where the registered callbacks run.
 * The rest is geometry: a visibility test by bounding sphere, and a set of three axes turned about
 * themselves.
 */
#include "scene3d/viewbase/RenderingProgress.h"

#include "base/PollPace.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
// Reports of a rendering's threads (strips, filter bands) are posted to its
// window's thread with a copy of the text; no reporter waits for that thread.
void Call(double percent, const char* text)
{
    // The text sits in the caller's stack buffer, which may be gone when the posted function runs,
    // hence the copy. The Info points into that copy, so a callback must not keep the pointer.
    ViewPortSettings::CallOnRenderingWindowThread(
        [percent, copy = GString(text)]
        {
            RenderingProgress::Info info{percent, copy.c_str()};
            RenderingProgress::EvokeCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                             &info);
        });
}

// Far in the past, so that the first report is due even if the steady clock starts near zero.
std::atomic<long long> gLastDisplay{-1000000000LL};
PollSite gProgressClock;
std::atomic<std::uint64_t> gUnpacedReads{0};

long long ProgressNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::atomic<unsigned> RenderingProgress::gTimePeriodToTest{1000};
std::atomic<int> RenderingProgress::RI_TypeOf_Rendering{0};
std::atomic<bool> RenderingProgress::isFinalRendering{false};
const GCallBackReason RenderingProgress::Reason_RenderingInformationRefresh;

RenderingProgress::RenderingProgress(const GString& format, GRenderer* renderer,
                                     const GString& name)
    : m_renderer(renderer), m_format(format), m_name(name)
{
    if (DisplayDue())
        put_info(0.0, false);
}

RenderingProgress::~RenderingProgress()
{
    // A reporter that never displayed anything has nothing to clear.
    if (!m_shown)
        return;
    MsgBox::PutInfo();
    Call(100.0, "");
}

bool RenderingProgress::DisplayDue()
{
    // A thread's reports read the clock at a pace; a period of 0 shows each.
    thread_local PollPace pace(gProgressClock);
    const unsigned period = gTimePeriodToTest.load(std::memory_order_relaxed);
    if (period == 0)
    {
        gUnpacedReads.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (!pace.due())
        return false;
    const long long now = ProgressNowMs();
    long long last = gLastDisplay.load();
    // Of several threads that read the same last time, one wins the exchange and displays. With a
    // period of 1000 and a last display at 5000, 5900 is too early; at 6000 the winner stores
    // 6000.
    return now - last >= (long long)period && gLastDisplay.compare_exchange_strong(last, now);
}

bool RenderingProgress::info(double fraction)
{
    // Between displays the renderer isn't asked, so an interruption is noticed at the next due
    // report; once noticed, it stays set.
    if (!DisplayDue())
        return !m_interrupted;
    if (!m_interrupted && m_renderer && m_renderer->interrupted())
        m_interrupted = true;
    if (!m_interrupted)
        put_info(fraction, false);
    return !m_interrupted;
}

std::uint64_t RenderingProgress::ClockReads()
{
    return gProgressClock.asks() + gUnpacedReads.load(std::memory_order_relaxed);
}

void RenderingProgress::put_info(double fraction, bool done)
{
    m_shown = true;
    const double p = fraction * 100.0;
    char text[512];
    std::snprintf(text, sizeof text, m_format.c_str(), p, m_name.c_str());
    if (done)
        MsgBox::PutInfo();
    else
        MsgBox::PutInfo("%s", text);
    Call(p, text);
}

// One call at a time, and (un)registering waits for a call in progress.
G_IMPLEMENT_CLASS_CALLBACKS(RenderingProgress, GClassCallBacks::OneAtATime)

GClippedSphereType RendererGlobals::checkVertices(int count, Vector3D* points, GRenderer& renderer)
{
    if (!renderer.getIO())
        return GClippedSphereInside;
    if (count <= 0 || !points)
        return GClippedSphereOutside;
    Vector3D centre;
    for (int i = 0; i < count; ++i)
        centre += points[i];
    // The mean of the points is the centre, so the sphere holds them all but may be larger than
    // needed: x = 0, 0, 3 gives centre 1 and radius 2.
    centre /= double(count);
    float largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, float((points[i] - centre).sqlength()));
    return renderer.clipping_volume().check_sphere(centre, std::sqrt(double(largest)));
}

void Axis::Rotate(const Matrix3D& m)
{
    x = m & x;
    y = m & y;
    z = m & z;
}

void Axis::XRot(double angle)
{
    // The matrix is made from the old x before Rotate changes the axes.
    Rotate(Matrix3D::rot(x, angle));
}

void Axis::YRot(double angle)
{
    Rotate(Matrix3D::rot(y, angle));
}

void Axis::ZRot(double angle)
{
    Rotate(Matrix3D::rot(z, angle));
}

void Axis::normalise()
{
    // Restores unit lengths only; the angles between the axes stay as they are.
    x = x.normalized();
    y = y.normalized();
    z = z.normalized();
}

void Axis::load(ipstream& is)
{
    is >> x >> y >> z;
}

void Axis::save(opstream& os) const
{
    // load reads in this same order.
    os << x << y << z;
}
