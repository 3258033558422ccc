/*
 * Builds the stamp of the brush and applies it to height maps. A shape, computed or read from a
 * picture, fills m_shapeMap, where 0 is full effect and 1 is none; m_stamp is that map after
 * rotation, and drawing reads only the stamp. Changing shape, size, hardness or roundness remakes
 * both maps, changing the rotation just the stamp. Segments and polylines come down to single
 * stamps that share the caller's coverage map, which records the effect a cell has already had, so
 * that overlapping stamps of a stroke do not add up. Nothing here resets that map.
 */
#include "app/painter/PainterBrush.h"

#include "app/painter/LandscapePainter.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <system_error>

namespace
{
/// Below 1 − coverage of any open cell, which is at least 2^-24.
constexpr float kLeastRest = std::numeric_limits<float>::min();

/// Four cells of a row, side by side.
using BrushCells = float __attribute__((vector_size(4 * sizeof(float))));
constexpr long kBrushBlock = long(sizeof(BrushCells) / sizeof(float));

/// One row of a "Drawing" stamp over n cells. A cell whose coverage is full
/// no longer changes: no stamp value lies below 0, so its strength is 0,
/// divided by the least rest. Every cell takes the same steps without a
/// branch, four at a time and then one by one, in the same order of
/// operations, so a cell comes out the same either way.
void DrawBrushRow(float* t, float* c, const float* s, const float* b, long n, float colour)
{
    // Adding a scalar to a vector spreads it over all four cells.
    const BrushCells zero = {}, one = zero + 1.0f, least = zero + kLeastRest;
    long x = 0;
    for (; x + kBrushBlock <= n; x += kBrushBlock)
    {
        BrushCells tv, cv, sv, bv;
        // Copying through memcpy lets a block start at any cell; the first column of a stamp need
        // not be aligned for a vector.
        std::memcpy(&tv, t + x, sizeof tv);
        std::memcpy(&cv, c + x, sizeof cv);
        std::memcpy(&sv, s + x, sizeof sv);
        std::memcpy(&bv, b + x, sizeof bv);
        // The strength is what this stamp still adds to the coverage, and dividing by the rest
        // makes overlapping stamps end where one would. With base 10, colour 20 and a stamp value
        // of 0.5, the first pass adds 5 (total 15, coverage 0.5); a later value of 0 has strength
        // 0.5 over rest 0.5 and adds the missing 5.
        const BrushCells reach = one - sv - cv, left = one - cv;
        const BrushCells strength = zero < reach ? reach : zero;
        const BrushCells rest = left < least ? least : left;
        tv += strength / rest * (colour - (tv + bv));
        cv += strength;
        std::memcpy(t + x, &tv, sizeof tv);
        std::memcpy(c + x, &cv, sizeof cv);
    }
    // The last n % 4 cells, too few for a block.
    for (; x < n; ++x)
    {
        const float cover = c[x];
        const float strength = std::max(0.0f, 1 - s[x] - cover);
        const float rest = std::max(1 - cover, kLeastRest);
        t[x] += strength / rest * (colour - (t[x] + b[x]));
        c[x] = cover + strength;
    }
}

/// The side of the square that holds a stamp of `size` in any rotation:
/// size · √2 with the parity of size.
int32_t BrushStampSide(int32_t size)
{
    // Equal parity makes the margins around the shape equal whole numbers: size 10 gives 14 and a
    // margin of 2, while size 3 gives 4, raised to 5, and a margin of 1.
    int32_t n = int32_t(double(size) * std::numbers::sqrt2);
    if ((n - size) % 2 != 0)
        ++n;
    return n;
}

void FillBrushMap(GreyscaleMap& map, float value)
{
    for (long r = 0; r < map.getRows(); ++r)
        std::fill(map[r], map[r] + map.getCols(), value);
}

struct BrushCodecDeleter
{
    void operator()(AbstractImageReaderWriter* codec) const { GStreamable::destroy(codec); }
};

/// The picture's size from its header; false when no codec reads it.
bool BrushPictureSize(const GFile& file, int* width, int* height)
{
    // Reading the header alone lets loadBitmap turn down an oversized picture before its cells are
    // decoded.
    ifpstream s(file.c_str(), IO_Read | IO_MustExist);
    if (!s.good())
        return false;
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info;
    try
    {
        info.reset(AbstractImageReaderWriter::ReadInfo(s, &found));
    }
    catch (const GException&)
    {
        info.reset();
    }
    // Taken over after the try block, so the codec is released whether or not reading the header
    // threw.
    std::unique_ptr<AbstractImageReaderWriter, BrushCodecDeleter> codec(found);
    if (!info)
        return false;
    *width = info->width;
    *height = info->height;
    return true;
}

/// The folder "BrushLib" beside the program file.
std::string BrushLibraryFolder()
{
    char path[4096] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program(path);
    program.erase(std::remove(program.begin(), program.end(), '"'), program.end());
    return (std::filesystem::path(program).parent_path() / "BrushLib").string();
}
} // namespace

