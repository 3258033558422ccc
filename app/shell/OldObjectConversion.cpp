#include "app/shell/OldObjectConversion.h"

#include "base/GRTTIObject.h"

void OldObjectConversion::prepare_to_loading(ObjectDatabase&, const GResourceFullName&) {}

GStreamable* OldObjectConversion::convert_loaded_object(GStreamable* object, ObjectDatabase&,
                                                        const GResourceFullName&)
{
    return object;
}

namespace
{
/// The object database keeps the conversion for the rest of the run.
GModuleCtor g_registerConversion([] { ObjectDatabase::AddConversion(new OldObjectConversion); });
} // namespace
