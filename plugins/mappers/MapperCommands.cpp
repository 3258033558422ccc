/*
 * Two undoable commands edit the selected mesh, one its texture coordinates and one its smoothing
 * groups. Each takes the mesh from the selection, asks its parameters and keeps the old and new
 * values itself, so that Undo and Redo need neither the dialog nor a new calculation. The private
 * put methods write stored values back, after checking that the mesh still exists and has the
 * number of elements the values were made for. A command that is cancelled or fails forgets its
 * mesh and turns its undo off.
 */
#include "plugins/mappers/MapperCommands.h"

#include "plugins/mappers/MapperDialogs.h"
#include "plugins/mappers/MappersModule.h"
#include "plugins/mappers/MappingFrame.h"
#include "plugins/mappers/MappingModifier.h"

#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>

namespace
{
enum MapperCommandIds : unsigned
{
    IDS_ZERO_DIRECTION = 3,
    IDS_OWN_TEXTURE_VERTICES = 4,
    IDS_NO_COORDINATES = 5,
};
constexpr unsigned long kMapperCommandMask = 0x28;
constexpr unsigned long kMapperErrorBox = 1;
constexpr unsigned long kMapperYesNoBox = 0x303;
// The second factor is 1/180, so 90 degrees become about 1.5708.
constexpr double kDegreesToRadians = 3.141592653589793 * 0.005555555555555556;

Emulated3DSMesh* SelectedMesh()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? g_cast<Emulated3DSMesh>(selector->get_selected_object(false)) : nullptr;
}

// The buffer starts zeroed, so a string that cannot be loaded gives an empty message. The answer
// is the button pressed, which parameters() compares with IDNO.
unsigned long MapperMessage(unsigned id, unsigned long flags)
{
    char text[512] = {0};
    LoadStringA(g_hMappersModule, id, text, sizeof text);
    return MsgBox::message_box(text, flags);
}

// Null stands for a mesh without groups and is kept apart from a list of zeros, so that Undo can
// restore the absence itself. The mesh's array must hold at least `faces` entries.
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

// Every question and check comes before the coordinates are computed; storing them in the mesh is
// left to put().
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
    // The question appears only when the mesh has texture vertices of its own, and only the answer
    // No stops the command.
    if (mesh->get_texvert_count() != 0 &&
        MapperMessage(IDS_OWN_TEXTURE_VERTICES, kMapperYesNoBox) == IDNO)
        return false;
    Parameters p;
    if (!ask(p))
        return false;
    // The dialog accepts a zero in all three components, so the length is tested before the
    // division. A direction of (0, 0, 0.5) passes and becomes (0, 0, 1).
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
    // This one call supplies both lists, the coordinates for Undo and those for Redo.
    m_modifier->apply_mapping(m_old, m_new);
    // The flag has to be read before put() overwrites it, or Undo would restore the new value.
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
    // The listeners are told last, when coordinates and planar flag already agree. As Undo and
    // Redo also come through here, they notify as well.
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
    // Each call hands over a fresh array, so the command's own lists stay intact for any number of
    // Undo and Redo steps. Null groups pass a null array.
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
    // The face count is needed first: GroupsOf copies that many entries, and put() refuses a mesh
    // whose count differs.
    m_faces = mesh->get_faces_count();
    m_old = GroupsOf(*mesh, m_faces);
    if (m_type == Single)
    {
        // Each face gets the value 1, so a mesh of 12 faces stores twelve ones.
        m_new = std::make_unique<std::vector<uint32_t>>(size_t(m_faces), 1u);
        put(m_new.get());
    }
    else if (m_type == ByAngle)
    {
        // Here the mesh works out the groups itself, from the angle in radians. The result is
        // copied back so that Redo can restore it without calculating again.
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
