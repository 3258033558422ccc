/*
 * Turns pictures into heights and heights back into pictures, with the map's value range as the
 * scale both ways. loadImage spreads pixel greys over the current range; saving and drawing send
 * each value through colorId to a palette entry, then into a temporary PixelMap that is saved or
 * stretched. Resampling, turning and blending read the old cells while filling a separate matrix,
 * then assign it through the base class, which leaves the range as it was. The range fields are
 * set together in setRange, on which colorId relies.
 */
#include "scene3d/terrain/GreyscaleMap.h"

#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/gdi.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxgeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The grey of a pixel: weights of green and red out of 256 · 255.
constexpr float kGreenWeight = 151.0f;
constexpr float kRedWeight = 105.0f;
// Full green and red give 256 · 255 = 65280, about 0.996 of this divisor, so a loaded picture
// stays just short of the far end of the range. Blue does not count.
constexpr float kGreyDivisor = 65535.0f;
constexpr float kTopLevel = float(GreyscaleMap::kLevels - 1);
constexpr double kTwoPi = 6.283185307179586;
} // namespace

GreyscaleMap::GreyscaleMap(float minimum, float maximum)
{
    setRange(minimum, maximum);
}

// Negative sizes count as 0 and give an empty map.
GreyscaleMap::GreyscaleMap(int rows, int columns, float minimum, float maximum)
    : TGMathMatrix<float>(std::max(rows, 0), std::max(columns, 0))
{
    // New storage reads zero already; its pages stay untouched until drawn.
    setRange(minimum, maximum);
}

GreyscaleMap::GreyscaleMap(const GreyscaleMap& other, float minimum, float maximum)
    : TGMathMatrix<float>(other)
{
    setRange(minimum, maximum);
}

GreyscaleMap& GreyscaleMap::operator=(const GreyscaleMap& other)
{
    if (this != &other)
    {
        TGMathMatrix<float>::operator=(other);
        setRange(other.m_min, other.m_max);
    }
    return *this;
}

void GreyscaleMap::setRange(float minimum, float maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_range = maximum - minimum;
    // A range of no width has no levels between its ends.
    m_scale = m_range != 0 ? kTopLevel / m_range : 0.0f;
}

void GreyscaleMap::setColorRange(float minimum, float maximum, bool rescale)
{
    // A range of no width cannot be rescaled, since the factor below divides by it; then only the
    // range changes.
    if (rescale && !isEmpty() && (minimum != m_min || maximum != m_max) && m_range != 0)
    {
        // From 0..1 to 10..30 the factor is 20, so 0.5 becomes 20. The loop needs the old minimum,
        // so setRange must come after it.
        const float k = (maximum - minimum) / (m_max - m_min);
        for (long r = 0; r < getRows(); ++r)
            for (long c = 0; c < getCols(); ++c)
                (*this)[r][c] = minimum + k * ((*this)[r][c] - m_min);
    }
    setRange(minimum, maximum);
}

void GreyscaleMap::findMinMaxColors()
{
    float low, high;
    if (!range(low, high))
        return;
    // The values stay as they are, but their colour ids may shift, because the same levels now
    // cover a wider range.
    if (low < m_min || high > m_max)
        setColorRange(std::min(m_min, low), std::max(m_max, high), false);
}

int GreyscaleMap::colorId(float v) const
{
    // Both ends are settled before the conversion to int, so a huge value such as kEmptyCell never
    // reaches it. With a range of no width, values up to the minimum give 0 and larger ones 255.
    if (v <= m_min)
        return 0;
    if (v >= m_max)
        return kLevels - 1;
    // Truncates: in the range 0 to 1, 0.5 lies at 127.5 and gives 127.
    return std::clamp(int((v - m_min) * m_scale), 0, kLevels - 1);
}

int GreyscaleMap::pickColor(int column, int row) const
{
    // The id for height 0 depends on the range: 0 for 0 to 1, but 127 for -1 to 1.
    if (row < 0 || column < 0 || row >= getRows() || column >= getCols())
        return colorId(0.0f);
    return colorId((*this)[row][column]);
}

