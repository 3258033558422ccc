// The mix-in of editor handlers that save a library entry themselves: it
// keeps the place of the edited object, and the library object pages ask it
// to write the edited object back instead of putting the handler's object
// there.
#pragma once

#include "base/GObjectPlace.h"

class ODBObjectInPlaceEditor
{
public:
    ODBObjectInPlaceEditor() = default;
    explicit ODBObjectInPlaceEditor(const GObjectPlace& where) : m_location(where) {}
    ODBObjectInPlaceEditor(const ODBObjectInPlaceEditor& other) = default;
    ODBObjectInPlaceEditor& operator=(const ODBObjectInPlaceEditor& other) = default;
    virtual ~ODBObjectInPlaceEditor();

    const GObjectPlace& object_location() const { return m_location; }

    /// Puts the object of the handler that mixes this in into the place;
    /// false when the put fails or this is mixed into no handler.
    virtual bool save_object();

    static const ::type_info gTypeInfo_;
    virtual const ::type_info& getTypeInfo_() const;
    /// Knows only this mix-in.
    virtual void* cast_to_(const ::type_info& type) const;

protected:
    GObjectPlace& location() { return m_location; }

private:
    GObjectPlace m_location;
};
