/*
 * Scales a cell's live axes while a plant is evaluated, provided the deformer is on and the cell's
 * class and material pass the filter, and streams the same settings. read takes fields in exactly
 * the order write puts them, so the two must change together.
 */
#include "plugins/Cellsmith/CellScaleDeformer.h"

#include "base/pstream.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellData.h"

#include <cstring>

namespace
{
constexpr uint8_t kCellScaleVersion = 0;
} // namespace

CellScaleDeformer::CellScaleDeformer() = default;

CellScaleDeformer::~CellScaleDeformer() = default;

void CellScaleDeformer::apply(CellData& data)
{
    if (!is_on() || !data.cell)
        return;
    // The exact class: derived classes do not match.
    if (std::strcmp(data.cell->getClassName(), cell_class.c_str()) != 0)
        return;
    if (cell_material != -1 && cell_material != data.material)
        return;
    // Uniform mode shifts the factors by one axis and leaves m_z unused: factors 2, 3, 4 scale the
    // axes by 2, 2, 3.
    const double across = m_uniform ? m_x : m_y;
    const double third = m_uniform ? m_y : m_z;
    data.axes.x = data.axes.x * m_x;
    data.axes.y = data.axes.y * across;
    data.axes.z = data.axes.z * third;
}

void CellScaleDeformer::write(opstream& os)
{
    os.writeByte(kCellScaleVersion);
    CellOscillations::write(os);
    os.writeByte(is_on() ? 1 : 0);
    os.writeByte(m_uniform ? 1 : 0);
    os << m_x << m_y << m_z << m_x_track << m_y_track << m_z_track;
}

void CellScaleDeformer::read(ipstream& is)
{
    is.readByte();
    CellOscillations::read(is);
    switch_on(is.readByte());
    m_uniform = is.readByte() != 0;
    is >> m_x >> m_y >> m_z >> m_x_track >> m_y_track >> m_z_track;
}
