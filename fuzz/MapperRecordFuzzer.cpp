// Fuzz target of the mapping and displacement records: the bytes are an
// object record (its CRC made right first, so that the reader sees the
// damaged content). A mapping modifier or shader, a UV modifier shader or
// a displacement shader read is written again and must read back, and from
// then on its record stays the same. Shaders take the unit factor of the
// stream around them, which a persistent base part inside a record (of a
// picture location, say) changes: every read starts from our own unit, as
// a project's reading starts from the project's.
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/extrude/ExtrudeShader.h"
#include "plugins/mappers/MappingModifier.h"
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The records carry no unit of their own: each input starts at 1.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (g_cast<MappingModifier>(object) || g_cast<MappingShader>(object) ||
        g_cast<UVModifierShader>(object) || g_cast<ExtrudeShader>(object))
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
