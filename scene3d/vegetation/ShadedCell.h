// ShadedCell: the base of the cells drawn with a material of their plant's
// table: a front material (the data's index) and a back one for flat
// cells, the "AUTOMATIC" stock material for cells without a valid one, the
// corner arrays through which the cell kinds hand four-corner patches to a
// renderer, and the patch drawn as two triangles whose side chooses the
// material.
//
// `Plant::prepare_cell_materials` enters the "AUTOMATIC" material (constant colour
// `Cell::stdColor`, Phong 1/1/0.2/1) into the table after reading and when the plant joins a render
// list, never while cells draw; a cell drawn before any preparation borrows a shared stock
// material. Each triangle is seen by a renderer with an output choosing the side, and so the
// material, of the next.
#pragma once

#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/Cell.h"

#include <cstdint>
#include <vector>

class GStringCollection;

class ShadedCell : public Cell
{
public:
    /// The label of the stock material.
    static constexpr const char* AutomaticLabel = "AUTOMATIC";

    ShadedCell();
    explicit ShadedCell(const CellData& data);
    ~ShadedCell() override;

    MRV_DECLARE_CELL_POOL()

    /// Byte 0, the cell's block, the back material.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The plant owning the cell, or null.
    Plant* plant() const;
    /// False for -1; else whether the plant's table has entry i.
    bool checkMaterialIndex(long i) const;
    /// The front material, or the back one while the back side draws; an
    /// index naming no material gives the plant's "AUTOMATIC" material
    /// (the table is never changed here: prepare_materials made it).
    Shader* getMaterial() const;
    /// A new stock material: constant colour Cell::stdColor, then Phong
    /// 1.0, 1.0, 0.2, 1.0.
    static Shader* MakeAutomaticMaterial();
    /// The plant's "AUTOMATIC" material, appended to its table when
    /// missing.
    static Shader* AutomaticMaterialOf(Plant& plant);
    /// Makes "AUTOMATIC" when the front or the back index names nothing.
    void prepare_materials(CellTree& tree) override;

    /// The shading evaluator starts and ends drawing with getMaterial().
    void begin_render(GRenderer& renderer);
    void end_render(GRenderer& renderer);
    bool has_displacement_shaders() const;

    virtual void gl_set_active_material(GRenderer& renderer);
    virtual void gl_drawWithLocalMaterials(RenderableObject* object, GRenderer& renderer);
    /// The object drawn wearing getMaterial() on this thread; the object
    /// itself (perhaps a library object that other strips draw at once)
    /// stays as it is.
    virtual void drawWithLocalMaterials(RenderableObject* object, GRenderer& renderer,
                                        RendererType type);
    virtual void initCorners();
    virtual void freeCorners();

    /// `count` corners; with tangents the two tangent arrays too.
    void makeCorners(int count, bool tangents);
    /// Corners 0 to 3 as triangles (0, 1, 2) and (1, 2, 3); the order
    /// follows `winding` and the side being drawn, and each triangle seen
    /// by a renderer with an output sets the side for the next.
    void gl_drawPatch(unsigned char unused, GRenderer& renderer, unsigned char winding);
    void drawPatch(unsigned char clip, GRenderer& renderer, unsigned char winding);
    /// For a patch left out (outside the view): the side its drawing would
    /// have left for the next, so that the next patch's triangles keep
    /// their order whichever part of the picture a renderer draws.
    void passPatch(GRenderer& renderer, unsigned char winding);

    /// "NONE", then the label of every material of the plant's table.
    GStringCollection* get_materials_list() const;

    std::vector<Vector3D> cornerPoints;
    std::vector<Vector3D> cornerNormals;
    std::vector<Vector2D> cornerTexture;
    std::vector<Vector3D> cornerTangentS;
    std::vector<Vector3D> cornerTangentT;
    int32_t backMaterial = -1;
    unsigned char backSide = 0;

    /// Flat cells also send their back side to a renderer without output.
    static inline unsigned char MustExportBackSideTo3DS = 1;

    G_DECLARE_META()

private:
    /// The side triangle k (0 or 1) of the corners shows the renderer.
    void setSideOfTriangle(GRenderer& renderer, int k, unsigned char winding);
    template <class Emit>
    void patchTriangles(GRenderer& renderer, unsigned char winding, Emit emit);
};