// The stamp value at distance d from the centre, where 1 is the rim: 0 inside the hard core h,
// then a cosine rise to 1. For h = 0.5 and d = 0.75 it is cos(π/4), about 0.71. With h = 1 one of
// the two early returns takes every distance, so the division by 1 - h is never reached with zero.
double BrushFalloff(double d, double h)
{
    if (d >= 1)
        return 1;
    if (d < h)
        return 0;
    return std::cos((1 - d) / (1 - h) * std::numbers::pi / 2);
}

// --- shapes ------------------------------------------------------------------------------

AbstractBrushShape::~AbstractBrushShape() = default;

// A shape that does not override this leaves the map as it was handed in.
void AbstractBrushShape::buildBrush(GreyscaleMap*, double, CSize) const {}

void AbstractBrushShape::drawBrushForUI(CDC*, CRect) const {}

ProceduralBrushShape::ProceduralBrushShape(int size, double roundness, double hardness)
    : m_size(size), m_roundness(roundness), m_hardness(hardness)
{
}

void ProceduralBrushShape::buildBrush(GreyscaleMap* map, double hardness, CSize size) const
{
    if (!map)
        return;
    // Cells outside the shape must read 1, no effect, since the loops below write only the shape's
    // own rectangle.
    FillBrushMap(*map, 1.0f);
    const long w = size.cx, s = size.cy;
    const long row0 = (map->getRows() - s) / 2, col0 = (map->getCols() - w) / 2;
    for (long k = 0; k < s; ++k)
    {
        // A shape wider or taller than the map has a negative start; the parts that stick out are
        // skipped.
        if (row0 + k < 0 || row0 + k >= map->getRows())
            continue;
        float* row = (*map)[row0 + k];
        for (long l = 0; l < w; ++l)
        {
            if (col0 + l < 0 || col0 + l >= map->getCols())
                continue;
            // Cell centres are scaled to the range -1 to 1 on each axis, so the shape stretches
            // with its width and height. Five cells give -0.8, -0.4, 0, 0.4 and 0.8.
            double x = double(2 * l + 1) / double(w) - 1, y = double(2 * k + 1) / double(s) - 1;
            // planeTransform takes its arguments by reference, so each cell gets a fresh copy of
            // the hardness.
            double h = hardness;
            row[col0 + l] = planeTransform(x, y, h);
        }
    }
}

void ProceduralBrushShape::drawBrushForUI(CDC* dc, CRect rect) const
{
    const int b = std::min(rect.Width(), rect.Height());
    if (!dc || b <= 0)
        return;
    // The preview shows the shape at its own size and shrinks it only when the rectangle is
    // smaller; the width follows from the reduced height, which keeps the proportions.
    const int height = std::min(b, int(m_size));
    const int width = std::max(1, int(height * m_roundness));
    GreyscaleMap preview(b, b, 0.0f, 1.0f);
    buildBrush(&preview, m_hardness, CSize(width, height));
    const CPoint centre = rect.CenterPoint();
    const CRect inner(centre.x - width / 2, centre.y - height / 2, centre.x - width / 2 + width,
                      centre.y - height / 2 + height);
    preview.drawImage(dc, inner, GLandscapePainter::getPainter()->getPalette());
}

// The three plane shapes differ only in how they measure distance. The Euclidean one used here
// gives circles, or ellipses when width and height differ.
float CircleBrushPlaneShape::planeTransform(double& x, double& y, double& hardness) const
{
    return float(BrushFalloff(std::sqrt(x * x + y * y), hardness));
}

