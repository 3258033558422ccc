#include "WaterWizard.h"

#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/RenderableMesh.h"

GeneralWaterWizard::GeneralWaterWizard() = default;

GeneralWaterWizard::~GeneralWaterWizard() = default;

RenderableMesh* GeneralWaterWizard::get_water() const
{
    return m_water.get();
}

void GeneralWaterWizard::set_water(RenderableMesh* water)
{
    m_water = water;
}

void GeneralWaterWizard::set_camera(Camera* camera, bool)
{
    m_camera = camera;
}

Camera* GeneralWaterWizard::get_camera() const
{
    return m_camera.get();
}

void GeneralWaterWizard::set_bottom_line(ProjectableBrokenLine3D* line, bool)
{
    m_bottomLine = line;
}

ProjectableBrokenLine3D* GeneralWaterWizard::get_bottom_line() const
{
    return m_bottomLine.get();
}
