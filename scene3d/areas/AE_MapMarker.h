// AE_MapMarker: flags positions on an area map with small crosses drawn in
// exclusive-or, so that drawing them again restores the map.
#pragma once

#include "base/Geometry.h"
#include "image/Colors.h"

#include <vector>

class PixelMap;

class AE_MapMarker
{
public:
    /// Sees the map through the behaviour's field, so always the current one.
    explicit AE_MapMarker(PixelMap* const* map) : m_map(map) {}

    /// With a map: the new positions replace the old ones and are drawn.
    void mark_map(std::vector<GPoint> positions);
    /// Erases the drawn markers, keeps the new positions and the map
    /// colours under them.
    void set_pos_collection(std::vector<GPoint> positions);
    /// Both draw the markers in exclusive-or: the one erases what the other
    /// drew.
    void restore_map();
    void change_map();
    /// The cross at (x, y): the point, its four diagonal neighbours and
    /// arms of four pixels each way.
    void draw_node(int x, int y, const RGB_Color& color);

    const std::vector<GPoint>& positions() const { return m_positions; }
    const std::vector<RGB_Color>& saved_colors() const { return m_saved; }

    /// The colour of the markers.
    static const RGB_Color MarkerColor;

private:
    void draw_all();

    PixelMap* const* m_map;
    std::vector<GPoint> m_positions;
    std::vector<RGB_Color> m_saved;
};
