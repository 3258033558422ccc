// GeneralWaterWizard: the common part of the water wizards, as far as the
// picking contexts and the river's pages reach it: the water object a run
// works on, its start, and the camera and bottom line the user picks. The
// wizards' own steps derive from it.
#pragma once

#include "base/GObject.h"

class Camera;
class G3D_Object;
class ProjectableBrokenLine3D;
class RenderableMesh;

class GeneralWaterWizard
{
public:
    GeneralWaterWizard();
    virtual ~GeneralWaterWizard();
    GeneralWaterWizard(const GeneralWaterWizard&) = delete;
    GeneralWaterWizard& operator=(const GeneralWaterWizard&) = delete;

    /// The water object of the run (weak), or null.
    RenderableMesh* get_water() const;
    virtual void set_water(RenderableMesh* water);
    /// A run starts on the water object.
    virtual void initialize() {}
    /// The camera of the water scene; `created` when the user just made it.
    virtual void set_camera(Camera* camera, bool created);
    Camera* get_camera() const;
    /// The line along the channel's bottom; `created` when just drawn.
    virtual void set_bottom_line(ProjectableBrokenLine3D* line, bool created);
    ProjectableBrokenLine3D* get_bottom_line() const;
    /// The wizard's current step shows the water's values again.
    virtual void update_curr_page() {}
    /// The preview shows the water again.
    virtual void preview(bool) {}

private:
    TGPointer<RenderableMesh> m_water;
    TGPointer<Camera> m_camera;
    TGPointer<ProjectableBrokenLine3D> m_bottomLine;
};

/// The river wizard.
class RiverCreationWizard : public GeneralWaterWizard
{
};

/// The sea wizard.
class SeaCreationWizard : public GeneralWaterWizard
{
};
