// Mapping parameters: placement, mirrored tiling and box projection, the
// change announcements, and the records of every version and of the older
// class names.
#include "scene3d/shaders/MappingParameters.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks how a mapping turns a surface sample into picture coordinates, when it tells observers of
// a change, and how its records are read and written. Tables of small cases drive most tests: a
// factory or a step builds or alters a fresh mapping, and the result is compared with values
// worked out by hand. Body writes the record layouts by version, Written gives the bytes of a live
// object, and Recorded puts a mapping's body under another class name. Mappings made on the heap
// are released through GStreamable::destroy, which the owning pointers carry as their deleter.
typedef std::function<MappingParameters*()> Make;

// One row of the table: s and t are the sample's own coordinates, u and v the expected result.
// Position and normal matter to the box and cube-face rows, which project from the point in space
// and leave s and t at 0.
struct MappingCase
{
    const char* name;
    // A factory and not an object, so each row builds its mapping when its turn comes and the loop
    // that called it releases it.
    Make make;
    float s, t;
    Vector3D position, normal;
    float u, v;
};

SurfaceLocalParameters MappingParametersSample(float s, float t,
                                               const Vector3D& position = Vector3D(),
                                               const Vector3D& normal = Vector3D(0, 0, 1))
{
    SurfaceLocalParameters sample;
    sample.u = s;
    sample.v = t;
    sample.position = position;
    sample.normal = normal;
    return sample;
}

// Returns the pointer it was given, so a factory can create and mirror in one expression.
// Ownership passes through to the caller.
MappingParameters* Mirrored(MappingParameters* m, bool x, bool y = false)
{
    m->set_mirror_x(x);
    m->set_mirror_y(y);
    return m;
}

// Projects along the face the normal picks, dividing the position by the box edges. For (1, 0.5,
// 3) in 4 x 4 x 8 the top face gives 1/4 and 0.5/4. The +x face gives 0.5/4 and 3/8, and the -x
// face runs the other way, 1 - 0.125 = 0.875. The y faces use 1/4, turned to 0.75 on +y. A normal
// that points down picks a side face by its x and y parts, and an edge of length 0 yields 0 where
// a division would fail.
AdvancedMappingParameters* Boxed(const Vector3D& box)
{
    auto* m = new AdvancedMappingParameters();
    m->enable_cubic_mapping(true);
    m->set_box_size(box);
    return m;
}

// Copies the bytes out by length, because they contain zeros and the stream's buffer ends with
// this call. The first byte is the mapping's version.
std::string Written(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

/// Counts the announcements it receives and the objects they name.
struct Observer
{
    // Registers for every reason, with this object as the data. The destructor passes the same
    // three values, so the callback is gone before the object it points to. Only changes made
    // during the observer's lifetime are recorded.
    Observer() { MappingParameters::RegisterCallback(GAnyReason, &Called, this); }
    ~Observer() { MappingParameters::UnRegisterCallback(GAnyReason, &Called, this); }
    static void Called(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<Observer*>(data);
        EXPECT_EQ(int(reason), MappingParameters::Changed);
        // The info pointer is the mapping that changed; the tests compare it with the one they
        // altered.
        self->objects.push_back(info);
    }
    std::vector<void*> objects;
};

/// Writes a mapping's body under one of the older class names.
template <class Base> class Recorded : public Base
{
public:
    using Base::Base;
    // Keeps the pointer and not a copy of the text, so the name has to outlive the object; the
    // tests pass string literals.
    explicit Recorded(const char* name) : m_name(name) {}
    // The stream takes the class name from here when it writes a pointer, so a plain mapping's
    // body goes out under the chosen name.
    const GMetaClass* getMetaClass() const override { return GMetaClass::FindRecordByName(m_name); }

private:
    const char* m_name = nullptr;
};
} // namespace

