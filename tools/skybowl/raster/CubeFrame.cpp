/*
 * Deletes or keeps a frame's faces by owns_faces, and checks them before CubeRasteriser::render
 * draws.
 */
#include "tools/skybowl/raster/CubeFrame.h"

#include "image/PixelMap.h"

CubeFrame::~CubeFrame()
{
    if (owns_faces)
        for (PixelMap* face : faces)
            delete face;
}

void CubeFrame::set_face(int face, PixelMap* map)
{
    // Setting the same map again must not delete it; the slot would dangle.
    if (owns_faces && faces[face] != map)
        delete faces[face];
    faces[face] = map;
}

bool CubeFrame::is_complete() const
{
    // Width 1 would give the rasteriser c = 0, s = -1.
    if (!faces[0] || faces[0]->get_width() < 2)
        return false;
    const int width = faces[0]->get_width();
    for (const PixelMap* face : faces)
        if (!face || !face->has_pixels() || face->get_format() != AbstractImage::RGBAlpha ||
            face->get_width() != width || face->get_height() != width)
            return false;
    return true;
}
