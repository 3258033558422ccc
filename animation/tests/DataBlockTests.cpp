// Data-block tracks: blocks shared by keys and freed once by the last one,
// the block list of the stream, the base interpolators and a derived
// interpolator that blends blocks.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GIOAnimation.h"
#include "base/GException.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace animtest;

namespace
{
/// A block holding a number; counts the blocks alive.
struct Block : GIODataLocation
{
    Block(GIOAnimationTrack* track, int v) : GIODataLocation(track), value(v) { ++alive; }
    Block(const Block& o) : GIODataLocation(o), value(o.value) { ++alive; }
    ~Block() override { --alive; }
    int value;
    static int alive;
};
int Block::alive = 0;

int ValueOf(GIODataLocation* location)
{
    auto* block = dynamic_cast<Block*>(location);
    return block ? block->value : -1;
}

/// A track whose blocks are numbers; records what it frees.
class NumberTrack : public GIOAnimationTrack
{
public:
    explicit NumberTrack(TGInterpolator<GIOAnimatableParameter>* i = new GIOStepInterpolator)
        : GIOAnimationTrack(i, nullptr)
    {
    }
    ~NumberTrack() override { empty(); }

    void free_data(GIODataLocation* location) override { ++freed[ValueOf(location)]; }
    void write_data(GIODataLocation* location, opstream& os) override
    {
        os.writeDWord(uint32_t(ValueOf(location)));
    }
    GIODataLocation* read_data(ipstream& is) override
    {
        int v = int(is.readDWord());
        // A stored -1 stands for a block the reader cannot rebuild.
        return v < 0 ? nullptr : new Block(this, v);
    }
    bool load_data(GIODataLocation* location, void* target) override
    {
        *static_cast<int*>(target) = ValueOf(location);
        return true;
    }
    GIODataLocation* save_data(void* source) override
    {
        return new Block(this, *static_cast<int*>(source));
    }

    Block* add(long frame, Block* block)
    {
        insert_key(new GIOAnimatableParameter(frame, block));
        return block;
    }
    int valueAt(long frame, GAnimationTrack::Field field = first_field)
    {
        GIOAnimatableParameter out;
        if (!get_parameter_for_frame(frame, out, field))
            return -2;
        return ValueOf(out.get_location());
    }

    std::map<int, int> freed;
};

/// Blends two blocks by adding their numbers, weighted by the time.
class SumInterpolator : public GIOLinearInterpolator
{
public:
    GIODataLocation* interpolate_data(double time, GIOAnimationTrack& track,
                                      GIOAnimatableParameter* a, GIOAnimatableParameter* b) override
    {
        double u = (time - a->frame) / double(b->frame - a->frame);
        int v = int(ValueOf(a->get_location()) * (1 - u) + ValueOf(b->get_location()) * u + 0.5);
        return new Block(&track, v);
    }
};

struct AliveCheck
{
    AliveCheck() : before(Block::alive) {}
    ~AliveCheck() { EXPECT_EQ(Block::alive, before); }
    int before;
};
} // namespace

TEST(DataBlock, SharedBlocksAreFreedOnceByTheirLastKey)
{
    AliveCheck check;
    NumberTrack track;
    Block* x = track.add(0, new Block(&track, 7));
    track.insert_key(new GIOAnimatableParameter(10, x));
    EXPECT_EQ(x->get_count(), 2);
    EXPECT_EQ(x->get_track(), &track);

    ASSERT_TRUE(track.delete_key(0));
    EXPECT_EQ(x->get_count(), 1);
    EXPECT_TRUE(track.freed.empty());
    ASSERT_TRUE(track.delete_key(10));
    EXPECT_EQ(track.freed, (std::map<int, int>{{7, 1}}));

    // Copies of keys count too; a copied block belongs to no key yet.
    Block* y = track.add(5, new Block(&track, 9));
    {
        GIOAnimatableParameter copy(*track.at(0));
        EXPECT_EQ(y->get_count(), 2);
        Block twin(*y);
        EXPECT_EQ(twin.get_count(), 0);
        EXPECT_EQ(twin.get_track(), &track);
    }
    EXPECT_EQ(y->get_count(), 1);
    track.at(0)->set_location(track.at(0)->get_location());
    EXPECT_EQ(y->get_count(), 1);
    EXPECT_EQ(track.freed.count(9), 0u);

    // save and load through the hooks.
    int n = 42;
    GIOAnimatableParameter key(3);
    ASSERT_TRUE(track.save_param(key, &n));
    int back = 0;
    ASSERT_TRUE(track.load_param(key, &back));
    EXPECT_EQ(back, 42);
    GIOAnimatableParameter bare(4);
    EXPECT_FALSE(track.load_param(bare, &back));
}

