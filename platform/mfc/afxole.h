// Drag and drop inside the process. A COleDataSource holds global memory
// blocks under clipboard formats (RegisterClipboardFormat) and runs the drag
// loop in DoDragDrop; a COleDropTarget registered with a window receives the
// drag through its virtual callbacks, with a COleDataObject that reads the
// source's blocks.
//
// The drag loop holds the mouse capture on a hidden window of its own. It
// follows the mouse to the window under it (or its nearest registered
// parent), calls DragEnter/Over/Leave as the mouse moves and again every
// few milliseconds while it rests (the automatic scrolling needs that), and
// drops when the dragging button goes up over a target that accepts. It ends
// with DROPEFFECT_NONE on Esc, when it loses the capture, and when the
// window the drag started from (the capture window when it began, else the
// window under the position of the message being handled) or the current target window is
// destroyed. DoDragDrop always returns.
//
// The default OnDragScroll scrolls any window with scroll bars whose client
// area the mouse rests in near its border (nScrollInset pixels), after
// nScrollDelay ms and then every nScrollInterval ms, by sending WM_HSCROLL /
// WM_VSCROLL with SB_LINEUP / SB_LINEDOWN.
#pragma once

#include "platform/globalmem.h"
#include "platform/mfc/afxgeometry.h"
#include "platform/mfc/afxwnd.h"

#include <map>

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

class COleDataSource
{
public:
    COleDataSource() = default;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;
    virtual ~COleDataSource();

    /// Takes the block (freed with the source, or when the format is cached again).
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
    /// Frees every cached block.
    void Empty();
    /// Runs the drag loop; the effect the target chose, DROPEFFECT_NONE when
    /// nothing was dropped.
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

    BOOL HasFormat(CLIPFORMAT format) const;
    /// A copy of the block under the format (the caller frees it), or null.
    HGLOBAL CopyGlobalData(CLIPFORMAT format) const;

private:
    std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};

class COleDataObject
{
public:
    COleDataObject() = default;
    /// Reads the source's blocks (the source must outlive the attachment).
    void Attach(const COleDataSource* source) { m_source = source; }
    void Release() { m_source = nullptr; }
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    /// A copy of the block under the format (the caller frees it), or null.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;

private:
    const COleDataSource* m_source = nullptr;
};

class COleDropTarget
{
public:
    COleDropTarget() = default;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;
    virtual ~COleDropTarget();

    /// Makes the window a drop target; FALSE without a window or when another
    /// target is registered with it.
    BOOL Register(CWnd* wnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);
    /// (DROPEFFECT)-1: OnDrop decides.
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

    /// The registered window.
    HWND m_hWnd = nullptr;

    static int nScrollInset;
    static UINT nScrollDelay;
    static UINT nScrollInterval;

    /// The target registered with the window, or null.
    static COleDropTarget* FromHandle(HWND hwnd);

    // Drag state the loop keeps for the target (points are client coordinates).
    COleDataObject* m_lpDataObject = nullptr;
    UINT m_nTimerID = 0xFFFF; // last scroll code, 0xFFFF while not scrolling
    DWORD m_dwLastTick = 0;
    UINT m_nScrollDelay = 0;
};

/// Revokes the drop target of a window that is being destroyed.
void AfxRevokeDropTarget(HWND hwnd);
