// A scene window's block of a project: the bytes are read as the block
// without a scene window (GSplitterFrame::Skip, as a project opened without
// one reads it) and into a frame that has no windows yet. Both refuse the
// same blocks and read the same bytes of those they accept; a refused block
// leaves the frame's layouts, views and kinds as they were.
#include "app/frame/SplitterFrame.h"
#include "base/Check.h"
#include "base/pstream.h"

#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long skippedTo = -1;
    {
        impstream is(data, long(size));
        try
        {
            GSplitterFrame::Skip(is);
            skippedTo = is.tellg();
        }
        catch (const std::exception&)
        {
        }
    }
    GSplitterFrame frame;
    frame.allow_idle(false);
    const std::string before = frame.Serialize();
    impstream is(data, long(size));
    try
    {
        frame.load(is);
    }
    catch (const std::exception&)
    {
        MRV_CHECK_EQ(skippedTo, -1L);
        MRV_CHECK(frame.Serialize() == before);
        return 0;
    }
    MRV_CHECK_EQ(long(is.tellg()), skippedTo);
    return 0;
}