// The larger of the two offsets is constant along the sides of a rectangle, so the falloff runs
// parallel to its edges.
float RectBrushPlaneShape::planeTransform(double& x, double& y, double& hardness) const
{
    return float(BrushFalloff(std::max(std::fabs(x), std::fabs(y)), hardness));
}

// The sum of the offsets reaches 1 on the lines joining the middles of the four sides, which makes
// a rhombus.
float RhombusBrushPlaneShape::planeTransform(double& x, double& y, double& hardness) const
{
    return float(BrushFalloff(std::fabs(x) + std::fabs(y), hardness));
}

BitmapBrushShape::BitmapBrushShape() : m_picture(0.0f, 1.0f) {}

// loadBitmap stores pictures at least as tall as wide, so a loaded one gives at most 1: 40 columns
// by 100 rows is 0.4. Without a picture the result is 1, avoiding a division by zero rows.
double BitmapBrushShape::getInitialRoundness() const
{
    return m_picture.getRows() > 0 ? double(m_picture.getCols()) / double(m_picture.getRows())
                                   : 1.0;
}

// The hardness is ignored, as the picture brings its own falloff.
void BitmapBrushShape::buildBrush(GreyscaleMap* map, double, CSize size) const
{
    if (!map)
        return;
    FillBrushMap(*map, 1.0f);
    if (m_picture.getRows() == 0 || size.cx <= 0 || size.cy <= 0)
        return;
    const long col0 = (map->getCols() - size.cx) / 2, row0 = (map->getRows() - size.cy) / 2;
    // The rectangle names the last cell, not the one past it: a side of 10 in a map of 14 runs
    // from 2 to 11.
    m_picture.drawImage(
        map, CRect(int(col0), int(row0), int(col0 + size.cx - 1), int(row0 + size.cy - 1)));
}

void BitmapBrushShape::drawBrushForUI(CDC* dc, CRect rect) const
{
    if (dc && m_picture.getRows() > 0)
        m_picture.drawImage(dc, rect, GLandscapePainter::getPainter()->getPalette());
}

// The cheap checks come first: a regular file, its length, the size in its header, and only then
// the decoding. Every failure returns before m_picture is assigned, so an earlier picture stays in
// place.
bool BitmapBrushShape::loadBitmap(const GFile& file)
{
    std::error_code error;
    const std::filesystem::path path(file.c_str());
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error || bytes > kMaxFileBytes)
        return false;
    int width = 0, height = 0;
    if (!BrushPictureSize(file, &width, &height) || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    GreyscaleMap picture(0.0f, 1.0f);
    if (!picture.loadImage(file, true) || picture.getRows() == 0)
        return false;
    const long rows = picture.getRows(), cols = picture.getCols();
    if (rows >= cols)
    {
        m_picture = picture;
        return true;
    }
    // Wider than tall: stored turned on its side.
    GreyscaleMap turned(int(cols), int(rows), 0.0f, 1.0f);
    // Rows and columns are exchanged, which keeps the stored picture at least as tall as wide, as
    // getInitialRoundness expects.
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < cols; ++c)
            turned[c][r] = picture[r][c];
    m_picture = turned;
    return true;
}

// --- the brush -------------------------------------------------------------------------------

GPainterBrush::GPainterBrush() : m_shapeMap(0.0f, 1.0f), m_stamp(10, 10, 0.0f, 1.0f) {}

GPainterBrush::~GPainterBrush() = default;

// The shapes have to be collected first, because rebuildBrush works from the current shape and
// gives up without one.
void GPainterBrush::Init()
{
    collect_shapes(BrushLibraryFolder().c_str());
    rebuildBrush();
}

void GPainterBrush::collect_shapes()
{
    collect_shapes(BrushLibraryFolder().c_str());
}

