// The progress bar ("msctls_progress32"): a sunken box filled from the left
// in the highlight colour by the share of its range its position reached.
#include "platform/commctrl.h"
#include "platform/src/control_front.h"

#include <algorithm>

namespace mrv
{
namespace
{
namespace progress
{
struct ProgressData : ControlData
{
    int low = 0, high = 100, position = 0, step = 10;
};

void Paint(HWND h, HDC dc, const ProgressData& d)
{
    RECT r;
    GetClientRect(h, &r);
    RECT edge = r;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const long span = long(d.high) - long(d.low);
    if (span <= 0 || r.right <= r.left)
        return;
    const long done = long(d.position) - long(d.low);
    RECT bar = r;
    bar.right = r.left + LONG((long long)(r.right - r.left) * done / span);
    if (bar.right > bar.left)
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
}

/// Moves to `position` inside the range; the old position.
LRESULT MoveTo(HWND h, ProgressData* d, long position)
{
    const int old = d->position;
    d->position = int(std::clamp(position, long(d->low), long(std::max(d->low, d->high))));
    if (d->position != old)
        InvalidateRect(h, nullptr, TRUE);
    return old;
}

/// Sets the range; the old one packed as PBM_SETRANGE gives it.
LRESULT SetRange(HWND h, ProgressData* d, int low, int high)
{
    const LRESULT old = MAKELPARAM(WORD(d->low), WORD(d->high));
    d->low = low;
    d->high = high;
    MoveTo(h, d, d->position);
    InvalidateRect(h, nullptr, TRUE);
    return old;
}

LRESULT Route(HWND h, ProgressData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case PBM_SETRANGE:
        return SetRange(h, d, LOWORD(lp), HIWORD(lp));
    case PBM_SETRANGE32:
        return SetRange(h, d, int(wp), int(lp));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lp))
            *range = PBRANGE{d->low, d->high};
        return wp ? d->low : d->high;
    case PBM_SETPOS:
        return MoveTo(h, d, long(int(wp)));
    case PBM_DELTAPOS:
        return MoveTo(h, d, long(d->position) + long(int(wp)));
    case PBM_SETSTEP:
    {
        const int old = d->step;
        d->step = int(wp);
        return old;
    }
    case PBM_STEPIT:
    {
        // At the high end it starts again from the low one.
        long next = long(d->position) + d->step;
        if (next > d->high)
            next = d->low + (next - d->high);
        return MoveTo(h, d, next);
    }
    case PBM_GETPOS:
        return d->position;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<ProgressData> kProgressBar{
    .paint = [](HWND h, HDC dc, ProgressData* d) { Paint(h, dc, *d); }, .route = Route};
} // namespace progress
} // namespace

void RegisterProgressBarClass()
{
    RegisterSystemClass(PROGRESS_CLASS, ControlProc<progress::ProgressData, progress::kProgressBar>,
                        CS_PARENTDC, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
