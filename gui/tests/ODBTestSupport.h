// Shared helpers of the object-database tests.
#pragma once

#include "gui/objectdb/ObjectDatabase.h"

#include "base/GObject.h"
#include "image/PixelMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace odbtest
{
// Supplies object-database tests with owning pointers, resource names, sample pictures and
// whole-file access. Streamable objects are released through GStreamable::destroy, which Owned
// applies and TextOf uses on its argument. Picture hands back a raw pointer that its caller must
// place with an owner.
struct Destroy
{
    void operator()(GStreamable* s) const { GStreamable::destroy(s); }
};
template <class T> using Owned = std::unique_ptr<T, Destroy>;

inline GResourceFullName Name(const char* folder, const char* name)
{
    return GResourceFullName(GResourcePath(folder), name, ObjectDatabase::MediatorResourceType);
}

/// The text of a stored GText, or "<none>".
inline std::string TextOf(GStreamable* object)
{
    // Ownership is taken before the cast, so the object is destroyed on both outcomes. Callers
    // must not use the pointer afterwards.
    Owned<GStreamable> owned(object);
    GText* text = g_cast<GText>(object);
    return text ? text->getText().str() : "<none>";
}

/// A small picture whose pixels depend on `seed`.
inline PixelMap* Picture(int seed)
{
    PixelMap* map = new PixelMap(3, 2, AbstractImage::RGB);
    // With seed 10 the pixel at (2, 1) is 12, 40, 30. Large seeds wrap at 256 per channel.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            map->set_pixel(x, y,
                           RGB_Color((unsigned char)(seed + x), (unsigned char)(y * 40),
                                     (unsigned char)(seed * 3)));
    return map;
}

inline std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as stored. A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    // Earlier content is discarded, so the file ends up holding exactly these bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
} // namespace odbtest
