#include "app/painter/PainterDialogs.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/painter/LandPriorities.h"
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

BEGIN_MESSAGE_MAP(GLandPrioritiesDialog, GPainterToolDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

GLandPrioritiesDialog::GLandPrioritiesDialog()
    : GPainterToolDialog(IDD_LAND_PRIORITIES), m_priorities(std::make_unique<GPrioritiesListBox>())
{
}

GLandPrioritiesDialog::~GLandPrioritiesDialog() = default;

void GLandPrioritiesDialog::setLandscape(ZMatrix* landscape)
{
    m_priorities->setLandscape(landscape);
}

ZMatrix* GLandPrioritiesDialog::getLandscape() const
{
    return m_priorities->getLandscape();
}

void GLandPrioritiesDialog::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAND_PRIORITIES, *m_priorities);
}

BOOL GLandPrioritiesDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    m_priorities->init();
    return TRUE;
}

void GLandPrioritiesDialog::OnDestroy()
{
    m_priorities->deinit();
    GPainterToolDialog::OnDestroy();
}
