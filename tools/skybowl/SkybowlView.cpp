/*
 * Turns keys, mouse drags and timer ticks into pictures of the panorama. Input changes the angles
 * or the eye, then interact() points m_display at the half-size picture, which render() fills and
 * draw() stretches over the client area. m_display is both the render target and the resolution
 * flag. A timer tick switches back to the full picture, except while the document animates: then
 * it renders the next frame at the resolution in use.
 */
#include "tools/skybowl/SkybowlView.h"

#include "math/Math.h"
#include "tools/skybowl/SkybowlDoc.h"
#include "tools/skybowl/raster/CubeRasteriser.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>

IMPLEMENT_DYNCREATE(CSkybowlView, CView)

BEGIN_MESSAGE_MAP(CSkybowlView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{
constexpr UINT_PTR kTimerId = 10;
constexpr UINT kTimerMs = 100;
/// Home and End move the eye this many steps.
constexpr int kZoomSteps = 5;
/// The eye counts as away from the centre from this relative distance on.
constexpr double kEyeTolerance = 1e-6;
constexpr int kTimingLoops = 100;
constexpr const char* kTimingFile = "out.txt";
constexpr float kStartFieldOfView = std::numbers::pi_v<float> / 3;
} // namespace

// The picture sizes match the default render size of 320 x 200 and its half, the same pairing
// set_render_size() keeps later.
CSkybowlView::CSkybowlView()
    : m_effectiveFieldOfView(kStartFieldOfView), m_halfImage(160, 100, AbstractImage::RGB),
      m_fullImage(320, 200, AbstractImage::RGB), m_fieldOfView(kStartFieldOfView)
{
    m_display = &m_fullImage;
}

CSkybowlDoc* CSkybowlView::GetDocument() const
{
    return dynamic_cast<CSkybowlDoc*>(m_pDocument);
}

int CSkybowlView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    m_timer = SetTimer(kTimerId, kTimerMs, nullptr);
    return 0;
}

void CSkybowlView::OnDestroy()
{
    if (m_timer)
        KillTimer(m_timer);
    m_timer = 0;
    CView::OnDestroy();
}

void CSkybowlView::OnInitialUpdate()
{
    render();
    Invalidate(FALSE);
}

BOOL CSkybowlView::OnEraseBkgnd(CDC*)
{
    return TRUE; // the picture covers the whole client area
}

void CSkybowlView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (half_resolution())
    {
        // Each pixel of the half picture becomes a 2 x 2 block.
        for (int y = 0; y < m_fullImage.get_height(); ++y)
        {
            // The halves are rounded down, so an odd size needs the clamp: at height 201 the half
            // picture has 100 rows, and y = 200 would ask for row 100 instead of the last, 99.
            const unsigned char* from =
                m_halfImage.row_address(std::min(y / 2, m_halfImage.get_height() - 1));
            unsigned char* to = m_fullImage.get_pixels_address(y);
            for (int x = 0; x < m_fullImage.get_width(); ++x)
            {
                const unsigned char* p = from + 3 * std::min(x / 2, m_halfImage.get_width() - 1);
                to[3 * x] = p[0], to[3 * x + 1] = p[1], to[3 * x + 2] = p[2];
            }
        }
    }
    m_fullImage.stretch(dc->GetSafeHdc(), 0, 0, m_fullImage.get_width(), m_fullImage.get_height(),
                        0, 0, client.Width(), client.Height());
}

void CSkybowlView::draw()
{
    if (!m_hWnd)
        return;
    // Draws at once instead of waiting for a paint message, as none is handled while following
    // frames load or timing_run() loops.
    CClientDC dc(this);
    OnDraw(&dc);
}

Vector3D CSkybowlView::sphere_point() const
{
    return m_sphereRadius * CubeRasteriser::direction(m_yaw, m_pitch);
}

float CSkybowlView::effective_field_of_view() const
{
    if (!Math::DifVect(m_eye, Vector3D(), kEyeTolerance))
        return m_fieldOfView;
    const double distance = (m_eye - sphere_point()).length();
    // Scales the tangent of the half angle by the eye's distance from the sphere point ahead. At
    // 60 degrees and radius 1, an eye halfway there gives 2 * atan(0.5 * 0.577), about 32 degrees;
    // backing away to distance 2 gives about 98.
    return float(2 * std::atan(distance * std::tan(m_fieldOfView / 2) / m_sphereRadius));
}