TEST(DataBlock, BlocksOutliveTheirTrack)
{
    AliveCheck check;
    std::unique_ptr<GIOAnimatableParameter> kept;
    {
        NumberTrack track;
        track.add(0, new Block(&track, 1));
        kept.reset(new GIOAnimatableParameter(*track.at(0)));
    }
    // The track is gone: the last key frees the block without it.
    EXPECT_EQ(kept->get_location()->get_track(), nullptr);
    kept.reset();

    // The base track's own destructor frees the blocks of its keys.
    auto* base = new GIOAnimationTrack(new GIOStepInterpolator, nullptr);
    base->insert_key(new GIOAnimatableParameter(0, new Block(base, 1)));
    base->insert_key(new GIOAnimatableParameter(1, base->at(0)->get_location()));
    delete base;
}

TEST(DataBlock, StreamStoresEachBlockOnce)
{
    AliveCheck check;
    NumberTrack track;
    Block* x = track.add(0, new Block(&track, 100));
    track.add(5, new Block(&track, 200));
    track.add(9, x);
    track.insert_key(new GIOAnimatableParameter(12));
    std::string bytes = TrackBytesOf(track);
    EXPECT_EQ(track.at(0)->stream_index, 0);
    EXPECT_EQ(track.at(1)->stream_index, 1);
    EXPECT_EQ(track.at(2)->stream_index, 0);
    EXPECT_EQ(track.at(3)->stream_index, -1);
    // The list at the end: two blocks.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(bytes.size() - 12),
              Written([](opstream& os) { os.writeDWord(2).writeDWord(100).writeDWord(200); }));

    NumberTrack read;
    ReadTrackBytes(read, bytes);
    ASSERT_EQ(read.getCount(), 4);
    EXPECT_EQ(ValueOf(read.at(0)->get_location()), 100);
    EXPECT_EQ(ValueOf(read.at(1)->get_location()), 200);
    EXPECT_EQ(read.at(0)->get_location(), read.at(2)->get_location());
    EXPECT_EQ(read.at(0)->get_location()->get_count(), 2);
    EXPECT_EQ(read.at(3)->get_location(), nullptr);
    EXPECT_TRUE(read.freed.empty());

    // Reading again replaces keys and blocks; the old blocks are freed.
    ReadTrackBytes(read, bytes);
    EXPECT_EQ(read.freed, (std::map<int, int>{{100, 1}, {200, 1}}));
}

TEST(DataBlock, HostileBlockListsAreRefused)
{
    AliveCheck check;
    NumberTrack source;
    source.insert_key(new GIOAnimatableParameter(0));
    source.insert_key(new GIOAnimatableParameter(4));
    // The keys' record with chosen stream indexes, then a chosen list.
    auto craft = [&](int index0, int index1, std::initializer_list<int32_t> list)
    {
        source.at(0)->stream_index = index0;
        source.at(1)->stream_index = index1;
        return Written(
            [&](opstream& os)
            {
                os.writeByte(0);
                source.GIOTrackBase::write(os);
                for (int32_t v : list)
                    os.writeDWord(uint32_t(v));
            });
    };

    // Indexes -1 and beyond the list attach nothing; the block nobody took
    // is freed at once.
    NumberTrack read;
    ReadTrackBytes(read, craft(-1, 1, {1, 55}));
    EXPECT_EQ(read.at(0)->get_location(), nullptr);
    EXPECT_EQ(read.at(1)->get_location(), nullptr);
    EXPECT_EQ(read.freed, (std::map<int, int>{{55, 1}}));

    // A block the reader could not rebuild leaves its key without one.
    ReadTrackBytes(read, craft(0, 1, {2, 8, -1}));
    EXPECT_EQ(ValueOf(read.at(0)->get_location()), 8);
    EXPECT_EQ(read.at(1)->get_location(), nullptr);

    // More blocks than keys, a negative count, a list cut short: refused;
    // the blocks read so far are freed.
    for (const std::string& bytes : {craft(0, 1, {3, 1, 2, 3}), craft(0, 1, {-1}),
                                     craft(0, 1, {INT32_MAX, 1}), craft(0, 1, {2, 77})})
    {
        NumberTrack hostile;
        EXPECT_THROW(ReadTrackBytes(hostile, bytes), InvalidPStream_Exception);
    }
}

