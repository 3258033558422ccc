/*
 * Consumes the leading version byte without using it, then leaves the fields to the base;
 * construction and reading both switch writing off.
 */
#include "scene3d/terrain/ZMatrixBehaviour.h"

#include "base/pstream.h"
#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_META(ZMatrixBehaviour, GBehaviour, &g_h3DModule)

ZMatrixBehaviour::ZMatrixBehaviour()
{
    shouldWrite(false);
}

ZMatrixBehaviour::~ZMatrixBehaviour() = default;

void ZMatrixBehaviour::read(ipstream& is)
{
    shouldWrite(false);
    is.readByte();
    GBehaviour::read(is);
}
