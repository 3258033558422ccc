// Fuzz target of the waterfall plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). A waterfall read is written again and must read back with the
// same parameters and arrow directions.
#include "fuzz/FuzzSupport.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"

#include <cstddef>
#include <cstdint>

namespace
{
bool TakesWaterfall(const GStreamable& read)
{
    return g_cast<WaterFall2>(&read) != nullptr;
}

bool SameWaterfall(const GStreamable& read, const GStreamable& back)
{
    const WaterFall2& a = *g_cast<WaterFall2>(&read);
    const WaterFall2* b = g_cast<WaterFall2>(&back);
    return b && a.m_psys.fps == b->m_psys.fps && a.m_psys.substeps == b->m_psys.substeps &&
           a.m_psg.m_psg_num == b->m_psg.m_psg_num && a.m_psg.m_seed == b->m_psg.m_seed &&
           a.bc_objects().size() == b->bc_objects().size() &&
           a.getGravObj()->get_pos() == b->getGravObj()->get_pos() &&
           a.getWindObj()->get_pos() == b->getWindObj()->get_pos();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CheckObjectRewrite(data, size, &TakesWaterfall, &SameWaterfall);
    return 0;
}
