// GreyscaleMap: a matrix of heights ([row][column], in scene units) with
// the value range that maps onto the 256 grey levels of its pictures.
// Loaded from and saved as pictures through the image codecs, resampled,
// rotated, blended and pasted into another map; the raster of the painted
// height layers of a terrain.
//
// A `GreyscaleMap` is a float matrix of heights ([row][column]) with the value range that maps onto
// grey levels 0 to 255; it resamples by the mean of the overlapped cells, turns about its centre
// taking the nearest source cell (quarter turns are exact permutations; a cell without a source
// holds `kEmptyCell`, which adds nothing), blends, pastes, and reads and writes pictures through
// the image codecs (value = minimum + range · (151 G + 105 R) / 65535; a picture of the grey levels
// through a 256-entry palette, also stretched into a device context with the half-tone mode, whole
// or as the painter's summary of a region with a brush stroke added); its record is the matrix with
// checked sizes, then the range.
#pragma once

#include "base/GMatrixBase.h"
#include "image/Colors.h"

class CDC;
class GFile;
class CRect;
class PixelMap;
class ipstream;
class opstream;

class GreyscaleMap : public TGMathMatrix<float>
{
public:
    /// The value of a cell a rotation found no source for: it adds nothing
    /// to the heights.
    static constexpr float kEmptyCell = 65535.0f;
    /// Grey levels: colour ids 0 to kLevels - 1.
    static constexpr int kLevels = 256;

    /// Range 0 to 1, empty.
    GreyscaleMap() : GreyscaleMap(0.0f, 1.0f) {}
    GreyscaleMap(float minimum, float maximum);
    GreyscaleMap(int rows, int columns, float minimum, float maximum);
    /// The values with another range; they are not rescaled.
    GreyscaleMap(const GreyscaleMap& other, float minimum, float maximum);
    /// Values and range.
    GreyscaleMap(const GreyscaleMap& other) : GreyscaleMap(other, other.m_min, other.m_max) {}
    GreyscaleMap& operator=(const GreyscaleMap& other);

    float getMinColor() const { return m_min; }
    float getMaxColor() const { return m_max; }
    /// With `rescale`, a changed range on a map with values maps every
    /// value linearly from the old range onto the new one.
    void setColorRange(float minimum, float maximum, bool rescale);
    /// Widens the range just enough to hold every value (never narrows).
    void findMinMaxColors();

    /// 0 at or below the minimum, 255 at or above the maximum, else the
    /// truncated position in the range times 255.
    int colorId(float value) const;
    /// The colour id of the value there; outside the map that of 0.
    int pickColor(int column, int row) const;
    static bool isEmptyCell(float value) { return value == kEmptyCell; }

    /// t·a + (1 − t)·b when a and b have the same size (this map takes it);
    /// otherwise nothing.
    void blendImages(const GreyscaleMap* a, const GreyscaleMap* b, float t);
    /// Each new cell is the mean of the old cells it overlaps, both grids
    /// stretched over the same extent.
    void resizeImage(int columns, int rows);
    /// Turns a square map about its centre by (t − 0.5)·2π. Each cell takes
    /// the nearest source cell; cells whose source falls outside become
    /// kEmptyCell. Quarter turns are exact permutations.
    void rotateImage01(double t);

    /// Reads a picture through the codecs: the map takes its size and each
    /// value becomes minimum + range · (151·G + 105·R) / 65535; unless
    /// `keepSize`, it is resampled back to its former size. False, with
    /// the map unchanged, when no codec reads the file.
    bool loadImage(const GFile& file, bool keepSize);
    /// A 24-bit picture of the map whose pixels are palette[colour id]
    /// (256 entries), written by the codec that the name calls for.
    bool saveImage(const GFile& file, const RGB_Color* palette) const;
    /// Pastes a copy of this map resampled to the rectangle (both ends
    /// included) into `target` at its top-left corner, clipped to it.
    void drawImage(GreyscaleMap* target, const CRect& r) const;
    /// The picture saveImage writes, stretched whole into the rectangle of
    /// the device context with the half-tone mode; the context's stretch
    /// mode is restored afterwards.
    void drawImage(CDC* dc, const CRect& destination, const RGB_Color* palette) const;
    /// The painter's preview of a layer with a brush stroke over it: the
    /// cells of `region` (clipped to the map) coloured by their values,
    /// those inside `place` by their value plus the overlay's cell at
    /// (row − place.top, column − place.left), and that part of the picture
    /// stretched into `destination` with the half-tone mode.
    void drawSummaryImage(CDC* dc, const GreyscaleMap* overlay, const CRect& destination,
                          const CRect& place, const CRect& region, const RGB_Color* palette) const;

    /// Rows and columns, the values row by row, minimum and maximum.
    void write(opstream& os) const;
    /// Refuses sizes beyond the record; the range read is taken as it is.
    void read(ipstream& is);

private:
    void setRange(float minimum, float maximum);
    /// Stretches the part `source` of a picture into `destination`.
    static void stretchHalftone(CDC* dc, const PixelMap& picture, const CRect& source,
                                const CRect& destination);

    float m_min = 0;
    float m_max = 1;
    float m_range = 1;
    float m_scale = 255;
};
