/*
 * Picks a bitmap from a handle, a file or a resource while the control attaches to its window,
 * then sizes the control to the picture times a font-dependent scale. PreSubclassWindow drives
 * this, so module, name and handle must be set beforehand. The loaders share PathOf, which tries
 * the folder before the bare name. The scale lives in static fields shared by the controls and is
 * measured on first demand, unless SetMeasuredTestSize has supplied it.
 */
#include "gui/dialogs/GBitmapStretcher.h"

#include "gui/dialogs/GDialog.h"
#include "image/PixelMap.h"
#include "platform/fileapi.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"
#include "platform/windows_ui.h"

#include <cstring>

IMPLEMENT_DYNAMIC(GBitmapStretcher, CStatic)

GString GBitmapStretcher::s_folder;
double GBitmapStretcher::s_scaleX = 1.0;
double GBitmapStretcher::s_scaleY = 1.0;
bool GBitmapStretcher::s_scale = true;
bool GBitmapStretcher::s_unmeasured = true;

namespace
{
bool FileExists(const char* path)
{
    DWORD a = ::GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

GString GBitmapStretcher::PathOf(const char* name)
{
    // Folder and name are joined without a separator, so the folder has to end in one: "art\" and
    // "a.bmp" give "art\a.bmp". The fallback name is returned unchecked, which is why the loaders
    // test the path again.
    GString path = GString((s_folder.c_str() + std::string(name ? name : "")).c_str());
    if (!FileExists(path.c_str()))
        path = GString(name ? name : "");
    return path;
}

HBITMAP GBitmapStretcher::LoadBitmap(const char* name)
{
    GString path = PathOf(name);
    if (!FileExists(path.c_str()))
        return nullptr;
    return (HBITMAP)::LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

bool GBitmapStretcher::LoadPixelMap(PixelMap& map, const char* name)
{
    GString path = PathOf(name);
    if (!FileExists(path.c_str()))
        return false;
    try
    {
        map.load(path.c_str());
    }
    catch (...)
    {
        return false;
    }
    return map.get_width() > 0 && map.get_height() > 0;
}

// The caller owns the returned map and must delete it; null means the file was missing, failed to
// load or had no area.
PixelMap* GBitmapStretcher::LoadPixelMap(const char* name)
{
    auto* map = new PixelMap(0, 0, AbstractImage::MapFormat(2));
    if (LoadPixelMap(*map, name))
        return map;
    delete map;
    return nullptr;
}

void GBitmapStretcher::Measure(int width, int height)
{
    // Cleared even for a failed 0 x 0 measurement, so factors of 1.0 are kept and the test dialog
    // isn't created again. A client area of 225 x 163 gives 1.5 and 1.0.
    s_unmeasured = false;
    s_scale = !(width == 150 && height == 163) && width > 0 && height > 0;
    s_scaleX = s_scale ? width / 150.0 : 1.0;
    s_scaleY = s_scale ? height / 163.0 : 1.0;
}

void GBitmapStretcher::SetMeasuredTestSize(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        s_unmeasured = true;
        s_scale = true;
        s_scaleX = s_scaleY = 1.0;
        return;
    }
    Measure(width, height);
}

bool GBitmapStretcher::DialogUnitScale(double& x, double& y)
{
    if (s_unmeasured)
    {
        GDialog test;
        CRect client(0, 0, 0, 0);
        if (test.Create("IDD_TEST_SIZE", nullptr))
        {
            test.GetClientRect(&client);
            test.DestroyWindow();
        }
        Measure(client.Width(), client.Height());
    }
    x = s_scaleX;
    y = s_scaleY;
    return s_scale;
}

void GBitmapStretcher::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    HBITMAP bitmap = m_bitmap;
    if (!bitmap && m_name.length() > 0)
        bitmap = LoadBitmap(m_name.c_str());
    if (!bitmap)
    {
        if (GetBitmap())
            return;
        char text[256] = {};
        ::GetWindowTextA(m_hWnd, text, sizeof text);
        LPCSTR name = text;
        // A leading 0xFF byte marks a numeric resource id in the next two bytes, low byte first:
        // FF 2C 01 is id 300.
        if ((unsigned char)text[0] == 0xFF)
        {
            WORD id = 0;
            std::memcpy(&id, text + 1, sizeof id);
            name = MAKEINTRESOURCE(id);
        }
        else if (!text[0])
            return;
        // An explicit module wins, then the parent dialog's template module if it holds this
        // bitmap, then the framework's search.
        HINSTANCE module = m_module;
        if (!module)
            if (auto* dialog = dynamic_cast<GDialog*>(GetParent()))
                if (dialog->template_module() &&
                    ::FindResourceA(dialog->template_module(), name, RT_BITMAP))
                    module = dialog->template_module();
        if (!module)
            module = AfxFindResourceHandle(name, RT_BITMAP);
        if (module)
            bitmap = ::LoadBitmapA(module, name);
        if (!bitmap)
            return;
    }
    HBITMAP old = SetBitmap(bitmap);
    if (old && old != bitmap)
        ::DeleteObject(old);
    if (!(GetStyle() & SS_REALSIZEIMAGE))
        return;
    BITMAP info = {};
    ::GetObject(bitmap, sizeof info, &info);
    double fx = 1.0, fy = 1.0;
    int w = info.bmWidth, h = info.bmHeight;
    if (DialogUnitScale(fx, fy))
    {
        // The cast drops the fraction: 33 pixels at 1.5 become 49.
        w = int(info.bmWidth * fx);
        h = int(info.bmHeight * fy);
    }
    CRect client;
    GetClientRect(&client);
    if (client.Width() != w || client.Height() != h)
        SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
