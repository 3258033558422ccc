// The controls embedded in tool bars that show and set one value each: the
// material editor's set box, sample and render-type boxes and background
// colour button (every one showing the editor document's current state),
// and the main window's selection-filter box. A choice in one control
// writes the value and brings the owner's other controls to it; filling
// or selecting a control itself is never taken for a choice.
#pragma once

#include "app/module/Forward.h"
#include "scene3d/actions/AbstractCtrlOwner.h"

class CComboBox;

/// An owner of combo boxes: an editable drop-down by default, 150 x 20
/// (large) or 120 x 19, filled by ResetCtrl when created.
class ComboBoxCtrlOwner : public AbstractCtrlOwner
{
public:
    CWnd* CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id) override;
    /// A selection ended with OK goes to OnSelendok, a changed edit text
    /// to OnEditUpdate (both handled); other codes are not handled.
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;
    CSize getCtrlSize(bool large) override;
    virtual DWORD getStyle() const;
    virtual void OnSelendok(CComboBox*) {}
    virtual void OnEditUpdate(CComboBox*) {}

    /// The dropped list is this many control heights.
    static constexpr int kDroppedRows = 20;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// The material editor's sets: a typed new label renames the current set
/// at once; another set's label is not taken. "None" (disabled) without
/// sets.
class MaterialSetMECtrlOwner : public ComboBoxCtrlOwner
{
public:
    bool isEnable() override;
    void ResetCtrl(CWnd* control) override;
    void UpdateCtrl(CWnd* control) override;
    void OnSelendok(CComboBox* combo) override;
    void OnEditUpdate(CComboBox* combo) override;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// The base of the two lists of the current material's preview settings:
/// one entry per value, entry `fallback` without a current material.
class PreviewListMECtrlOwner : public ComboBoxCtrlOwner
{
public:
    bool isEnable() override;
    void ResetCtrl(CWnd* control) override;
    void UpdateCtrl(CWnd* control) override;
    void OnSelendok(CComboBox* combo) override;
    DWORD getStyle() const override;
    /// 120 x 20 (large) or 90 x 19.
    CSize getCtrlSize(bool large) override;

    G_DECLARE_META()

protected:
    virtual const char* const* entries(int& count) const = 0;
    virtual int fallback() const = 0;
    /// The current material's value; `set` writes it first.
    virtual int value(MaterialItem& item, const int* set) const = 0;
    /// After a choice: what the editor does beyond rendering the icon.
    virtual void chosen() {}
};

/// "Sphere" ... "Needles": the sample of the current material.
class PreviewSampleMECtrlOwner : public PreviewListMECtrlOwner
{
public:
    unsigned long GetHelpID() const override { return 40073; }
    ACTION_DECLARE_INFO()
    G_DECLARE_META()

protected:
    const char* const* entries(int& count) const override;
    int fallback() const override { return 0; }
    int value(MaterialItem& item, const int* set) const override;
    void chosen() override;
};

/// "Draft Preview", "Preview", "Production": the current material's
/// render type.
class PreviewRenderTypeMECtrlOwner : public PreviewListMECtrlOwner
{
public:
    unsigned long GetHelpID() const override { return 40074; }
    ACTION_DECLARE_INFO()
    G_DECLARE_META()

protected:
    const char* const* entries(int& count) const override;
    int fallback() const override { return 2; }
    int value(MaterialItem& item, const int* set) const override;
};

/// The current material's background colour (black without one); a
/// confirmed colour chooser sets it, a cancelled one changes nothing.
class PreviewBgColorMECtrlOwner : public AbstractCtrlOwner
{
public:
    bool isEnable() override;
    unsigned long GetHelpID() const override { return 40075; }
    CWnd* CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id) override;
    void UpdateCtrl(CWnd* control) override;
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;
    /// 40 x 20 (large) or 40 x 19.
    CSize getCtrlSize(bool large) override;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// The object selector's filters by display name; no box while the
/// selector has built no filter list.
class SelectionFilterCtrlOwner : public AbstractCtrlOwner
{
public:
    CWnd* CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id) override;
    void UpdateCtrl(CWnd* control) override;
    int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                 LRESULT* result) override;
    /// 130 x 20 (large) or 100 x 19.
    CSize getCtrlSize(bool large) override;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