void GPainterBrush::collect_shapes(const char* folder)
{
    // m_shape points into m_shapes without owning anything, so it is dropped before the shapes are
    // destroyed. With m_built off, the brush draws nothing until a rebuild; this method does not
    // start one itself.
    m_shape = nullptr;
    m_built = false;
    m_shapes.clear();
    struct Builtin
    {
        int kind, size;
        double roundness, hardness;
    };
    static const Builtin kBuiltins[] = {
        {0, 5, 1.0, 0.0}, {0, 5, 1.0, 0.0}, {0, 10, 1.0, 1.0}, {0, 25, 1.0, 0.0}, {0, 35, 0.7, 0.0},
        {1, 5, 1.0, 0.0}, {1, 5, 1.0, 0.0}, {1, 10, 1.0, 1.0}, {1, 25, 1.0, 0.0}, {1, 35, 0.7, 0.0},
        {2, 5, 1.0, 0.0}, {2, 5, 1.0, 0.0}, {2, 10, 1.0, 1.0}, {2, 25, 1.0, 0.0}, {2, 50, 0.7, 0.0},
    };
    for (const Builtin& b : kBuiltins)
    {
        if (b.kind == 0)
            m_shapes.push_back(
                std::make_unique<CircleBrushPlaneShape>(b.size, b.roundness, b.hardness));
        else if (b.kind == 1)
            m_shapes.push_back(
                std::make_unique<RectBrushPlaneShape>(b.size, b.roundness, b.hardness));
        else
            m_shapes.push_back(
                std::make_unique<RhombusBrushPlaneShape>(b.size, b.roundness, b.hardness));
    }
    if (folder && *folder)
    {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // The error_code forms do not throw, so a folder that is missing or cannot be read just
        // leaves the built-in shapes.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error))
                files.push_back(it->path());
        // Directory iteration has no defined order; sorting keeps the list of shapes the same from
        // run to run.
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files)
        {
            auto shape = std::make_unique<BitmapBrushShape>();
            if (shape->loadBitmap(GFile(file.string())))
                m_shapes.push_back(std::move(shape));
        }
    }
    if (!m_shapes.empty())
        m_shape = m_shapes.front().get();
}

// The brush takes ownership but does not select the shape. The returned pointer survives growth of
// the list, since the list holds pointers, and ends with the next collect_shapes.
AbstractBrushShape* GPainterBrush::addBrushShape(std::unique_ptr<AbstractBrushShape> shape)
{
    if (!shape)
        return nullptr;
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
}

void GPainterBrush::setBrushShape(AbstractBrushShape* shape)
{
    m_shape = shape;
    if (shape)
    {
        // The fields are set directly because each setter would rebuild the stamp; one rebuild at
        // the end covers them all.
        m_size = std::clamp(int32_t(shape->getInitialSize()), kMinSize, kMaxSize);
        m_hardness = shape->getInitialHardness();
        m_roundness = shape->getInitialRoundness();
        m_rotation = 0.5;
    }
    rebuildBrush();
}

void GPainterBrush::setSize(int32_t v)
{
    // Clamping before the comparison means that pushing past a limit already reached causes no
    // rebuild.
    v = std::clamp(v, kMinSize, kMaxSize);
    if (v == m_size)
        return;
    m_size = v;
    rebuildBrush();
}

void GPainterBrush::setHardness(double v)
{
    if (v == m_hardness)
        return;
    m_hardness = v;
    rebuildBrush();
}

void GPainterBrush::setRoundness(double v)
{
    if (v == m_roundness)
        return;
    m_roundness = v;
    rebuildBrush();
}

void GPainterBrush::setRotation(double v)
{
    if (v == m_rotation)
        return;
    m_rotation = v;
    // The value is kept even without a stamp; the next rebuildBrush applies it.
    if (!m_built)
        return;
    // The rotation starts from the unrotated map each time. Turning the stamp itself would add the
    // new angle to the old one and resample it again and again.
    m_stamp = m_shapeMap;
    m_stamp.rotateImage01(m_rotation);
}

void GPainterBrush::rebuildBrush()
{
    if (!m_shape)
    {
        m_built = false;
        return;
    }
    // Roundness narrows the width only, the height being the size itself; the lower bound keeps a
    // thin brush at least one cell wide.
    const int32_t w = std::max(int32_t(1), int32_t(double(m_size) * m_roundness));
    const int32_t n = BrushStampSide(m_size);
    m_shapeMap.resize(n, n, false);
    m_shape->buildBrush(&m_shapeMap, m_hardness, CSize(w, m_size));
    // Nothing acts beyond full effect.
    for (long r = 0; r < n; ++r)
        for (float* v = m_shapeMap[r]; v < m_shapeMap[r] + n; ++v)
            *v = std::max(*v, 0.0f);
    m_stamp = m_shapeMap;
    m_stamp.rotateImage01(m_rotation);
    m_built = true;
}