TEST(DataBlock, BaseInterpolatorsChooseBlocks)
{
    AliveCheck check;
    NumberTrack track(new GIOLinearInterpolator);
    Block* x = track.add(0, new Block(&track, 1));
    track.add(10, x);
    track.add(20, new Block(&track, 2));
    track.add(30, new Block(&track, 2));
    EXPECT_EQ(track.valueAt(5), 1);   // one block on both sides
    EXPECT_EQ(track.valueAt(15), -2); // two blocks and nothing to blend them
    EXPECT_EQ(track.valueAt(-5), 1);
    EXPECT_EQ(track.valueAt(35), 2);
    EXPECT_EQ(track.valueAt(0, GAnimationTrack::second_field), 1);
    EXPECT_EQ(track.valueAt(10, GAnimationTrack::second_field), -2);
    EXPECT_EQ(track.valueAt(25), -2); // equal numbers, two blocks

    track.set_interpolator(new GIOSplineInterpolator);
    // Around 0 ... 10 the neighbours (cyclic: 30 and 20) hold another block.
    EXPECT_EQ(track.valueAt(5), -2);
    EXPECT_EQ(track.valueAt(-5), 1);
    EXPECT_EQ(track.valueAt(35), 2);
    NumberTrack one(new GIOSplineInterpolator);
    Block* only = one.add(0, new Block(&one, 4));
    one.add(10, only);
    one.add(20, only);
    EXPECT_EQ(one.valueAt(15), 4);

    // A key without a block on either side gives nothing.
    track.set_interpolator(new GIOLinearInterpolator);
    track.insert_key(new GIOAnimatableParameter(40));
    EXPECT_EQ(track.valueAt(35), -2);

    track.set_interpolator(new GIOStepInterpolator);
    EXPECT_EQ(track.valueAt(15), 1);
    EXPECT_EQ(track.valueAt(25), 2);
}

TEST(DataBlock, DerivedInterpolatorBlendsAndLoops)
{
    AliveCheck check;
    NumberTrack track(new SumInterpolator);
    track.add(0, new Block(&track, 0));
    track.add(10, new Block(&track, 100));
    int alive = Block::alive;
    EXPECT_EQ(track.valueAt(3), 30);
    // The blend lived as long as the evaluated key.
    EXPECT_EQ(Block::alive, alive);

    // Looping over frames 0 ... 10 (eleven frames): frame 14 is frame 3,
    // frame 11 the key at 0 itself.
    track.set_interpolator(new GIOLoopInterpolator(new SumInterpolator));
    EXPECT_EQ(track.valueAt(14), 30);
    EXPECT_EQ(track.valueAt(11), 0);
    EXPECT_EQ(track.valueAt(-8), 30);
    track.set_interpolator(new GIOLoopInterpolator);
    EXPECT_EQ(track.valueAt(14), 0);

    // The loop streams its inner interpolator and refuses a foreign one.
    GIOLoopInterpolator loop(new GIOLinearInterpolator);
    std::string bytes = Written([&](opstream& os) { os.writeStreamablePointer(&loop, false); });
    impstream is(bytes.data(), long(bytes.size()));
    auto* back = is.readPointer<GIOLoopInterpolator>();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(dynamic_cast<GIOLinearInterpolator*>(back->get_interpolator()), nullptr);
    EXPECT_TRUE(back->get_interpolator()->is_owned());
    GIOLoopInterpolator copy(*back);
    EXPECT_NE(copy.get_interpolator(), back->get_interpolator());
    EXPECT_NE(dynamic_cast<GIOLinearInterpolator*>(copy.get_interpolator()), nullptr);
    GStreamable::destroy(back);

    GDoubleLoopInterpolator foreign(new GLinearDoubleInterpolator);
    std::string wrong = Written(
        [&](opstream& os)
        {
            os.writeByte(0);
            os.writeStreamablePointer(foreign.get_interpolator(), false);
        });
    impstream bad(wrong.data(), long(wrong.size()));
    GIOLoopInterpolator target;
    EXPECT_THROW(target.read(bad), InvalidPStream_Exception);
    EXPECT_EQ(target.get_interpolator(), nullptr);
}
