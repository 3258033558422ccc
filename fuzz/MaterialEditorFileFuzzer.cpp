// Material editor files: the bytes are read into a fresh document, as the
// editor reads a chosen or default file. A refused file leaves the live
// document as it was; an accepted one is written out, read back and written
// again, and both writings must agree.
#include "app/materials/MaterialEditorModel.h"
#include "base/Check.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
std::string Written(MaterialEditorObject& doc)
{
    ompstream os;
    doc.WriteFile(os);
    return std::string(os.buffer(), size_t(os.length()));
}

/// The document read from the bytes; null when they are refused.
GOwned<MaterialEditorObject> Read(const std::string& bytes)
{
    GOwned<MaterialEditorObject> doc(new MaterialEditorObject);
    try
    {
        impstream is(bytes.data(), long(bytes.size()));
        doc->ReadFile(is);
        return doc;
    }
    catch (const GLibraryException&)
    {
        return nullptr;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MaterialEditorObject* live = new MaterialEditorObject;
    static const std::string liveBytes = Written(*live);
    const auto read = Read(std::string(reinterpret_cast<const char*>(data), size));
    MRV_CHECK(Written(*live) == liveBytes);
    if (!read)
        return 0;
    const std::string once = Written(*read);
    const auto again = Read(once);
    MRV_CHECK(again);
    MRV_CHECK(Written(*again) == once);
    return 0;
}
