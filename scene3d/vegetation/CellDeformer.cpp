/*
 * Gives deformers harmless defaults, so a derived class overrides only the steps it needs; the
 * single stored byte keeps a place in the stream for the base.
 */
#include "scene3d/vegetation/CellDeformer.h"

#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"

G3D_IMPLEMENT_ANIMATABLE_META(CellDeformer, GStreamable, &::GDefaultBuilder<CellDeformer>)

CellDeformer::~CellDeformer() = default;

void CellDeformer::apply(CellSuite*) {}

void CellDeformer::apply(CellData&) {}

void CellDeformer::prepare(CellTree*) {}

void CellDeformer::relax() {}

void CellDeformer::write(opstream& os)
{
    os.writeByte(0);
}

void CellDeformer::read(ipstream& is)
{
    is.readByte();
    is.check();
}
