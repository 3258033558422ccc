// What the LightWave file layer's tests share: the sample files of
// Debian's assimp-testmodels, object files laid out byte by byte, and a
// record that keeps what each finished layer held.
//
// The converters' tests (`LWOConverterTests.cpp`, `LWSConverterTests.cpp`,
// `LWMenuEntriesTests.cpp`) fill records by hand or read the samples, read what they write back,
// and give written scenes to `assimp info`, which finds their object nodes, the light and the
// camera (it builds no mesh of an "LWOB" file). `lwexchange_benchmarks` imports an "LWO2" object of
// 500,000 quads beside assimp's import of the same file.
//
// `lwexchange_tests` links the file layer's sources. It reads every LWO and LWS file of Debian's
// `assimp-testmodels`, small files laid out byte by byte (`tests/LWTestSupport.h`) and hostile
// ones, checks the "LWOB" writer against golden bytes and against OpenSceneGraph's reader
// (`osgconv`: Debian's assimp 5.2 refuses every "LWOB" file, its own samples among them), and
// writes scenes and motions of both versions and reads them back. Message boxes are answered by
// `mrvtest::MessageBoxAnswer`; `LWObjectQuestionDisplay` shows the curve question of an object of
// curves on an Xvfb screen (`tests/app/QuestionApp.cpp`), keeps it as `lwo-curve-question.png` and
// answers No with a click. Patches ("PTCH", "SUBD") ask nothing: they come in as their control
// polygons.
//
// The fuzz targets `fuzz_lwo` (an object read with every layer, each finished layer written as
// "LWOB" and read back to the same points and polygons) and `fuzz_lws` (scene or motion text read;
// an accepted record is written, read again and must write the same text) are seeded with files of
// the writers and the samples.
#pragma once

#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace lwtest
{
/// The sample files of assimp-testmodels.
inline const char* kModels = "/usr/share/assimp/models";

/// A tool or data set the install script provides is missing: a failure
/// under CI, else a reason to skip.
#define LW_REQUIRE(present, what)                                                                  \
    do                                                                                             \
    {                                                                                              \
        if (!(present))                                                                            \
        {                                                                                          \
            const char* ci = std::getenv("CI");                                                    \
            if (ci && std::strcmp(ci, "true") == 0)                                                \
                FAIL() << what << " is missing (scripts/install-deps.sh installs it)";             \
            MRV_SKIP_UNLESS_CI(what << " is missing");                                             \
        }                                                                                          \
    } while (0)

#define LW_REQUIRE_MODELS()                                                                        \
    LW_REQUIRE(std::filesystem::is_directory(lwtest::kModels), "assimp-testmodels")

inline std::string Model(const std::string& relative)
{
    return std::string(kModels) + "/" + relative;
}

/// Big-endian bytes of an IFF file.
class Bytes
{
public:
    Bytes& id(const char (&s)[5]) { return raw(std::string(s, 4)); }
    Bytes& u1(unsigned v)
    {
        m_b.push_back(char(v));
        return *this;
    }
    Bytes& u2(unsigned v) { return u1(v >> 8).u1(v); }
    Bytes& u2s(std::initializer_list<unsigned> values)
    {
        for (unsigned v : values)
            u2(v);
        return *this;
    }
    Bytes& u4(uint32_t v) { return u2(v >> 16).u2(v & 0xFFFF); }
    Bytes& f4(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return u4(bits);
    }
    Bytes& vec(float x, float y, float z) { return f4(x).f4(y).f4(z); }
    /// A string with its NUL and pad byte.
    Bytes& s0(const std::string& s)
    {
        raw(s).u1(0);
        return s.size() % 2 == 0 ? u1(0) : *this;
    }
    Bytes& raw(const std::string& s)
    {
        m_b += s;
        return *this;
    }
    /// A chunk (32-bit size) or sub-chunk (16-bit size) around `data`,
    /// padded to even length.
    Bytes& chunk(const char (&s)[5], const Bytes& data)
    {
        id(s).u4(uint32_t(data.size())).raw(data.str());
        return data.size() % 2 ? u1(0) : *this;
    }
    Bytes& sub(const char (&s)[5], const Bytes& data)
    {
        id(s).u2(unsigned(data.size())).raw(data.str());
        return data.size() % 2 ? u1(0) : *this;
    }
    size_t size() const { return m_b.size(); }
    const std::string& str() const { return m_b; }

private:
    std::string m_b;
};

/// A whole object file of the form type around its chunks.
inline std::string Form(const char (&type)[5], const Bytes& chunks)
{
    return Bytes().chunk("FORM", Bytes().id(type).raw(chunks.str())).str();
}

/// What a finished layer held.
struct SeenLayer
{
    std::vector<LightWave::LWVector> points;
    std::vector<LightWave::LWPolygon> polygons;
    std::vector<std::string> surface_names, smoothing_groups;
    size_t vertex_maps = 0, surfaces = 0, clips = 0, layers = 0;
};

/// A record that keeps what each call of end_layer saw.
class RecordingFile : public LightWave::LWOFile
{
public:
    void end_layer() override
    {
        SeenLayer seen{points,
                       polygons,
                       surface_names.items(),
                       smoothing_groups.items(),
                       vertex_maps.size(),
                       surfaces.size(),
                       clips.size(),
                       layers.size()};
        seen_layers.push_back(std::move(seen));
        last_surfaces = surfaces;
        last_vertex_maps = vertex_maps;
        last_clips = clips;
        last_layers = layers;
        LWOFile::end_layer();
    }
    bool read(const std::string& bytes)
    {
        return read_data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test.lwo");
    }

    std::vector<SeenLayer> seen_layers;
    std::vector<LightWave::LWSurface> last_surfaces;
    std::vector<LightWave::LWVertexMap> last_vertex_maps;
    std::vector<LightWave::LWClip> last_clips;
    std::vector<LightWave::LWLayer> last_layers;
};
} // namespace lwtest
