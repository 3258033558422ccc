// A floating, resizable tool window that carries one child window and gives
// it its whole client area. Closing only hides it; Activate brings it back
// with its child. The main frame keeps three of them: the library, the
// landscape painter and the curve editor.
//
// A `GContainerDialog` is a floating tool window over one child (made by run-time class and owned,
// or handed over) that fills its client area; closing only hides it, `Activate` shows it with its
// child, it cannot shrink below its resource, and wheel turns are passed to the child once (a child
// that hands them back to its parent is not sent them again). `SetDefaultPos` places it over the
// parent's client area. The main frame makes three at start-up, hidden
// (`CMainFrame::CreateContainers`: "Library" 14781, "Landscape Painter" 14779, "Curve Editor"
// 14780); they carry no child until the library browser, the painter and the curve editor exist; a
// part above the shell hands its window in through a `ContainerWindowMaker`
// (`CMainFrame::RegisterContainerWindow`, when its library loads), which the application readies at
// start-up after the context managers and the frame puts into the container, registering it as that
// tool window.
#pragma once

#include "gui/dialogs/GDialog.h"

class CArchive;

class GContainerDialog : public GDialog
{
    DECLARE_DYNAMIC(GContainerDialog)
    DECLARE_MESSAGE_MAP()
public:
    /// The child's control id: the framework's first pane id.
    static constexpr UINT kChildId = 0xE900;

    GContainerDialog();
    ~GContainerDialog() override;

    /// The dialog of resource `id` in `parent` with the icon, and a child
    /// made by its run-time class (owned: deleted with the dialog unless it
    /// is a view, which deletes itself) or the given, not yet created
    /// object (the caller's), filling it, hidden. FALSE when the
    /// dialog, the child object or its window cannot be made.
    BOOL Create(UINT id, HICON icon, CRuntimeClass* childClass, CWnd* parent);
    BOOL Create(UINT id, HICON icon, CWnd* child, CWnd* parent);
    /// The dialog alone, hidden, for a window that does not exist yet.
    BOOL Create(UINT id, HICON icon, CWnd* parent);

    /// Shown: a child client fills the client area and shows, and the
    /// dialog shows in its normal state. Else both are hidden.
    void Activate(bool show);
    /// There is a child and this dialog is its parent window.
    bool IsChildClient() const;
    CWnd* GetChild() const { return m_child; }
    /// Places the dialog inside its parent's client area (nothing without a
    /// parent).
    void SetDefaultPos();
    /// The placement SetDefaultPos gives within a parent client rectangle.
    static CRect DefaultRect(const CRect& parentClient);

    /// One byte of its own (0), then the child's Serialize.
    void Serialize(CArchive& archive) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnGetMinMaxInfo(MINMAXINFO* info);

private:
    void FitChild();

    CWnd* m_child = nullptr;
    bool m_ownsChild = false;
    int m_minWidth = 0;
    int m_minHeight = 0;
    bool m_minKnown = false;
    bool m_passingWheel = false;
};
