// Colour-gradient tracks: the morph of stops, with and without the pairing
// of black runs, and the track's interpolators, implication and stream.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GOrderColorAnimation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace animtest;

namespace
{
struct Stop
{
    double position;
    int r, g, b;
    bool operator==(const Stop& o) const
    {
        return position == o.position && r == o.r && g == o.g && b == o.b;
    }
};

std::ostream& operator<<(std::ostream& os, const Stop& s)
{
    return os << "{" << s.position << ": " << s.r << "," << s.g << "," << s.b << "}";
}

OrderedColorCollection Gradient(std::initializer_list<Stop> stops)
{
    OrderedColorCollection g;
    for (const Stop& s : stops)
        g.insert(new OrderedColor(
            RGB_Color((unsigned char)s.r, (unsigned char)s.g, (unsigned char)s.b), s.position));
    return g;
}

std::vector<Stop> Stops(const OrderedColorCollection& g)
{
    std::vector<Stop> v;
    for (long i = 0; i < g.getCount(); ++i)
    {
        const OrderedColor& c = *g.at(i);
        // Positions to 1e-12, so that sums like 0.25·0.2 + 0.75 compare.
        v.push_back(
            {std::round(c.position * 1e12) / 1e12, c.color.red, c.color.green, c.color.blue});
    }
    return v;
}

std::vector<Stop> Morph(const OrderedColorCollection& a, const OrderedColorCollection& b, double u,
                        bool split)
{
    OrderedColorCollection out = Gradient({{0.5, 1, 2, 3}});
    MorphOrderedColors(a, b, u, split, out);
    return Stops(out);
}

// Half of 255 rounds up: 127.5 + 0.5.
const int H = 128;
} // namespace

TEST(GradientMorph, PairsStopsAndBlendsColours)
{
    // One stop each: one stop halfway, its colour the blend.
    auto red = Gradient({{0.2, 255, 0, 0}});
    auto blue = Gradient({{0.8, 0, 0, 255}});
    EXPECT_EQ(Morph(red, blue, 0.5, true), (std::vector<Stop>{{0.5, H, 0, H}}));
    EXPECT_EQ(Morph(red, blue, 0, true), (std::vector<Stop>{{0.2, 255, 0, 0}}));

    // A run of three stops against a run of two: the end stops pair, and
    // the inner stop moves to the matching place of the other run (0.5)
    // and blends with the colour there (white).
    auto rgb = Gradient({{0, 255, 0, 0}, {0.5, 0, 255, 0}, {1, 0, 0, 255}});
    auto white = Gradient({{0.2, 255, 255, 255}, {0.8, 255, 255, 255}});
    EXPECT_EQ(Morph(rgb, white, 0.5, true),
              (std::vector<Stop>{{0.1, 255, H, H}, {0.5, H, 255, H}, {0.9, H, H, 255}}));
    // From the other side the inner stops come from the second gradient:
    // a stop at 0.6 of [0.2, 1] lies at 0.5 of the run, where the first
    // gradient (red at 0, yellow at 1) is (255, 128, 0); at u = 0.5:
    // position (0.5 + 0.6)/2, colour between that and blue.
    auto yellow = Gradient({{0, 255, 0, 0}, {1, 255, 255, 0}});
    auto three = Gradient({{0.2, 0, 0, 255}, {0.6, 0, 0, 255}, {1, 0, 0, 255}});
    std::vector<Stop> m = Morph(yellow, three, 0.5, true);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1], (Stop{0.55, H, 64, H}));
}

TEST(GradientMorph, BlackRuns)
{
    // Black at 0 and white at 1 against white at 0 and black at 1: the
    // black stops pair and travel; each white stop pairs with nothing at
    // its own place and stays.
    auto a = Gradient({{0, 0, 0, 0}, {1, 255, 255, 255}});
    auto b = Gradient({{0, 255, 255, 255}, {1, 0, 0, 0}});
    EXPECT_EQ(Morph(a, b, 0.5, true),
              (std::vector<Stop>{{0, 255, 255, 255}, {0.5, 0, 0, 0}, {1, 255, 255, 255}}));
    EXPECT_EQ(Morph(a, b, 0.25, true),
              (std::vector<Stop>{{0, 255, 255, 255}, {0.25, 0, 0, 0}, {1, 255, 255, 255}}));

    // Without the split every stop is taken for black: two black stops at
    // the blended ends.
    EXPECT_EQ(Morph(a, b, 0.5, false), (std::vector<Stop>{{0, 0, 0, 0}, {1, 0, 0, 0}}));
    auto red = Gradient({{0.2, 255, 0, 0}, {0.4, 255, 0, 0}});
    auto blue = Gradient({{0.6, 0, 0, 255}, {1, 0, 0, 255}});
    EXPECT_EQ(Morph(red, blue, 0.5, false), (std::vector<Stop>{{0.4, 0, 0, 0}, {0.7, 0, 0, 0}}));

    // A black band between colours stays a black band while it moves.
    auto band1 = Gradient({{0, 255, 0, 0}, {0.2, 0, 0, 0}, {0.3, 0, 0, 0}, {1, 255, 0, 0}});
    auto band2 = Gradient({{0, 0, 255, 0}, {0.6, 0, 0, 0}, {0.8, 0, 0, 0}, {1, 0, 255, 0}});
    EXPECT_EQ(Morph(band1, band2, 0.5, true),
              (std::vector<Stop>{{0, H, H, 0}, {0.4, 0, 0, 0}, {0.55, 0, 0, 0}, {1, H, H, 0}}));
}

