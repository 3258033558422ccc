// Fuzz target of the rain plug-in's records: the bytes are an object record
// (its CRC made right first, so that the reader sees the damaged content).
// A rain read is written again and must read back with the same parameters
// and arrow directions.
#include "fuzz/FuzzSupport.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Ziva/Ziva.h"

#include <cstddef>
#include <cstdint>

namespace
{
bool TakesRain(const GStreamable& read)
{
    return g_cast<Ziva>(&read) != nullptr;
}

bool SameRain(const GStreamable& read, const GStreamable& back)
{
    const Ziva& a = *g_cast<Ziva>(&read);
    const Ziva* b = g_cast<Ziva>(&back);
    return b && a.m_psys.fps == b->m_psys.fps && a.m_psys.substeps == b->m_psys.substeps &&
           a.m_psys.mode == b->m_psys.mode && a.m_psg_num == b->m_psg_num &&
           a.m_seed == b->m_seed && a.m_first_frame == b->m_first_frame &&
           a.bc_objects().size() == b->bc_objects().size() &&
           a.getGravObj()->get_pos() == b->getGravObj()->get_pos() &&
           a.getWindObj()->get_pos() == b->getWindObj()->get_pos();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CheckObjectRewrite(data, size, &TakesRain, &SameRain);
    return 0;
}
