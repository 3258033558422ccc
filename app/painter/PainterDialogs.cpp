#include "app/painter/PainterDialogs.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/terrain/ZMatrix.h"

BEGIN_MESSAGE_MAP(GPainterToolDialog, GDialog)
END_MESSAGE_MAP()

GPainterToolDialog::GPainterToolDialog(unsigned templateId) : m_templateId(templateId) {}

GPainterToolDialog::~GPainterToolDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GPainterToolDialog::CreateFor(CWnd* painter)
{
    return Create(g_hAppModule, m_templateId, painter) != 0;
}

bool GPainterToolDialog::isShown() const
{
    return GetSafeHwnd() && IsWindowVisible();
}

BEGIN_MESSAGE_MAP(GPainterBrushBar, GPainterToolDialog)
ON_COMMAND(IDC_PAINTER_BRUSH, OnBrushButton)
END_MESSAGE_MAP()

GPainterBrushBar::GPainterBrushBar() : GPainterToolDialog(IDD_PAINTER_BRUSH_BAR) {}

void GPainterBrushBar::OnBrushButton()
{
    if (CWnd* painter = GetParent())
        painter->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAINTER_BRUSH, 0), LPARAM(GetSafeHwnd()));
}

GPainterColorFilterDialog::GPainterColorFilterDialog()
    : GPainterToolDialog(IDD_PAINTER_COLOR_FILTER)
{
}

GPainterEffectsDialog::GPainterEffectsDialog() : GPainterToolDialog(IDD_PAINTER_EFFECTS) {}

GPainterMergingDialog::GPainterMergingDialog() : GPainterToolDialog(IDD_PAINTER_MERGING) {}

GPainterBrushTuneDialog::GPainterBrushTuneDialog() : GPainterToolDialog(IDD_PAINTER_BRUSH_TUNE) {}

GPainterOptionsDialog::GPainterOptionsDialog() : GPainterToolDialog(IDD_PAINTER_OPTIONS) {}

GLandPrioritiesDialog::GLandPrioritiesDialog() : GPainterToolDialog(IDD_LAND_PRIORITIES) {}

GLandPrioritiesDialog::~GLandPrioritiesDialog() = default;

void GLandPrioritiesDialog::setLandscape(ZMatrix* landscape)
{
    m_landscape = landscape;
    if (!landscape)
        m_landscape.reset();
}

ZMatrix* GLandPrioritiesDialog::getLandscape() const
{
    return m_landscape.get();
}
