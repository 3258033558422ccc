// The display tests' screen comparison: the screen a program composed (as
// its "shot" command writes it, or as MRV_CAPTURE writes it) against the X
// screen that xwd takes, pixel by pixel, in chosen rectangles.
#pragma once

#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mrvtest
{
/// A screen WriteComposedScreen wrote; false, with `out` empty, for another
/// or a short file.
inline bool ReadComposedScreen(const std::string& path, XwdImage* out)
{
    *out = XwdImage{};
    const std::vector<unsigned char> bytes = ReadBytes(path);
    uint32_t w = 0, h = 0;
    if (bytes.size() < 8)
        return false;
    std::memcpy(&w, bytes.data(), 4);
    std::memcpy(&h, bytes.data() + 4, 4);
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || bytes.size() != 8 + size_t(w) * h * 4)
        return false;
    out->width = int(w);
    out->height = int(h);
    out->pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < out->pixels.size(); ++i)
    {
        const unsigned char* q = &bytes[8 + i * 4];
        out->pixels[i] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
    return true;
}

/// The pixels of a 24-bit bottom-up BMP as MRV_CAPTURE writes it; false,
/// with `out` empty, for anything else.
inline bool ReadCaptureBmp(const std::string& path, XwdImage* out)
{
    *out = XwdImage{};
    const std::vector<unsigned char> bmp = ReadBytes(path);
    auto u32 = [&](size_t at)
    {
        uint32_t v;
        std::memcpy(&v, &bmp[at], 4);
        return v;
    };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const uint32_t offset = u32(10), w = u32(18), bits = u32(28) & 0xFFFF;
    int32_t h;
    std::memcpy(&h, &bmp[22], 4);
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (bits != 24 || h <= 0 || offset + stride * size_t(h) > bmp.size())
        return false;
    out->width = int(w);
    out->height = h;
    out->pixels.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
    {
        const unsigned char* row = &bmp[offset + size_t(h - 1 - y) * stride];
        for (uint32_t x = 0; x < w; ++x)
            out->pixels[size_t(y) * w + x] =
                uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    }
    return true;
}

/// The X screen as `xwd -root` dumps it into `dump`; false when xwd failed
/// or its dump cannot be read.
inline bool TakeXScreen(const XServer& x, const std::string& dump, XwdImage* screen)
{
    *screen = XwdImage{};
    const std::string xwd = FindTool("xwd");
    HANDLE out = CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    HANDLE tool = Spawn({xwd, "-root", "-silent"}, x.env, x.devnull, out);
    CloseHandle(out);
    DWORD code = 1;
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound);
    if (tool && WaitForSingleObject(tool, DWORD(bound.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(tool, &code);
    Stop(tool);
    return code == 0 && ReadXwd(ReadBytes(dump), screen);
}

/// Pixels compared and pixels equal.
struct PixelMatch
{
    long same = 0, total = 0;
    /// The smallest rectangle holding every pixel that differs.
    RECT differing{0, 0, 0, 0};
};

/// Compares two screens of one size in the rectangles (clipped to them).
inline PixelMatch CompareScreens(const XwdImage& a, const XwdImage& b,
                                 const std::vector<RECT>& areas)
{
    PixelMatch m;
    if (a.width != b.width || a.height != b.height)
        return m;
    for (const RECT& r : areas)
    {
        const int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, a.width);
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, a.height); ++y)
        {
            // rows by plain pointers: a test compares whole screens often
            const uint32_t* pa = a.pixels.data() + size_t(y) * size_t(a.width);
            const uint32_t* pb = b.pixels.data() + size_t(y) * size_t(b.width);
            for (int x = left; x < right; ++x)
            {
                ++m.total;
                if (pa[x] == pb[x])
                {
                    ++m.same;
                    continue;
                }
                RECT& d = m.differing;
                if (d.right <= d.left)
                    d = RECT{x, y, x + 1, y + 1};
                d = RECT{std::min<LONG>(d.left, x), std::min<LONG>(d.top, y),
                         std::max<LONG>(d.right, x + 1), std::max<LONG>(d.bottom, y + 1)};
            }
        }
    }
    return m;
}

