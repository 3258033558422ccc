// Object records: the CRC that ends the record is made right first, so that
// the parser, the class registry and every persistent class linked in
// (base, math, image, animation, render) see the damaged content.
#include "fuzz/FuzzSupport.h"

#include "base/GException.h"
#include "base/GObject.h"
#include "base/pstream.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::ResealRecords(bytes);
    impstream is(bytes.data(), long(bytes.size()));
    try
    {
        // The object of an outermost record (and what it owns) is the reader's.
        std::unique_ptr<GStreamable> object(is.readPointer());
    }
    catch (const GException&)
    {
    }
    return 0;
}
