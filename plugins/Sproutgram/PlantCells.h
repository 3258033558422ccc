// The plant cells of this module: a flip board standing at the cell and
// turned to the viewer, showing its material's picture, and a library
// object fitted into the cell's frame. Library objects come from one
// module-wide cache, loaded once and shared by every primitive cell.
#pragma once

#include "base/GObjectPlace.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/vegetation/ShadedCell.h"

#include <memory>

class G3D_Object;
class ObjectCache;

/// The board a flip-board cell draws through: its turn is the cell's own
/// matrix, followed by the turn to the viewer while facing is on.
class CellFlipBoard : public FlipBoard
{
public:
    /// Centred on its box, facing, the identity as its own matrix.
    CellFlipBoard();
    ~CellFlipBoard() override;

    Matrix3D getAddMatrix(GRenderer& renderer) override;

    Matrix3D localMatrix;
    bool useFacing = true;
};

class FlipBoardCell : public ShadedCell
{
public:
    FlipBoardCell() = default;
    explicit FlipBoardCell(const CellData& data);
    ~FlipBoardCell() override;

    MRV_DECLARE_CELL_POOL()

    /// Byte 0, the shaded block.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// Three fixed boards crossed at right angles, OpenGL only.
    void gl_draw(GRenderer& renderer) override;
    /// A line in the line modes; else one board facing the viewer, made
    /// for this drawing alone, so that renderers may draw the cell at once.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The cube about the origin whose half side is the length of X.
    GBox bounding_box() override;
    void update_apex() override;
    void terminate() override;

    /// The shift to the origin and the scale by the length of X.
    Matrix3D board_matrix() const;
    /// Gives the board the picture and shaders the material asks for: a
    /// material of exactly one texture shader shows its picture unshaded;
    /// any other shades the board. True when the board is shaded.
    static bool dress_board(CellFlipBoard& board, Shader* material);

    /// Made at the first OpenGL drawing; lives as long as the cell.
    std::unique_ptr<CellFlipBoard> board;

    G_DECLARE_META()
};

class GeomPrimCell : public ShadedCell
{
public:
    GeomPrimCell() = default;
    explicit GeomPrimCell(const CellData& data);
    /// Gives its registration in the cache back.
    ~GeomPrimCell() override;

    MRV_DECLARE_CELL_POOL()

    /// Byte 0, the shaded block, the place, the offset.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void gl_draw(GRenderer& renderer) override;
    /// The box in the line modes; else the object in the cell's frame.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The box spanned by the corner and the frame's three vectors.
    GBox bounding_box() override;
    void update_apex() override;
    void terminate() override;

    /// Keeps the place, registers the plant's interest in its object and
    /// answers whether the cache can deliver it.
    bool set_place(const GObjectPlace& where);
    /// The object's box stretched onto the frame's vectors, its origin at
    /// the corner.
    Matrix3D object_transform(G3D_Object& object) const;
    /// The origin shifted by the offset along the frame.
    Vector3D corner() const;
    /// The cell's object from the cache, or null.
    G3D_Object* object() const;

    /// The module's cache of library objects.
    static ObjectCache& Cache();

    Vector3D offset;
    GObjectPlace place;

    G_DECLARE_META()

private:
    /// Registers the place in the cache for the owner.
    void registrate(const GObject* owner);
    void unregistrate();

    /// Whom the cache holds the object for; a cell read from a record
    /// shares it with every other read cell.
    const GObject* m_owner = nullptr;
    bool m_registered = false;
};
