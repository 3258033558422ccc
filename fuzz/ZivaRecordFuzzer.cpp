// Fuzz target of the rain plug-in's records: the bytes are an object record
// (its CRC made right first, so that the reader sees the damaged content).
// A rain read is written again and must read back with the same parameters
// and arrow directions.
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Ziva/Ziva.h"

#include <cstddef>
#include <cstdint>

namespace
{
bool SameRain(const Ziva& a, const Ziva& b)
{
    return a.m_psys.fps == b.m_psys.fps && a.m_psys.substeps == b.m_psys.substeps &&
           a.m_psys.mode == b.m_psys.mode && a.m_psg_num == b.m_psg_num && a.m_seed == b.m_seed &&
           a.m_first_frame == b.m_first_frame && a.bc_objects().size() == b.bc_objects().size() &&
           a.getGravObj()->get_pos() == b.getGravObj()->get_pos() &&
           a.getWindObj()->get_pos() == b.getWindObj()->get_pos();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (Ziva* z = g_cast<Ziva>(object))
    {
        ompstream os;
        os.writeStreamablePointer(z, true);
        impstream again(os.buffer(), os.length());
        GStreamable* back = again.readPointer();
        Ziva* copy = g_cast<Ziva>(back);
        if (!copy || !SameRain(*z, *copy))
            __builtin_trap();
        GStreamable::destroy(back);
    }
    GStreamable::destroy(object);
    return 0;
}
