// A stored view-port layout of a project: the bytes are read as the
// records of the scene window's layouts, one after another. A record that
// is accepted holds sizes within 0 to 1 and kinds a layout knows, and is
// written out and read back to the same slots; a refused one leaves the
// layout as it was.
#include "app/viewports/SplitterLayout.h"
#include "base/Check.h"
#include "base/pstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{
class Layout : public SplitterLayout
{
public:
    Layout()
        : SplitterLayout("Quad", "C22 W0 W1 W2 W3", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,0.5", nullptr)
    {
    }
    std::string Slots()
    {
        std::string bytes;
        for (int i = 0; i < kSlots; ++i)
            bytes.append(reinterpret_cast<const char*>(&getWinInfo(i)), sizeof(LayoutWindowInfo));
        return bytes;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    impstream is(data, long(size));
    for (int record = 0; record < 14; ++record)
    {
        Layout layout;
        const std::string before = layout.Slots();
        try
        {
            layout.load(is);
        }
        catch (const std::exception&)
        {
            MRV_CHECK(layout.Slots() == before);
            return 0;
        }
        for (int i = 0; i < SplitterLayout::kSlots; ++i)
        {
            const LayoutWindowInfo& w = layout.getWinInfo(i);
            MRV_CHECK_GE(w.width, 0);
            MRV_CHECK_LE(w.width, 1);
            MRV_CHECK_GE(w.height, 0);
            MRV_CHECK_LE(w.height, 1);
            MRV_CHECK(SplitterLayout::KnownKind(w.kind));
        }
        ompstream os;
        layout.save(os);
        Layout again;
        impstream back(os.buffer(), os.length());
        again.load(back);
        MRV_CHECK(again.Slots() == layout.Slots());
    }
    return 0;
}
