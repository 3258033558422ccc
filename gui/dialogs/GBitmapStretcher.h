// A picture control that takes its bitmap from a file in the bitmap folder,
// from a given handle or from its dialog's resources, and sizes itself to
// the bitmap scaled for the screen's dialog font.
#pragma once

#include "base/GString.h"
#include "platform/mfc/afxwin.h"

class PixelMap;

class GBitmapStretcher : public CStatic
{
    DECLARE_DYNAMIC(GBitmapStretcher)
public:
    GBitmapStretcher() = default;

    // Before the control is attached to its window.
    void setModule(HINSTANCE module) { m_module = module; }
    void setName(const char* name) { m_name = name ? name : ""; }
    void setHandle(HBITMAP bitmap) { m_bitmap = bitmap; }
    GBitmapStretcher& operator=(HBITMAP bitmap)
    {
        setHandle(bitmap);
        return *this;
    }

    static void setBitmapPath(const char* folder) { s_folder = folder ? folder : ""; }
    static const GString& getBitmapPath() { return s_folder; }
    /// The bitmap file `name` in the bitmap folder, else `name` as given.
    static HBITMAP LoadBitmap(const char* name);
    static bool LoadPixelMap(PixelMap& map, const char* name);
    static PixelMap* LoadPixelMap(const char* name);

    /// The screen's scale of dialog units against the reference font;
    /// measured once. False when no scaling is needed.
    static bool DialogUnitScale(double& x, double& y);
    /// Takes a measured size of the 100 x 100 unit test dialog (for tests
    /// and for hosts that measure themselves); 0 x 0 forgets it.
    static void SetMeasuredTestSize(int width, int height);

protected:
    void PreSubclassWindow() override;

private:
    static GString PathOf(const char* name);
    static void Measure(int width, int height);

    HINSTANCE m_module = nullptr;
    HBITMAP m_bitmap = nullptr;
    GString m_name;

    static GString s_folder;
    static double s_scaleX, s_scaleY;
    static bool s_scale, s_unmeasured;
};
