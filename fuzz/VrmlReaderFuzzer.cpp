// Fuzz target of VRML 1.0 text through the node library's reader: a
// refused text is reported and releases what it made; an accepted graph is
// written, read again and written again to the same bytes.
#include "base/Check.h"
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
/// Reads one graph from the text; false when the text is refused.
bool ReadGraph(const std::string& text, QvNode*& root)
{
    std::istringstream in(text);
    QvTextInput input(in);
    root = nullptr;
    if (!QvLibrary::read(input, root))
        return false;
    if (root)
        root->ref();
    return true;
}

std::string Written(QvNode* root)
{
    std::ostringstream out;
    MRV_CHECK(writeVrml(out, root));
    return out.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ostringstream reports;
    QvLibrary::setErrorStream(&reports);
    QvLibrary::init();
    QvNode* root = nullptr;
    if (ReadGraph(std::string(reinterpret_cast<const char*>(data), size), root))
    {
        const std::string first = Written(root);
        QvNode* back = nullptr;
        MRV_CHECK(ReadGraph(first, back));
        MRV_CHECK(Written(back) == first);
        if (back)
            back->unref();
        if (root)
            root->unref();
    }
    // Every node is gone, whatever was refused on the way.
    MRV_CHECK(QvLibrary::finish());
    QvLibrary::setErrorStream(nullptr);
    return 0;
}