// Point and clipping are in cells of the target, and a target cell (x, y) lies over base cell (x +
// offset.x, y + offset.y). The eraser needs no coverage, while the other actions need one of the
// target's size, and Drawing needs the base too; otherwise nothing is drawn. The three maps must
// be distinct, as the row pointers are declared not to overlap.
void GPainterBrush::draw(GreyscaleMap* target, GreyscaleMap* coverage, const CPoint* point,
                         const GreyscaleMap* base, CPoint offset)
{
    if (!m_built || !target || !point)
        return;
    const long rows = target->getRows(), cols = target->getCols();
    const bool eraser = m_action == BrushAction::Eraser;
    if (!eraser && (!coverage || coverage->getRows() != rows || coverage->getCols() != cols))
        return;
    const bool drawing = m_action == BrushAction::Drawing;
    if (drawing && !base)
        return;
    const long n = m_stamp.getRows();
    const long x0 = point->x - n / 2, y0 = point->y - n / 2;
    // The range is half-open and cut to the target, so a stamp may hang over any edge.
    long xa = std::max(x0, 0L), xb = std::min(x0 + n, cols);
    long ya = std::max(y0, 0L), yb = std::min(y0 + n, rows);
    if (drawing)
    {
        // Only cells over the base change towards a total height.
        xa = std::max(xa, -long(offset.x));
        // With a base of 512 columns and an offset of 500, for instance, target columns from 12 on
        // have no base beneath them.
        xb = std::min(xb, base->getCols() - offset.x);
        ya = std::max(ya, -long(offset.y));
        yb = std::min(yb, base->getRows() - offset.y);
    }
    if (xa >= xb || ya >= yb)
        return;
    const float colour = m_color;
    for (long y = ya; y < yb; ++y)
    {
        // Shifted by x0 so that the target's column x indexes the stamp as well; xa is never below
        // x0, so reading starts inside the row.
        const float* __restrict s = m_stamp[y - y0] - x0;
        float* __restrict t = (*target)[y];
        if (eraser)
        {
            // Erasing is all or nothing: a cell inside the stamp drops to 0 whatever its falloff,
            // and the others are written back unchanged.
            for (long x = xa; x < xb; ++x)
                t[x] = s[x] < kInsideStamp ? 0.0f : t[x];
            continue;
        }
        float* __restrict c = (*coverage)[y];
        switch (m_action)
        {
        case BrushAction::Drawing:
        {
            const float* b = (*base)[y + offset.y] + offset.x;
            DrawBrushRow(t + xa, c + xa, s + xa, b + xa, xb - xa, colour);
            break;
        }
        case BrushAction::Elevation:
        case BrushAction::Digging:
        {
            const float signedColour = m_action == BrushAction::Digging ? -colour : colour;
            for (long x = xa; x < xb; ++x)
            {
                // Coverage climbs to the largest 1 - s a cell has met, so a stroke of constant
                // colour adds at most that share of it. With colour 4 and a stamp value of 0.25,
                // the first stamp adds 3 and a repeat adds 0.
                const float strength = std::max(0.0f, 1 - s[x] - c[x]);
                t[x] += strength * signedColour;
                c[x] += strength;
            }
            break;
        }
        case BrushAction::Eraser:
            break;
        }
    }
}

