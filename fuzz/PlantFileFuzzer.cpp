// Fuzz target of plant files and plant blocks: the bytes are read by the
// engine as a plant file (its own tag, and as the content of every tag) and
// by the geometry chunk reader. Whatever loads is written again and must
// read back to the same plant.
#include "base/Check.h"
#include "base/pstream.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string saved(PlantEngine& engine)
{
    char* block = nullptr;
    unsigned length = 0;
    MRV_CHECK(engine.saveToMemory(block, length, kPlantDefaultKey));
    std::string out(block, length);
    delete[] block;
    return out;
}

/// A loaded plant written again reads back, and (once carriage returns of
/// a plain script have become blanks) writes the same bytes.
void checkRoundTrip(PlantEngine& engine)
{
    const int state = engine.state();
    const bool plain = engine.getScript().find('\r') == std::string::npos;
    const std::string first = saved(engine);
    MRV_CHECK(engine.loadFromMemory(first.data(), int(first.size()), kPlantDefaultKey));
    const std::string second = saved(engine);
    MRV_CHECK(engine.loadFromMemory(second.data(), int(second.size()), kPlantDefaultKey));
    MRV_CHECK(saved(engine) == second);
    if (plain && state != PlantEngine::State_GeometryRead)
        MRV_CHECK(first == second);
}

void readGeometry(const uint8_t* data, size_t size)
{
    impstream in(data, long(size));
    PlantGeom g;
    try
    {
        g.read(in, false);
    }
    catch (const VerifyException&)
    {
        return;
    }
    ompstream out;
    g.write(out, true);
    impstream back(out.buffer(), out.length());
    PlantGeom again;
    MRV_CHECK(again.read(back, true));
    MRV_CHECK_EQ(again.getVertexCount(), g.getVertexCount());
    MRV_CHECK_EQ(again.getMeshCount(), g.getMeshCount());
    MRV_CHECK_EQ(again.getJointCount(), g.getJointCount());
    Vec3f min, max;
    std::vector<Vec3f> rest(size_t(again.getVertexCount()));
    again.deform(rest, min, max);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlantEngine& engine = PlantEngine::instance();
    if (engine.loadFromMemory(reinterpret_cast<const char*>(data), int(size), kPlantDefaultKey))
        checkRoundTrip(engine);
    for (const char* tag : {"PCOB", "QXT3", "QXT2", "PROT", "PLNT", "VLO1"})
    {
        impstream in(data, long(size));
        const int32_t t = plantTag(*reinterpret_cast<const char(*)[5]>(tag));
        if (engine.readChunk(in, kPlantDefaultKey, t))
            checkRoundTrip(engine);
    }
    readGeometry(data, size);
    engine.clear();
    return 0;
}
