/*
 * Shows one object of a 3DS file as a plant cell. get_mesh reads the object and sets its shaders
 * aside, register3dsMaterials turns them into a labelled material of the plant, and
 * get_transform_matrix fits the mesh into the cell's frame. The valid flag and the mesh pointer
 * are separate answers, so users of the mesh test both. The matrix is only a cache: bounding_box
 * and draw drop it, because the frame may change between drawings.
 */
#include "scene3d/vegetation/Cell3ds.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GeometryExceptions.h"
#include "render/GRenderer.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/IFile3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cstdio>

G_IMPLEMENT_META(Cell3ds, ShadedCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(Cell3ds)

namespace
{
constexpr uint8_t kCell3dsVersion = 0;
// A mesh extent below this share of its largest extent counts as flat.
constexpr double kCell3dsFlatShare = 1e-9;

// The mesh's extent over its vertices: the corner and the three sizes.
void Cell3dsVertexBounds(Emulated3DSMesh& mesh, Vector3D& lo, Vector3D& size)
{
    const long n = mesh.get_vertices_count();
    // A mesh without vertices gives a zero corner and zero sizes, which get_transform_matrix then
    // treats as flat on all three axes.
    lo = n > 0 ? mesh.get_vertex(0) : Vector3D();
    Vector3D hi = lo;
    for (long i = 1; i < n; ++i)
    {
        const Vector3D p = mesh.get_vertex(i);
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    size = hi - lo;
}

// The matrix of columns x, y, z and translation o.
Matrix3D Cell3dsFrameMatrix(const Vector3D& o, const Vector3D& x, const Vector3D& y,
                            const Vector3D& z)
{
    // Written row by row: the point (1, 0, 0) lands on o + x, and the zero point on o.
    return Matrix3D(x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z, 0, 0, 0, 1);
}
} // namespace

Cell3ds::Cell3ds() = default;

Cell3ds::Cell3ds(const CellData& d, const GFile& file, int32_t index) : ShadedCell(d)
{
    set_object(file, index);
}

Cell3ds::~Cell3ds()
{
    release_mesh();
}

void Cell3ds::release_mesh()
{
    // Comes before the reset, while the pointer still names a living mesh.
    remove_reference_from_pool(mesh.get());
    mesh.reset();
    meshMaterials.reset();
    transform.reset();
}

Emulated3DSMesh* Cell3ds::find_mesh_in_pool(const GFile&, int32_t)
{
    // Other methods use the member mesh once get_mesh has succeeded, which holds because this
    // lookup yields null and the mesh is then read into that member.
    return nullptr;
}

void Cell3ds::remove_reference_from_pool(Emulated3DSMesh*) {}

void Cell3ds::set_object(const GFile& file, int32_t index)
{
    release_mesh();
    fileName = file;
    objectIndex = index;
    // Raised before the read, since get_mesh only ever lowers it. The pending mark stays until
    // register3dsMaterials has run with a plant, at once or from prepare_materials.
    valid = 1;
    materialsPending = 1;
    get_mesh();
    if (plant())
        register3dsMaterials();
}

Emulated3DSMesh* Cell3ds::get_mesh()
{
    if (mesh)
        return mesh.get();
    // A cell with no file or object chosen yet has no mesh, but it is not marked invalid for that.
    if (fileName.is_empty() || objectIndex == -1)
        return nullptr;
    if (Emulated3DSMesh* shared = find_mesh_in_pool(fileName, objectIndex))
        return shared;
    try
    {
        IFile3DS file(fileName.c_str());
        if (objectIndex >= 0 && objectIndex < file.mesh_object_count())
            mesh.reset(file.mesh_object(objectIndex, true));
    }
    catch (const GException&)
    {
        mesh.reset();
    }
    if (!mesh)
    {
        valid = 0;
        return nullptr;
    }
    // The mesh draws with the plant's material: its own shaders are kept
    // aside as the source of that material.
    meshMaterials.reset(mesh->get_shaders());
    mesh->new_shaders(nullptr, false);
    return mesh.get();
}

GString Cell3ds::make_label() const
{
    char index[24];
    // The index has at most 11 characters, so with the underscore and the closing zero 13 of the
    // 24 bytes are used. Object 2 of oak.3ds gets the label oak.3ds_2.
    std::snprintf(index, sizeof index, "_%ld", long(objectIndex));
    GString label(fileName.c_str());
    label += index;
    return label;
}

void Cell3ds::register3dsMaterials()
{
    Plant* owner = plant();
    if (!get_mesh() || !valid || !owner)
        return;
    if (!owner->get_materials())
        owner->set_materials(new MaterialsTable);
    MaterialsTable& table = *owner->get_materials();
    const GString label = make_label();
    long found = table.find_by_label(label);
    if (found < 0)
    {
        auto* material = new Shader(Shader::MaterialShader, label.c_str());
        auto* entries = new EmulatedMaterial3DS();
        const EmulatedMaterial3DS* source = nullptr;
        // The first 3DS material among the shaders set aside is the source; if there is none, the
        // new material gets an empty entry list and is still entered under the label.
        if (meshMaterials)
            for (long i = 0; i < meshMaterials->getCount() && !source; ++i)
                source = g_cast<EmulatedMaterial3DS>(meshMaterials->at(i));
        for (int i = 0; source && i < source->entryCount(); ++i)
            if (const MatEntry* entry = source->get_mat_entry(i))
                entries->add_mat_entry(static_cast<MatEntry*>(entry->clone(true)));
        material->insert(entries);
        found = table.insert(material);
    }
    data.material = int32_t(found);
    materialsPending = 0;
}

void Cell3ds::prepare_materials(CellTree& tree)
{
    if (!get_mesh() || !valid)
        return;
    const Plant* owner = g_cast<Plant>(&tree);
    const Shader* current = owner ? owner->getMaterial(data.material) : nullptr;
    // A cell read from a stream has nothing pending, but its stored index may name another
    // material in this table; the label decides whether the index still fits.
    if (materialsPending || !current || current->get_label() != make_label())
        register3dsMaterials();
}

Matrix3D& Cell3ds::get_transform_matrix()
{
    if (transform)
        return *transform;
    transform = std::make_unique<Matrix3D>();
    if (!get_mesh() || !valid)
        return *transform;
    Vector3D lo, size;
    Cell3dsVertexBounds(*mesh, lo, size);
    // For a card of 2 by 3 by 0 the largest extent is 3, so an axis counts as flat at 3e-9 or
    // less, and only z does.
    const double largest = std::max({size.x, size.y, size.z});
    const Vector3D axes[3] = {data.axes.x, data.axes.y, data.axes.z};
    const Vector3D units[3] = {Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)};
    const double extents[3] = {size.x, size.y, size.z};
    Vector3D target[3];
    double inverse[3];
    for (int i = 0; i < 3; ++i)
    {
        // A flat axis maps one unit onto one unit along the cell's axis,
        // where a fit would divide by zero.
        const bool flat = !(extents[i] > kCell3dsFlatShare * largest) || largest <= 0;
        const double length = axes[i].length();
        // A flat axis of the cell's frame is cut to length 1; if it has no length at all, the
        // coordinate axis stands in, so the flat direction never makes the matrix singular.
        target[i] = flat ? (length > 0 ? axes[i] / length : units[i]) : axes[i];
        inverse[i] = flat ? 1.0 : 1.0 / extents[i];
    }
    // The shift acts first, then the scale. A mesh reaching from x = 2 to x = 6 has the factor
    // 0.25, so a vertex at 4 becomes 0.5 and ends halfway along the cell's x axis.
    const Matrix3D toUnit =
        Matrix3D::scale(inverse[0], inverse[1], inverse[2]) * Matrix3D::shift(Vector3D() - lo);
    *transform = Cell3dsFrameMatrix(data.origin, target[0], target[1], target[2]) * toUnit;
    return *transform;
}

GBox Cell3ds::bounding_box()
{
    update_apex();
    if (!get_mesh() || !valid)
        return box;
    // A cached matrix may belong to an earlier frame or to the origin before update_apex, so the
    // box is fitted with a fresh one.
    transform.reset();
    Vector3D lo, size;
    Cell3dsVertexBounds(*mesh, lo, size);
    GBox fitted(lo, Vector3D(size.x, 0, 0), Vector3D(0, size.y, 0), Vector3D(0, 0, size.z));
    fitted.modify(get_transform_matrix());
    transform.reset();
    box = fitted;
    return box;
}

unsigned char Cell3ds::visibleThrough(GRenderer& renderer)
{
    if (!renderer.getIO())
        return 1;
    if (!get_mesh() || !valid)
        return 0;
    return renderer.isBoxVisible(bounding_box()) ? 1 : 0;
}

void Cell3ds::draw(GRenderer& renderer, RendererType type)
{
    PictureProfileShader::UseNormal(renderer, true);
    // Without an output visibleThrough says yes before it looks for a mesh, so the mesh is asked
    // for again here.
    if (visibleThrough(renderer) && get_mesh())
    {
        mesh->set_loc_matr(Matrix3D());
        const GTransformation saved = renderer.fromLocalToWorld();
        try
        {
            renderer.addLocalCSMatrix(get_transform_matrix());
            drawWithLocalMaterials(mesh.get(), renderer, type);
        }
        catch (const SingularMatrix3D_Exception&)
        {
            // A cell whose frame has lost an axis shows nothing.
        }
        // Reached after the caught exception as well, so the cells drawn next start from the
        // system this one was given.
        renderer.setLocalCSTransform(saved);
    }
    transform.reset();
    PictureProfileShader::UseNormal(renderer, false);
}

void Cell3ds::write(opstream& os)
{
    os.writeByte(kCell3dsVersion);
    ShadedCell::write(os);
    os << fileName;
    os << int(objectIndex);
}

void Cell3ds::read(ipstream& is)
{
    is.readByte();
    ShadedCell::read(is);
    GFile file;
    int index = -1;
    is >> file;
    is >> index;
    // The name and index are checked before the old mesh is released, so a stream failing here
    // leaves the mesh, its file name and its index matching.
    is.check();
    release_mesh();
    fileName = file;
    objectIndex = index;
    valid = 1;
    materialsPending = 0;
    get_mesh();
}
