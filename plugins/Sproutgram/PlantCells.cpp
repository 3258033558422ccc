/*
 * Draws, measures and stores two kinds of plant cell: crossed or viewer-facing boards, and cached
 * library objects stretched onto the cell's axes. Both kinds take their origin from the preceding
 * cell's apex when there is one, and both draw through a matrix built from their origin and axes.
 * A primitive cell holds a registration in the shared cache, keyed by its place and owner, which
 * has to be given back before either of them changes. Reading mirrors writing field by field,
 * starting with a leading byte.
 */
#include "plugins/Sproutgram/PlantCells.h"

#include "plugins/Sproutgram/SproutgramModule.h"

#include "base/pstream.h"
#include "math/GeometryExceptions.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/vegetation/Plant.h"

#include <cmath>
#include <numbers>

G_IMPLEMENT_META(FlipBoardCell, ShadedCell, &g_hSproutgramModule)
MRV_IMPLEMENT_CELL_POOL(FlipBoardCell)
G_IMPLEMENT_META(GeomPrimCell, ShadedCell, &g_hSproutgramModule)
MRV_IMPLEMENT_CELL_POOL(GeomPrimCell)

namespace
{
constexpr uint8_t kPlantCellVersion = 0;
/// Added to an object's extents so that a flat one still scales.
constexpr double kFlatExtent = 1e-12;
/// The facing mode that centres a board on its box and turns it fully.
constexpr int kCentredFacing = 1;

/// The cache of library objects, made at module load and gone at unload.
ObjectCache gPlantPrimitiveCache;

/// Draws under the renderer's system moved by a matrix; a singular one
/// (a cell without length) draws nothing.
template <class Draw> void DrawMovedBy(GRenderer& renderer, const Matrix3D& m, Draw draw)
{
    // The system is saved before the matrix is added and put back after the try block, so a cell
    // skipped as singular leaves the renderer as it was for the next cell.
    const GTransformation saved = renderer.fromLocalToWorld();
    try
    {
        renderer.addLocalCSMatrix(m);
        draw();
    }
    catch (const SingularMatrix3D_Exception&)
    {
    }
    renderer.setLocalCSTransform(saved);
}

// The origin is refreshed first because the apex is built on it. A cell with no predecessor keeps
// the origin it has. With the origin at (0, 0, 1) and X at (0, 0, 2), the apex becomes (0, 0, 3).
void UpdateCellApex(Cell& cell)
{
    if (cell.data.previous && cell.data.has_previous())
        cell.data.origin = cell.data.previous->apex;
    cell.data.apex = cell.data.origin + cell.data.axes.x;
}

// Null for any renderer that is not an OpenGL one; the static_cast relies on cast_to_ having
// checked the type.
OpenGLRenderer* PlantCellOpenGL(GRenderer& renderer)
{
    return static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
}
} // namespace

// ---- the board -----------------------------------------------------------------------------

CellFlipBoard::CellFlipBoard() : FlipBoard(streamableInit)
{
    set_facing_mode(kCentredFacing);
}

CellFlipBoard::~CellFlipBoard() = default;

Matrix3D CellFlipBoard::getAddMatrix(GRenderer& renderer)
{
    // With facing off, the cell's matrix alone decides how the board stands, which is what the
    // crossed boards of gl_draw need.
    return useFacing ? localMatrix * FlipBoard::getAddMatrix(renderer) : localMatrix;
}

// ---- flip-board cell -----------------------------------------------------------------------

FlipBoardCell::FlipBoardCell(const CellData& data) : ShadedCell(data) {}

FlipBoardCell::~FlipBoardCell() = default;

void FlipBoardCell::write(opstream& os)
{
    os.writeByte(kPlantCellVersion);
    ShadedCell::write(os);
}

void FlipBoardCell::read(ipstream& is)
{
    // The leading byte has to be taken off the stream before the shaded block can be read.
    is.readByte();
    ShadedCell::read(is);
}

void FlipBoardCell::update_apex()
{
    UpdateCellApex(*this);
}

GBox FlipBoardCell::bounding_box()
{
    // The origin may have moved with the preceding cell, so it is refreshed before measuring. For
    // an origin of (1, 0, 0) and an X of length 2, the box runs from (-1, -2, -2) to (3, 2, 2).
    update_apex();
    const double h = data.axes.x.length();
    const Vector3D half(h, h, h);
    return GBox(GBasicBox(data.origin - half, data.origin + half));
}

void FlipBoardCell::terminate()
{
    // The cell must come from new, and nothing may touch it after this call.
    delete this;
}

Matrix3D FlipBoardCell::board_matrix() const
{
    // The length of X scales all three directions equally, so the board keeps its proportions. A
    // zero X gives a singular matrix.
    const double s = data.axes.x.length();
    return Matrix3D::shift(data.origin) * Matrix3D::scale(s, s, s);
}

bool FlipBoardCell::dress_board(CellFlipBoard& board, Shader* material)
{
    // A null material, or one with several shaders, leaves texture null and falls through to the
    // shaded case.
    auto* texture =
        material && material->getCount() == 1 ? g_cast<TextureShader>(material->at(0)) : nullptr;
    if (texture)
    {
        board.set_picture_location(texture->get_map_location());
        // The borrowed shaders are cleared so that the picture is not shaded as well.
        board.borrow_shaders(nullptr);
        return false;
    }
    board.borrow_shaders(material);
    return material != nullptr;
}

