/*
 * Two modal dialogs edit values that belong to the caller, through references that must stay valid
 * while the dialog is open. The data exchange carries the values to the controls and back and
 * checks the ranges when saving. Button handlers work on the controls between exchanges, since the
 * values of the other controls are only read at the next save.
 */
#include "plugins/mappers/MapperDialogs.h"

#include "plugins/mappers/MappersModule.h"
#include "plugins/mappers/MappingFrame.h"

#include "math/Matrix3D.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
// The edits of a vector have consecutive ids, which the loops rely on: IDC_DIR_X + 2 is 1036, the
// z edit, and the shift begins at 1037.
enum MapperDialogIds : unsigned
{
    IDD_PARAMETRIC = 14069,
    IDC_DIR_X = 1034,
    IDC_SHIFT_X = 1037,
    IDC_PLANAR = 1040,
    IDC_DIR_FROM_VIEWPORT = 1044,
    IDD_SMOOTHING = 14070,
    IDC_NONE = 1045,
    IDC_SINGLE = 1046,
    IDC_BY_ANGLE = 1047,
    IDC_ANGLE = 1048,
    IDC_ANGLE_LABEL = 1049,
};
constexpr double kParametricShiftLimit = 1000.0;
constexpr double kSmoothingMaxDegrees = 180.0;
} // namespace

// --- "Setting Parametric Coordinates" -----------------------------------------------------

BEGIN_MESSAGE_MAP(ParametricCoordinatesDialog, GDialog)
ON_BN_CLICKED(IDC_DIR_FROM_VIEWPORT, OnDirectionFromViewport)
END_MESSAGE_MAP()

ParametricCoordinatesDialog::ParametricCoordinatesDialog(MappingModifierCommand::Parameters& p,
                                                         CWnd* parent)
    : GDialog(g_hMappersModule, IDD_PARAMETRIC, parent), m_p(p)
{
}

void ParametricCoordinatesDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The type is the zero-based place of the checked button within the group that starts at
    // IDC_PLANAR.
    DDX_Radio(dx, IDC_PLANAR, m_p.type);
    double* dir[] = {&m_p.dir.x, &m_p.dir.y, &m_p.dir.z};
    double* shift[] = {&m_p.shift.x, &m_p.shift.y, &m_p.shift.z};
    for (int i = 0; i < 3; ++i)
    {
        DDX_Text(dx, IDC_DIR_X + i, *dir[i]);
        // The range check follows its own DDX_Text directly, because MFC returns the focus to the
        // control exchanged last when a check fails.
        DDV_MinMaxDouble(dx, *dir[i], -mappers::DirectionLimit, mappers::DirectionLimit);
    }
    for (int i = 0; i < 3; ++i)
    {
        DDX_Text(dx, IDC_SHIFT_X + i, *shift[i]);
        DDV_MinMaxDouble(dx, *shift[i], -kParametricShiftLimit, kParametricShiftLimit);
    }
}

void ParametricCoordinatesDialog::OnDirectionFromViewport()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    ObjectSelector* selector = ObjectSelector::Get();
    auto* object = selector ? g_cast<G3D_Object>(selector->get_selected_object(false)) : nullptr;
    // Without a view port or a selected object the typed direction stays as it is.
    if (!port || !object)
        return;
    m_p.dir = object->make_local() & port->getWorldNormal();
    char text[64];
    const double d[] = {m_p.dir.x, m_p.dir.y, m_p.dir.z};
    for (int i = 0; i < 3; ++i)
    {
        // Only the three direction edits are rewritten, so a shift typed but not yet saved
        // survives. OK reads the direction back from this text, with the six digits of "%g":
        // 0.70710678 returns as 0.707107.
        std::snprintf(text, sizeof text, "%g", d[i]);
        SetDlgItemText(IDC_DIR_X + i, text);
    }
}

// --- "Setting Smoothing Groups" -----------------------------------------------------------

BEGIN_MESSAGE_MAP(SmoothingGroupsDialog, GDialog)
ON_BN_CLICKED(IDC_NONE, follow_type)
ON_BN_CLICKED(IDC_SINGLE, follow_type)
ON_BN_CLICKED(IDC_BY_ANGLE, follow_type)
END_MESSAGE_MAP()

SmoothingGroupsDialog::SmoothingGroupsDialog(int& type, double& degrees, CWnd* parent)
    : GDialog(g_hMappersModule, IDD_SMOOTHING, parent), m_type(type), m_degrees(degrees)
{
}

BOOL SmoothingGroupsDialog::OnInitDialog()
{
    const BOOL r = GDialog::OnInitDialog();
    // This comes after the base call, because follow_type() reads the radio buttons and they must
    // be filled by then.
    follow_type();
    return r;
}

void SmoothingGroupsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_NONE, m_type);
    DDX_Text(dx, IDC_ANGLE, m_degrees);
    // The angle is read and checked for each type, even while its edit is disabled.
    DDV_MinMaxDouble(dx, m_degrees, 0.0, kSmoothingMaxDegrees);
}

void SmoothingGroupsDialog::follow_type()
{
    const bool by_angle = IsDlgButtonChecked(IDC_BY_ANGLE) != 0;
    for (unsigned id : {unsigned(IDC_ANGLE), unsigned(IDC_ANGLE_LABEL)})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(by_angle);
}
