// Cell3ds: a cell drawn as one mesh object of a 3DS file. The mesh is read
// once, fitted into the cell's frame (the box of the origin and the three
// axes), and drawn with a material of the plant's table made from the
// mesh's own 3DS materials and labelled by the file and the object's
// index, so cells showing the same object share it.
//
// The 3DS mesh cell `Cell3ds` (a `ShadedCell`) shows one mesh object of a 3DS file (`IFile3DS`),
// read at the first use and after reading (a missing file or object makes the cell invalid: it
// draws nothing and keeps its box), fitted by its vertex bounds into the cell's frame (origin and
// the three axes; a flat axis of the mesh keeps its scale, so the fit stays invertible for a card)
// and drawn under the renderer's system moved by that fit with picture-profile normals; the mesh's
// own 3DS materials are set aside when it is read and copied into one material of the plant's table
// labelled by the file's path, "_" and the index, found again by the next cell of that object,
// entered when the cell is made or edited on a plant and by `prepare_materials`, never while cells
// draw.
#pragma once

#include "base/GFile.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/ShadedCell.h"

#include <cstdint>
#include <memory>

class GCollection;

class Cell3ds : public ShadedCell
{
public:
    Cell3ds();
    /// The object `index` of the file, read at once.
    Cell3ds(const CellData& data, const GFile& file, int32_t index);
    ~Cell3ds() override;

    MRV_DECLARE_CELL_POOL()

    /// Shows another object: the mesh is read anew, and its materials are
    /// entered into the plant's table at once when the cell has a plant,
    /// else when the plant is next prepared.
    void set_object(const GFile& file, int32_t index);

    /// The mesh, read from the file at the first call; null, with the cell
    /// made invalid, when the file holds no such object.
    Emulated3DSMesh* get_mesh();
    /// The file's path, "_" and the object's index.
    GString make_label() const;
    /// Finds the material of the label in the plant's table, or appends one
    /// holding copies of the mesh's 3DS materials; the front material
    /// becomes it. Nothing without a mesh or a plant.
    void register3dsMaterials();
    /// The matrix that maps the mesh's box onto the cell's frame, cached
    /// within one drawing. A flat mesh axis keeps its scale, so the matrix
    /// stays invertible for a card.
    Matrix3D& get_transform_matrix();
    /// Always for a renderer without an output; never without a valid
    /// mesh; else whether the fitted box is seen.
    unsigned char visibleThrough(GRenderer& renderer);

    /// The mesh in the renderer's system moved by the fit, with the
    /// cell's material; picture-profile normals are on meanwhile.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The fitted mesh's box; without a mesh the box as it stands.
    GBox bounding_box() override;
    /// Reads the mesh when needed and enters its materials, so drawing
    /// never changes the table.
    void prepare_materials(CellTree& tree) override;

    /// Byte 0, the shaded cell's block, the file, the index; reading reads
    /// the mesh at once.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// A pool of meshes shared between cells: never filled, so every cell
    /// reads its own copy.
    static inline GCollection* meshesPool = nullptr;
    static Emulated3DSMesh* find_mesh_in_pool(const GFile& file, int32_t index);
    static void remove_reference_from_pool(Emulated3DSMesh* mesh);

    GFile fileName;
    int32_t objectIndex = -1;
    unsigned char materialsPending = 0;
    unsigned char valid = 1;

    G_DECLARE_META()

private:
    /// Drops the mesh, its materials and the cached matrix.
    void release_mesh();

    GOwned<Emulated3DSMesh> mesh;
    /// The mesh's own shaders, set aside when it was read: the source of
    /// the plant's material (the mesh itself draws with that one).
    GOwned<Shader> meshMaterials;
    std::unique_ptr<Matrix3D> transform;
};
