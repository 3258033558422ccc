// A context menu whose items are enabled and checked by the owner's command
// update handlers even when the owner is a control or a dialog, and a
// cursor named by resource, loaded on first use, or one its caller loaded.
#pragma once

#include "platform/mfc/afxwin.h"

class GMenu : public CMenu
{
public:
    GMenu() = default;
    ~GMenu() override;
    GMenu(const GMenu&) = delete;
    GMenu& operator=(const GMenu&) = delete;

    /// Tracks the first pop-up of the menu for `owner`; returns the result
    /// of the tracking.
    int TrackPopupMenu(unsigned flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);
    /// Moves every item of `source` to `position` (-1: the end) and
    /// destroys `source`; 0 on failure.
    int InsertMenu(unsigned position, CMenu* source);
    using CMenu::InsertMenu;
};

class GCursor
{
public:
    explicit GCursor(unsigned id) : m_name(MAKEINTRESOURCE(id)) {}
    explicit GCursor(const char* name) : m_name(name) {}
    /// A cursor its caller loaded already.
    explicit GCursor(HCURSOR loaded) : m_name(nullptr), m_cursor(loaded) {}
    /// The cursor (loaded at first use); null when there is none.
    operator HICON() const;

private:
    LPCSTR m_name;
    mutable HCURSOR m_cursor = nullptr;
};
