// The pictures a view port owns: the buffer its renderer fills and its
// type, the finished picture when it differs from the buffer (the save
// buffer), and the background map with the place it was loaded from.
#pragma once

#include <memory>

class GObjectPlace;
class PixelMap;

class ViewPortBuffers
{
public:
    /// The buffer the renderer fills: a plain picture, a depth buffer, a
    /// pyramidal depth buffer or an A-buffer; any other value, none.
    enum BufferType
    {
        BT_PixelMap = 0,
        BT_ZBuffer,
        BT_PyramidalZBuffer,
        BT_ABuffer,
        BT_None
    };

    ViewPortBuffers();
    ~ViewPortBuffers();
    ViewPortBuffers(const ViewPortBuffers&) = delete;
    ViewPortBuffers& operator=(const ViewPortBuffers&) = delete;

    BufferType type() const { return m_type; }
    void type(BufferType type) { m_type = type; }
    PixelMap* buffer() const { return m_buffer.get(); }
    /// The save buffer; it may be the buffer itself.
    PixelMap* save_buffer() const { return m_saveIsBuffer ? m_buffer.get() : m_save.get(); }
    /// The save buffer when there is one, else the buffer.
    PixelMap* picture() const;
    /// Takes the buffer; the old one and the save buffer are destroyed (a
    /// save buffer given as the new buffer is kept as that).
    void set_buffer(PixelMap* buffer);
    /// Takes the save buffer; the old one is destroyed unless it is the buffer.
    void set_save_buffer(PixelMap* picture);

    PixelMap* background_map() const { return m_backgroundMap.get(); }
    /// Takes the map; the old one is destroyed.
    void set_background_map(PixelMap* map);
    const GObjectPlace& background_place() const { return *m_backgroundPlace; }
    GObjectPlace& background_place() { return *m_backgroundPlace; }

private:
    struct Destroy
    {
        void operator()(PixelMap* picture) const;
    };
    typedef std::unique_ptr<PixelMap, Destroy> Picture;

    // Declared so that the save buffer goes before the buffer, and both
    // before the background map.
    std::unique_ptr<GObjectPlace> m_backgroundPlace;
    Picture m_backgroundMap;
    Picture m_buffer;
    Picture m_save; // a picture of its own: null when none or the buffer
    bool m_saveIsBuffer = false;
    BufferType m_type = BT_PixelMap;
};
