/*
 * Adds a greyscale map, placed as a rectangle on a virtual canvas, to the heights of the terrain
 * that owns it. Canvas size and offset are in picture units, and apply scales them to the
 * terrain's nodes, so map and terrain resolutions are independent. apply also snapshots the
 * heights before adding, and reapply restores that snapshot first so the layer is not added twice.
 * Changes of position or resolution adjust the map and mark the layer changed without touching the
 * terrain.
 */
#include "scene3d/terrain/LandscapePictureProfileNew.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(LandscapePictureProfileNew, MeshModifierBehaviour,
                              &::GDefaultBuilder<LandscapePictureProfileNew>)

namespace
{
constexpr uint8_t kLandscapePictureProfileNewVersion = 0;
constexpr int32_t kDefaultSide = 512;
constexpr float kLandscapePictureProfileNewDefaultHighest = 100;
constexpr int kSavedSide = 10;
// No terrain has more nodes along a side than a 16-bit index reaches.
constexpr int32_t kLargestCanvas = 65536;
} // namespace

// The small height matrix is a placeholder that apply replaces whole, at the terrain's size.
LandscapePictureProfileNew::LandscapePictureProfileNew()
    : m_width(kDefaultSide), m_height(kDefaultSide),
      m_map(kDefaultSide, kDefaultSide, 0, kLandscapePictureProfileNewDefaultHighest),
      m_savedHeights(kSavedSide, kSavedSide)
{
}

LandscapePictureProfileNew::LandscapePictureProfileNew(const LandscapePictureProfileNew& other)
    : MeshModifierBehaviour(other), m_width(other.m_width), m_height(other.m_height),
      m_x(other.m_x), m_y(other.m_y), m_map(other.m_map), m_savedHeights(other.m_savedHeights),
      m_heightsSaved(other.m_heightsSaved)
{
}

LandscapePictureProfileNew::~LandscapePictureProfileNew() = default;

void LandscapePictureProfileNew::apply()
{
    ZMatrix* terrain = g_cast<ZMatrix>(get_owner());
    if (!terrain)
        return;
    // Must come before the loop: the snapshot has to hold the heights without this layer.
    m_savedHeights = *static_cast<FMatrix*>(terrain);
    m_heightsSaved = true;
    const long nu = terrain->getRows(), nv = terrain->getCols();
    // Terrain nodes per canvas unit, with terrain rows along the canvas width. With 256 rows and a
    // width of 512, e is 0.5; a map at m_x = 100 with 200 columns then covers rows 50 to 149.
    const double e = double(nu) / m_width, f = double(nv) / m_height;
    const long rows = m_map.getRows(), cols = m_map.getCols();
    const long u0 = std::max(0L, long(std::ceil(m_x * e)));
    const long u1 = std::min(nu, long(e * double(cols + m_x)));
    const long j0 = std::max(0L, long(std::ceil(m_y * f)));
    const long j1 = std::min(nv, long(f * double(rows + m_y)));
    for (long u = u0; u < u1; ++u)
    {
        // Goes back from node to map column: with e = 0.5 and m_x = 100, u = 50 gives 0 and u =
        // 149 gives 198. The clamp absorbs rounding at the edges. A map without columns leaves the
        // outer loop empty, so the upper bound of -1 is not reached.
        const long c = std::clamp(long(u / e) - m_x, 0L, cols - 1);
        for (long j = j0; j < j1; ++j)
        {
            const long r = std::clamp(long(j / f) - m_y, 0L, rows - 1);
            const float value = m_map[r][c];
            // Empty cells leave the height alone. The column index is mirrored, so with 256
            // columns j = 0 lands in column 255.
            if (!GreyscaleMap::isEmptyCell(value))
                (*terrain)[u][nv - 1 - j] += value;
        }
    }
    MeshModifierBehaviour::apply();
}

void LandscapePictureProfileNew::reapply()
{
    ZMatrix* terrain = g_cast<ZMatrix>(get_owner());
    if (!terrain)
        return;
    // The sizes must match, because the copy indexes the snapshot by the terrain's nodes. After a
    // change of terrain size the present heights are the starting point.
    if (m_heightsSaved && m_savedHeights.getRows() == terrain->getRows() &&
        m_savedHeights.getCols() == terrain->getCols())
        for (long u = 0; u < terrain->getRows(); ++u)
            for (long v = 0; v < terrain->getCols(); ++v)
                (*terrain)[u][v] = m_savedHeights[u][v];
    terrain->reset_bounding_box();
    apply();
}

