// What the shader tests of the mappers share: a renderer that only keeps
// local storage, samples, objects of a chosen bounding box and records.
#pragma once

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace mapperstest
{
class StorageRenderer : public GRenderer
{
};

/// An object whose bounding box is the one given, flat or not.
class BoxedObject : public G3D_Object
{
public:
    GBasicBox box{Vector3D(0, 0, 0), Vector3D(1, 1, 1)};
    GBox bounding_box() override { return GBox(box); }
};
typedef scenetest::Tree<BoxedObject> Boxed;

inline SurfaceLocalParameters SampleAt(const Vector3D& p, const Vector3D& n = {0, 0, 1})
{
    SurfaceLocalParameters s;
    s.position = p;
    s.normal = n;
    return s;
}

inline std::vector<uint8_t> RecordBytes(GStreamable& s)
{
    ompstream os;
    s.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

/// Reads the bytes into the object, which must take all of them.
inline bool ReadRecordBytes(GStreamable& s, const std::vector<uint8_t>& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    s.read(is);
    return is.tellg() == long(bytes.size());
}

/// The record as a writer whose unit was `factor` of ours wrote it: the
/// writer's scale, the first double of the record equal to ours (the
/// persistent base part's), made `factor` times ours.
inline std::vector<uint8_t> WithWriterScale(std::vector<uint8_t> bytes, double factor)
{
    const double ours = GSUSInfo::Scale(), theirs = factor * ours;
    for (size_t i = 0; i + sizeof ours <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &ours, sizeof ours) == 0)
        {
            std::memcpy(&bytes[i], &theirs, sizeof theirs);
            break;
        }
    return bytes;
}

/// Reads with a unit factor of lengths while it lives (records without a
/// persistent base part take the factor of the stream around them).
struct InputScaleKeeper
{
    double saved = GSUSInfo::InputScale();
    explicit InputScaleKeeper(double factor) { GSUSInfo::InputScale(factor * GSUSInfo::Scale()); }
    ~InputScaleKeeper() { GSUSInfo::InputScale(saved * GSUSInfo::Scale()); }
};
} // namespace mapperstest
