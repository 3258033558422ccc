// Thin classes over the standard controls. Create makes the control as a
// child; the rest are its messages. Owner-drawn buttons, list boxes and
// combo boxes get their drawing requests through the virtual DrawItem (and
// MeasureItem, CompareItem, DeleteItem), reflected from the parent.
#pragma once

#include "platform/mfc/afxwnd.h"

#include <vector>

class CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL highlight);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CanUndo() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void GetRect(LPRECT rect) const;
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    int GetLine(int index, LPSTR buffer, int maxLength) const;
    void LimitText(int chars = 0);
    void SetLimitText(UINT max) { LimitText(int(max)); }
    UINT GetLimitText() const;
    int LineIndex(int line = -1) const;
    int LineLength(int line = -1) const;
    int LineFromChar(int index = -1) const;
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    int GetFirstVisibleLine() const;
    void SetMargins(UINT left, UINT right);
    CPoint PosFromChar(UINT index) const;
    int CharFromPos(CPoint point) const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};

class CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int extent);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    int GetItemRect(int index, LPRECT rect) const;
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetCurSel() const;
    int SetCurSel(int select);
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT indexes) const;
    int SelItemRange(BOOL select, int first, int last);
    int GetText(int index, LPSTR buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    void SetTabStops();
    BOOL SetTabStops(const int& eachStop);
    BOOL SetTabStops(int count, LPINT stops);
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    int FindString(int startAfter, LPCSTR item) const;
    int FindStringExact(int startAfter, LPCSTR item) const;
    int SelectString(int startAfter, LPCSTR item);
    int AddString(LPCSTR item);
    int InsertString(int index, LPCSTR item);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCaretIndex() const;
    int SetCaretIndex(int index, BOOL scroll = TRUE);
    int GetAnchorIndex() const;
    void SetAnchorIndex(int index);
    /// The item nearest to the point; outside is TRUE when the point lies
    /// outside every item.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
    virtual void DeleteItem(LPDELETEITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

/// The parent's notification (WM_COMMAND) that a line's check changed.
#define CLBN_CHKCHANGE 40

/// A list box with a check box before every line: an owner-drawn list box
/// (LBS_OWNERDRAWFIXED with LBS_HASSTRINGS) that keeps a check state and an
/// enabled state per line. A click on a line's box, or the space bar on
/// the caret line, changes an automatic style's check and tells the parent
/// CLBN_CHKCHANGE.
class CCheckListBox : public CListBox
{
    DECLARE_DYNAMIC(CCheckListBox)
public:
    CCheckListBox() = default;
    /// Adds LBS_OWNERDRAWFIXED | LBS_HASSTRINGS to the style.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    /// BS_CHECKBOX, BS_AUTOCHECKBOX (the default), BS_3STATE or BS_AUTO3STATE.
    void SetCheckStyle(UINT style);
    UINT GetCheckStyle() const { return m_style; }
    /// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; redraws the line.
    void SetCheck(int index, int check);
    /// The line's check; 0 for a line that does not exist.
    int GetCheck(int index) const;
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

private:
    struct Line
    {
        int check = BST_UNCHECKED;
        bool enabled = true;
    };
    /// One line per item (items added before the subclassing too).
    void sync() const;
    /// The next check of an automatic style, told to the parent.
    void toggle(int index);
    /// The check box of a line whose rectangle is given.
    static RECT BoxOf(const RECT& line);

    mutable std::vector<Line> m_lines;
    UINT m_style = BS_AUTOCHECKBOX;
};

class CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int select);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int start, int end);
    BOOL LimitText(int chars);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    int GetLBText(int index, LPSTR buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT rect) const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    int SetDroppedWidth(UINT width);
    int GetDroppedWidth() const;
    int AddString(LPCSTR item);
    int InsertString(int index, LPCSTR item);
    int DeleteString(UINT index);
    void ResetContent();
    int FindString(int startAfter, LPCSTR item) const;
    int FindStringExact(int startAfter, LPCSTR item) const;
    int SelectString(int startAfter, LPCSTR item);
    void Clear();
    void Copy();
    void Cut();
    void Paste();

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
    virtual void DeleteItem(LPDELETEITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT min, LPINT max) const;
    void SetScrollRange(int min, int max, BOOL redraw = TRUE);
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    /// The highest position a page still fits: max - max(page - 1, 0).
    int GetScrollLimit();
};

class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetAccel(int count, UDACCEL* accel);
    UINT GetAccel(int count, UDACCEL* accel) const;
    int SetBase(int base);
    UINT GetBase() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    int SetPos(int pos);
    int GetPos() const;
    void SetRange(int lower, int upper);
    void SetRange32(int lower, int upper);
    DWORD GetRange() const;
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
};
