/*
 * Makes the add-point cursor of a line and copies and streams the creator's two references, the
 * mesh and the line. Both are kept as general object pointers and cast when used, so this code
 * needs no mesh class.
 */
#include "scene3d/lines/LinePointCreator.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_META(LinePointCreator, GStreamable, &g_h3DModule)

namespace
{
G3D_Object* AsObject(const GPointer& p)
{
    return static_cast<G3D_Object*>(p.get());
}
} // namespace

LinePointCreator::LinePointCreator(const LinePointCreator& other)
    : GStreamable(other), m_mesh(other.m_mesh), m_line(other.m_line)
{
}

LinePointCreator& LinePointCreator::operator=(const LinePointCreator& other)
{
    m_mesh = other.m_mesh;
    m_line = other.m_line;
    return *this;
}

LinePointCreator::~LinePointCreator() = default;

Abstract_BrokenLine3D* LinePointCreator::get_line() const
{
    // The checked cast runs on each call, so the result follows the current state of the weak
    // pointer.
    return g_cast<Abstract_BrokenLine3D>(AsObject(m_line));
}

PointCursor* LinePointCreator::create(const Vector3D& position, long index, unsigned count,
                                      Vector3D* anchors)
{
    return new AddPointCursor(position, index, count, anchors);
}

void LinePointCreator::write(opstream& os)
{
    os.writeByte(1);
    os.writeStreamablePointer(AsObject(m_mesh), false);
    os.writeStreamablePointer(AsObject(m_line), false);
}

void LinePointCreator::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    // A newer version is refused before a pointer is read, which leaves both references as they
    // were.
    if (version > 1)
        throw OldVersionOfClass_Exception(version, "LinePointCreator");
    m_mesh = static_cast<G3D_Object*>(is.readPointer<RenderableObject>());
    // A version 0 record carries no line, so the old one is cleared first; otherwise the creator
    // would keep a line from before the read.
    m_line = nullptr;
    if (version != 0)
        m_line = is.readPointer<G3D_Object>();
    is.check();
}
