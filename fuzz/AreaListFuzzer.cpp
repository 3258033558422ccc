// Area-list files: the bytes are read as a list the way the area editors
// read one. A list that is accepted holds only areas, outlines and contents,
// and what it writes reads back and writes the same bytes again.
#include "app/object_nodes/terrain/AreaListFile.h"
#include "base/Check.h"
#include "base/GObject.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "scene3d/areas/Area.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::string AreaListBytes(AreaCollection& areas)
{
    ompstream os;
    MRV_CHECK(arealist::Write(os, areas));
    return std::string(os.buffer(), size_t(os.length()));
}

AreaCollection* AreaListFrom(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return arealist::Read(is);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::ResealRecords(bytes);
    AreaCollection* read = AreaListFrom(std::string(bytes.begin(), bytes.end()));
    if (!read)
        return 0;
    const std::string written = AreaListBytes(*read);
    GStreamable::destroy(read);
    AreaCollection* back = AreaListFrom(written);
    MRV_CHECK(back);
    const std::string again = AreaListBytes(*back);
    GStreamable::destroy(back);
    MRV_CHECK(again == written);
    return 0;
}
