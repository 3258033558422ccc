// Fuzz target of the scattering plug-in's records. The first byte chooses:
// 0, an object record (its CRC made right first, so that the reader sees
// the damaged content): a fractalizer or a contents with a placement part
// read is written again and must read back, and from then on its record
// stays the same; 1 and 2, the bare record of a line array or of a
// clusters part, which is refused or read whole, and then written and read
// back the same at a unit scale of 1.
#include "base/Check.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Scatterer/AreaFractalizer.h"
#include "plugins/Scatterer/PlacedContents.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
bool ScattererRecordOfOurs(GStreamable* object)
{
    return g_cast<AreaFractalizer>(object) || g_cast<Scatterer>(object) ||
           g_cast<ScatteredObjectsClusters>(object);
}

/// A bare part read from the bytes; when read, its record reads back to
/// the same record.
template <class Part> void ScattererPartRoundTrip(const uint8_t* data, size_t size)
{
    // Object records read before set the unit scale: lengths read back
    // unscaled only at a scale of 1.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    Part part;
    try
    {
        impstream is(data, long(size));
        part.load(is);
    }
    catch (const InvalidPStream_Exception&)
    {
        return;
    }
    ompstream os;
    part.save(os);
    Part back;
    impstream again(os.buffer(), os.length());
    back.load(again);
    ompstream second;
    back.save(second);
    MRV_CHECK_EQ(second.length(), os.length());
    MRV_CHECK(std::string(second.buffer(), size_t(second.length())) ==
              std::string(os.buffer(), size_t(os.length())));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0])
    {
    case 1:
        ScattererPartRoundTrip<Scatterer>(data + 1, size - 1);
        return 0;
    case 2:
        ScattererPartRoundTrip<ScatteredObjectsClusters>(data + 1, size - 1);
        return 0;
    default:
        break;
    }
    GStreamable* object = fuzz::ReadResealedObject(data + 1, size - 1);
    if (!object)
        return 0;
    if (ScattererRecordOfOurs(object))
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