// Not a plain getter: without a snapshot it runs apply, which also adds the map to the terrain.
const FMatrix& LandscapePictureProfileNew::getSavedHeights()
{
    if (!m_heightsSaved)
        apply();
    return m_savedHeights;
}

GRect LandscapePictureProfileNew::getPosition() const
{
    return GRect(m_x, m_y, int32_t(m_map.getCols()), int32_t(m_map.getRows()));
}

void LandscapePictureProfileNew::setPosition(GRect r)
{
    if (r == getPosition())
        return;
    // Clips to the canvas, so on a 512 canvas x = 400 with width 200 becomes width 112. The
    // equality test above sees the rectangle before clipping.
    r = r.intersection(GRect(0, 0, m_width, m_height));
    m_x = r.x;
    m_y = r.y;
    if (r.w != m_map.getCols() || r.h != m_map.getRows())
        m_map.resizeImage(r.w, r.h);
    set_changed(true);
}

GRect LandscapePictureProfileNew::getRelativePosition(GPoint size) const
{
    const GRect p = getPosition();
    const double sx = double(size.x) / m_width, sy = double(size.y) / m_height;
    return GRect(int32_t(p.x * sx), int32_t(p.y * sy), int32_t(p.w * sx), int32_t(p.h * sy));
}

void LandscapePictureProfileNew::setResolution(GPoint p)
{
    if (p == getResolution() || p.x <= 0 || p.y <= 0)
        return;
    // Both factors need the old canvas size, so m_width and m_height are replaced last. Offsets
    // truncate: going from 512 to 256 moves 101 to 50.
    const double sx = double(p.x) / m_width, sy = double(p.y) / m_height;
    m_x = int32_t(m_x * sx);
    m_y = int32_t(m_y * sy);
    m_map.resizeImage(int(double(m_map.getCols()) * sx), int(double(m_map.getRows()) * sy));
    m_width = p.x;
    m_height = p.y;
    set_changed(true);
}

// Transfers the canvas, the map and the snapshot, but not the base modifier's settings, and does
// not mark the layer changed.
void LandscapePictureProfileNew::copyLayerState(const LandscapePictureProfileNew& from)
{
    if (&from == this)
        return;
    m_width = from.m_width;
    m_height = from.m_height;
    m_x = from.m_x;
    m_y = from.m_y;
    m_map = from.m_map;
    m_savedHeights = from.m_savedHeights;
    m_heightsSaved = from.m_heightsSaved;
}

void LandscapePictureProfileNew::swapLayerState(LandscapePictureProfileNew& other)
{
    if (&other == this)
        return;
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_x, other.m_x);
    std::swap(m_y, other.m_y);
    const GreyscaleMap map(m_map);
    m_map = other.m_map;
    other.m_map = map;
    const FMatrix heights(m_savedHeights);
    m_savedHeights = other.m_savedHeights;
    other.m_savedHeights = heights;
    std::swap(m_heightsSaved, other.m_heightsSaved);
}

void LandscapePictureProfileNew::setDoubleParameter(double& field, double value)
{
    if (field == value)
        return;
    field = value;
    set_changed(true);
}

// The saved heights are not part of the record.
void LandscapePictureProfileNew::write(opstream& os)
{
    os.writeByte(kLandscapePictureProfileNewVersion);
    MeshModifierBehaviour::write(os);
    os << m_width << m_height << m_x << m_y;
    m_map.write(os);
}

void LandscapePictureProfileNew::read(ipstream& is)
{
    is.readByte();
    MeshModifierBehaviour::read(is);
    int32_t w = 0, h = 0, x = 0, y = 0;
    is >> w >> h >> x >> y;
    // Width and height are divisors in apply and in the scaling methods, so zero must be refused
    // here.
    if (is.fail() || w <= 0 || h <= 0 || w > kLargestCanvas || h > kLargestCanvas)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Read into a local, so an exception from the map leaves this layer's canvas and picture as
    // they were.
    GreyscaleMap map;
    map.read(is);
    m_width = w;
    m_height = h;
    m_x = x;
    m_y = y;
    m_map = map;
}
