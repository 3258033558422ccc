// The landscape painter's brush bar and its six tool dialogs, as far as the
// painter needs them: each is made once from its template as a window of
// the painter, shows and hides with it, and refreshes its controls from the
// painter when asked. Their controls come with the brush tools and effects.
#pragma once

#include "base/GObject.h"
#include "gui/GDialog.h"

#include <memory>

class GPrioritiesListBox;
class ZMatrix;

/// A modeless dialog of the painter made from one template.
class GPainterToolDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit GPainterToolDialog(unsigned templateId);
    ~GPainterToolDialog() override;

    /// The window from the template, with the painter as parent.
    BOOL CreateFor(CWnd* painter);
    unsigned getTemplateId() const { return m_templateId; }
    bool isShown() const;
    /// Refreshes the controls from the painter; nothing to refresh yet.
    virtual void updateDialog() {}

private:
    unsigned m_templateId;
};

/// The bar under the canvas: its "Brush" button asks the painter for the
/// brush tune dialog; its lists set the painter's left and right button
/// actions and its colour scheme; its controls tell their tips.
class GPainterBrushBar : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GPainterBrushBar();

    /// Shows the painter's scheme and redraws the brush and colour scale.
    void updateDialog() override;
    /// Commands the bar does not take go on to the painter.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    /// The tip of a control of the bar; empty for others.
    static CString TipOf(UINT controlId);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnBrushButton();
    void OnActionsClosed();
    void OnSchemeClosed();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    bool tipByHandle(NMHDR* notice, LRESULT* result);
    CString m_tip;
};

class GPainterColorFilterDialog : public GPainterToolDialog
{
public:
    GPainterColorFilterDialog();
};

class GPainterEffectsDialog : public GPainterToolDialog
{
public:
    GPainterEffectsDialog();
};

class GPainterMergingDialog : public GPainterToolDialog
{
public:
    GPainterMergingDialog();
};

class GPainterBrushTuneDialog : public GPainterToolDialog
{
public:
    GPainterBrushTuneDialog();
};

class GPainterOptionsDialog : public GPainterToolDialog
{
public:
    GPainterOptionsDialog();
};

/// The painter's dialog of the priorities of its terrain's modifiers.
class GLandPrioritiesDialog : public GPainterToolDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GLandPrioritiesDialog();
    ~GLandPrioritiesDialog() override;

    void setLandscape(ZMatrix* landscape);
    ZMatrix* getLandscape() const;
    GPrioritiesListBox& priorities() { return *m_priorities; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();

private:
    std::unique_ptr<GPrioritiesListBox> m_priorities;
};