void FlipBoardCell::gl_draw(GRenderer& renderer)
{
    if (!PlantCellOpenGL(renderer))
        return;
    if (!board)
        board = std::make_unique<CellFlipBoard>();
    if (Plant* owner = plant())
        board->gl_set_external_texture_uid(
            owner->gl_set_active_material(int(data.material), renderer));
    const Matrix3D m = board_matrix();
    const double quarter = std::numbers::pi / 2;
    // Facing is off for all three lists, so each stands exactly where its localMatrix puts it.
    board->useFacing = false;
    board->localMatrix = m;
    board->gl_draw_list(renderer);
    board->localMatrix = m * Matrix3D::rot(Vector3D(0, 0, 1), quarter);
    board->gl_draw_list(renderer);
    // This turn is about an axis through half the board's width rather than through the cell's
    // origin.
    board->localMatrix =
        m * Matrix3D::rot(Vector3D(0, 0, board->get_width() / 2), Vector3D(0, 1, 0), quarter);
    board->gl_draw_list(renderer);
    // The board outlives this call, so it is returned to its constructed state.
    board->localMatrix = Matrix3D();
    board->useFacing = true;
}

void FlipBoardCell::draw(GRenderer& renderer, RendererType type)
{
    if (type < RendererType::OpenGL)
    {
        update_apex();
        renderer.putLine(data.origin, data.apex);
        return;
    }
    // The board of this drawing: other renderers may draw the cell at once.
    CellFlipBoard drawn;
    dress_board(drawn, getMaterial());
    DrawMovedBy(renderer, board_matrix(), [&] { drawn.draw(renderer, type); });
    // The material belongs to the cell, so the board lets go of it before being destroyed at the
    // end of the scope.
    drawn.borrow_shaders(nullptr);
}

// ---- primitive cell ------------------------------------------------------------------------

ObjectCache& GeomPrimCell::Cache()
{
    return gPlantPrimitiveCache;
}

GeomPrimCell::GeomPrimCell(const CellData& data) : ShadedCell(data) {}

GeomPrimCell::~GeomPrimCell()
{
    unregistrate();
}

void GeomPrimCell::registrate(const GObject* owner)
{
    // The old registration goes first, while place and m_owner still say what it was made with. An
    // empty place leaves the cell unregistered.
    unregistrate();
    m_owner = owner;
    if (place.is_empty())
        return;
    Cache().registrate(place, m_owner);
    m_registered = true;
}

// Must run before place or m_owner changes, since the cache is asked to free by that pair. Calling
// it twice is harmless, because the flag is cleared the first time.
void GeomPrimCell::unregistrate()
{
    if (m_registered)
        Cache().free_object_at(place, m_owner);
    m_registered = false;
}

void GeomPrimCell::write(opstream& os)
{
    os.writeByte(kPlantCellVersion);
    ShadedCell::write(os);
    place.write(os);
    os << offset;
}

void GeomPrimCell::read(ipstream& is)
{
    is.readByte();
    ShadedCell::read(is);
    // Releases what the cell held before place is overwritten by the stream.
    unregistrate();
    place.read(is);
    ReadUnscaledVector(is, offset);
    is.check();
    registrate(nullptr);
}

void GeomPrimCell::update_apex()
{
    UpdateCellApex(*this);
}

void GeomPrimCell::terminate()
{
    delete this;
}

bool GeomPrimCell::set_place(const GObjectPlace& where)
{
    unregistrate();
    place = where;
    // data.tree becomes the owner, so it has to be set before this method is called.
    registrate(data.tree);
    return object() != nullptr;
}

G3D_Object* GeomPrimCell::object() const
{
    return m_registered ? Cache().get(place, m_owner, true, 0) : nullptr;
}

Vector3D GeomPrimCell::corner() const
{
    const Axis& a = data.axes;
    // X and Y offsets are narrowed to float before use while Z keeps its double precision. An
    // offset of (0.5, 0, 2) gives origin + 0.5X + 2Z.
    return data.origin + a.x * double(float(offset.x)) + a.y * double(float(offset.y)) +
           a.z * offset.z;
}

Matrix3D GeomPrimCell::object_transform(G3D_Object& shown) const
{
    const Vector3D size = shown.bounding_box().bounds().size();
    const Axis& a = data.axes;
    // Dividing by the object's size makes its box span exactly one axis each way: a size of (2, 4,
    // 1) gives X/2, Y/4 and about Z. A size of 0 divides by 1e-12 instead of by zero.
    const Vector3D x = a.x / (size.x + kFlatExtent), y = a.y / (size.y + kFlatExtent),
                   z = a.z / (size.z + kFlatExtent);
    const Vector3D t = corner();
    // The scaled axes fill the columns and the corner is the last one. Only the box's size enters,
    // so it is the object's own origin that lands on the corner.
    return Matrix3D(x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z, 0, 0, 0, 1);
}

GBox GeomPrimCell::bounding_box()
{
    update_apex();
    return GBox(corner(), data.axes.x, data.axes.y, data.axes.z);
}

void GeomPrimCell::gl_draw(GRenderer& renderer)
{
    G3D_Object* shown = object();
    if (!shown)
        return;
    DrawMovedBy(renderer, object_transform(*shown),
                [&]
                {
                    // An object that is not a RenderableObject draws nothing here, while draw
                    // below falls back to the object's own draw.
                    if (auto* renderable = g_cast<RenderableObject>(shown))
                        gl_drawWithLocalMaterials(renderable, renderer);
                });
}

void GeomPrimCell::draw(GRenderer& renderer, RendererType type)
{
    if (type < RendererType::OpenGL)
    {
        renderer.putBox(bounding_box(), Cell::stdColor);
        return;
    }
    G3D_Object* shown = object();
    if (!shown)
        return;
    DrawMovedBy(renderer, object_transform(*shown),
                [&]
                {
                    if (auto* renderable = g_cast<RenderableObject>(shown))
                        drawWithLocalMaterials(renderable, renderer, type);
                    else
                        shown->draw(renderer, type);
                });
}
