// A contents of an area in a drag: the dragged object is the contents
// itself (not owned); a copy of the dragged object refers to the same
// contents.
#pragma once

#include "gui/responders/GMover.h"
#include "scene3d/module/Forward.h"

class ContentsDraggedObject : public DraggedObject
{
public:
    explicit ContentsDraggedObject(Contents* contents = nullptr);
    ContentsDraggedObject(const ContentsDraggedObject& other);
    ContentsDraggedObject& operator=(const ContentsDraggedObject& other);
    ~ContentsDraggedObject() override;

    Contents* get_contents() const { return m_contents; }
    /// The contents' class; null without contents.
    const GMetaClass* get_object_class_id() override;

    static const type_info gTypeInfo_;
    const type_info& getTypeInfo_() const override { return gTypeInfo_; }
    void* cast_to_(const type_info& type) const override;

protected:
    GObject* get_pointer() override;

private:
    Contents* m_contents;
};
