// A depth buffer with a pyramid of coarser levels above its pixels: every
// cell of level i holds the farthest (largest) depth of the up to 2^i x 2^i
// pixels under it. It answers whether every pixel of a rectangle is already
// nearer than a depth with a few lookups along the rectangle's border.
//
// The levels follow every depth change: the drawing operations of Z_Buffer
// write depths through the virtual SetDepth and fill through FillDepth,
// which this class overrides. Levels are never stored; reading rebuilds
// them from the depths.
#pragma once

#include "render/Z_Buffer.h"

#include <memory>
#include <vector>

class Pyramidal_Z_Buffer : public Z_Buffer
{
public:
    /// A cleared buffer of that size with its pyramid.
    explicit Pyramidal_Z_Buffer(long width = 0, long height = 0,
                                AbstractImage::MapFormat format = RGB);
    /// The picture and depths of a depth buffer, with a pyramid built from
    /// them.
    explicit Pyramidal_Z_Buffer(const Z_Buffer& other);
    /// A pyramid of its own, never shared.
    Pyramidal_Z_Buffer(const Pyramidal_Z_Buffer& other);
    Pyramidal_Z_Buffer& operator=(const Pyramidal_Z_Buffer& other);
    /// Assigns as Z_Buffer does; the levels are rebuilt when the size
    /// changed and refiltered always.
    Pyramidal_Z_Buffer& operator=(const Z_Buffer& other);
    ~Pyramidal_Z_Buffer() override;

    /// The base's resize, then the levels are rebuilt (also at the same
    /// size).
    void resize(long width, long height) override;
    /// Keeps the ancestors of the pixel current; nothing outside.
    void SetDepth(long x, long y, float depth) override;
    void FillDepth(float depth) override;

    GStreamable* clone() const override;
    GStreamable* clone(bool deep) const override;
    /// 4, the pyramidal depth buffer in the buffer-format numbering.
    int get_buffer_format() const override;
    /// A byte 0, then the depth buffer's stream form.
    void write(opstream& os) override;
    /// One ignored byte, the depth buffer's stream form, then the levels
    /// rebuilt.
    void read(ipstream& is) override;
    /// The depth buffer's packed form; the levels are rebuilt after it.
    long Unpack(char* in);
    long Unpack(const char* in, long available);

    /// The number of levels, the pixels included; 0 without a pyramid.
    long get_n_levels() const { return m_nLevels; }
    bool check_level(int level) const { return m_nLevels > 0 && level >= 0 && level < m_nLevels; }
    /// A cell's depth; the caller checks the level and keeps the cell inside.
    float depth_at_level(int level, int x, int y) const { return levelMatrix(level)[x][y]; }
    /// The cells of a level that a pixel rectangle touches.
    static GRect filter_to_level(int level, const GRect& rect);
    /// The level count for a buffer of that size.
    static int get_optimal_level_for(int width, int height);
    /// True when every pixel of the rectangle inside the buffer holds a depth
    /// strictly nearer than `depth` (a rectangle with no pixel inside: true).
    bool clipped_by_depth(const GRect& rect, float depth) const;

    /// The pyramid stops at the first level whose longer side is at most
    /// this (default 1).
    static int GetBufferMinSideLength();
    static void SetBufferMinSideLength(int length);
    /// The depth test starts where the rectangle's longer side, halved, is
    /// at most this (default 3).
    static int GetRectMinSideLength();
    static void SetRectMinSideLength(int length);

    G_DECLARE_META()

protected:
    void build_pyramid();
    void allocate_pyramid();
    void free_pyramid();
    /// Every level from the one below, bottom up.
    void update_filtration();
    /// After one pixel changed from old_depth to new_depth.
    void update_filtration_at(long x, long y, float old_depth, float new_depth);
    int get_optimal_start_level(const GRect& rect) const;
    bool clipped_by_depth_recursive(const GRect& rect, int x, int y, float depth, int level) const;

private:
    /// Made by name: a 0 x 0 buffer without a pyramid, which read builds.
    static GRTTIObject* BuildByName();

    FMatrix& levelMatrix(int level)
    {
        return level == 0 ? static_cast<FMatrix&>(*this) : *m_levels[size_t(level) - 1];
    }
    const FMatrix& levelMatrix(int level) const
    {
        return level == 0 ? static_cast<const FMatrix&>(*this) : *m_levels[size_t(level) - 1];
    }
    /// The largest existing child of cell (x, y) of `level` (>= 1).
    float largestChild(int level, long x, long y) const;
    void fill_pyramid(float depth);

    long m_nLevels = 0;
    /// Levels 1 and up; level 0 is the buffer's own depth matrix.
    std::vector<std::unique_ptr<FMatrix>> m_levels;
};
