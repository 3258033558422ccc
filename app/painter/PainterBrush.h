// The landscape painter's brush: it turns a brush shape (a circle, square
// or rhombus with a soft edge, or a picture from the "BrushLib" folder)
// into a square stamp of floats, turned and sized, and stamps it into a
// layer in one of four actions. Stamp values are 0 for full effect and 1
// for none; a stroke's coverage map makes overlapping stamps saturate.
//
// `GPainterBrush` builds an n × n stamp (n = size · √2 with the size's parity; 0 is full effect, 1
// none) from its shape: fifteen built-in circles, squares and rhombi whose falloff is 1 from d = 1
// on, 0 inside the hardness and a quarter cosine between, or a picture of the "BrushLib" folder
// beside the program (regular files only, at most 4096 cells a side and 64 MB, stored never wider
// than tall; a file that fails is skipped). The size stays within 1..300. It stamps in four actions
// ("Drawing" towards a total height, "Elevation", "Digging", "Eraser" under stamp values below 0.9)
// along Bresenham segments, with a per-stroke coverage map that saturates; every action's cell loop
// runs without a branch, "Drawing" four cells of a row at a time.
#pragma once

#include "platform/mfc/afxgeometry.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class GFile;

/// What a brush stroke does to the layer.
enum class BrushAction : int32_t
{
    Drawing = 0,   ///< towards the brush colour as a total height
    Elevation = 1, ///< adds the colour at full strength
    Digging = 2,   ///< removes it
    Eraser = 3,    ///< clears the cells under the stamp
};

/// 1 at d ≥ 1, 0 at d < h, and a quarter cosine between: full strength
/// inside radius h, none from radius 1 on.
double BrushFalloff(double d, double h);

class AbstractBrushShape
{
public:
    AbstractBrushShape() = default;
    AbstractBrushShape(const AbstractBrushShape&) {}
    AbstractBrushShape& operator=(const AbstractBrushShape&) { return *this; }
    virtual ~AbstractBrushShape();

    virtual int getInitialSize() const { return 1; }
    virtual double getInitialRoundness() const { return 1.0; }
    virtual double getInitialHardness() const { return 1.0; }
    /// Writes the stamp of `size` (width, height) centred into the map the
    /// caller has sized; the base writes nothing.
    virtual void buildBrush(GreyscaleMap* map, double hardness, CSize size) const;
    virtual void drawBrushForUI(CDC* dc, CRect rect) const;
};

class ProceduralBrushShape : public AbstractBrushShape
{
public:
    explicit ProceduralBrushShape(int size = 10, double roundness = 1.0, double hardness = 0.0);

    int getInitialSize() const override { return m_size; }
    double getInitialRoundness() const override { return m_roundness; }
    double getInitialHardness() const override { return m_hardness; }
    /// Every cell 1, then the block of `size` centred in the map takes the
    /// shape's value at each cell centre in −1..1.
    void buildBrush(GreyscaleMap* map, double hardness, CSize size) const override;
    void drawBrushForUI(CDC* dc, CRect rect) const override;
    /// The stamp value at the normalised point (x, y).
    virtual float planeTransform(double& x, double& y, double& hardness) const = 0;

private:
    int32_t m_size;
    double m_roundness;
    double m_hardness;
};

/// Distance sqrt(x² + y²).
class CircleBrushPlaneShape : public ProceduralBrushShape
{
public:
    using ProceduralBrushShape::ProceduralBrushShape;
    float planeTransform(double& x, double& y, double& hardness) const override;
};

/// Distance max(|x|, |y|).
class RectBrushPlaneShape : public ProceduralBrushShape
{
public:
    using ProceduralBrushShape::ProceduralBrushShape;
    float planeTransform(double& x, double& y, double& hardness) const override;
};

/// Distance |x| + |y|.
class RhombusBrushPlaneShape : public ProceduralBrushShape
{
public:
    using ProceduralBrushShape::ProceduralBrushShape;
    float planeTransform(double& x, double& y, double& hardness) const override;
};

/// A picture as a shape, stored never wider than tall.
class BitmapBrushShape : public AbstractBrushShape
{
public:
    /// A picture wider or taller than this many cells is refused.
    static constexpr int kMaxSide = 4096;
    /// A file longer than this many bytes is refused unread.
    static constexpr uintmax_t kMaxFileBytes = uintmax_t(64) << 20;

