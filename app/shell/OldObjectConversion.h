// The conversion of scene objects that the first version of the product
// wrote into object libraries. No converter library is ever loaded: every
// object stays as it was read.
//
// `OldObjectConversion` is registered with `ObjectDatabase::AddConversion` and leaves every object
// as read: no converter library is ever loaded.
#pragma once

#include "gui/objectdb/ObjectDatabase.h"

class OldObjectConversion : public ObjectDatabase::ConversionObject
{
public:
    void prepare_to_loading(ObjectDatabase& database, const GResourceFullName& name) override;
    /// The object as it was read.
    GStreamable* convert_loaded_object(GStreamable* object, ObjectDatabase& database,
                                       const GResourceFullName& name) override;
};
