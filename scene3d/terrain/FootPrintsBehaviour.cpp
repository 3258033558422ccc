/*
 * Registers the modifier with the 3D module and sets its starting state; everything else is
 * inherited.
 */
#include "scene3d/terrain/FootPrintsBehaviour.h"

#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_META(FootPrintsBehaviour, MeshModifierBehaviour, &g_h3DModule)

FootPrintsBehaviour::FootPrintsBehaviour()
{
    set_enabled(true);
    set_changed(true);
    set_mode(PreProcess);
}

FootPrintsBehaviour::~FootPrintsBehaviour() = default;
