// The undoable commands on the selected triangle mesh: "Parametric
// Coordinates" replaces its (s, t) by the mapping modifier's projection and
// tells the modifier's listeners; "Smoothing Groups" replaces its groups by
// none, one common group or groups by angle. Each asks its parameters in a
// dialog of the module.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"
#include "gui/GHelp.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <vector>

class Emulated3DSMesh;
class MappingModifier;

class MappingModifierCommand : public GeneralCommand
{
public:
    /// What the dialog answers.
    struct Parameters
    {
        int type = 0;
        Vector3D dir{0.0, 0.0, 1.0};
        Vector3D shift{0.0, 0.0, 0.0};
    };

    MappingModifierCommand();
    ~MappingModifierCommand() override;

    /// A selected mesh.
    bool isEnable() override;
    unsigned long GetHelpID() const override;
    /// The parameter step, then the new coordinates into the mesh and the
    /// listeners told; false (and nothing stored) when a step fails.
    bool execute_command() override;
    /// False, changing nothing, when the mesh is gone or its vertex count
    /// changed since.
    bool Undo() override;
    bool Redo() override;

    const MappingModifier* get_modifier() const { return m_modifier.get(); }

    static const GHelpObject m_helpObject;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    /// Dialog 14069; false unless it closes with OK.
    virtual bool ask(Parameters& p);

private:
    bool parameters();
    bool put(const std::vector<Vector2D>& coords, bool planar);

    TGPointer<Emulated3DSMesh> m_mesh;
    std::unique_ptr<MappingModifier> m_modifier;
    std::vector<Vector2D> m_new, m_old;
    bool m_new_planar = false, m_old_planar = false;
};

class SmoothingGroupsCommand : public GeneralCommand
{
public:
    enum Type
    {
        None = 0,
        Single = 1,
        ByAngle = 2,
    };

    SmoothingGroupsCommand();
    ~SmoothingGroupsCommand() override;

    bool isEnable() override;
    unsigned long GetHelpID() const override;
    bool execute_command() override;
    /// False, changing nothing, when the mesh is gone or its face count
    /// changed since.
    bool Undo() override;
    bool Redo() override;

    static const GHelpObject m_helpObject;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    /// Dialog 14070 (type, angle in degrees); false unless OK.
    virtual bool ask(int& type, double& degrees);

private:
    bool put(const std::vector<uint32_t>* groups);

    TGPointer<Emulated3DSMesh> m_mesh;
    std::unique_ptr<std::vector<uint32_t>> m_old, m_new;
    int m_type = None;
    double m_angle = 0.0;
    long m_faces = 0;
};
