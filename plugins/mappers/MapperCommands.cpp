#include "MapperCommands.h"

#include "MappersModule.h"
#include "MappingFrame.h"
#include "MappingModifier.h"

#include "gui/GDialog.h"
#include "gui/MsgBox.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/meshes/Emulated3DSMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>

namespace
{
enum MapperCommandIds : unsigned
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
    IDS_ZERO_DIRECTION = 3,
    IDS_OWN_TEXTURE_VERTICES = 4,
    IDS_NO_COORDINATES = 5,
};
constexpr unsigned long kMapperCommandMask = 0x28;
constexpr unsigned long kMapperErrorBox = 1;
constexpr unsigned long kMapperYesNoBox = 0x303;
constexpr double kDegreesToRadians = 3.141592653589793 * 0.005555555555555556;

Emulated3DSMesh* SelectedMesh()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? g_cast<Emulated3DSMesh>(selector->get_selected_object(false)) : nullptr;
}

unsigned long MapperMessage(unsigned id, unsigned long flags)
{
    char text[512] = {0};
    LoadStringA(g_hMappersModule, id, text, sizeof text);
    return MsgBox::message_box(text, flags);
}

/// "Setting Parametric Coordinates".
class ParametricCoordinatesDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit ParametricCoordinatesDialog(MappingModifierCommand::Parameters& p)
        : GDialog(g_hMappersModule, IDD_PARAMETRIC, nullptr), m_p(p)
    {
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        GDialog::DoDataExchange(dx);
        DDX_Radio(dx, IDC_PLANAR, m_p.type);
        double* dir[] = {&m_p.dir.x, &m_p.dir.y, &m_p.dir.z};
        double* shift[] = {&m_p.shift.x, &m_p.shift.y, &m_p.shift.z};
        for (int i = 0; i < 3; ++i)
        {
            DDX_Text(dx, IDC_DIR_X + i, *dir[i]);
            DDV_MinMaxDouble(dx, *dir[i], -1.0, 1.0);
        }
        for (int i = 0; i < 3; ++i)
        {
            DDX_Text(dx, IDC_SHIFT_X + i, *shift[i]);
            DDV_MinMaxDouble(dx, *shift[i], -1000.0, 1000.0);
        }
    }
    /// The first view port's view direction in the selected object's frame.
    void OnDirectionFromViewport()
    {
        WorldViewPort* port = WorldViewPort::GetFirst();
        ObjectSelector* selector = ObjectSelector::Get();
        auto* object =
            selector ? g_cast<G3D_Object>(selector->get_selected_object(false)) : nullptr;
        if (!port || !object)
            return;
        m_p.dir = object->make_local() & port->getWorldNormal();
        char text[64];
        const double d[] = {m_p.dir.x, m_p.dir.y, m_p.dir.z};
        for (int i = 0; i < 3; ++i)
        {
            std::snprintf(text, sizeof text, "%g", d[i]);
            SetDlgItemText(IDC_DIR_X + i, text);
        }
    }

private:
    MappingModifierCommand::Parameters& m_p;
};

BEGIN_MESSAGE_MAP(ParametricCoordinatesDialog, GDialog)
ON_BN_CLICKED(IDC_DIR_FROM_VIEWPORT, OnDirectionFromViewport)
END_MESSAGE_MAP()

/// "Setting Smoothing Groups".
class SmoothingGroupsDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    SmoothingGroupsDialog(int& type, double& degrees)
        : GDialog(g_hMappersModule, IDD_SMOOTHING, nullptr), m_type(type), m_degrees(degrees)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = GDialog::OnInitDialog();
        follow_type();
        return r;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        GDialog::DoDataExchange(dx);
        DDX_Radio(dx, IDC_NONE, m_type);
        DDX_Text(dx, IDC_ANGLE, m_degrees);
        DDV_MinMaxDouble(dx, m_degrees, 0.0, 180.0);
    }
    /// The angle and its label are enabled exactly with "By Angle".
    void follow_type()
    {
        const bool by_angle = IsDlgButtonChecked(IDC_BY_ANGLE) != 0;
        for (unsigned id : {unsigned(IDC_ANGLE), unsigned(IDC_ANGLE_LABEL)})
            if (CWnd* w = GetDlgItem(int(id)))
                w->EnableWindow(by_angle);
    }

private:
    int& m_type;
    double& m_degrees;
};

BEGIN_MESSAGE_MAP(SmoothingGroupsDialog, GDialog)
ON_BN_CLICKED(IDC_NONE, follow_type)
ON_BN_CLICKED(IDC_SINGLE, follow_type)
ON_BN_CLICKED(IDC_BY_ANGLE, follow_type)
END_MESSAGE_MAP()

std::unique_ptr<std::vector<uint32_t>> GroupsOf(const Emulated3DSMesh& mesh, long faces)
{
    const uint32_t* groups = mesh.get_smooth_group();
    if (!groups)
        return nullptr;
    return std::make_unique<std::vector<uint32_t>>(groups, groups + faces);
}
} // namespace

