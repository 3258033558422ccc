/*
 * Keeps a list box's horizontal scroll range in step with its widest row. The window procedure
 * lets the list act first, then records the row's measured width in m_widths, updates m_widest and
 * sets the extent from it. The first measurement also sets a tab stop, which comes back through
 * the same procedure and fills m_tabs. While m_locked is set, these messages update no widths. The
 * tool-tip hit test stands apart and works on any list box.
 */
#include "gui/dialogs/GListBox.h"

#include "platform/windows_ui.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(GListBox, CListBox)

namespace
{
// A device context with the list box's font.
class FontDC : public CClientDC
{
public:
    // A fresh client device context does not carry the list's font, so text measured without this
    // selection would get the wrong width. The destructor puts the old font back before the base
    // class releases the context.
    explicit FontDC(CWnd* box) : CClientDC(box)
    {
        if (CFont* font = box->GetFont())
            m_old = SelectObject(font);
    }
    ~FontDC() override
    {
        if (m_old)
            SelectObject(m_old);
    }

private:
    CFont* m_old = nullptr;
};
} // namespace

// The message passes through WindowProc, which stores the stop in pixels and sets m_tabsSet. If
// the list refuses it, the flag stays false and the next measurement tries again.
void GListBox::InitTabStops()
{
    int two = 2;
    SendMessage(LB_SETTABSTOPS, 1, (LPARAM)&two);
}

void GListBox::InsertNewExtent(int index, const char* text)
{
    FontDC dc(this);
    InsertNewExtent(index, text, &dc);
}

void GListBox::InsertNewExtent(int index, const char* text, CDC* dc)
{
    if (!m_tabsSet)
    {
        BOOL locked = m_locked;
        m_locked = TRUE; // the caller measures; no second pass here
        InitTabStops();
        m_locked = locked;
    }
    int length = int(std::strlen(text));
    int width;
    if (GetStyle() & LBS_USETABSTOPS)
        width = dc->GetTabbedTextExtent(text, length, int(m_tabs.size()), m_tabs.data()).cx;
    else
        width = dc->GetTextExtent(text, length).cx;
    width += 6;
    // Inserting shifts the widths of the later rows along with the rows. An index past the end
    // pads with zeros: with two widths, index 4 makes five entries, of which 2 and 3 are 0.
    if (index >= 0 && size_t(index) < m_widths.size())
        m_widths.insert(m_widths.begin() + index, width);
    else if (index >= 0)
    {
        m_widths.resize(size_t(index) + 1, 0);
        m_widths[size_t(index)] = width;
    }
    m_widest = std::max(m_widest, width);
}

// Measures all rows afresh, needed when new tab stops make the stored widths stale.
void GListBox::UpdateHExtent()
{
    m_widths.clear();
    m_widest = 0;
    FontDC dc(this);
    int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        CString text;
        GetText(i, text);
        InsertNewExtent(i, text, &dc);
    }
    SetHorizontalExtent(m_widest);
}

LRESULT GListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs first because its result is needed below: the row where a string really landed, which
    // sorting may decide, or the number of rows left after a deletion.
    LRESULT result = CListBox::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
        if (result >= 0 && !m_locked)
        {
            CString text;
            GetText(int(result), text);
            InsertNewExtent(int(result), text);
            SetHorizontalExtent(m_widest);
        }
        break;
    case LB_DELETESTRING:
        if (result >= 0 && !m_locked)
        {
            size_t index = size_t(wParam);
            if (index < m_widths.size())
            {
                int removed = m_widths[index];
                m_widths.erase(m_widths.begin() + long(index));
                // Only losing the widest row can shrink the maximum. From 40, 90, 70, deleting 90
                // rescans and gives 70, while deleting 40 keeps 90.
                if (removed >= m_widest)
                {
                    m_widest = 0;
                    size_t left = std::min(m_widths.size(), size_t(result));
                    for (size_t i = 0; i < left; ++i)
                        m_widest = std::max(m_widest, m_widths[i]);
                }
            }
            SetHorizontalExtent(m_widest);
        }
        break;
    case LB_SETTABSTOPS:
        if (result)
        {
            m_tabsSet = true;
            int count = int(wParam);
            const int* stops = reinterpret_cast<const int*>(lParam);
            FontDC dc(this);
            static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            // The rounded average letter width; a tab unit is a quarter of it. If the 52 letters
            // take 364 pixels, 364 / 26 is 14 and w is 7, so a stop at 2 units lies at (14 + 2) /
            // 4 = 4 pixels.
            int w = (dc.GetTextExtent(letters, 52).cx / 26 + 1) / 2;
            m_tabs.clear();
            for (int i = 0; stops && i < count; ++i)
                m_tabs.push_back((w * stops[i] + 2) / 4);
            if (!m_locked)
                UpdateHExtent();
        }
        break;
    default:
        break;
    }
    return result;
}

INT_PTR GListBox::ItemToolHitTest(const CListBox& list, const CWnd& owner, CPoint point,
                                  TOOLINFOA* info, UINT_PTR base)
{
    if (!list.m_hWnd)
        return -1;
    POINT inList = point;
    ::MapWindowPoints(owner.m_hWnd, list.m_hWnd, &inList, 1);
    RECT client{};
    ::GetClientRect(list.m_hWnd, &client);
    // Rows scrolled out of view still have rectangles outside the client area, and a point there
    // must not hit them.
    if (!::PtInRect(&client, inList))
        return -1;
    const LRESULT count = ::SendMessageA(list.m_hWnd, LB_GETCOUNT, 0, 0);
    // Tests exact row rectangles, so the blank space below the last row gives -1. Row 3 with base
    // 100 gives 103, also used as the tool's id.
    for (LRESULT row = 0; row < count; ++row)
    {
        RECT r{};
        if (::SendMessageA(list.m_hWnd, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) == LB_ERR ||
            !::PtInRect(&r, inList))
            continue;
        if (info)
        {
            ::MapWindowPoints(list.m_hWnd, owner.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            info->hwnd = owner.m_hWnd;
            info->uId = UINT_PTR(row) + base;
            info->rect = r;
            // The tool tip asks the owner window for the text when it needs it.
            info->lpszText = LPSTR_TEXTCALLBACK;
        }
        return INT_PTR(row) + INT_PTR(base);
    }
    return -1;
}
