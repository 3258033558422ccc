// LightWave object files read with every layer: whatever the bytes, the
// reader ends; each finished layer that an "LWOB" file can hold is written
// as one and read back to the same points and polygons.
#include "base/Check.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "platform/windows_ui.h"

#include <cstdlib>
#include <cstring>

namespace
{
using namespace LightWave;

/// A coordinate as the file holds it.
uint32_t Bits(double v)
{
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// A record that holds one finished layer for the writer.
class LayerFile : public LWOFile
{
public:
    std::vector<LWVector> kept_points;
    std::vector<LWPolygon> kept_polygons;
    void collect_points() override { points = kept_points; }
    void collect_polygons() override { polygons = kept_polygons; }
};

/// Whether an "LWOB" file numbers the layer as it stands.
bool Writable(const std::vector<LWVector>& points, const std::vector<LWPolygon>& polygons)
{
    if (points.size() > size_t(LWOFile::MaxPoints))
        return false;
    for (const LWPolygon& p : polygons)
    {
        if (p.surface > 0x7FFF || p.vertices.size() > 0xFFFF)
            return false;
        for (uint32_t v : p.vertices)
            if (v > 0xFFFF)
                return false;
    }
    return true;
}

class CheckedFile : public LWOFile
{
public:
    void end_layer() override
    {
        if (Writable(points, polygons))
        {
            LayerFile layer;
            layer.kept_points = points;
            layer.kept_polygons = polygons;
            layer.collect_points();
            layer.collect_polygons();
            const std::vector<uint8_t> bytes = layer.lwob_bytes();
            Back back;
            // A layer written as "LWOB" comes back.
            MRV_CHECK(back.read_data(bytes.data(), bytes.size(), "again.lwo"));
            MRV_CHECK(back.same(points, polygons));
        }
        LWOFile::end_layer();
    }

private:
    class Back : public LWOFile
    {
    public:
        void end_layer() override
        {
            if (!points.empty() || !polygons.empty())
                m_points = points, m_polygons = polygons;
            LWOFile::end_layer();
        }
        bool same(const std::vector<LWVector>& p, const std::vector<LWPolygon>& polygons) const
        {
            if (m_points.size() != p.size() || m_polygons.size() != polygons.size())
                return false;
            for (size_t i = 0; i < p.size(); ++i)
                if (Bits(p[i].x) != Bits(m_points[i].x) || Bits(p[i].y) != Bits(m_points[i].y) ||
                    Bits(p[i].z) != Bits(m_points[i].z))
                    return false;
            for (size_t i = 0; i < polygons.size(); ++i)
                if (polygons[i].vertices != m_polygons[i].vertices ||
                    polygons[i].surface != m_polygons[i].surface)
                    return false;
            return true;
        }

    private:
        std::vector<LWVector> m_points;
        std::vector<LWPolygon> m_polygons;
    };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const mrvtest::MessageBoxAnswer answers(mrvtest::MessageBoxAnswer::YesAndNoInTurn(),
                                                   mrvtest::MessageBoxAnswer::Kept::Nothing);
    CheckedFile file;
    file.read_data(data, size, "fuzz.lwo");
    return 0;
}
