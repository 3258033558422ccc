// LandscapePictureProfileNew: the painted height layer of a terrain. A
// greyscale map lies on a canvas that stands for the whole terrain (canvas
// rows run against the terrain's v); applied after the solution, it adds
// the map's values to the heights under it and keeps the heights from
// before, so that an edited layer is applied afresh rather than on top.
//
// `LandscapePictureProfileNew` is the painted layer, a post-process mesh modifier: its map lies on
// a canvas (512 × 512 by default) standing for the whole terrain, canvas rows running against v;
// applying keeps the heights first, so `reapply` starts afresh after an edit; a canvas of no area
// is refused on reading.
#pragma once

#include "base/Geometry.h"
#include "math/FMatrix.h"
#include "scene3d/terrain/GreyscaleMap.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

class LandscapePictureProfileNew : public MeshModifierBehaviour
{
public:
    /// Canvas 512 × 512, a 512 × 512 map of zeros at (0, 0), range 0 to 100.
    LandscapePictureProfileNew();
    /// The behaviour part, canvas, position, map, saved heights and flag.
    LandscapePictureProfileNew(const LandscapePictureProfileNew& other);
    ~LandscapePictureProfileNew() override;

    /// Keeps the terrain's heights, then adds the map's value to every
    /// node under it; nothing without a terrain owner.
    void apply() override;
    /// Puts the kept heights back and applies again.
    void reapply();
    /// The heights from before the last application (applying first when
    /// none are kept).
    const FMatrix& getSavedHeights();

    /// (x, y, map columns, map rows) on the canvas.
    GRect getPosition() const;
    /// Clipped to the canvas; the map is resampled to the new size.
    void setPosition(GRect r);
    /// The position scaled from the canvas to `size`.
    GRect getRelativePosition(GPoint size) const;
    GPoint getResolution() const { return GPoint(m_width, m_height); }
    /// Scales the position and the map with the canvas.
    void setResolution(GPoint p);

    void setHeightsRange(float minimum, float maximum, bool rescale)
    {
        m_map.setColorRange(minimum, maximum, rescale);
    }
    float getMinHeight() const { return m_map.getMinColor(); }
    float getMaxHeight() const { return m_map.getMaxColor(); }
    GreyscaleMap& getGreyscaleMap() { return m_map; }
    /// The map's grey level at a canvas point.
    float pickColor(int x, int y) const { return float(m_map.pickColor(x - m_x, y - m_y)); }

    bool saveImage(const GFile& file, const RGB_Color* palette) const
    {
        return m_map.saveImage(file, palette);
    }
    bool loadImage(const GFile& file, bool keepSize) { return m_map.loadImage(file, keepSize); }
    void resizeImage(int columns, int rows) { m_map.resizeImage(columns, rows); }
    void drawImage(GreyscaleMap* target, const CRect& r) const { m_map.drawImage(target, r); }

    /// The layer state alone (canvas, position, map with its range, saved
    /// heights and their flag) taken from another layer, or exchanged with
    /// it; nothing of the behaviour part changes and nothing is resampled.
    void copyLayerState(const LandscapePictureProfileNew& from);
    void swapLayerState(LandscapePictureProfileNew& other);
    const FMatrix& savedHeights() const { return m_savedHeights; }
    bool hasSavedHeights() const { return m_heightsSaved; }

    /// Byte 0, the behaviour part, canvas width and height, position, map.
    void write(opstream& os) override;
    /// Refuses a canvas without area or beyond the largest terrain.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Stores the value and marks the layer changed when it differs.
    void setDoubleParameter(double& field, double value);

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_x = 0;
    int32_t m_y = 0;
    GreyscaleMap m_map;
    FMatrix m_savedHeights;
    bool m_heightsSaved = false;
};
