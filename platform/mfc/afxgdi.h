// Device contexts and drawing objects as classes.
//
// A CGdiObject owns its handle and deletes it when destroyed (Detach gives
// it up). FromHandle gives a temporary object for a handle the caller does
// not own; it lives until the thread's next idle time. `CDC`::SelectObject
// returns the object that was selected before, as such a temporary.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afx.h"
#include "platform/windows_ui.h"

// Wraps GDI handles in typed objects, so that drawing code works with pens, brushes and DCs as
// classes. A drawing object gets its handle from a Create or Load member, from Attach or from a
// constructor that takes values; it is then selected into a CDC, whose drawing members use it. The
// typed classes add no data to CGdiObject: the one handle there is their whole state. The three DC
// classes at the end tie a window's DC to the life of a C++ object.
class CWnd;
class CDC;

// A null handle means that no GDI object is held, as after default construction. The destructor is
// virtual, so a temporary made as a CPen can be deleted through a CGdiObject pointer.
class CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override;

    // The typed subclasses cast this to their own handle type without a check, so it has to hold
    // the kind of object that the class stands for.
    HGDIOBJ m_hObject;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const;
    // Compares handles, not what they look like: two objects on one handle are equal, and so are
    // two empty ones, while two red pens made separately are not.
    bool operator==(const CGdiObject& other) const { return m_hObject == other.m_hObject; }
    bool operator!=(const CGdiObject& other) const { return m_hObject != other.m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ object);
    static void DeleteTempMap();
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    /// Deletes the object now (FALSE when there is none or it is selected).
    BOOL DeleteObject();
    int GetObject(int size, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
};

/// A temporary object of class T for a GDI handle (internal).
CGdiObject* AfxTemporaryGdiObject(HGDIOBJ object, CRuntimeClass* type, CGdiObject* (*make)());
// The typed FromHandle members come through here. The lambda captures nothing, so it converts to
// the plain function pointer that the non-template helper takes, and the helper can make a T
// without knowing the class. T needs a default constructor for this.
template <class T> T* AfxGdiFromHandle(HGDIOBJ object)
{
    return static_cast<T*>(
        AfxTemporaryGdiObject(object, RUNTIME_CLASS_T(T), []() -> CGdiObject* { return new T; }));
}

class CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)
public:
    // Has to be spelled out: the constructor with arguments suppresses the implicit one, and
    // AfxGdiFromHandle needs `new CPen`.
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    static CPen* FromHandle(HPEN pen) { return AfxGdiFromHandle<CPen>(pen); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(LPLOGPEN pen);
    int GetLogPen(LOGPEN* pen) { return GetObject(sizeof(LOGPEN), pen); }
};

class CBitmap;

class CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit, so a colour number does not turn into a brush unasked. Pass black as RGB(0, 0, 0):
    // a literal 0 fits COLORREF and CBitmap* equally well, and the call is ambiguous.
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    explicit CBrush(CBitmap* bitmap);
    static CBrush* FromHandle(HBRUSH brush) { return AfxGdiFromHandle<CBrush>(brush); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    /// The stock brush of a system colour (not deleted by this object).
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) { return GetObject(sizeof(LOGBRUSH), brush); }
};

