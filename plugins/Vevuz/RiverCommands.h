// The undoable commands of the river: its shores assigned, cleared and
// swapped, the wake's wave values and boat, and the Surf Manager's values;
// and the command that starts the water wizards. Each keeps weak
// references only: a river, wake or surf that is gone makes the shore
// commands change nothing (and succeed) and the others fail quietly. None
// writes fields of its own; each is built by name.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"

class G3D_Object;
class LakeCreationWizard;
class ProjectableBrokenLine3D;
class RiverCreationWizard;
class RiverSurface;
class SeaCreationWizard;
class SurfOnSea;
class SurfOnRiverSurface;
class WakeTraceOnRiver;

namespace RiverShores
{
/// The river took new shores: its modifiers hear of it and, when it can
/// be built, its grid and areas are laid again.
void Rebuild(RiverSurface& river);
/// The property editor's page refilled when it shows the river.
void RefreshPage(RiverSurface& river);
} // namespace RiverShores

/// One side's shore replaced; undo puts the previous one back.
class AssignRiverShoreCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kMask = 62;

    /// side 0 left, 1 right; -1 (built by name) assigns nothing.
    explicit AssignRiverShoreCommand(int side = -1);
    ~AssignRiverShoreCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RiverSurface> river;
    TGPointer<ProjectableBrokenLine3D> old_shore;
    TGPointer<ProjectableBrokenLine3D> new_shore;
    int side = -1;

    APP_ACTION_FRAME()

private:
    void assign(ProjectableBrokenLine3D* line);
};

/// Both shores unlinked. The river keeps its mesh; undo rebuilds it.
class ClearRiverShoresCommand : public GeneralCommand
{
public:
    ClearRiverShoresCommand();
    ~ClearRiverShoresCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RiverSurface> river;
    TGPointer<ProjectableBrokenLine3D> old_left;
    TGPointer<ProjectableBrokenLine3D> old_right;

    APP_ACTION_FRAME()

private:
    void clear();
    void restore();
};

/// The shores swapped and each taken the other way round: the water flows
/// back. Its own undo; a river with fewer than two shores stays as it is.
class ReverseFlowCommand : public GeneralCommand
{
public:
    ReverseFlowCommand();
    ~ReverseFlowCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RiverSurface> river;

    APP_ACTION_FRAME()

private:
    void reverse();
};

/// The wake's wave length, wave speed and generation period.
class WakeWizardCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kPageMask = 0x4000;

    WakeWizardCommand();
    ~WakeWizardCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<WakeTraceOnRiver> wake;
    double old_wave_speed = 0, new_wave_speed = 0;
    double old_wave_length = 0, new_wave_length = 0;
    int old_generation_period = 0, new_generation_period = 0;

    APP_ACTION_FRAME()

private:
    bool write(double speed, double length, int period);
};

/// The object whose path makes the wake.
class WakeTraceBoatCommand : public GeneralCommand
{
public:
    WakeTraceBoatCommand();
    ~WakeTraceBoatCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<WakeTraceOnRiver> wake;
    TGPointer<G3D_Object> old_boat;
    TGPointer<G3D_Object> new_boat;

    APP_ACTION_FRAME()

private:
    bool set_boat(G3D_Object* boat);
};

/// What the Surf Manager sets: the surf's values, its backward flow and
/// the river's flow, ripples and mesh step.
struct SurfManagerValues
{
    double average_amp = 0, amp_var = 0, breakers_appear = 0, overturn_dist = 0;
    double front_width = 0, quiet_width = 0;
    int garm_number = 0, wave_form = 0, overturn_wave_flag = 0;
    double wave_length = 0, wave_period = 0;
    int backward_on = 0;
    double backward_speed = 0, backward_speed_var = 0;
    double max_speed = 0, ripples_amp = 0, ripples_period = 0, river_mesh_step = 0;

    /// Read from the surf and its river.
    void read(SurfOnRiverSurface& surf, RiverSurface& river);
    /// Written back; the river's mesh is marked changed.
    void write(SurfOnRiverSurface& surf, RiverSurface& river) const;
};

/// The Surf Manager's values as one step: built when the values are still
/// the old ones, the caller then applies the manager and stores the new
/// values in `after`.
class SurfWizardCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kResetMask = 0x2000;

    SurfWizardCommand();
    /// Both snapshots read now; nothing without a river or a surf.
    SurfWizardCommand(RiverSurface* river, SurfOnRiverSurface* surf);
    ~SurfWizardCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RiverSurface> river;
    TGPointer<SurfOnRiverSurface> surf;
    SurfManagerValues before;
    SurfManagerValues after;

    APP_ACTION_FRAME()

private:
    bool filled = false;
};

/// What the sea wizard sets of a sea's surf and its breakers.
struct SurfParameters
{
    double amplitude = 0, wave_length = 0, wave_period = 0, wave_angle = 0, wave_decay = 0;
    double front_width = 0, quiet_width = 0;
    double particle_size = 0, particle_density = 0, particle_gravity = 0, particle_lifetime = 0;
    double particle_opacity = 0;
    float particle_color[3] = {0, 0, 0};

    /// From the last surf of the sea; all zero without one.
    void read(RiverSurface* sea);
    /// Into the first surf of the sea; false without one.
    bool write(RiverSurface& sea) const;
};

/// The sea wizard's surf values as one step.
class SurfParametersCommand : public GeneralCommand
{
public:
    /// Both snapshots read from the wizard's water now.
    explicit SurfParametersCommand(SeaCreationWizard* wizard = nullptr);
    ~SurfParametersCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    TGPointer<RiverSurface> water;
    SeaCreationWizard* wizard = nullptr;
    SurfParameters before;
    SurfParameters after;

    APP_ACTION_FRAME()

private:
    bool write(const SurfParameters& values, bool refresh);
};

/// "Water Wizard": the start dialog on the main frame; nothing outside an
/// MDI main frame. Never undone.
class StartWaterWizardCommand : public GeneralCommand
{
public:
    static constexpr unsigned kHelpId = 117;

    StartWaterWizardCommand();
    ~StartWaterWizardCommand() override;

    bool execute_command() override;
    unsigned long GetHelpID() const override;
    /// The wizards, one of each for the module's life.
    static RiverCreationWizard& get_river_wizard();
    static LakeCreationWizard& get_lake_wizard();
    static SeaCreationWizard& get_sea_wizard();

    APP_ACTION_FRAME()
};
