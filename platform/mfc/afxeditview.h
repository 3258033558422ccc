// The edit view: a view that is itself a multi-line edit control (the
// window class "EDIT"), for documents that are plain text. The control does
// its own painting; the view adds whole-text storage, search and a
// character-from-point that gives the full index of long texts.
//
// The control has no text limit but its own. `GetEditCtrl` is a `CEdit` speaking to the view's own
// window, `SerializeRaw` stores the text byte for byte or replaces it with the whole file,
// `FindText` selects the next or previous occurrence, with or without case, going round the end
// once, and `CharFromPoint` gives the full index (texts beyond 65,535 characters). A multi-line
// edit control shows its text line by line (a line ends at LF; a CR before it is not shown), keeps
// the caret's line in view by scrolling whole lines, and answers for its lines (`LineIndex`,
// `LineLength`, `LineFromChar`, `GetLine`, points of `PosFromChar` and `CharFromPos` on their own
// lines). `DragDetect` holds the mouse until it leaves the drag distance (`TRUE`) or a button or
// key ends the wait (`FALSE`, that message posted again, so the control still sees the release).
#pragma once

#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdoc.h"

class CEditView : public CView
{
    DECLARE_DYNCREATE(CEditView)
    DECLARE_MESSAGE_MAP()
public:
    /// The styles the view's control is made with.
    static constexpr DWORD dwStyleDefault = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                            ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE |
                                            ES_NOHIDESEL | ES_WANTRETURN;

    CEditView();
    ~CEditView() override;

    /// The edit control of the view's own window.
    CEdit& GetEditCtrl() const { return m_edit; }
    /// Stores the text byte for byte, or replaces it with the whole file.
    void SerializeRaw(CArchive& ar);
    /// Selects the next (or, with `next` FALSE, the previous) occurrence of
    /// the text from the selection on, going round the end once; FALSE
    /// (selection unchanged) when there is none.
    BOOL FindText(LPCSTR text, BOOL next = TRUE, BOOL matchCase = TRUE);
    /// The index of the character nearest a client point, in full (not
    /// only its low 16 bits).
    int CharFromPoint(CPoint point) const;

    void OnDraw(CDC*) override {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnNcDestroy();

private:
    mutable CEdit m_edit;
};
