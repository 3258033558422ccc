// Depth-buffer streams: the stream form and the packed form of the depth
// buffer and of the pyramidal depth buffer, chosen by the first byte. What
// is accepted is written out again.
#include "base/GException.h"
#include "base/pstream.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int form = data[0] & 3;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const long length = long(size - 1);
    std::unique_ptr<Z_Buffer> z(form & 1 ? new Pyramidal_Z_Buffer : new Z_Buffer);
    try
    {
        if (form & 2)
        {
            if (z->Unpack(rest, length) == 0)
                return 0;
        }
        else
        {
            impstream is(rest, length);
            z->read(is);
        }
    }
    catch (const GException&)
    {
        return 0;
    }
    try
    {
        // An empty picture cannot be written; that is said with an exception.
        ompstream os;
        z->write(os);
    }
    catch (const GException&)
    {
    }
    return 0;
}