TEST(GradientMorph, EmptyGradients)
{
    // The stops keep their colours and gather at 1.0 as the empty key nears.
    OrderedColorCollection empty;
    auto g = Gradient({{0.2, 255, 0, 0}, {0.6, 0, 255, 0}});
    EXPECT_EQ(Morph(empty, g, 0.25, true), (std::vector<Stop>{{0.8, 255, 0, 0}, {0.9, 0, 255, 0}}));
    EXPECT_EQ(Morph(g, empty, 0, true), (std::vector<Stop>{{0.2, 255, 0, 0}, {0.6, 0, 255, 0}}));
    EXPECT_TRUE(Morph(empty, empty, 0.5, true).empty());
    EXPECT_TRUE(Morph(empty, empty, 0.5, false).empty());
    // Black stops gather too.
    auto dark = Gradient({{0, 0, 0, 0}});
    EXPECT_EQ(Morph(dark, empty, 0.5, true), (std::vector<Stop>{{0.5, 0, 0, 0}}));
}

TEST(GradientTrack, InterpolatorsImplicationAndStream)
{
    GOrderColorAnimationTrack track;
    EXPECT_FALSE(track.split_black_runs);
    EXPECT_STREQ(track.getTrackNameForTypeInfo_(), "GOrderColorAnimationTrack");
    auto* key0 = new GOrderColorAnimatableParameter(0);
    key0->value.copy(Gradient({{0, 0, 0, 0}, {1, 255, 255, 255}}));
    auto* key1 = new GOrderColorAnimatableParameter(10);
    key1->value.copy(Gradient({{0, 255, 255, 255}, {1, 0, 0, 0}}));
    track.insert_key(key0);
    track.insert_key(key1);

    auto at = [&](long frame)
    {
        GOrderColorAnimatableParameter out;
        EXPECT_TRUE(track.get_parameter_for_frame(frame, out, GAnimationTrack::first_field));
        return Stops(out.value);
    };
    EXPECT_EQ(at(5), (std::vector<Stop>{{0, 0, 0, 0}, {1, 0, 0, 0}}));
    track.split_black_runs = true;
    EXPECT_EQ(at(5), (std::vector<Stop>{{0, 255, 255, 255}, {0.5, 0, 0, 0}, {1, 255, 255, 255}}));
    EXPECT_EQ(at(-5), Stops(key0->value));
    EXPECT_EQ(at(50), Stops(key1->value));
    track.set_interpolator(new GStepOrderColorInterpolator);
    EXPECT_EQ(at(9), Stops(key0->value));

    // The implication replaces the key at the object's frame or adds one.
    GLinearOrderColorImplication implication;
    GOrderColorAnimatableParameter current(10);
    current.value.copy(Gradient({{0.5, 1, 2, 3}}));
    implication.implicate(track, current, current);
    EXPECT_EQ(track.getCount(), 2);
    EXPECT_EQ(Stops(track.at(1)->value), (std::vector<Stop>{{0.5, 1, 2, 3}}));
    current.frame = 4;
    current.tension = 0.5;
    implication.implicate(track, current, current);
    ASSERT_EQ(track.getCount(), 3);
    EXPECT_EQ(track.at(1)->frame, 4);
    EXPECT_EQ(track.at(1)->tension, 0.5);
    EXPECT_EQ(Stops(track.at(1)->value), (std::vector<Stop>{{0.5, 1, 2, 3}}));
    EXPECT_EQ(Stops(track.at(0)->value), Stops(key0->value));
    GOrderColorAnimationTrack none;
    implication.implicate(none, current, current);
    EXPECT_EQ(none.getCount(), 0);

    GOrderColorAnimationTrack read;
    ReadTrackBytes(read, TrackBytesOf(track));
    ASSERT_EQ(read.getCount(), 3);
    for (long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.at(i)->frame, track.at(i)->frame);
        EXPECT_EQ(Stops(read.at(i)->value), Stops(track.at(i)->value));
    }
    EXPECT_NE(dynamic_cast<GStepOrderColorInterpolator*>(read.get_interpolator()), nullptr);
}