void GreyscaleMap::blendImages(const GreyscaleMap* a, const GreyscaleMap* b, float t)
{
    // On a mismatch the map keeps its old cells. On success it takes the size of the sources but
    // keeps its own range.
    if (!a || !b || a->getRows() != b->getRows() || a->getCols() != b->getCols())
        return;
    // Either source may be this map: blend into a new matrix first.
    TGMathMatrix<float> out(a->getRows(), a->getCols());
    for (long r = 0; r < out.getRows(); ++r)
        for (long c = 0; c < out.getCols(); ++c)
            out[r][c] = t * (*a)[r][c] + (1 - t) * (*b)[r][c];
    TGMathMatrix<float>::operator=(out);
}

void GreyscaleMap::resizeImage(int columns, int rows)
{
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    if (rows == getRows() && columns == getCols())
        return;
    const long R = getRows(), C = getCols();
    TGMathMatrix<float> out(rows, columns);
    out.zero();
    if (R > 0 && C > 0)
        for (long r = 0; r < rows; ++r)
        {
            // Old rows overlapping [r·R/rows, (r + 1)·R/rows).
            const long r0 = r * R / rows, r1 = ((r + 1) * R + rows - 1) / rows;
            // The first old row is rounded down and the end rounded up, so a block holds at least
            // one cell and the mean never divides by zero. Going from 3 rows to 2, new row 0
            // averages old rows 0 and 1, new row 1 averages 1 and 2: a partly overlapped cell
            // counts in full. When enlarging, cells repeat without interpolation.
            for (long c = 0; c < columns; ++c)
            {
                const long c0 = c * C / columns, c1 = ((c + 1) * C + columns - 1) / columns;
                double sum = 0;
                for (long i = r0; i < r1; ++i)
                    for (long j = c0; j < c1; ++j)
                        sum += (*this)[i][j];
                out[r][c] = float(sum / double((r1 - r0) * (c1 - c0)));
            }
        }
    TGMathMatrix<float>::operator=(out);
}

void GreyscaleMap::rotateImage01(double t)
{
    const long n = getRows();
    if (n != getCols() || n == 0)
        return;
    const double angle = (t - 0.5) * kTwoPi;
    double cs = std::cos(angle), sn = std::sin(angle);
    // Exact signs for quarter turns, so that they permute the cells.
    cs = std::round(cs * 1e12) / 1e12;
    sn = std::round(sn * 1e12) / 1e12;
    const double m = double(n - 1) / 2;
    TGMathMatrix<float> out(n, n);
    // Works back from each new cell to its source, so no cell is left unset. At t = 0.5 nothing
    // moves; at t = 0.75 cell (r, c) takes (n - 1 - c, r), so in a 3 × 3 map (0, 0) takes (2, 0).
    for (long r = 0; r < n; ++r)
        for (long c = 0; c < n; ++c)
        {
            const double j = double(r) - m, k = double(c) - m;
            const long sr = std::lround(m + cs * j - sn * k);
            const long sc = std::lround(m + cs * k + sn * j);
            out[r][c] = sr >= 0 && sr < n && sc >= 0 && sc < n ? (*this)[sr][sc] : kEmptyCell;
        }
    TGMathMatrix<float>::operator=(out);
}

bool GreyscaleMap::loadImage(const GFile& file, bool keepSize)
{
    std::unique_ptr<PixelMap> picture;
    try
    {
        // Decoding comes before any change to the map, so a file that cannot be read leaves the
        // cells alone.
        picture = std::make_unique<PixelMap>(file.c_str(), AbstractImage::RGB);
    }
    catch (const GException&)
    {
        return false;
    }
    const int w = picture->get_width(), h = picture->get_height();
    if (w <= 0 || h <= 0)
        return false;
    // Taken before resize, for the way back. A map that was empty ends empty again unless keepSize
    // is set, which keeps the size of the picture.
    const long oldRows = getRows(), oldCols = getCols();
    resize(h, w, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const RGB_Color p = picture->get_pixel(x, y);
            (*this)[y][x] =
                m_min + m_range * (kGreenWeight * p.green + kRedWeight * p.red) / kGreyDivisor;
        }
    if (!keepSize)
        resizeImage(int(oldCols), int(oldRows));
    return true;
}

