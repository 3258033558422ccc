// The list of a landscape's post-process modifiers in the order of their
// priorities, each with a check box that shows whether it is on, and the
// property page that hosts it.
#pragma once

#include "app/editor/PEPage.h"
#include "platform/mfc/afxcmn.h"

class ZMatrix;

class GPrioritiesListBox : public CWnd
{
public:
    /// The list's child id inside the control.
    static constexpr unsigned kListId = 1;

    /// Makes the list inside the control's client rectangle.
    void init();
    void deinit();
    /// Keeps the landscape (not owned) and fills the list again.
    void setLandscape(ZMatrix* landscape);
    CListCtrl& list() { return m_list; }

private:
    void fillList();

    CListCtrl m_list;
    ZMatrix* m_landscape = nullptr;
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