TEST(MappingParameters, SamplesMapIntoThePicture)
{
    const Vector3D up(0, 0, 1);
    // Wrapping keeps the fraction: 1.25 gives 0.25 and -0.25 gives 0.75. Mirroring folds with
    // period 2: 2.5 - 2 = 0.5, and 2 - 1.5 = 0.5. Tiling multiplies first, so 0.75 tiled twice is
    // 1.5 before the fold. The quarter turn sends (s, t) to (-t, s) and then shifts: -0.125 + 0.5
    // = 0.375 and 0.25. An advanced mapping shown once is flipped instead, 1 - 0.25 = 0.75.
    const MappingCase cases[] = {
        {"default placement wraps",
         [] { return new MappingParameters(); },
         1.25f,
         -0.25f,
         {},
         up,
         0.25f,
         0.75f},
        {"mirrored default keeps -0.5",
         [] { return Mirrored(new MappingParameters(), true); },
         -0.5f,
         0.0f,
         {},
         up,
         -0.5f,
         0.0f},
        {"mirrored default folds 2.5",
         [] { return Mirrored(new MappingParameters(), true); },
         2.5f,
         0.0f,
         {},
         up,
         0.5f,
         0.0f},
        {"mirrored default folds 1.5",
         [] { return Mirrored(new MappingParameters(), true); },
         1.5f,
         0.0f,
         {},
         up,
         0.5f,
         0.0f},
        {"tiled twice wraps",
         [] { return new MappingParameters(2, 1, 0, 0, 0); },
         0.75f,
         0.0f,
         {},
         up,
         0.5f,
         0.0f},
        {"tiled twice folds",
         [] { return Mirrored(new MappingParameters(2, 1, 0, 0, 0), true); },
         0.75f,
         0.0f,
         {},
         up,
         0.5f,
         0.0f},
        {"tiled twice folds 2 to 0",
         [] { return Mirrored(new MappingParameters(2, 1, 0, 0, 0), true); },
         1.0f,
         0.0f,
         {},
         up,
         0.0f,
         0.0f},
        {"shifted and turned a quarter",
         [] { return new MappingParameters(1, 1, M_PI / 2, 0.5f, 0); },
         0.25f,
         0.125f,
         {},
         up,
         0.375f,
         0.25f},
        {"advanced, shown once and mirrored: flipped",
         [] { return Mirrored(new AdvancedMappingParameters(1, 1, 0, 0, 0), true); },
         0.25f,
         0.0f,
         {},
         up,
         0.75f,
         0.0f},
        {"advanced, tiled and mirrored: folded",
         [] { return Mirrored(new AdvancedMappingParameters(2, 2, 0, 0, 0), true, true); },
         0.75f,
         0.25f,
         {},
         up,
         0.5f,
         0.5f},
        // Box projection: position (1, 0.5, 3) in a box 4 x 4 x 8.
        {"box: top face",
         [] { return Boxed(Vector3D(4, 4, 8)); },
         0,
         0,
         {1, 0.5, 3},
         up,
         0.25f,
         0.125f},
        {"box: +x face for a normal pointing down",
         [] { return Boxed(Vector3D(4, 4, 8)); },
         0,
         0,
         {1, 0.5, 3},
         {0.1, 0.1, -0.99},
         0.125f,
         0.375f},
        {"box: -x face",
         [] { return Boxed(Vector3D(4, 4, 8)); },
         0,
         0,
         {1, 0.5, 3},
         {-1, 0, 0},
         0.875f,
         0.375f},
        {"box: +y face",
         [] { return Boxed(Vector3D(4, 4, 8)); },
         0,
         0,
         {1, 0.5, 3},
         {0, 1, 0},
         0.75f,
         0.375f},
        {"box: -y face",
         [] { return Boxed(Vector3D(4, 4, 8)); },
         0,
         0,
         {1, 0.5, 3},
         {0, -1, 0},
         0.25f,
         0.375f},
        {"box: an edge of length 0 maps its axis to 0",
         [] { return Boxed(Vector3D(0, 4, 0)); },
         0,
         0,
         {1, 0.5, 3},
         up,
         0.0f,
         0.125f},
        {"cube faces: raw positions per 300",
         [] { return new CubeFacesMappingParameters(); },
         0,
         0,
         {150, 75, 0},
         up,
         0.5f,
         0.25f},
    };
    for (const MappingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MappingParameters, void (*)(GStreamable*)> m(c.make(),
                                                                     &GStreamable::destroy);
        // No row expects -7, so a mapping that leaves an output unwritten fails.
        float u = -7, v = -7;
        m->get_parametric_coordinates(MappingParametersSample(c.s, c.t, c.position, c.normal), u,
                                      v);
        EXPECT_NEAR(u, c.u, 1e-6);
        EXPECT_NEAR(v, c.v, 1e-6);
    }

    // A shader that moved coordinates folds them with the same mirrors.
    MappingParameters m;
    // Only y is mirrored. u wraps from 1.75 to 0.75, and v folds from 2.25 to 0.25. Both are
    // changed in place.
    m.set_mirror_y(true);
    float u = 1.75f, v = 2.25f;
    m.adjust_parameters(u, v);
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.25f);

    CubeFacesMappingParameters cube;
    // This class gives its scale as a length, 300 by default, while the matrix holds the ratio to
    // 300.
    EXPECT_EQ(cube.get_x_scale(), 300.0f);
    cube.set_default_mapping(false);
    cube.set_x_scale(600.0f);
    EXPECT_FLOAT_EQ(cube.get_x_scale(), 600.0f);
    EXPECT_FLOAT_EQ(cube.a11(), 2.0f); // the stored scale: 600 / 300
}