void GPainterBrush::draw(GreyscaleMap* target, GreyscaleMap* coverage, const CPoint* from,
                         const CPoint* to, const GreyscaleMap* base, CPoint offset,
                         float fromColour, float toColour)
{
    if (!from || !to)
        return;
    CPoint a = *from, b = *to;
    // Ordering the ends by x, then by y, makes a segment cover the same cells whichever way it was
    // drawn. It also means x never decreases, so only the y step needs a sign.
    if (b.x < a.x)
        std::swap(a, b);
    if (a.x == b.x && b.y < a.y)
        std::swap(a, b);
    const long dx = long(b.x) - a.x, dy = std::labs(long(b.y) - a.y);
    const long major = std::max(dx, dy), minor = std::min(dx, dy);
    const bool alongX = dx >= dy;
    const int stepMinor = alongX ? (b.y >= a.y ? 1 : -1) : 1;
    const int stepMajor = alongX ? 1 : (b.y >= a.y ? 1 : -1);
    CPoint p = a;
    long error = 0;
    for (long i = 0; i <= major; ++i)
    {
        const double m = major > 0 ? double(i) / double(major) : 0.0;
        m_color = float(fromColour * (1 - m) + toColour * m);
        draw(target, coverage, &p, base, offset);
        if (i == major)
            break;
        if (alongX)
            p.x += stepMajor;
        else
            p.y += stepMajor;
        // Integer line stepping: the minor axis moves once the doubled error exceeds the major
        // length. From (0, 0) to (4, 2) the stamps fall on (0, 0), (1, 0), (2, 1), (3, 1) and (4,
        // 2).
        error += 2 * minor;
        if (error > major)
        {
            error -= 2 * major;
            if (alongX)
                p.y += stepMinor;
            else
                p.x += stepMinor;
        }
    }
}

void GPainterBrush::draw(GreyscaleMap* target, GreyscaleMap* coverage,
                         const std::vector<CPoint>& points, const GreyscaleMap* base, CPoint offset)
{
    if (points.empty())
        return;
    draw(target, coverage, &points.front(), base, offset);
    // Each segment stamps its start again, but the coverage left by the previous one means the
    // repeat adds nothing. A single point gets just the stamp above.
    for (size_t i = 1; i < points.size(); ++i)
        draw(target, coverage, &points[i - 1], &points[i], base, offset, m_color, m_color);
}

// Draws the outline as one closed line, down the left side and back up the right. Only the first
// and last inside cell of each row count, so holes and inner notches do not show.
void GPainterBrush::drawBrushCursor(CDC* dc, CRect rect) const
{
    const long n = m_stamp.getRows();
    if (!dc || !m_built || n == 0)
        return;
    const double sx = double(rect.Width()) / double(n), sy = double(rect.Height()) / double(n);
    // These give the left and top edges of a cell, hence the + 1 wherever the far edge is needed.
    // A rectangle 70 wide over 7 cells puts cell 2 between 20 and 30.
    auto px = [&](long j) { return int(rect.left + double(j) * sx); };
    auto py = [&](long i) { return int(rect.top + double(i) * sy); };
    bool first = true;
    CPoint start;
    auto lineTo = [&](int x, int y)
    {
        if (first)
        {
            dc->MoveTo(x, y);
            start = CPoint(x, y);
            first = false;
        }
        else
            dc->LineTo(x, y);
    };
    for (long i = 0; i < n; ++i)
    {
        const float* row = m_stamp[i];
        for (long j = 0; j < n; ++j)
            if (row[j] < kInsideStamp)
            {
                lineTo(px(j), py(i));
                lineTo(px(j), py(i + 1));
                break;
            }
    }
    // Running upwards continues from where the left side ended, so the joining line passes along
    // the bottom of the stamp.
    for (long i = n - 1; i >= 0; --i)
    {
        const float* row = m_stamp[i];
        for (long j = n - 1; j >= 0; --j)
            if (row[j] < kInsideStamp)
            {
                lineTo(px(j + 1), py(i + 1));
                lineTo(px(j + 1), py(i));
                break;
            }
    }
    // If no cell was inside, first is still set and there is no outline to close.
    if (!first)
        dc->LineTo(start.x, start.y);
}

void GPainterBrush::drawBrushForUI(CDC* dc, CRect rect) const
{
    if (!dc || !m_built)
        return;
    // The stamp's own side is one of the limits, so a small brush is shown small and is never
    // enlarged to fill the rectangle.
    const int side = std::min({rect.Width(), rect.Height(), int(m_stamp.getRows())});
    if (side <= 0)
        return;
    const CPoint centre = rect.CenterPoint();
    const CRect square(centre.x - side / 2, centre.y - side / 2, centre.x - side / 2 + side,
                       centre.y - side / 2 + side);
    m_stamp.drawImage(dc, square, GLandscapePainter::getPainter()->getInterfaceBrushPalette());
}
