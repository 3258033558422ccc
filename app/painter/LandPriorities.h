// The list of a landscape's post-process modifiers in the order of their
// priorities, each with a check box that switches it on or off, with Up and
// Down buttons and drag and drop inside the list to exchange the
// priorities of two rows; each change is one undo step. The property page
// here and the painter's priorities dialog host it.
//
// The list of a landscape's post-process modifiers by priority (`GPrioritiesListBox`): check boxes
// switch them, Up, Down and a drop of a row on another (drag format "MV_LANDPRIORITY", taken only
// from this process) exchange two priorities, equal priorities first made distinct in their order
// in the same undo step; its property page (`GLandPrioritiesPEPage`, dialog 14766); the painter's
// dialog (`GLandPrioritiesDialog`, 14771, in `PainterDialogs.h`) hosts the same list.
#pragma once

#include "app/editor/PEPage.h"
#include "base/GObject.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "scene3d/module/Forward.h"

class GMover;

class GPrioritiesListBox : public CWnd, public GWndDropTarget
{
    DECLARE_MESSAGE_MAP()
public:
    /// The children's ids inside the control.
    static constexpr unsigned kListId = 1, kUpId = 2, kDownId = 3;

    GPrioritiesListBox();
    ~GPrioritiesListBox() override;

    /// Makes the list and the buttons inside the control's client
    /// rectangle and takes drops on the list.
    void init();
    /// Stops taking drops.
    void deinit();
    /// Keeps the landscape (by weak reference) and fills the list again.
    void setLandscape(ZMatrix* landscape);
    ZMatrix* getLandscape() const { return m_landscape.get(); }
    CListCtrl& list() { return m_list; }
    CButton& upButton() { return m_up; }
    CButton& downButton() { return m_down; }

    /// Exchanges the priorities of the rows' modifiers as one undo step;
    /// selection and focus follow the modifiers. Nothing unless both rows
    /// hold one.
    void swapPriorities(int a, int b);
    /// Every selected row one place up (down); a row at the end, or below
    /// (above) a selected row that cannot move, stays.
    void moveSelectedUp();
    void moveSelectedDown();
    /// The row a drop at the list's client point goes to: the item under
    /// its label or check box, the last row below all items, else -1.
    int dropRow(CPoint point) const;

    /// The drag format of rows, registered when the library loads.
    static unsigned short DragFormat();

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnBeginDrag(NMHDR* header, LRESULT* result);
    void OnUp();
    void OnDown();

private:
    void fillList();
    /// The first row whose check box differs from its modifier's switch
    /// toggles that modifier.
    void applyCheckBoxes();
    void moveSelected(int step);
    /// The drag's mover when it carries a row of this list; else null.
    GMover* ownRow(COleDataObject* data);

    CListCtrl m_list;
    CButton m_up;
    CButton m_down;
    TGPointer<ZMatrix> m_landscape;
    /// Set while the list fills itself: its own notices change nothing.
    bool m_filling = false;
};

class GLandPrioritiesPEPage : public PEPage
{
public:
    explicit GLandPrioritiesPEPage(CWnd* parent);

    void setLandscape(ZMatrix* landscape);
    GPrioritiesListBox& priorities() { return m_priorities; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    GPrioritiesListBox m_priorities;
};