    BitmapBrushShape();
    int getInitialSize() const override { return int(m_picture.getRows()); }
    double getInitialRoundness() const override;
    double getInitialHardness() const override { return 1.0; }
    void buildBrush(GreyscaleMap* map, double hardness, CSize size) const override;
    void drawBrushForUI(CDC* dc, CRect rect) const override;
    /// Reads the picture; false, with the shape unchanged, for a file that
    /// is missing, too long, too large a picture or unreadable.
    bool loadBitmap(const GFile& file);
    const GreyscaleMap& getPicture() const { return m_picture; }

private:
    GreyscaleMap m_picture;
};

class GPainterBrush
{
public:
    /// The brush size stays within these.
    static constexpr int32_t kMinSize = 1;
    static constexpr int32_t kMaxSize = 300;
    /// Stamp values below this count as under the brush (eraser, outline).
    static constexpr float kInsideStamp = 0.9f;

    /// Hardness 0.5, roundness 1, unturned, colour 0, size 10, "Elevation",
    /// no shape yet.
    GPainterBrush();
    ~GPainterBrush();
    GPainterBrush(const GPainterBrush&) = delete;
    GPainterBrush& operator=(const GPainterBrush&) = delete;

    /// The shapes (the fifteen built-in ones and the "BrushLib" pictures),
    /// then the stamp.
    void Init();
    /// The built-in shapes, then one for each picture of `folder` (none
    /// when it is empty); the first becomes current.
    void collect_shapes(const char* folder);
    void collect_shapes();
    const std::vector<std::unique_ptr<AbstractBrushShape>>& getBrushCollection() const
    {
        return m_shapes;
    }
    AbstractBrushShape* getBrushShape() const { return m_shape; }
    /// Takes the shape's size, hardness and roundness, unturned.
    void setBrushShape(AbstractBrushShape* shape);
    /// Adds a shape the brush then owns (a picture loaded by the user).
    AbstractBrushShape* addBrushShape(std::unique_ptr<AbstractBrushShape> shape);

    double getHardness() const { return m_hardness; }
    void setHardness(double v);
    double getRoundness() const { return m_roundness; }
    void setRoundness(double v);
    /// A fraction of a turn offset by one half: 0.5 leaves the stamp unturned.
    double getRotation() const { return m_rotation; }
    void setRotation(double v);
    float getColor() const { return m_color; }
    void setColor(float v) { m_color = v; }
    int32_t getSize() const { return m_size; }
    /// Held within kMinSize..kMaxSize.
    void setSize(int32_t v);
    BrushAction getAction() const { return m_action; }
    void setAction(BrushAction a) { m_action = a; }
    bool isBuilt() const { return m_built; }
    /// The stamp's side in cells.
    int getRealSize() const { return int(m_stamp.getCols()); }
    const GreyscaleMap& getStamp() const { return m_stamp; }

    /// One stamp centred at `point` (target cells); target cell (x, y) lies
    /// over base cell (x + offset.x, y + offset.y).
    void draw(GreyscaleMap* target, GreyscaleMap* coverage, const CPoint* point,
              const GreyscaleMap* base, CPoint offset);
    /// Stamps from `from` to `to`, both included, the colour running from
    /// fromColour at the end with the smaller x to toColour.
    void draw(GreyscaleMap* target, GreyscaleMap* coverage, const CPoint* from, const CPoint* to,
              const GreyscaleMap* base, CPoint offset, float fromColour, float toColour);
    /// A stamp at the first point, then a segment to each next one.
    void draw(GreyscaleMap* target, GreyscaleMap* coverage, const std::vector<CPoint>& points,
              const GreyscaleMap* base, CPoint offset);
    /// The outline of the cells under the brush, scaled into `rect`.
    void drawBrushCursor(CDC* dc, CRect rect) const;
    void drawBrushForUI(CDC* dc, CRect rect) const;

protected:
    void rebuildBrush();

private:
    double m_hardness = 0.5;
    double m_roundness = 1.0;
    double m_rotation = 0.5;
    float m_color = 0;
    int32_t m_size = 10;
    BrushAction m_action = BrushAction::Elevation;
    bool m_built = false;
    GreyscaleMap m_shapeMap;
    GreyscaleMap m_stamp;
    AbstractBrushShape* m_shape = nullptr;
    std::vector<std::unique_ptr<AbstractBrushShape>> m_shapes;
};
