// The About box: a large picture with a list of the program's name, its
// version texts and the credits on its right. A click anywhere closes it.
#pragma once

#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GDialog.h"

/// The credits list: a click closes the box around it.
class CAboutCredits : public CListBox
{
protected:
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public GDialog
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

    /// The picture's size for the box, the list at the right, its lines.
    BOOL OnInitDialog() override;

    CAboutCredits m_credits;
    GBitmapStretcher m_picture;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
