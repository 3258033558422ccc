/*
 * Draws and erases markers with the same exclusive-or pass, so what shows on the map depends on
 * the order of calls: a second pass over unchanged positions undoes the first. mark_map erases the
 * old crosses, stores the new positions and draws them.
 */
#include "scene3d/areas/AE_MapMarker.h"

#include "image/PixelMap.h"

#include <algorithm>

namespace
{
// The length of each arm of a marker's cross, in pixels.
const int kArm = 4;
} // namespace

const RGB_Color AE_MapMarker::MarkerColor(0, 128, 128);

void AE_MapMarker::mark_map(std::vector<GPoint> positions)
{
    if (!*m_map)
        return;
    set_pos_collection(std::move(positions));
    change_map();
}

void AE_MapMarker::set_pos_collection(std::vector<GPoint> positions)
{
    // Erasing needs the old positions, and it comes before the colours are read, or marker pixels
    // would be saved as map colours.
    restore_map();
    m_positions = std::move(positions);
    m_saved.clear();
    // A position off the map saves black, so both lists keep matching indices.
    if (PixelMap* map = *m_map)
        for (const GPoint& p : m_positions)
            m_saved.push_back(p.x >= 0 && p.y >= 0 && p.x < map->get_width() &&
                                      p.y < map->get_height()
                                  ? map->get_pixel(p.x, p.y)
                                  : RGB_Color(0, 0, 0));
}

void AE_MapMarker::restore_map()
{
    draw_all();
}

void AE_MapMarker::change_map()
{
    draw_all();
}

void AE_MapMarker::draw_all()
{
    if (!*m_map)
        return;
    const size_t n = std::min(m_positions.size(), m_saved.size());
    for (size_t i = 0; i < n; ++i)
        draw_node(m_positions[i].x, m_positions[i].y, MarkerColor);
}

void AE_MapMarker::draw_node(int x, int y, const RGB_Color& color)
{
    PixelMap* map = *m_map;
    if (!map)
        return;
    // The cross touches 21 different pixels; one drawn twice would cancel itself.
    map->xor_pixel(x, y, color);
    for (int d : {-1, 1})
    {
        map->xor_pixel(x + d, y - 1, color);
        map->xor_pixel(x + d, y + 1, color);
    }
    for (int k = 1; k <= kArm; ++k)
    {
        map->xor_pixel(x - k, y, color);
        map->xor_pixel(x + k, y, color);
        map->xor_pixel(x, y - k, color);
        map->xor_pixel(x, y + k, color);
    }
}
