// The movie window: an AVI file's video stream drawn frame by frame on a
// timer, through the AVI layer's frame decoder.
#include "platform/gdi_draw.h"
#include "platform/vfw.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr UINT_PTR kMovieTimer = 1;
constexpr UINT kDefaultFrameMs = 100;
constexpr UINT kMovieStyleMask = 0xFFFF;

struct MovieWindowState
{
    DWORD styles = 0; // the MCIWNDF_ ones
    std::string file;
    PAVIFILE avi = nullptr;
    PAVISTREAM stream = nullptr;
    PGETFRAME frames = nullptr;
    LONG length = 0;
    LONG position = 0;
    UINT frameMs = kDefaultFrameMs;
    bool playing = false;
    bool repeat = false;
    bool ownDest = false;
    RECT dest{};
};

MovieWindowState* MovieStateOf(HWND hwnd)
{
    return reinterpret_cast<MovieWindowState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void CloseMovie(HWND hwnd, MovieWindowState& s)
{
    if (s.playing)
        KillTimer(hwnd, kMovieTimer);
    s.playing = false;
    if (s.frames)
        AVIStreamGetFrameClose(s.frames);
    if (s.stream)
        AVIStreamRelease(s.stream);
    if (s.avi)
        AVIFileRelease(s.avi);
    s.frames = nullptr;
    s.stream = nullptr;
    s.avi = nullptr;
    s.length = 0;
    s.position = 0;
    s.file.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT OpenMovie(HWND hwnd, MovieWindowState& s, LPCSTR file)
{
    CloseMovie(hwnd, s);
    if (!file || !*file)
        return MCIERR_FILE_NOT_FOUND;
    if (AVIFileOpenA(&s.avi, file, OF_READ, nullptr) != AVIERR_OK)
    {
        s.avi = nullptr;
        return MCIERR_FILE_NOT_FOUND;
    }
    if (AVIFileGetStream(s.avi, &s.stream, streamtypeVIDEO, 0) != AVIERR_OK ||
        !(s.frames = AVIStreamGetFrameOpen(s.stream, nullptr)))
    {
        CloseMovie(hwnd, s);
        return MCIERR_FILE_NOT_FOUND;
    }
    AVISTREAMINFOA info{};
    if (AVIStreamInfoA(s.stream, &info, sizeof info) == AVIERR_OK && info.dwRate > 0)
        s.frameMs = std::max<UINT>(1, UINT(1000.0 * info.dwScale / info.dwRate));
    s.length = AVIStreamLength(s.stream);
    s.position = 0;
    s.file = file;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

void PaintMovie(HWND hwnd, MovieWindowState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT dest = s.ownDest ? s.dest : client;
    FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
    if (s.frames && s.length > 0)
        if (auto* header = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(s.frames, s.position)))
        {
            const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize +
                               header->biClrUsed * sizeof(RGBQUAD);
            StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                          0, 0, header->biWidth, std::abs(header->biHeight), bits,
                          reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
        }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MovieWindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    MovieWindowState* s = MovieStateOf(hwnd);
    switch (message)
    {
    case WM_NCCREATE:
    {
        auto* state = new MovieWindowState;
        state->styles = DWORD(reinterpret_cast<CREATESTRUCTA*>(lp)->style) & kMovieStyleMask;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(state));
        break;
    }
    case WM_NCDESTROY:
        if (s)
        {
            CloseMovie(hwnd, *s);
            delete s;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        }
        break;
    case WM_PAINT:
        if (s)
        {
            PaintMovie(hwnd, *s);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (s && wp == kMovieTimer && s->playing)
        {
            if (s->position + 1 < s->length)
                ++s->position;
            else if (s->repeat)
                s->position = 0;
            else
            {
                KillTimer(hwnd, kMovieTimer);
                s->playing = false;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        break;
    case MCIWNDM_OPEN:
        if (!s || (s->styles & MCIWNDF_NOOPEN))
            return MCIERR_UNSUPPORTED_FUNCTION;
        return OpenMovie(hwnd, *s, reinterpret_cast<LPCSTR>(lp));
    case MCI_CLOSE:
        if (s)
            CloseMovie(hwnd, *s);
        return 0;
    case MCI_PLAY:
        if (!s || s->length <= 0)
            return MCIERR_UNSUPPORTED_FUNCTION;
        if (s->position + 1 >= s->length && !s->playing)
            s->position = 0;
        s->playing = true;
        SetTimer(hwnd, kMovieTimer, s->frameMs, nullptr);
        return 0;
    case MCI_STOP:
        if (s && s->playing)
        {
            KillTimer(hwnd, kMovieTimer);
            s->playing = false;
        }
        return 0;
    case MCIWNDM_SEEK:
        if (!s || s->length <= 0)
            return MCIERR_UNSUPPORTED_FUNCTION;
        s->position = std::clamp(LONG(lp), LONG(0), s->length - 1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case MCIWNDM_GETLENGTH:
        return s ? s->length : 0;
    case MCIWNDM_GETPOSITION:
        return s ? s->position : 0;
    case MCIWNDM_GETMODE:
        if (!s || !s->frames)
            return MCI_MODE_NOT_READY;
        return s->playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
    case MCIWNDM_SETREPEAT:
        if (s)
            s->repeat = lp != 0;
        return 0;
    case MCIWNDM_GETREPEAT:
        return s && s->repeat;
    case MCIWNDM_GETFILENAME:
        if (s && lp && wp > 0)
        {
            const size_t n = std::min(s->file.size(), size_t(wp) - 1);
            std::memcpy(reinterpret_cast<char*>(lp), s->file.data(), n);
            reinterpret_cast<char*>(lp)[n] = 0;
            return 0;
        }
        return MCIERR_UNSUPPORTED_FUNCTION;
    case MCIWNDM_CHANGESTYLES:
        if (s)
            s->styles = (s->styles & ~DWORD(wp)) | (DWORD(lp) & DWORD(wp));
        return 0;
    case MCIWNDM_GETSTYLES:
        return s ? s->styles : 0;
    case MCIWNDM_PUT_DEST:
        if (s && lp)
        {
            s->dest = *reinterpret_cast<const RECT*>(lp);
            s->ownDest = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wp, lp);
}

bool RegisterMovieWindowClass()
{
    static const bool registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &MovieWindowProc;
        wc.lpszClassName = MCIWND_WINDOW_CLASS;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        return RegisterClassA(&wc) != 0;
    }();
    return registered;
}
} // namespace

HWND MCIWndCreateA(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file)
{
    if (!RegisterMovieWindowClass())
        return nullptr;
    if (!(style & 0xFFFF0000))
        style |= WS_CHILD | WS_VISIBLE | WS_BORDER;
    HWND hwnd = CreateWindowExA(0, MCIWND_WINDOW_CLASS, "", style, 0, 0, 1, 1, parent, nullptr,
                                instance, nullptr);
    if (hwnd && file && *file)
        OpenMovie(hwnd, *MovieStateOf(hwnd), file);
    return hwnd;
}

LRESULT MCIWndOpen(HWND hwnd, LPCSTR file, UINT flags)
{
    return SendMessageA(hwnd, MCIWNDM_OPEN, WPARAM(flags), LPARAM(file));
}

LRESULT MCIWndClose(HWND hwnd)
{
    return SendMessageA(hwnd, MCI_CLOSE, 0, 0);
}

LRESULT MCIWndPlay(HWND hwnd)
{
    return SendMessageA(hwnd, MCI_PLAY, 0, 0);
}

LRESULT MCIWndStop(HWND hwnd)
{
    return SendMessageA(hwnd, MCI_STOP, 0, 0);
}

LONG MCIWndGetLength(HWND hwnd)
{
    return LONG(SendMessageA(hwnd, MCIWNDM_GETLENGTH, 0, 0));
}

LONG MCIWndGetPosition(HWND hwnd)
{
    return LONG(SendMessageA(hwnd, MCIWNDM_GETPOSITION, 0, 0));
}

LRESULT MCIWndSeek(HWND hwnd, LONG frame)
{
    return SendMessageA(hwnd, MCIWNDM_SEEK, 0, LPARAM(frame));
}

UINT MCIWndGetMode(HWND hwnd)
{
    return UINT(SendMessageA(hwnd, MCIWNDM_GETMODE, 0, 0));
}

void MCIWndSetRepeat(HWND hwnd, BOOL on)
{
    SendMessageA(hwnd, MCIWNDM_SETREPEAT, 0, LPARAM(on));
}

BOOL MCIWndGetRepeat(HWND hwnd)
{
    return BOOL(SendMessageA(hwnd, MCIWNDM_GETREPEAT, 0, 0));
}

LRESULT MCIWndGetFileName(HWND hwnd, LPSTR buffer, UINT size)
{
    return SendMessageA(hwnd, MCIWNDM_GETFILENAME, WPARAM(size), LPARAM(buffer));
}

LRESULT MCIWndChangeStyles(HWND hwnd, UINT mask, UINT value)
{
    return SendMessageA(hwnd, MCIWNDM_CHANGESTYLES, WPARAM(mask), LPARAM(value));
}

UINT MCIWndGetStyles(HWND hwnd)
{
    return UINT(SendMessageA(hwnd, MCIWNDM_GETSTYLES, 0, 0));
}

LRESULT MCIWndPutDest(HWND hwnd, const RECT* rect)
{
    return SendMessageA(hwnd, MCIWNDM_PUT_DEST, 0, LPARAM(rect));
}
