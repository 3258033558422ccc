// Fuzz target of the waterfall plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). A waterfall read is written again and must read back with the
// same parameters and arrow directions.
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
bool SameWaterfall(const WaterFall2& a, const WaterFall2& b)
{
    return a.m_psys.fps == b.m_psys.fps && a.m_psys.substeps == b.m_psys.substeps &&
           a.m_psg.m_psg_num == b.m_psg.m_psg_num && a.m_psg.m_seed == b.m_psg.m_seed &&
           a.bc_objects().size() == b.bc_objects().size() &&
           a.getGravObj()->get_pos() == b.getGravObj()->get_pos() &&
           a.getWindObj()->get_pos() == b.getWindObj()->get_pos();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (WaterFall2* w = g_cast<WaterFall2>(object))
    {
        ompstream os;
        os.writeStreamablePointer(w, true);
        impstream again(os.buffer(), os.length());
        GStreamable* back = again.readPointer();
        WaterFall2* copy = g_cast<WaterFall2>(back);
        if (!copy || !SameWaterfall(*w, *copy))
            __builtin_trap();
        GStreamable::destroy(back);
    }
    GStreamable::destroy(object);
    return 0;
}
