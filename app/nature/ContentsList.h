// The contents of one area as a list: one entry per contents with its name,
// following the area that the area editor window makes current and the
// contents added to or taken out of it. A changed selection is told to the
// parent as notification 4000.
#pragma once

#include "app/nature/ContentsDragDrop.h"
#include "base/CallBack.h"
#include "platform/mfc/afxcmn.h"

class Area;
class Contents;

/// The reasons of the area call-backs that the area editor window raises,
/// besides those of the areas themselves, and what they carry.
enum AreaWindowReason : int
{
    AreaWindowActivated = 0, ///< the current area and the window
    AreaMadeCurrent = 1,     ///< the area and the window
    AreaContentsPicture = 7, ///< an AreaContentsInfo
    AreaContentsPicked = 9,  ///< the area and the contents
    AreaWindowClosed = 11,   ///< the current area and the window
};
struct AreaPickInfo
{
    Area* area;
    void* second; ///< the window, or the contents picked
};

class CContentsList : public CListCtrl, public ContentsDragDrop
{
    DECLARE_MESSAGE_MAP()
public:
    /// The notification code of a changed selection.
    static constexpr unsigned kSelectionChanged = 4000;
    /// The list's control id in its parent.
    static constexpr unsigned kListId = 4000;

    CContentsList();
    ~CContentsList() override;

    /// The list view in the rectangle of the parent.
    BOOL Create(CWnd* parent, const CRect& rect);
    /// Shows the area's contents (none: an empty list).
    void set_area(Area* area);
    /// One entry per contents of the current area, in order.
    void update_list();
    void arrange_list();
    /// The entry of the contents drawn again.
    void change_contents_representation(Contents* contents);
    /// The contents of the selected entry, or null.
    Contents* get_selected_contents() const;

protected:
    void OnItemChanged(NMHDR* notice, LRESULT* result);
    void OnDestroy();

private:
    static void OnArea(GCallBackReason reason, void* info, void* data);
};
