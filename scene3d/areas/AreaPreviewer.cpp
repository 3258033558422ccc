/*
 * Answers whether one contents applies at a chart point, and streams the links it needs for that.
 * link_with sets the outline and the contents, and given a collection also a selector;
 * point_visible then judges by whichever of these fits the contents. The surface and the contents
 * are only watched through GPointers and may vanish, while the selector is owned and destroyed
 * here.
 */
#include "scene3d/areas/AreaPreviewer.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/areas/TextureDomainSelector.h"
#include "scene3d/module/Scene3DMeta.h"

#include <memory>
#include <vector>

G3D_IMPLEMENT_ANIMATABLE_META(AreaPreviewer, G3D_Object, &::G3DStreamBuilder<AreaPreviewer>)

namespace
{
const uint8_t kAreaPreviewerVersion = 5;
// Bytes of one point of the old point list: two 16-bit words.
const uint64_t kOldPointBytes = 4;

struct AreaPreviewerDestroyer
{
    void operator()(GStreamable* s) const { GStreamable::destroy(s); }
};
} // namespace

AreaPreviewer::AreaPreviewer(RenderableObject* object, AreaCollection* areas, Polyangle* region,
                             Contents* contents)
    : m_object(object)
{
    link_with(areas, region, contents);
}

AreaPreviewer::AreaPreviewer(RenderableObject* object, Polyangle* region, Contents* contents)
    : m_object(object)
{
    link_with(region, contents);
}

AreaPreviewer::AreaPreviewer(StreamableInit init) : G3D_Object(init) {}

AreaPreviewer::~AreaPreviewer()
{
    GStreamable::destroy(m_selector);
}

// Leaves the selector as it is; only the overload with a collection replaces it.
void AreaPreviewer::link_with(Polyangle* region, Contents* contents)
{
    if (region)
        m_points.re_set(region);
    else
        m_points = PointArray();
    m_contents = contents;
}

void AreaPreviewer::link_with(AreaCollection* areas, Polyangle* region, Contents* contents)
{
    link_with(region, contents);
    GStreamable::destroy(m_selector);
    m_selector = new TextureDomainSelector(areas);
}

RenderableObject* AreaPreviewer::get_object() const
{
    // The cast is unchecked: it holds because the constructors and read put nothing but a
    // RenderableObject into m_object.
    return static_cast<RenderableObject*>(m_object.get());
}

Contents* AreaPreviewer::get_contents() const
{
    return static_cast<Contents*>(m_contents.get());
}

bool AreaPreviewer::point_visible(float u, float v, const Vector3D& position,
                                  const Vector3D& normal)
{
    Contents* contents = get_contents();
    if (!contents)
        return false;
    // Where textures overlap only one wins, so being inside the outline is not enough. Winners are
    // compared by address, so the contents must be the very object in the collection, not an equal
    // copy.
    if (m_selector && g_cast<TextureContents>(contents))
        return m_selector->select_contents(u, v, position, normal) == contents;
    // Other contents, and textures when there is no selector, are judged alone; exist_at is not
    // asked outside the outline.
    return m_points.contains(u, v) && contents->exist_at(u, v, position, normal) != 0;
}

GBox AreaPreviewer::bounding_box()
{
    RenderableObject* object = get_object();
    return object ? object->bounding_box() : GBox();
}

void AreaPreviewer::write(opstream& os)
{
    os.writeByte(kAreaPreviewerVersion);
    G3D_Object::write(os);
    os.writePointer(get_object());
    os << m_points;
    os.writePointer(get_contents());
    os.writeStreamablePointer(m_selector, true);
}

void AreaPreviewer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kAreaPreviewerVersion)
        throw OldVersionOfClass_Exception(version, "AreaPreviewer");
    G3D_Object::read(is);
    auto* object = is.readPointer<RenderableObject>();
    PointArray points;
    if (version > 3)
        is >> points;
    else
    {
        const uint32_t n = is.readDWord();
        is.check();
        // Checked before the array is sized by a number from the stream: 1000 points need 4000
        // bytes.
        is.checkCount(n, kOldPointBytes);
        points.re_set(int(n));
        for (uint32_t i = 0; i < n; ++i)
            points[int(i)].read_old(is);
        // The points were filled in one by one, so the bounding rectangle is worked out once they
        // are all there.
        points.set_bounding_rect();
    }
    auto* contents = is.readPointer<Contents>();
    // Version 1 has two more words here; they are read and dropped to keep the stream in step.
    if (version == 1)
    {
        is.readWord();
        is.readWord();
    }
    std::unique_ptr<TextureDomainSelector, AreaPreviewerDestroyer> selector;
    // Versions 1 and 2 stored no selector, so texture contents from them are judged by the
    // outline.
    if (version > 2)
        selector.reset(is.readOwnedPointer<TextureDomainSelector>());
    is.check();
    // Members are assigned only after the last check, and the old selector is destroyed just
    // before its successor takes over.
    m_object = object;
    m_points = points;
    m_contents = contents;
    GStreamable::destroy(m_selector);
    m_selector = selector.release();
}