// --- parametric coordinates ---------------------------------------------------------------

MappingModifierCommand::MappingModifierCommand()
{
    set_mask(kMapperCommandMask);
}

MappingModifierCommand::~MappingModifierCommand() = default;

unsigned long MappingModifierCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

bool MappingModifierCommand::isEnable()
{
    return SelectedMesh() != nullptr;
}

bool MappingModifierCommand::ask(Parameters& p)
{
    ParametricCoordinatesDialog dialog(p);
    return dialog.DoModal() == IDOK;
}

bool MappingModifierCommand::parameters()
{
    Emulated3DSMesh* mesh = SelectedMesh();
    m_mesh = mesh;
    if (!mesh)
        return false;
    if (!mesh->has_parametric_coordinates())
    {
        MapperMessage(IDS_NO_COORDINATES, kMapperErrorBox);
        return false;
    }
    if (mesh->get_texvert_count() != 0 &&
        MapperMessage(IDS_OWN_TEXTURE_VERTICES, kMapperYesNoBox) == IDNO)
        return false;
    Parameters p;
    if (!ask(p))
        return false;
    const double length = p.dir.length();
    if (length < mappers::Tiny)
    {
        MapperMessage(IDS_ZERO_DIRECTION, kMapperErrorBox);
        return false;
    }
    m_modifier = std::make_unique<MappingModifier>();
    m_modifier->set_owner(mesh);
    m_modifier->set_mapping_type(p.type);
    m_modifier->set_dir(p.dir / length);
    m_modifier->set_shift(p.shift);
    m_modifier->apply_mapping(m_old, m_new);
    m_old_planar = mesh->get_planar_mapping();
    m_new_planar = p.type == MappingModifier::Planar;
    return true;
}

bool MappingModifierCommand::put(const std::vector<Vector2D>& coords, bool planar)
{
    Emulated3DSMesh* mesh = m_mesh.get();
    if (!mesh || size_t(mesh->get_vertices_count()) != coords.size())
        return false;
    for (size_t i = 0; i < coords.size(); ++i)
        mesh->set_parametric_coordinates(long(i), float(coords[i].x), float(coords[i].y));
    mesh->set_planar_mapping(planar);
    MappingModifier::EvokeCallback(MappingModifier::CoordinatesReplaced, m_modifier.get());
    return true;
}

bool MappingModifierCommand::execute_command()
{
    if (!parameters() || !put(m_new, m_new_planar))
    {
        m_mesh = nullptr;
        SetEnableUndo(false);
        set_mask(0);
        return false;
    }
    return true;
}

bool MappingModifierCommand::Undo()
{
    return put(m_old, m_old_planar);
}

bool MappingModifierCommand::Redo()
{
    return put(m_new, m_new_planar);
}

// --- smoothing groups ---------------------------------------------------------------------

SmoothingGroupsCommand::SmoothingGroupsCommand()
{
    set_mask(kMapperCommandMask);
}

SmoothingGroupsCommand::~SmoothingGroupsCommand() = default;

unsigned long SmoothingGroupsCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

bool SmoothingGroupsCommand::isEnable()
{
    return SelectedMesh() != nullptr;
}

bool SmoothingGroupsCommand::ask(int& type, double& degrees)
{
    SmoothingGroupsDialog dialog(type, degrees);
    return dialog.DoModal() == IDOK;
}

bool SmoothingGroupsCommand::put(const std::vector<uint32_t>* groups)
{
    Emulated3DSMesh* mesh = m_mesh.get();
    if (!mesh || mesh->get_faces_count() != m_faces)
        return false;
    uint32_t* copy = nullptr;
    if (groups)
    {
        copy = new uint32_t[groups->size()];
        std::copy(groups->begin(), groups->end(), copy);
    }
    mesh->set_smooth_group(copy, true);
    return true;
}

bool SmoothingGroupsCommand::execute_command()
{
    Emulated3DSMesh* mesh = SelectedMesh();
    m_mesh = mesh;
    int type = None;
    double degrees = 0.0;
    if (!mesh || !ask(type, degrees))
    {
        m_mesh = nullptr;
        SetEnableUndo(false);
        set_mask(0);
        return false;
    }
    m_type = type;
    m_angle = degrees * kDegreesToRadians;
    m_faces = mesh->get_faces_count();
    m_old = GroupsOf(*mesh, m_faces);
    if (m_type == Single)
    {
        m_new = std::make_unique<std::vector<uint32_t>>(size_t(m_faces), 1u);
        put(m_new.get());
    }
    else if (m_type == ByAngle)
    {
        mesh->auto_smooth(m_angle, -1);
        m_new = GroupsOf(*mesh, m_faces);
    }
    else
    {
        m_new.reset();
        put(nullptr);
    }
    return true;
}

bool SmoothingGroupsCommand::Undo()
{
    return put(m_old.get());
}

bool SmoothingGroupsCommand::Redo()
{
    return put(m_new.get());
}
