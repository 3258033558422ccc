// The landscape and layer choosers of the painter's main tool bar: control
// owners that make drop-down lists where a tool bar asks for them, fill
// them from the scene and the painter, keep every list they made in step
// and hand the user's choice to the painter.
#pragma once

#include "scene3d/actions/AbstractCtrlOwner.h"

class CComboBox;

/// The common drop-down behaviour of the painter's choosers.
class PainterComboBoxCtrlOwner : public AbstractCtrlOwner
{
public:
    /// A row of the list and of its dropped part.
    static constexpr int kRowHeight = 19;

    bool isEnable() override { return true; }
    /// CBN_SELENDOK hands the choice on and refreshes the other lists.
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;
    /// A drop-down list at the point, filled; id 0 takes the next free one.
    CWnd* CreateCtrl(CWnd* parent, bool style, CPoint at, unsigned id) override;
    /// Refills the list and fits its height to kRowHeight x (items + 1).
    void UpdateCtrl(CWnd* control) override;
    CSize getCtrlSize(bool style) override;
    virtual void FillComboBox(CComboBox*) {}
    virtual void OnSetSelection(CComboBox*) {}

    G_DECLARE_META()
};

/// The terrains of the scene in scene order, the painter's selected.
class PainterLandscapeCtrlOwner : public PainterComboBoxCtrlOwner
{
public:
    bool isEnable() override { return true; }
    unsigned long GetHelpID() const override;
    CSize getCtrlSize(bool style) override;
    /// A painter's terrain no longer listed gives way to the first listed,
    /// and an empty list leaves the painter without terrain.
    void FillComboBox(CComboBox* box) override;
    void OnSetSelection(CComboBox* box) override;

    G_DECLARE_META()
};

/// The painter's layers as "Layer n", its current one selected.
class PainterProfileCtrlOwner : public PainterComboBoxCtrlOwner
{
public:
    unsigned long GetHelpID() const override;
    CSize getCtrlSize(bool style) override;
    void FillComboBox(CComboBox* box) override;
    void OnSetSelection(CComboBox* box) override;

    G_DECLARE_META()
};
