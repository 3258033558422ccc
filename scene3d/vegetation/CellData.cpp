/*
 * Resets, stores and reloads the geometry of one cell. Pointers are not stored: load clears
 * previous and cell, and leaves tree as it was.
 */
#include "scene3d/vegetation/CellData.h"

#include "base/pstream.h"

CellData::~CellData() = default;

void CellData::reset()
{
    previous = this;
    tree = nullptr;
    material = -1;
    cell = nullptr;
    axes = rest_axes;
}

void CellData::save(opstream& os) const
{
    // The rest frame is stored, so bending by deformers does not reach the file.
    os << origin << apex;
    rest_axes.save(os);
    os << int(material);
}

void CellData::load(ipstream& is)
{
    is >> origin >> apex;
    axes.load(is);
    material = int32_t(is.readDWord());
    is.checkFinite({origin.x, origin.y, origin.z, apex.x, apex.y, apex.z, axes.x.x, axes.x.y,
                    axes.x.z, axes.y.x, axes.y.y, axes.y.z, axes.z.x, axes.z.y, axes.z.z});
    rest_axes = axes;
    previous = this;
    cell = nullptr;
}
