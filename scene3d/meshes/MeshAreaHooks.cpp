/*
 * Both hooks have empty bodies here, so calls change nothing.
 */
#include "scene3d/meshes/MeshAreaHooks.h"

void MeshAreaHooks::convert_into_areaeditable(RenderableMesh*) {}

void MeshAreaHooks::make_area_boundary(RenderableMesh*, Area*) {}