class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT font) { return AfxGdiFromHandle<CFont>(font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
    /// A font of pointSize / 10 points on `dc` (the screen when null).
    BOOL CreatePointFont(int pointSize, LPCSTR face, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) { return GetObject(sizeof(LOGFONT), font); }
};

class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP bitmap) { return AfxGdiFromHandle<CBitmap>(bitmap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    /// Through the framework's resource search.
    BOOL LoadBitmap(LPCSTR name);
    BOOL LoadBitmap(UINT id);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(LPBITMAP bitmap);
    // In GDI the bitmap takes its format from what the DC holds. A new memory DC holds a
    // monochrome bitmap of one pixel, so pass the DC the picture is meant for, or the result has
    // no colours.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) { return GetObject(sizeof(BITMAP), bitmap); }
    CSize GetBitmapDimension() const;
};

class CPalette : public CGdiObject
{
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* FromHandle(HPALETTE palette) { return AfxGdiFromHandle<CPalette>(palette); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(LPLOGPALETTE palette);
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries);
    UINT GetNearestPaletteIndex(COLORREF color) const;
    int GetEntryCount();
};

class CRgn : public CGdiObject
{
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN region) { return AfxGdiFromHandle<CRgn>(region); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreatePolygonRgn(LPPOINT points, int count, int fillMode);
    BOOL CreateFromData(const XFORM* transform, int count, const RGNDATA* data);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    // The result replaces the region in this object; GDI needs a valid region there first, for
    // example from CreateRectRgn(0, 0, 0, 0). The int is a region kind, so an empty result is
    // NULLREGION and not ERROR.
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    int CopyRgn(CRgn* source);
    BOOL EqualRgn(CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT point);
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT rect) const;
    int GetRegionData(LPRGNDATA data, int count) const;
};

class CDC : public CObject
{
    DECLARE_DYNCREATE(CDC)
public:
    CDC();
    /// Deletes a DC the object made (CreateCompatibleDC) or was given.
    ~CDC() override;

    HDC m_hDC;
    HDC m_hAttribDC;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;

    static CDC* FromHandle(HDC dc);
    static void DeleteTempMap();
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    int SaveDC();
    BOOL RestoreDC(int saved);
    int GetDeviceCaps(int index) const;

    // Keep the returned pointer and select it back before the new pen is destroyed, since a GDI
    // object should not be deleted while a DC uses it. The argument's static type picks the
    // overload, and with it the type returned.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Returns a region kind, not an object: GDI copies the region for clipping, so there is
    // nothing to select back.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    // Takes and returns plain handles, with no temporary object, so the result can be kept past
    // idle time.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;
    CPoint SetViewportOrg(int x, int y);
    // The inline POINT forms in this class unpack the point and call the form with two ints, so
    // behaviour has one place to change.
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    /// Logical and device coordinates (MM_TEXT: the origins only).
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    int SelectClipRgn(CRgn* region);
    int GetClipBox(LPRECT rect) const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Starts at the current position and moves it to the end point, which GDI leaves undrawn:
    // MoveTo(0, 0) and LineTo(5, 0) with a one-pixel pen set pixels 0 to 4.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    // Drawn by XOR, so a second call with the same rectangle removes the first.
    void DrawFocusRect(LPCRECT rect);
    /// A rectangle of one colour (through the background colour, as the
    /// original does: the background colour changes to `color`).
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    /// A one-pixel frame: top and left in one colour, bottom and right in the other.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* region);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }

    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xs, int ys, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xs, int ys, int ws,
                    int hs, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
    COLORREF GetNearestColor(COLORREF color) const;

    BOOL TextOut(int x, int y, LPCSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
    CSize TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabs,
                        int tabOrigin);
    // With DT_CALCRECT the call draws nothing and writes the needed size into rect, hence the
    // non-const pointer.
    int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    CSize GetTabbedTextExtent(LPCSTR text, int length, int tabCount, LPINT tabs) const;
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    int GetTextFace(int size, LPSTR face) const;
    int GetTextFace(CString& face) const;
    // `widths` must have room for last - first + 1 values: 'A' to 'Z' needs 26.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const;
};

/// The DC of a WM_PAINT (BeginPaint / EndPaint).
class CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd);
    // ~CDC runs after this and deletes a DC the object still holds, so the DC from BeginPaint has
    // to be given up before then.
    ~CPaintDC() override;
    // rcPaint tells which part needs painting. EndPaint needs the same structure back, so leave it
    // unchanged.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

/// The client area's DC (GetDC / ReleaseDC).
class CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    // ReleaseDC takes the window together with the DC, so the window has to be remembered until
    // destruction.
    HWND m_hWnd;
};

/// The whole window's DC, frame included.
class CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)
public:
    // Coordinates start at the window's top left corner, not the client area's, so the same
    // position lies elsewhere than in a CClientDC by the size of the frame and caption.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
