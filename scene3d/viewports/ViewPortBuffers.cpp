/*
 * Keeps one owner for each picture, even when the buffer and the save buffer are the same; a flag
 * then stands in for the second pointer.
 */
#include "scene3d/viewports/ViewPortBuffers.h"

#include "base/GObjectPlace.h"
#include "image/PixelMap.h"

void ViewPortBuffers::Destroy::operator()(PixelMap* picture) const
{
    GStreamable::destroy(picture);
}

ViewPortBuffers::ViewPortBuffers() : m_backgroundPlace(std::make_unique<GObjectPlace>()) {}

ViewPortBuffers::~ViewPortBuffers() = default;

PixelMap* ViewPortBuffers::picture() const
{
    PixelMap* save = save_buffer();
    return save ? save : buffer();
}

void ViewPortBuffers::set_buffer(PixelMap* buffer)
{
    m_saveIsBuffer = false;
    // Released first, or the reset below would destroy the picture about to become the buffer.
    if (buffer && buffer == m_save.get())
        m_save.release(); // it becomes the buffer
    m_save.reset();
    if (buffer != m_buffer.get())
        m_buffer.reset(buffer);
}

void ViewPortBuffers::set_save_buffer(PixelMap* picture)
{
    if (picture && picture == save_buffer())
        return;
    m_save.reset();
    // The flag keeps m_save from owning, and later destroying, the buffer a second time.
    m_saveIsBuffer = picture && picture == m_buffer.get();
    if (!m_saveIsBuffer)
        m_save.reset(picture);
}

void ViewPortBuffers::set_background_map(PixelMap* map)
{
    if (map != m_backgroundMap.get())
        m_backgroundMap.reset(map);
}
