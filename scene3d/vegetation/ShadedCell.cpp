/*
 * Resolves which material a cell wears and draws its four-corner patches with it. getMaterial
 * tries the index for the side being drawn, then the plant's stock material, then a shared one, so
 * it gives a material in every case. A cell kind sizes the corner arrays with makeCorners and
 * fills them before a patch is drawn; patchTriangles turns them into two polygons and hands each
 * to the caller's emit step. The field backSide runs through all of this: it orders the corners,
 * chooses the material, and carries over from one triangle to the next.
 */
#include "scene3d/vegetation/ShadedCell.h"

#include "base/GCollection.h"
#include "base/pstream.h"
#include "image/Colors.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/Plant.h"

G_IMPLEMENT_META(ShadedCell, Cell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(ShadedCell)

namespace
{
constexpr uint8_t kShadedCellVersion = 0;
// The stock material's Phong factors: ambient, diffuse, highlight, power.
constexpr float kAutomaticKa = 1.0f, kAutomaticKd = 1.0f, kAutomaticKs = 0.2f, kAutomaticN = 1.0f;

// The stock material of cells drawn before any preparation gave their
// plant one: shared, never entered into a table.
Shader& UnpreparedMaterial()
{
    // Built on first use and kept for the rest of the run; all callers get the same object, so
    // none may delete it.
    static Shader* const material = ShadedCell::MakeAutomaticMaterial();
    return *material;
}
} // namespace

ShadedCell::ShadedCell() = default;

ShadedCell::ShadedCell(const CellData& d) : Cell(d) {}

ShadedCell::~ShadedCell() = default;

void ShadedCell::write(opstream& os)
{
    os.writeByte(kShadedCellVersion);
    Cell::write(os);
    os << int(backMaterial);
}

void ShadedCell::read(ipstream& is)
{
    is.readByte();
    Cell::read(is);
    int back = -1;
    is >> back;
    is.check();
    backMaterial = back;
}

Plant* ShadedCell::plant() const
{
    // Null when the tree is of another class, which is why the callers test the result.
    return g_cast<Plant>(data.tree);
}

bool ShadedCell::checkMaterialIndex(long i) const
{
    if (i == -1)
        return false;
    const Plant* p = plant();
    const MaterialsTable* table = p ? p->get_materials() : nullptr;
    // With three entries 0 to 2 pass and 3 fails. A null entry passes too, so callers still test
    // the material itself.
    return table && i >= 0 && i < table->getCount();
}

Shader* ShadedCell::getMaterial() const
{
    long i = data.material;
    // A back index of -1 means the back wears the front material. Any other bad back index falls
    // through to the stock material, not to the front one: front 0 and back 5 in a table of two
    // give "AUTOMATIC" for the back side.
    if (backSide && backMaterial != -1)
        i = backMaterial;
    if (checkMaterialIndex(i))
        if (Shader* material = plant()->getMaterial(i))
            return material;
    if (const Plant* p = plant())
        if (const MaterialsTable* table = p->get_materials())
            if (Shader* automatic = table->get_by_label(AutomaticLabel))
                return automatic;
    return &UnpreparedMaterial();
}

Shader* ShadedCell::MakeAutomaticMaterial()
{
    auto* material = new Shader(Shader::MaterialShader, AutomaticLabel);
    material->insert(new ConstantColorShader(Cell::stdColor));
    material->insert(
        new PhongPhotometricShader(kAutomaticKa, kAutomaticKd, kAutomaticKs, kAutomaticN));
    return material;
}

Shader* ShadedCell::AutomaticMaterialOf(Plant& plant)
{
    if (!plant.get_materials())
        plant.set_materials(new MaterialsTable);
    MaterialsTable& table = *plant.get_materials();
    // The lookup by label keeps a second call from adding another stock material. The table owns
    // the new one; callers just borrow it.
    if (Shader* found = table.get_by_label(AutomaticLabel))
        return found;
    Shader* made = MakeAutomaticMaterial();
    table.insert(made);
    return made;
}

void ShadedCell::prepare_materials(CellTree& tree)
{
    auto* owner = g_cast<Plant>(&tree);
    if (!owner)
        return;
    const MaterialsTable* table = owner->get_materials();
    // Stricter than checkMaterialIndex: an entry that is null names nothing either. A plant
    // without a table fails the test for every index, and AutomaticMaterialOf then creates the
    // table.
    auto names = [&](long i) { return table && i >= 0 && i < table->getCount() && table->at(i); };
    if (!names(data.material) || (backMaterial != -1 && !names(backMaterial)))
        AutomaticMaterialOf(*owner);
}

void ShadedCell::begin_render(GRenderer& renderer)
{
    RenderableObject::SetShaders(renderer, getMaterial());
}

void ShadedCell::end_render(GRenderer& renderer)
{
    // The material is looked up again here, so the side, the indices and the table must not change
    // between begin_render and end_render, or another material than the one set would be relaxed.
    RenderableObject::RelaxShaders(renderer, getMaterial());
}

bool ShadedCell::has_displacement_shaders() const
{
    // Looks at the front index alone. An index outside the table means no displacement, though
    // getMaterial would still supply a stock material.
    if (!checkMaterialIndex(data.material))
        return false;
    const Shader* material = plant()->getMaterial(data.material);
    return material && material->displacement_shaders_exist();
}

void ShadedCell::gl_set_active_material(GRenderer& renderer)
{
    if (Plant* p = plant())
        p->gl_set_active_material(int(data.material), renderer);
}

void ShadedCell::gl_drawWithLocalMaterials(RenderableObject* object, GRenderer& renderer)
{
    gl_set_active_material(renderer);
    object->gl_draw(renderer);
}

void ShadedCell::drawWithLocalMaterials(RenderableObject* object, GRenderer& renderer,
                                        RendererType type)
{
    // The object may be a library object that every strip draws at once.
    const RenderableObject::LentShaders lent(*object, getMaterial());
    object->draw(renderer, type);
}

void ShadedCell::initCorners() {}

void ShadedCell::freeCorners()
{
    // Empty arrays make passPatch do nothing and tell patchTriangles there are no tangents. Before
    // the next patch is drawn the corners must be made again.
    cornerPoints = {};
    cornerNormals = {};
    cornerTexture = {};
    cornerTangentS = {};
    cornerTangentT = {};
}

void ShadedCell::makeCorners(int count, bool tangents)
{
    // The corners start as zeros for the cell kind to fill. At least 4 are needed for a patch,
    // since patchTriangles reads corners 0 to 3 without checking the count.
    cornerPoints.assign(size_t(count), Vector3D());
    cornerNormals.assign(size_t(count), Vector3D());
    cornerTexture.assign(size_t(count), Vector2D());
    cornerTangentS.assign(tangents ? size_t(count) : 0, Vector3D());
    cornerTangentT.assign(tangents ? size_t(count) : 0, Vector3D());
}

template <class Emit>
void ShadedCell::patchTriangles(GRenderer& renderer, unsigned char winding, Emit emit)
{
    // The two orders of the triangles (0, 1, 2) and (1, 2, 3).
    static constexpr int kForward[2][3] = {{0, 1, 2}, {3, 2, 1}};
    // The two rows run along the shared edge 1-2 in opposite directions, so both triangles of a
    // patch face the same way.
    static constexpr int kReversed[2][3] = {{2, 1, 0}, {1, 2, 3}};
    const bool tangents = cornerTangentS.size() >= 4 && cornerTangentT.size() >= 4;
    for (int k = 0; k < 2; ++k)
    {
        // A fresh triangle: the rasteriser clips what it is given in place.
        GRenderablePolygon polygon(3);
        // The side read here is still the one left by the previous triangle, as setSideOfTriangle
        // runs after the corners are copied. Winding 1 on the front side gives 0, 1, 2; winding 0
        // on the front, or winding 1 on the back, gives 2, 1, 0.
        const bool forward = (winding != 0) != (backSide != 0);
        const int* order = forward ? kForward[k] : kReversed[k];
        for (int j = 0; j < 3; ++j)
        {
            SurfaceLocalParameters& v = *polygon.at(j);
            const int c = order[j];
            v.position = cornerPoints[size_t(c)];
            v.normal = cornerNormals[size_t(c)];
            v.u = float(cornerTexture[size_t(c)].x);
            v.v = float(cornerTexture[size_t(c)].y);
            if (tangents)
            {
                v.dPdu = cornerTangentS[size_t(c)];
                v.dPdv = cornerTangentT[size_t(c)];
            }
        }
        // Without an output backSide keeps the value the caller gave it. The update comes before
        // emit, so a material fetched there follows this triangle's own side.
        if (renderer.getIO())
            setSideOfTriangle(renderer, k, winding);
        emit(k, polygon);
    }
}

void ShadedCell::setSideOfTriangle(GRenderer& renderer, int k, unsigned char winding)
{
    const Vector3D* p = cornerPoints.data();
    const Vector3D centre = k == 0 ? (p[0] + p[1] + p[2]) / 3.0 : (p[1] + p[2] + p[3]) / 3.0;
    const Vector3D m = k == 0 ? (p[0] - p[1]) * (p[2] - p[0]) : (p[2] - p[3]) * (p[3] - p[1]);
    const double facing = renderer.fromLocalPointToEye(centre) & m;
    // A facing of -1 gives the back for winding 0 and the front otherwise. A triangle seen exactly
    // edge-on, facing 0, is front for winding 0 and back for the other.
    backSide = winding == 0 ? facing < 0 : facing >= 0;
}

void ShadedCell::passPatch(GRenderer& renderer, unsigned char winding)
{
    // The second triangle's side is the one a drawn patch leaves.
    if (renderer.getIO() && cornerPoints.size() >= 4)
        setSideOfTriangle(renderer, 1, winding);
}

void ShadedCell::gl_drawPatch(unsigned char, GRenderer& renderer, unsigned char winding)
{
    gl_set_active_material(renderer);
    patchTriangles(
        renderer, winding,
        [&](int, GRenderablePolygon& polygon)
        { renderer.putPolygon(polygon, OpenGLRenderer::kTextured, OpenGLRenderer::kPolygons); });
}

void ShadedCell::drawPatch(unsigned char clip, GRenderer& renderer, unsigned char winding)
{
    Shader* material = nullptr;
    patchTriangles(renderer, winding,
                   [&](int k, GRenderablePolygon& polygon)
                   {
                       // The material is fetched once the first triangle's side is known and
                       // serves both triangles. It is kept in a variable because the second
                       // triangle may change backSide, and RelaxShaders must get the material that
                       // was set.
                       if (k == 0)
                       {
                           material = getMaterial();
                           RenderableObject::SetShaders(renderer, material);
                       }
                       const double increase = renderer.get_increase();
                       // The polygon goes out with an increase of 1; the renderer's own value is
                       // put back at once for whatever is drawn next.
                       renderer.set_increase(1.0);
                       renderer.putPolygon(polygon, clip != 0, GRenderer::kBothSides);
                       renderer.set_increase(increase);
                   });
    RenderableObject::RelaxShaders(renderer, material);
}

GStringCollection* ShadedCell::get_materials_list() const
{
    // The caller owns the list. "NONE" takes position 0, so table entry i stands at i + 1, and a
    // null entry adds an empty label to keep that offset.
    auto* list = new GStringCollection;
    list->append("NONE");
    const Plant* p = plant();
    if (const MaterialsTable* table = p ? p->get_materials() : nullptr)
        for (long i = 0; i < table->getCount(); ++i)
            list->append(table->at(i) ? table->at(i)->get_label().c_str() : "");
    return list;
}