void CSkybowlView::move_eye(int steps)
{
    Vector3D towards = sphere_point() - m_eye;
    // Normalising makes every step m_moveStep long whatever the distance left: Home's five steps
    // move the eye 0.05, a twentieth of the starting radius.
    towards.normalize();
    m_eye += double(steps) * m_moveStep * towards;
}

void CSkybowlView::reset_position()
{
    // The render size and the chosen field of view are kept.
    m_pitch = m_yaw = 0;
    m_eye = Vector3D();
    m_sphereRadius = 1.0;
}

void CSkybowlView::set_render_size(int width, int height)
{
    m_renderWidth = width;
    m_renderHeight = height;
    m_halfImage.resize(width / 2, height / 2);
    m_fullImage.resize(width, height);
}

void CSkybowlView::render()
{
    CSkybowlDoc* doc = GetDocument();
    if (!doc || !doc->current_frame())
        return;
    // Advancing comes before current_frame() is read for the picture, so the new frame is the one
    // rendered. Any render advances a running animation, also one caused by a key or the mouse.
    doc->advance_animation();
    m_effectiveFieldOfView = effective_field_of_view();
    CubeRasteriser::render(*doc->current_frame(), *m_display, m_yaw, m_pitch,
                           m_effectiveFieldOfView);
}

void CSkybowlView::interact()
{
    m_display = &m_halfImage;
    render_and_draw();
}

void CSkybowlView::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    CSkybowlDoc* doc = GetDocument();
    if (doc && doc->m_animate)
        render_and_draw();
    else if (half_resolution())
    {
        // Switching first makes the render go to the full picture and turns half_resolution() off,
        // so later ticks do nothing until the next input.
        m_display = &m_fullImage;
        render_and_draw();
    }
}

void CSkybowlView::OnKeyDown(UINT key, UINT, UINT)
{
    CSkybowlDoc* doc = GetDocument();
    switch (key)
    {
    case VK_LEFT:
        m_yaw -= m_yawStep;
        break;
    case VK_RIGHT:
        m_yaw += m_yawStep;
        break;
    case VK_UP:
        m_pitch += m_pitchStep;
        break;
    case VK_DOWN:
        m_pitch -= m_pitchStep;
        break;
    case VK_HOME:
        move_eye(kZoomSteps);
        break;
    case VK_END:
        move_eye(-kZoomSteps);
        break;
    case VK_SPACE:
        if (doc)
            doc->m_animate = !doc->m_animate;
        break;
    case VK_ESCAPE:
        if (doc)
            doc->m_keepLoading = false;
        break;
    case VK_INSERT:
        timing_run();
        break;
    default:
        return;
    }
    // Each handled key renders again, Space and Escape included; other keys return above.
    interact();
}

void CSkybowlView::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    m_lastMouse = point;
}

void CSkybowlView::OnMouseMove(UINT flags, CPoint point)
{
    // The initial -1 means that no button press has reached the view yet, so a drag has no point
    // to measure from.
    if (!(flags & MK_LBUTTON) || m_lastMouse.x < 0)
        return;
    if (flags & MK_SHIFT)
        move_eye(point.y - m_lastMouse.y);
    else
    {
        m_yaw += float(point.x - m_lastMouse.x) * m_yawStep;
        // Mouse y grows downwards, so dragging up raises the pitch. One pixel counts as one arrow
        // key press.
        m_pitch -= float(point.y - m_lastMouse.y) * m_pitchStep;
    }
    m_lastMouse = point;
    interact();
}

void CSkybowlView::timing_run()
{
    std::error_code error;
    if (std::filesystem::is_symlink(kTimingFile, error))
        std::filesystem::remove(kTimingFile, error);
    std::ofstream out(kTimingFile, std::ios::trunc);
    // The file is opened before the clock starts and written after it is read, so neither is
    // timed. The loops use whichever picture m_display points at.
    const std::clock_t start = std::clock();
    for (int i = 0; i < kTimingLoops; ++i)
        render_and_draw();
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    out << kTimingLoops << " loops for " << seconds << "sec" << std::endl;
}
