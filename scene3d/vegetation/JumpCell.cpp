/*
 * Moves the drawing position without handing the renderer any shape: both draw calls only refresh
 * the apex, which a following cell can take as its origin.
 */
#include "scene3d/vegetation/JumpCell.h"

#include "base/pstream.h"
#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_META(JumpCell, Cell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(JumpCell)

namespace
{
constexpr uint8_t kJumpCellVersion = 0;
// The box: half-width and length in units of the jump's length.
constexpr double kBoxHalfWidth = 0.01, kBoxLength = 1.2;
} // namespace

JumpCell::JumpCell(const CellData& d, float len) : Cell(d), length(len) {}

JumpCell::~JumpCell() = default;

void JumpCell::gl_draw(GRenderer&)
{
    update_apex();
}

void JumpCell::draw(GRenderer&, RendererType)
{
    update_apex();
}

void JumpCell::update_apex()
{
    // The previous cell's apex must already be current, since it is copied here and not
    // recomputed.
    if (data.previous && data.has_previous())
        data.origin = data.previous->apex;
    data.apex = data.origin + data.axes.x * double(length);
}

GBox JumpCell::bounding_box()
{
    if (!data.previous)
        data.previous = &data;
    update_apex();
    const double w = kBoxHalfWidth * length;
    const Vector3D x = data.axes.x.normalized(), y = data.axes.y.normalized(),
                   z = data.axes.z.normalized();
    // Centred across Y and Z: a length of 10 gives 0.1 to either side and 12 along X.
    box = GBox(data.origin - y * w - z * w, x * (kBoxLength * length), y * (2 * w), z * (2 * w));
    return box;
}

void JumpCell::write(opstream& os)
{
    os.writeByte(kJumpCellVersion);
    Cell::write(os);
    os << length;
}

void JumpCell::read(ipstream& is)
{
    // The version byte is read only to step past it.
    is.readByte();
    Cell::read(is);
    is >> length;
    is.check();
}
