/*
 * Gives a handler mix-in its default save, which puts the object of the handler it is combined
 * with at the stored place.
 */
#include "app/browsers/ODBObjectInPlaceEditor.h"

#include "app/editor/GEditorHandler.h"

const ::type_info ODBObjectInPlaceEditor::gTypeInfo_("ODBObjectInPlaceEditor");

ODBObjectInPlaceEditor::~ODBObjectInPlaceEditor() = default;

const ::type_info& ODBObjectInPlaceEditor::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* ODBObjectInPlaceEditor::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<ODBObjectInPlaceEditor*>(this) : nullptr;
}

bool ODBObjectInPlaceEditor::save_object()
{
    // A cross-cast: the mix-in and the handler are separate bases of one plug-in object.
    auto* handler = dynamic_cast<GEditorHandler*>(this);
    GObject* object = handler ? handler->get_object() : nullptr;
    return object && !m_location.is_empty() && m_location.put(object, false);
}