bool GreyscaleMap::saveImage(const GFile& file, const RGB_Color* palette) const
{
    // The palette is indexed with ids up to 255, so it must have 256 entries.
    if (!palette || isEmpty())
        return false;
    PixelMap picture(int(getCols()), int(getRows()), AbstractImage::RGB);
    for (long y = 0; y < getRows(); ++y)
        for (long x = 0; x < getCols(); ++x)
            picture.set_rgb_direct(int(x), int(y), palette[colorId((*this)[y][x])]);
    return picture.save(file.c_str());
}

void GreyscaleMap::stretchHalftone(CDC* dc, const PixelMap& picture, const CRect& source,
                                   const CRect& destination)
{
    const int previous = dc->SetStretchBltMode(HALFTONE);
    picture.stretch(dc->m_hDC, source.left, source.top, source.Width(), source.Height(),
                    destination.left, destination.top, destination.Width(), destination.Height());
    dc->SetStretchBltMode(previous);
}

void GreyscaleMap::drawImage(CDC* dc, const CRect& destination, const RGB_Color* palette) const
{
    if (!dc || !palette || isEmpty())
        return;
    PixelMap picture(int(getCols()), int(getRows()), AbstractImage::RGB);
    for (long y = 0; y < getRows(); ++y)
        for (long x = 0; x < getCols(); ++x)
            picture.set_rgb_direct(int(x), int(y), palette[colorId((*this)[y][x])]);
    stretchHalftone(dc, picture, CRect(0, 0, int(getCols()), int(getRows())), destination);
}

void GreyscaleMap::drawSummaryImage(CDC* dc, const GreyscaleMap* overlay, const CRect& destination,
                                    const CRect& place, const CRect& region,
                                    const RGB_Color* palette) const
{
    if (!dc || !palette || isEmpty())
        return;
    const CRect whole(0, 0, int(getCols()), int(getRows()));
    CRect clipped;
    if (!clipped.IntersectRect(&region, &whole))
        return;
    // As large as the whole map, so that pixel and cell coordinates agree; only the clipped part
    // is filled and later stretched.
    PixelMap picture(int(getCols()), int(getRows()), AbstractImage::RGB);
    for (int y = clipped.top; y < clipped.bottom; ++y)
        for (int x = clipped.left; x < clipped.right; ++x)
        {
            float v = (*this)[y][x];
            const int r = y - place.top, c = x - place.left;
            // PtInRect leaves out the right and bottom edges and keeps r and c from being
            // negative; the size checks cover a place larger than the overlay. With place.top =
            // 10, map row 12 reads overlay row 2.
            if (overlay && place.PtInRect(CPoint(x, y)) && r < overlay->getRows() &&
                c < overlay->getCols())
                v += (*overlay)[r][c];
            picture.set_rgb_direct(x, y, palette[colorId(v)]);
        }
    stretchHalftone(dc, picture, clipped, destination);
}

void GreyscaleMap::drawImage(GreyscaleMap* target, const CRect& r) const
{
    if (!target)
        return;
    // Resampling works on a copy, so this map stays unchanged and may itself be the target. Values
    // are pasted as heights, without converting between the two ranges.
    GreyscaleMap copy(*this);
    copy.resizeImage(r.right - r.left + 1, r.bottom - r.top + 1);
    for (long i = 0; i < copy.getRows(); ++i)
    {
        // With a top of -2, copy rows 0 and 1 are skipped and row 2 lands on target row 0.
        const long row = r.top + i;
        if (row < 0 || row >= target->getRows())
            continue;
        for (long j = 0; j < copy.getCols(); ++j)
        {
            const long col = r.left + j;
            if (col >= 0 && col < target->getCols())
                (*target)[row][col] = copy[i][j];
        }
    }
}

void GreyscaleMap::write(opstream& os) const
{
    write_matrix(os);
    os << m_min << m_max;
}

void GreyscaleMap::read(ipstream& is)
{
    read_matrix(is);
    float minimum, maximum;
    is >> minimum >> maximum;
    is.check();
    // The record holds only the two ends; width and scale are worked out again here.
    setRange(minimum, maximum);
}
