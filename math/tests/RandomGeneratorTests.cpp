// The persistent generators: first values worked out independently from
// the recurrence (x' = (843314861 x + 453816693) mod 2^31, exact integers).
#include "math/Math.h"
#include "math/MathModule.h"
#include "math/Random.h"

#include "base/GException.h"
#include "base/ModuleRegistry.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(Random_Long, FirstValuesAndReset)
{
    Random_Long r; // the default seed 23011965
    // The seed itself is the current value until the first step.
    EXPECT_EQ(r.current(), 23011965);
    EXPECT_EQ(r.get_next(), 1681006062);
    EXPECT_EQ(r.get_next(), 1257742155);
    r.do_next();
    EXPECT_EQ(r.current(), 236349732);
    r.reset();
    EXPECT_EQ(r.current(), 23011965);

    Random_Long one(1);
    EXPECT_EQ(one.get_next(), 843314861L + 453816693L);
    Random_Long neg(-1);
    // A negative product is brought back into range: 453816693 - 843314861 = -389498168, and
    // adding 2^31 gives 1757985480.
    EXPECT_EQ(neg.get_next(), 1757985480);

    // Copies carry the state and then go their own way.
    Random_Long copy(r);
    Random_Long assigned;
    assigned = one;
    EXPECT_EQ(copy.get_next(), 1681006062);
    // The source had already taken one step, so the assigned generator continues with the second
    // value of seed 1, not the first.
    EXPECT_EQ(assigned.get_next(), 17103983);
    EXPECT_EQ(r.current(), 23011965);
}

TEST(RangeRandom, ValuesInRange)
{
    RangeRandom unit(1, 0.0, 1.0);
    EXPECT_EQ(unit.current(), std::ldexp(1.0, -31)); // the seed itself, not advanced
    EXPECT_EQ(unit.get_next(), 1297131554 * std::ldexp(1.0, -31));
    EXPECT_EQ(unit.get_next(), 17103983 * std::ldexp(1.0, -31));

    RangeRandom r(23011965, -5.0, 3.0);
    // The state is divided by 2^31 and stretched over the range: 23011965 / 2^31 is about 0.0107,
    // times the width 8 and plus -5 gives about -4.914.
    EXPECT_DOUBLE_EQ(r.current(), -4.914273750036955);
    EXPECT_DOUBLE_EQ(r.get_next(), 1.2622355744242668);
    EXPECT_DOUBLE_EQ(r.get_next(), -0.314545352011919);
    r.reset();
    EXPECT_DOUBLE_EQ(r.get_next(), 1.2622355744242668);

    // A range of zero width must return its bound exactly, whatever the state.
    RangeRandom flat(77, 2.0, 2.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(flat.get_next(), 2.0);

    RangeRandom copy(r);
    EXPECT_EQ(copy.get_next(), r.get_next());
}

TEST(GaussRandom, FirstValues)
{
    GaussRandom g(12345, 2.0);
    // This agrees with the Box-Muller formula: the seed over 2^31 gives a radius of about 4.913,
    // the next state a cosine of about 0.872, and sigma 2 doubles their product to 8.564.
    EXPECT_DOUBLE_EQ(g.current(), 8.56437564951066);
    EXPECT_DOUBLE_EQ(g.get_next(), 0.03987270316053479);
    EXPECT_DOUBLE_EQ(g.get_next(), 1.7497897937639117);
    EXPECT_DOUBLE_EQ(g.get_next(), 2.309500326636968);
    EXPECT_EQ(g.generator().current(), 2016791948);
    g.reset();
    EXPECT_DOUBLE_EQ(g.current(), 8.56437564951066);

    // A seed of 0 takes its first variate from the first step: finite.
    GaussRandom zero(0, 1.0);
    EXPECT_DOUBLE_EQ(zero.current(), 0.06693913236623153);
    GaussRandom negative(-5, 1.0);
    // Used directly, a negative seed would put a negative number under the logarithm.
    EXPECT_TRUE(std::isfinite(negative.current()));
}

TEST(RandomGenerators, StreamsAndMetaClasses)
{
    RangeRandom r(4242, -1.0, 1.0);
    // Each generator is advanced before writing, so a stream that kept only the seed would be
    // caught.
    r.get_next();
    GaussRandom g(99, 0.5);
    g.get_next();
    Random_Long l(7);
    l.get_next();

    ompstream os;
    os.writeStreamablePointer(&r, false);
    os.writeStreamablePointer(&g, false);
    os.writeStreamablePointer(&l, false);

    impstream is(os.buffer(), os.length());
    // The objects must be read in the order they were written, and the caller owns each one.
    std::unique_ptr<RangeRandom> r2(is.readPointer<RangeRandom>());
    std::unique_ptr<GaussRandom> g2(is.readPointer<GaussRandom>());
    std::unique_ptr<Random_Long> l2(is.readPointer<Random_Long>());
    ASSERT_TRUE(r2 && g2 && l2);
    EXPECT_EQ(r2->current(), r.current());
    EXPECT_EQ(r2->get_next(), r.get_next());
    EXPECT_EQ(g2->current(), g.current());
    EXPECT_EQ(g2->get_next(), g.get_next());
    EXPECT_EQ(l2->current(), l.current());
    // Going back to 7 shows that the seed travels along with the current state.
    l2->reset();
    EXPECT_EQ(l2->current(), 7);

    // The own form of Random_Long: version 0, seed, current.
    ompstream raw;
    l.write(raw);
    // One version byte and two four-byte numbers; the 7 in the second byte shows that the low byte
    // comes first.
    ASSERT_EQ(raw.length(), 9);
    EXPECT_EQ(raw.buffer()[0], 0);
    EXPECT_EQ(raw.buffer()[1], 7);

    // Five bytes hold the version and the seed but not the current value. The failed read must
    // leave the generator at its default state, not half changed.
    impstream cut(raw.buffer(), 5);
    Random_Long l3;
    EXPECT_THROW(l3.read(cut), InvalidPStream_Exception);
    EXPECT_EQ(l3.current(), Random_Long::MagicNumber);

    const GMetaClass* meta = GMetaClass::FindByName("RangeRandom");
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->isKindOf(GMetaClass::FindByName("Random_Number")));
    EXPECT_EQ(meta->getModule(), g_hMathModule);
    EXPECT_NE(g_hMathModule, nullptr);
    EXPECT_TRUE(GModuleRegistry::IsAttached(g_hMathModule));
    std::unique_ptr<GRTTIObject> built(meta->buildObject());
    // The cast only gives another view of the object; built remains its owner.
    RangeRandom* b = g_cast<RangeRandom>(built.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->generator().current(), Random_Long::MagicNumber);
    // The base class is registered so that kinds can be compared, but it builds no object.
    EXPECT_EQ(GMetaClass::FindByName("Random_Number")->buildObject(), nullptr);
    std::unique_ptr<GRTTIObject> gauss(GMetaClass::BuildByName("GaussRandom"));
    ASSERT_NE(g_cast<GaussRandom>(gauss.get()), nullptr);
    EXPECT_EQ(g_cast<GaussRandom>(gauss.get())->get_sigma(), 1.0);
}
