// The frame storage of a Poser track: a record's stream form kept to float
// precision, counts beyond the bytes left refused before anything is
// allocated, records in the temporary file read back, a track saved with
// temporary files reopened with its records in a new one, the old form's
// loop, and the space estimate with its messages (in 64 bits, past 4 GiB).
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/Poserinput/PoserFrames.h"
#include "plugins/Poserinput/tests/FreeBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using Poser::PoserAnimatableData;

namespace
{
// The two counts differ (2 vertices, 3 normals), so a reader that swaps them fails the size
// checks. Values such as 3.1 and 12345.678 have no exact float form, so a trip through floats
// changes them slightly.
PoserAnimatableData Sample()
{
    PoserAnimatableData r;
    r.vertices = {{1.25, -2.5, 3.1}, {0.1, 0.2, 0.3}};
    r.normals = {{0, 0, 1}, {0.6, 0.8, 0}, {1e-3, -7.75, 12345.678}};
    return r;
}

void ExpectFloatClose(const PoserAnimatableData& a, const PoserAnimatableData& b)
{
    // These ASSERTs leave only this helper, not the test that calls it, but they keep the loop
    // below from indexing past the shorter array.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (const auto& [x, y] : {std::pair{&a.vertices, &b.vertices}, {&a.normals, &b.normals}})
        for (size_t i = 0; i < x->size(); ++i)
        {
            EXPECT_FLOAT_EQ(float((*x)[i].x), float((*y)[i].x));
            EXPECT_FLOAT_EQ(float((*x)[i].y), float((*y)[i].y));
            EXPECT_FLOAT_EQ(float((*x)[i].z), float((*y)[i].z));
        }
}

std::string Bytes(const std::function<void(opstream&)>& write)
{
    ompstream os;
    write(os);
    // The length is passed explicitly because the stream holds zero bytes, at which a plain C
    // string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

using postest::FreeBytes;
} // namespace

TEST(PoserStorage, ARecordKeepsItsValuesToFloatPrecisionAndRefusesCountsBeyondItsBytes)
{
    const std::string bytes = Bytes([](opstream& os) { Sample().write(os); });
    impstream is(bytes.data(), long(bytes.size()));
    PoserAnimatableData back;
    back.read(is);
    ExpectFloatClose(back, Sample());
    // Counts of 200 million and 1 with a handful of bytes behind them.
    const std::string lying = Bytes(
        [](opstream& os)
        {
            // After the two counts only 16 bytes follow: one double word and three floats.
            os.writeByte(1).writeDWord(200000000).writeDWord(1).writeDWord(1);
            os << 1.0f << 2.0f << 3.0f;
        });
    impstream bad(lying.data(), long(lying.size()));
    PoserAnimatableData refused;
    EXPECT_THROW(refused.read(bad), InvalidPStream_Exception);
    // Still empty after the throw: the false count has not resized the array.
    EXPECT_TRUE(refused.vertices.empty());
}

TEST(PoserStorage, RecordsLiveInTheTemporaryFileAndAProjectReopensThemInANewOne)
{
    FreeBytes room(1ull << 30);
    PoserAnimationTrack track;
    ASSERT_TRUE(track.open_temporary_file());
    PoserAnimatableData first = Sample(), second = Sample();
    // Only this vertex sets the two records apart; reading the first one by mistake would give
    // (1.25, -2.5, 3.1).
    second.vertices[0] = Vector3D(9, 8, 7);
    for (const auto& [frame, record] : {std::pair{0L, &first}, {10L, &second}})
        track.insert(new GIOAnimatableParameter(frame, track.save_data(record)));
    auto* stored = dynamic_cast<PoserDataLocation*>(track.at(1)->get_location());
    ASSERT_NE(stored, nullptr);
    // An offset of 0 or more together with a null memory pointer marks a record that lives in the
    // file.
    EXPECT_GE(stored->file_offset, 0);
    EXPECT_EQ(stored->memory, nullptr);
    PoserAnimatableData loaded;
    ASSERT_TRUE(track.load_data(stored, &loaded));
    EXPECT_EQ(loaded.vertices[0], Vector3D(9, 8, 7));
    // Compared without the float helper: the temporary file takes 24 bytes a vector, three
    // doubles, so 12345.678 comes back unrounded.
    EXPECT_EQ(loaded.normals[2], Sample().normals[2]);

    // Set before the write, since the reopened track must take this choice from the stream.
    track.use_temporary_files(true);
    const std::string project = Bytes([&](opstream& os) { track.write(os); });
    impstream is(project.data(), long(project.size()));
    PoserAnimationTrack reopened;
    reopened.read(is);
    EXPECT_TRUE(reopened.use_temporary_files());
    // Nothing here calls open_temporary_file() on the reopened track; read() has to do it. The
    // first track is still alive, so both have their files at once.
    EXPECT_TRUE(reopened.has_temporary_file());
    ASSERT_EQ(reopened.getCount(), 2);
    auto* again = dynamic_cast<PoserDataLocation*>(reopened.at(1)->get_location());
    ASSERT_NE(again, nullptr);
    EXPECT_GE(again->file_offset, 0);
    PoserAnimatableData back;
    ASSERT_TRUE(reopened.load_data(again, &back));
    // The project stream went through floats, so only float closeness can be asked for.
    ExpectFloatClose(back, second);
    // Without room the records stay in memory.
    FreeBytes none(0);
    PoserAnimationTrack full;
    // Opening succeeds even with no bytes free; it is save_data() that then falls back to memory.
    ASSERT_TRUE(full.open_temporary_file());
    // This location goes into no key, so the test owns and deletes it, before the track declared
    // above it goes.
    std::unique_ptr<GIODataLocation> kept(full.save_data(&first));
    EXPECT_NE(dynamic_cast<PoserDataLocation*>(kept.get())->memory, nullptr);
}

TEST(PoserStorage, AnOldLoopingTrackGetsALoopWithoutAnInnerInterpolator)
{
    const std::string old = Bytes(
        [](opstream& os)
        {
            // The first double word is the key count, 2, which getCount() must give back.
            os.writeByte(0).writeDWord(2).writeDWord(1).writeDWord(0);
            for (uint32_t frame : {0u, 5u})
            {
                // The frame follows the key's leading byte; it is written again as the first
                // float.
                os.writeByte(0).writeDWord(frame).writeDWord(1).writeDWord(0).writeDWord(1);
                os << float(frame) << 0.0f << 0.0f;
            }
        });
    impstream is(old.data(), long(old.size()));
    PoserAnimationTrack track;
    track.read(is);
    ASSERT_EQ(track.getCount(), 2);
    EXPECT_EQ(track.at(1)->frame, 5);
    auto* loop = dynamic_cast<GIOLoopInterpolator*>(track.get_interpolator());
    ASSERT_NE(loop, nullptr);
    // The loop stands alone here, so code that follows a loop's inner interpolator has to expect
    // null.
    EXPECT_EQ(loop->get_interpolator(), nullptr);
}

// 100 keys of 5,000 vertices and 5,001 normal slots; 2,000 keys of a
// record of 2,400,008 bytes need 4,800,016,000 bytes, more than the
// 4,700,000,000 free, which a count in 32 bits would have wrapped below.
TEST(PoserStorage, TheSpaceEstimateCountsInSixtyFourBitsAndSaysWhatItFound)
{
    PoserAnimatableData record;
    record.resize(5000, 5001);
    PoserAnimationTrack track;
    // One location serves all the keys, yet the estimate counts it once per key, so a huge track
    // can be tested with little memory.
    GIODataLocation* shared = track.save_data(&record);
    for (long k = 0; k < 100; ++k)
        track.insert(new GIOAnimatableParameter(k, shared));
    // A key takes 10,001 vectors of 24 bytes plus 8, or 240,032 bytes; 100 keys make 24,003,200.
    EXPECT_EQ(track.needed_temporary_bytes(), 24003200ull);
    {
        FreeBytes room(30000000);
        mrvtest::MessageBoxAnswer boxes{IDOK};
        // The space suffices, and the message is still shown once. The block ends the answer and
        // the free space set here before the next case sets its own.
        EXPECT_TRUE(track.check_temporary_space(true));
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_NE(boxes.texts()[0].find("about 24003200 bytes"), std::string::npos)
            << boxes.texts()[0];
        EXPECT_NE(boxes.texts()[0].find("available 30000000 bytes"), std::string::npos);
    }
    PoserAnimatableData small;
    small.resize(100000, 0);
    PoserAnimationTrack many;
    GIODataLocation* one = many.save_data(&small);
    for (long k = 0; k < 2000; ++k)
        many.insert(new GIOAnimatableParameter(k, one));
    // Modulo 2^32 this would be 505,048,704, which would seem to fit.
    EXPECT_EQ(many.needed_temporary_bytes(), 4800016000ull);
    FreeBytes tooLittle(4700000000ull);
    mrvtest::MessageBoxAnswer boxes{IDOK};
    // The box is answered with OK as before, but the result is false: the answer does not override
    // the lack of space.
    EXPECT_FALSE(many.check_temporary_space(true));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("about 4800016000 bytes"), std::string::npos)
        << boxes.texts()[0];
}
