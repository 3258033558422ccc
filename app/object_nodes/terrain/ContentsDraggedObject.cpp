/*
 * Wraps a contents of an area so that a drag can ask for its name, class and pointer. The pointer
 * is only borrowed: nothing here frees it and copies share it, so the contents must outlive every
 * dragged object that refers to it.
 */
#include "app/object_nodes/terrain/ContentsDraggedObject.h"

#include "scene3d/areas/Contents.h"

const type_info ContentsDraggedObject::gTypeInfo_("ContentsDraggedObject");

ContentsDraggedObject::ContentsDraggedObject(Contents* contents) : m_contents(contents)
{
    if (contents)
        set_object_name(contents->get_name());
}

ContentsDraggedObject::ContentsDraggedObject(const ContentsDraggedObject& other)
    : DraggedObject(other), m_contents(other.m_contents)
{
}

ContentsDraggedObject& ContentsDraggedObject::operator=(const ContentsDraggedObject& other)
{
    if (this != &other)
    {
        DraggedObject::operator=(other);
        m_contents = other.m_contents;
    }
    return *this;
}

ContentsDraggedObject::~ContentsDraggedObject() = default;

void* ContentsDraggedObject::cast_to_(const type_info& type) const
{
    // Its own type is tested first, then the base's chain, so a mismatch here is not yet a
    // refusal.
    if (type == gTypeInfo_)
        return const_cast<ContentsDraggedObject*>(this);
    return DraggedObject::cast_to_(type);
}

const GMetaClass* ContentsDraggedObject::get_object_class_id()
{
    return m_contents ? m_contents->getMetaClass() : nullptr;
}

GObject* ContentsDraggedObject::get_pointer()
{
    return m_contents;
}
