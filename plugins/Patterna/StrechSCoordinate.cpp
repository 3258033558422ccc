/*
 * Spreads a texture coordinate over a whole branch by weighting each cell with its length.
 * prepare_to_draw must run first: it stores the plant in the renderer's slot, and doit reads it
 * back, finds the current cell in the walked branch and rewrites one coordinate of the sample in
 * place.
 */
#include "plugins/Patterna/StrechSCoordinate.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

namespace
{
/// The plant one renderer is drawing.
class DrawnPlant : public GRendererLocalStorageItem
{
public:
    explicit DrawnPlant(Plant* p) : plant(p) {}
    Plant* plant;
};

double BranchCellLength(const Cell& cell)
{
    return (cell.data.apex - cell.data.origin).length();
}
} // namespace

StrechSCoordinateShader::StrechSCoordinateShader() : Shader(MaterialShader, nullptr)
{
    setType(MappingShader - 2);
}

StrechSCoordinateShader::~StrechSCoordinateShader() = default;

void StrechSCoordinateShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    Plant* plant = dynamic_cast<Plant*>(object);
    // The item is made once per renderer and then reused. A null plant is stored too, so after
    // another kind of object doit returns false instead of using the last plant.
    if (auto* drawn = static_cast<DrawnPlant*>(m_plant_slot.get(renderer)))
        drawn->plant = plant;
    else
        m_plant_slot.set(renderer, new DrawnPlant(plant));
}

bool StrechSCoordinateShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const auto* drawn = static_cast<const DrawnPlant*>(m_plant_slot.get(renderer));
    const Plant* plant = drawn ? drawn->plant : nullptr;
    const CellSuite* branch = plant ? plant->walked_suite() : nullptr;
    if (!branch || branch->getCount() == 0 || !branch->current)
        return false;
    const Cell* current = branch->current;
    const long index = branch->indexOf(current);
    if (index < 0)
        return false;
    double total = 0.0, before = 0.0;
    // The whole branch is measured again for each sample; before gathers only the cells ahead of
    // the current one.
    for (long j = 0; j < branch->getCount(); ++j)
    {
        const double length = BranchCellLength(*branch->at(j));
        total += length;
        if (j < index)
            before += length;
    }
    // A branch without length keeps the cell's own coordinate.
    if (!(total > 0.0))
        return true;
    const double length = BranchCellLength(*current);
    float& coordinate = current->hasTheSameClassAs(StumpCell::gMetaClass_) ? s.v : s.u;
    // With cell lengths 2, 3 and 5, a coordinate of 0.5 in the second cell becomes (2 + 0.5 * 3) /
    // 10 = 0.35. If a cell's coordinate runs from 0 to 1, its end meets the next cell's start.
    coordinate = float((before + coordinate * length) / total);
    return true;
}

void StrechSCoordinateShader::write(opstream& os)
{
    os.writeByte(0);
    Shader::write(os);
}

void StrechSCoordinateShader::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
    is.check();
}