/// The rectangle a scripted application said after `name` ("NAME l t r b")
/// in what it said; false when it said none.
inline bool ParseSaidRect(const std::string& said, const std::string& name, RECT* r)
{
    const size_t at = said.find(name + " ");
    long l = 0, t = 0, rr = 0, b = 0;
    if (at == std::string::npos ||
        std::sscanf(said.c_str() + at + name.size(), "%ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}

/// The rectangle said after `name` as ParseSaidRect reads it; an empty one
/// when none was said.
inline RECT SaidRect(const std::string& said, const std::string& name)
{
    RECT r{};
    ParseSaidRect(said, name, &r);
    return r;
}

/// The colour (0xRRGGBB) a scripted application said on a line of its own
/// after `name` ("NAME rrggbb"); false when it said none.
inline bool ParseSaidColour(const std::string& said, const std::string& name, unsigned* colour)
{
    const size_t at = said.find("\n" + name + " ");
    return at != std::string::npos &&
           std::sscanf(said.c_str() + at + name.size() + 2, "%x", colour) == 1;
}

/// The view a scripted application announced (AnnounceView in
/// ScriptedAppSide.h) in what it said; false when it said none.
inline bool ParseAnnouncedView(const std::string& said, RECT* view)
{
    return ParseSaidRect(said, "VIEW", view);
}

/// A scripted program's window as it composed it and as the X screen
/// shows it: `program` is started with MRV_CAPTURE writing `bmp`, announces
/// its view once shown and writes its capture; the screen is taken into
/// `dump`, then the program is closed. `failure` names the first step that
/// did not work (empty when all did).
struct ComposedWindow
{
    RECT view{0, 0, 0, 0};
    XwdImage ours, screen;
    DWORD exit = STILL_ACTIVE;
    std::string said;
    std::string failure;
};
inline ComposedWindow ShowComposed(const XServer& x, const std::vector<std::string>& program,
                                   std::vector<std::string> env, const std::string& bmp,
                                   const std::string& dump)
{
    ComposedWindow w;
    env.push_back("MRV_CAPTURE=" + bmp);
    ScriptedApp app(x, program, env);
    if (!app.started())
        w.failure = "not started";
    else if (!app.waitFor("SHOWN\n") || !ParseAnnouncedView(app.said(), &w.view))
        w.failure = "no view shown";
    else if (!app.waitFor("MRV_CAPTURE: wrote"))
        w.failure = "no capture written";
    else if (!TakeXScreen(x, dump, &w.screen))
        w.failure = "no screen taken";
    w.exit = app.close();
    w.said = app.said();
    if (w.failure.empty() && !ReadCaptureBmp(bmp, &w.ours))
        w.failure = "capture unreadable";
    return w;
}

/// What is wrong with a window ShowComposed showed: empty when its program
/// ended cleanly and the X screen shows every pixel of its view as it was
/// composed.
inline std::string ComposedMismatch(const ComposedWindow& w)
{
    if (!w.failure.empty())
        return w.failure + ": " + w.said;
    if (w.exit != 0)
        return "ended with " + std::to_string(w.exit) + ": " + w.said;
    const PixelMatch m = CompareScreens(w.screen, w.ours, {w.view});
    if (m.total == 0 || m.same != m.total)
        return std::to_string(m.total - m.same) + " of " + std::to_string(m.total) +
               " pixels differ";
    return "";
}

/// The pixels in a rectangle of a screen, clipped to the screen, for which
/// `test` holds.
template <class Test> long CountPixelsWhere(const XwdImage& screen, const RECT& r, Test test)
{
    long n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(screen.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(screen.width, int(r.right)); ++x)
            n += test(screen.At(x, y));
    return n;
}

/// The pixels of one colour (0xRRGGBB) in a rectangle of a screen, clipped
/// to the screen.
inline long CountColour(const XwdImage& screen, const RECT& r, uint32_t rgb)
{
    return CountPixelsWhere(screen, r,
                            [rgb](uint32_t c) { return (c & 0xFFFFFFu) == (rgb & 0xFFFFFFu); });
}

/// Takes the X screen into `dump` and `screen` again, within the wait
/// bound, until it shows `ours` in `areas`: a loaded server may put the
/// last of a picture up a little later. The match of the last take; `taken`
/// says whether any take succeeded.
inline PixelMatch TakeXScreenShowing(const XServer& x, const std::string& dump,
                                     const XwdImage& ours, const std::vector<RECT>& areas,
                                     XwdImage* screen, bool* taken)
{
    PixelMatch match;
    *taken = false;
    WaitUntil(
        [&]
        {
            const bool now = TakeXScreen(x, dump, screen);
            *taken = *taken || now;
            match = now ? CompareScreens(*screen, ours, areas) : PixelMatch();
            return now && match.total > 0 && match.same == match.total;
        });
    return match;
}

/// The whole screen as one rectangle.
inline RECT WholeScreen(const XwdImage& screen)
{
    return RECT{0, 0, screen.width, screen.height};
}

/// Keeps an xwd dump, cut to `crop` ("WxH+X+Y", empty: whole), as
/// build/screenshots/<name> when ImageMagick is there; false when it failed.
inline bool KeepScreenshot(const std::string& dump, const std::string& name,
                           const std::string& crop = std::string())
{
    if (!HaveTool("convert"))
        return true;
    const std::string shots = InProgramFolder("../screenshots");
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    return RunCommand(QuoteArgument(FindTool("convert")) + " " + QuoteArgument("xwd:" + dump) +
                      (crop.empty() ? std::string() : " -crop " + crop + " +repage") + " " +
                      QuoteArgument(shots + "/" + name));
}

/// A bitmap of 32 bits a pixel as 0x00RRGGBB pixels; false, with `out`
/// empty, for any other.
inline bool ReadBitmapPixels(HBITMAP bitmap, XwdImage* out)
{
    *out = XwdImage{};
    DIBSECTION ds{};
    if (!bitmap || !GetObject(bitmap, sizeof ds, &ds) || ds.dsBm.bmBitsPixel != 32)
        return false;
    out->width = ds.dsBm.bmWidth;
    out->height = ds.dsBm.bmHeight;
    out->pixels.resize(size_t(out->width) * size_t(out->height));
    for (int y = 0; y < out->height; ++y)
    {
        const auto* row =
            static_cast<const unsigned char*>(ds.dsBm.bmBits) + size_t(y) * ds.dsBm.bmWidthBytes;
        for (int x = 0; x < out->width; ++x)
            out->pixels[size_t(y) * size_t(out->width) + size_t(x)] =
                uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
    }
    return true;
}

/// A window of this process as it is composed, its frame included, after
/// every pending paint; false, with `out` empty, when it cannot be taken.
inline bool CaptureWindowPixels(HWND window, XwdImage* out)
{
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(window);
    const bool read = ReadBitmapPixels(shot, out);
    if (shot)
        DeleteObject(shot);
    return read;
}

/// The colour a rectangle of a picture shows most (clipped to it); 0 for
/// an empty one.
inline uint32_t CommonColour(const XwdImage& picture, const RECT& r)
{
    std::vector<uint32_t> seen;
    for (int y = std::max(0, int(r.top)); y < std::min(picture.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(picture.width, int(r.right)); ++x)
            seen.push_back(picture.At(x, y) & 0xFFFFFFu);
    std::sort(seen.begin(), seen.end());
    uint32_t most = 0;
    size_t longest = 0;
    for (size_t i = 0; i < seen.size();)
    {
        size_t j = i;
        while (j < seen.size() && seen[j] == seen[i])
            ++j;
        if (j - i > longest)
            longest = j - i, most = seen[i];
        i = j;
    }
    return most;
}

/// `text` as a person must read it in `control`'s rectangle of `shot`, a
/// capture of the window `shown` (CaptureWindowPixels): drawn on its own
/// in the control's font and `ink` over the colour the rectangle shows
/// most, and found whole, pixel for pixel, somewhere inside the rectangle.
/// The top left where it was found, or {-1, -1}.
inline POINT FindShownText(const XwdImage& shot, HWND shown, HWND control, const std::string& text,
                           COLORREF ink)
{
    POINT found{-1, -1};
    RECT outer{}, r{};
    GetWindowRect(shown, &outer);
    GetWindowRect(control, &r);
    OffsetRect(&r, -outer.left, -outer.top);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, HFONT(SendMessage(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = std::max<LONG>(1, size.cx);
    bi.bmiHeader.biHeight = -std::max<LONG>(1, size.cy);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP drawn = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const uint32_t ground = CommonColour(shot, r);
    XwdImage alone;
    if (drawn && size.cx > 0 && size.cy > 0)
    {
        HGDIOBJ oldBitmap = SelectObject(dc, drawn);
        HBRUSH brush =
            CreateSolidBrush(RGB((ground >> 16) & 0xFF, (ground >> 8) & 0xFF, ground & 0xFF));
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        TextOutA(dc, 0, 0, text.c_str(), int(text.size()));
        SelectObject(dc, oldBitmap);
        ReadBitmapPixels(drawn, &alone);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    if (drawn)
        DeleteObject(drawn);
    const int top = std::max(0, int(r.top)), left = std::max(0, int(r.left));
    const int bottom = std::min(shot.height, int(r.bottom));
    const int right = std::min(shot.width, int(r.right));
    for (int y = top; alone.width > 0 && y + alone.height <= bottom && found.x < 0; ++y)
        for (int x = left; x + alone.width <= right && found.x < 0; ++x)
        {
            bool same = true;
            for (int v = 0; v < alone.height && same; ++v)
                for (int u = 0; u < alone.width && same; ++u)
                    same = (shot.At(x + u, y + v) & 0xFFFFFFu) == alone.At(u, v);
            if (same)
                found = POINT{x, y};
        }
    return found;
}

/// Keeps a window of this process as it is composed (MrvCaptureWindow, its
/// frame included) as build/screenshots/<name> when ImageMagick is there;
/// false when it failed.
inline bool KeepWindowScreenshot(HWND window, const std::string& name)
{
    XwdImage shot;
    if (!CaptureWindowPixels(window, &shot))
        return false;
    std::string ppm =
        "P6\n" + std::to_string(shot.width) + " " + std::to_string(shot.height) + "\n255\n";
    for (const uint32_t p : shot.pixels)
        ppm += {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
    if (!HaveTool("convert"))
        return true;
    const std::string shots = InProgramFolder("../screenshots");
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    // The process's own raw file: two runs of one test may keep at once.
    const std::string raw =
        shots + "/" + name + "." + std::to_string(GetCurrentProcessId()) + ".ppm";
    WriteText(raw, ppm);
    const bool kept = RunCommand(QuoteArgument(FindTool("convert")) + " " + QuoteArgument(raw) +
                                 " " + QuoteArgument(shots + "/" + name));
    std::filesystem::remove(raw, ec);
    return kept;
}

/// Keeps a picture of ours (anything with `bool save(const char*)` const,
/// which writes a .bmp path as BMP) as build/screenshots/<name>.png when
/// ImageMagick is there; false when it could not be saved or converted.
template <class Picture> bool KeepPictureScreenshot(const Picture& picture, const std::string& name)
{
    const std::string shots = InProgramFolder("../screenshots");
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    const std::string bmp = shots + "/" + name + ".bmp";
    if (!picture.save(bmp.c_str()))
        return false;
    if (!HaveTool("convert"))
        return true;
    const bool kept = RunCommand(QuoteArgument(FindTool("convert")) + " " + QuoteArgument(bmp) +
                                 " " + QuoteArgument(shots + "/" + name + ".png"));
    std::filesystem::remove(bmp, ec);
    return kept;
}

/// A 64-bit fingerprint (FNV-1a) of a picture of ours (`get_width`,
/// `get_height`, `get_pixel(x, y)` with red, green and blue): its size and
/// every pixel's channels in rows from the top. One changed level of one
/// pixel changes it.
template <class Picture> uint64_t PictureFingerprint(const Picture& picture)
{
    uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](unsigned value)
    {
        h ^= value & 0xFFu;
        h *= 0x100000001b3ull;
    };
    const int w = picture.get_width(), height = picture.get_height();
    for (const int v : {w, height})
        for (int shift = 0; shift < 32; shift += 8)
            add(unsigned(v) >> shift);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = picture.get_pixel(x, y);
            add(unsigned(c.red));
            add(unsigned(c.green));
            add(unsigned(c.blue));
        }
    return h;
}

/// Pixels of two pictures of one size whose channels differ by more than
/// `tolerance`; the largest difference of a channel into `largest`.
template <class PictureA, class PictureB>
long DifferingPixels(const PictureA& a, const PictureB& b, int tolerance, int* largest = nullptr)
{
    long n = 0;
    int most = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
        {
            const auto p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            const int d =
                std::max({std::abs(int(p.red) - int(q.red)), std::abs(int(p.green) - int(q.green)),
                          std::abs(int(p.blue) - int(q.blue))});
            most = std::max(most, d);
            n += d > tolerance;
        }
    if (largest)
        *largest = most;
    return n;
}
} // namespace mrvtest