// Observers hear of each real change once, and of nothing else.
TEST(MappingParameters, ObserversHearOfRealChangesOnly)
{
    struct Step
    {
        const char* name;
        std::function<void(MappingParameters&)> act;
        // The number of announcements the step must cause. Steps that set one value twice expect
        // 1, because the second call changes nothing.
        int calls;
    };
    const Step steps[] = {
        {"the scale it has", [](MappingParameters& m) { m.set_x_scale(1.0f); }, 0},
        {"a new scale", [](MappingParameters& m) { m.set_x_scale(2.0f); }, 1},
        {"mirrored twice", [](MappingParameters& m) { m.set_mirror_x(true), m.set_mirror_x(true); },
         1},
        {"unmirrored while not mirrored", [](MappingParameters& m) { m.set_mirror_y(false); }, 0},
        {"the same angle", [](MappingParameters& m) { m.set_angle(0.0f); }, 0},
        {"degrees", [](MappingParameters& m) { m.set_angle_in_degrees(90.0f); }, 1},
        {"a shift, twice", [](MappingParameters& m) { m.set_y_shift(0.5f), m.set_y_shift(0.5f); },
         1},
        {"default placement", [](MappingParameters& m) { m.set_default_mapping(false); }, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        MappingParameters m;
        // Made after the mapping, so nothing its construction may announce is counted.
        Observer observer;
        step.act(m);
        EXPECT_EQ(int(observer.objects.size()), step.calls);
        for (void* object : observer.objects)
            EXPECT_EQ(object, &m);
    }

    // An equal scale leaves the matrix as it was (0 after construction).
    MappingParameters m;
    m.set_x_scale(1.0f);
    // A setter given the value it already has returns before it rebuilds the matrix; the 0 left in
    // a11 shows that. The new angle below does rebuild it, giving a12 = -sin(90 degrees) = -1.
    EXPECT_EQ(m.a11(), 0.0f);
    m.set_angle(float(M_PI / 2));
    EXPECT_NEAR(m.a12(), -1.0f, 1e-6);

    // The cube-face scales are set quietly.
    CubeFacesMappingParameters cube;
    Observer observer;
    cube.set_x_scale(5.0f);
    EXPECT_TRUE(observer.objects.empty());
}

TEST(MappingParameters, TracksDriveTheSettersAndFollowTheRecord)
{
    MappingParameters m(1, 1, 0, 0, 0);
    std::vector<std::string> names;
    for (long i = 0; i < m.track_list().getCount(); ++i)
        names.push_back(m.track_list().at(i)->getTrackNameForTypeInfo_());
    // Each placement value has a track of its own, found by a name built from the class and the
    // field.
    for (const char* field : {"x_shift", "y_shift", "x_scale", "y_scale", "angle"})
        EXPECT_NE(std::find(names.begin(), names.end(),
                            std::string("MappingParameters_m_") + field + "_track"),
                  names.end())
            << field;

    // Keys at frames 0 and 10 of the x scale; frame 5 lies between.
    GAnimationTrack* scale = nullptr;
    // Looked up by name, so the order of the tracks in the list doesn't matter.
    for (long i = 0; i < m.track_list().getCount(); ++i)
        if (std::string(m.track_list().at(i)->getTrackNameForTypeInfo_()) ==
            "MappingParameters_m_x_scale_track")
            scale = m.track_list().at(i);
    ASSERT_TRUE(scale);
    // A key takes the value the object has at that moment: 1 at frame 0, then 3 at frame 10 once
    // the scale has been changed.
    scale->set_key_from_object(0);
    m.set_x_scale(3.0f);
    scale->set_key_from_object(10);
    // Starts listening only now, so the change to 3 above isn't counted, just what moving to the
    // frame causes.
    Observer observer;
    m.go_to_frame(5, GAnimationTrack::first_field);
    // Only the bounds are checked, which leaves the curve between the keys open. With angle 0 the
    // matrix entry equals the scale, so a11 shows that the track went through the setter and
    // didn't just write the field.
    EXPECT_GT(m.get_x_scale(), 1.0f);
    EXPECT_LT(m.get_x_scale(), 3.0f);
    EXPECT_FLOAT_EQ(m.a11(), m.get_x_scale());
    EXPECT_EQ(observer.objects.size(), 1u);

    // The keys travel with the record.
    const std::string bytes = Written(m);
    MappingParameters back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    // Writing the copy again compares the keys and the current values at once, without reading
    // each one.
    EXPECT_EQ(Written(back), bytes);
}

namespace
{
/// The body of a mapping record of a version, hand-written: default
/// placement, the mirrors the version holds, the nine floats.
std::string Body(uint8_t version, bool placed, uint8_t mirrorX, uint8_t mirrorY)
{
    ompstream os;
    os.writeByte(version);
    if (version >= 2)
    {
        // The stored flag means default placement, the inverse of `placed`.
        os.writeByte(placed ? 0 : 1);
        if (version >= 4)
            os.writeByte(mirrorX);
        if (version >= 5)
            os.writeByte(mirrorY);
    }
    // Version 0 has no flag to say that the floats are absent, so they always follow. From version
    // 1 on, a record in default placement ends without them.
    if (placed || version == 0)
        for (float f : {2.0f, 0.0f, 0.25f, 0.0f, 3.0f, 0.5f, 2.0f, 3.0f, 0.0f})
            os << f;
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(MappingParameters, RecordsOfEveryVersionRead)
{
    struct Case
    {
        uint8_t version;
        bool placed;
        bool mirrorX, mirrorY;
    };
    // Version 1 is default placement alone; version 0 has no flags; 2 and
    // 3 keep the mirrors they had; 4 reads one mirror for both; 5 and 6 two.
    for (const Case& c :
         {Case{0, true, false, false}, Case{1, false, false, false}, Case{2, true, false, false},
          Case{3, false, false, false}, Case{4, true, true, true}, Case{5, true, true, false}})
    {
        SCOPED_TRACE(int(c.version));
        // The same mirror bytes, 1 and 0, are asked for every version, and Body drops those a
        // version can't hold. Version 4 therefore stores a single 1, which has to set both
        // mirrors, while version 5 stores both and sets only x.
        const std::string bytes = Body(c.version, c.placed, 1, 0);
        storedfiles::KeepRecord("MappingParameters-v" + std::to_string(c.version),
                                "MappingParameters",
                                [&](opstream& os) { os.writeBytes(bytes.data(), bytes.size()); });
        // A new mapping for each version, so mirrors missing from the record show their
        // constructed state, off.
        MappingParameters m;
        impstream is(bytes.data(), long(bytes.size()));
        m.read(is);
        EXPECT_EQ(is.tellg(), long(bytes.size()));
        EXPECT_EQ(m.default_mapping_used(), !c.placed);
        EXPECT_EQ(m.mirror_x(), c.mirrorX);
        EXPECT_EQ(m.mirror_y(), c.mirrorY);
        if (c.placed)
        {
            // The matrix is taken as stored, not made from the scales.
            EXPECT_EQ(m.a11(), 2.0f);
            EXPECT_EQ(m.a22(), 3.0f);
            EXPECT_EQ(m.get_x_shift(), 0.25f);
            EXPECT_EQ(m.get_y_scale(), 3.0f);
        }
    }

    // The current version goes round whole; a later one reads as 6.
    MappingParameters m(2, 3, 0.5f, 0.25f, 0.125f);
    m.set_mirror_y(true);
    std::string bytes = Written(m);
    storedfiles::KeepRecord("MappingParameters-v6", "MappingParameters",
                            [&](opstream& os) { m.write(os); });
    // The cube-face class shares the plain mapping's body layout, so the bytes of m serve under
    // its name too.
    storedfiles::KeepRecord("CubeFacesMappingParameters-v6", "CubeFacesMappingParameters",
                            [&](opstream& os) { m.write(os); });
    AdvancedMappingParameters advanced(2, 3, 0.5f, 0.25f, 0.125f);
    advanced.enable_cubic_mapping(true);
    storedfiles::KeepRecord("AdvancedMappingParameters-v1", "AdvancedMappingParameters",
                            [&](opstream& os) { advanced.write(os); });
    EXPECT_EQ(uint8_t(bytes[0]), 6);
    // Only the version byte is raised; the rest stays a version 6 body, and the reader has to
    // consume it to the last byte.
    bytes[0] = char(7);
    MappingParameters back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    EXPECT_TRUE(back.mirror_y());
    EXPECT_EQ(back.get_angle(), 0.5f);

    // Damaged records are refused: cut short, or a placement not finite.
    for (size_t cut = 1; cut < bytes.size(); ++cut)
    {
        MappingParameters damaged;
        impstream cutShort(bytes.data(), long(cut));
        EXPECT_THROW(damaged.read(cutShort), GException) << cut;
    }
    std::string infinite = Body(6, true, 0, 0);
    const float inf = INFINITY;
    // Four bytes of version and flags come first, then six floats of four bytes, so offset 28 is
    // the seventh float. The replacement has the same size, which keeps the length of the record.
    infinite.replace(4 + 6 * 4, 4, reinterpret_cast<const char*>(&inf), 4);
    MappingParameters damaged;
    impstream is2(infinite.data(), long(infinite.size()));
    EXPECT_THROW(damaged.read(is2), GException);
}

// Records of the older classes come back as advanced mappings: a
// "CubeFacesMappingParameters" record with box projection on.
TEST(MappingParameters, OldClassNamesReadAsAdvancedMappings)
{
    struct Case
    {
        const char* name;
        bool cubic;
    };
    for (const Case& c :
         {Case{"CubeFacesMappingParameters", true}, Case{"MappingParameters", false},
          Case{"AdvancedMappingParameters", true}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(GMetaClass::FindRecordByName(c.name), nullptr);
        std::unique_ptr<GStreamable, void (*)(GStreamable*)> old(nullptr, &GStreamable::destroy);
        // The current class writes itself under its own name. The two older names need Recorded,
        // because they're put on a plain mapping's body.
        if (std::string(c.name) == "AdvancedMappingParameters")
        {
            auto* advanced = new AdvancedMappingParameters(2, 2, 0, 0, 0);
            advanced->enable_cubic_mapping(true);
            old.reset(advanced);
        }
        else
            old.reset(new Recorded<MappingParameters>(c.name));
        // Set on all three, so the mirror found after reading proves that the body was read and
        // not just the class name.
        g_cast<MappingParameters>(old.get())->set_mirror_x(true);
        ompstream os;
        os.writeStreamablePointer(old.get(), true);
        impstream is(os.buffer(), os.length());
        // The caller owns what the stream returns, so it goes straight into a pointer that
        // destroys it even if an assertion ends the test early.
        std::unique_ptr<MappingParameters, void (*)(GStreamable*)> back(
            is.readOwnedPointer<MappingParameters>(), &GStreamable::destroy);
        ASSERT_TRUE(back);
        EXPECT_EQ(is.tellg(), os.length());
        // The cast gives null for another class, so the assertion after it checks that even a
        // plain record came back as an advanced mapping.
        auto* advanced = g_cast<AdvancedMappingParameters>(back.get());
        ASSERT_TRUE(advanced);
        EXPECT_EQ(advanced->cubic_mapping_enabled(), c.cubic);
        EXPECT_TRUE(advanced->mirror_x());
    }

    // The older classes write themselves under their own names, so that
    // they read back.
    CubeFacesMappingParameters cube;
    MappingParameters plain;
    EXPECT_STREQ(cube.getMetaClass()->getName(), "CubeFacesMappingParameters");
    EXPECT_STREQ(plain.getMetaClass()->getName(), "MappingParameters");
}
