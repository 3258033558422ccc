/*
 * Morphs one colour gradient into another by pairing runs of stops and interpolating the position
 * and colour of each pair. MorphOrderedColors() drives the work: with black runs split, it cuts
 * both gradients into runs, pads the lists until they match in kind and number, and lets
 * BlackRun() or ColourRun() write the stops of each pair into a fresh gradient that is copied out
 * at the end. The linear interpolator calls it for times between two keys and copies the end key's
 * gradient elsewhere. The implication does not spread a change over the track but sets the single
 * key at the current frame.
 */
#include "animation/GOrderColorAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"

#include <algorithm>
#include <vector>

// The parent named in each line is the class's base, with the two abstract ones hanging directly
// below the animation module's general classes.
G_IMPLEMENT_ABSTRACT_META(GOrderColorInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GOrderColorImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepOrderColorInterpolator, GOrderColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearOrderColorInterpolator, GOrderColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearOrderColorImplication, GOrderColorImplication, &g_hAnimModule)

namespace
{
typedef GOrderColorAnimatableParameter OrderColorKey;
typedef OrderedColorCollection Gradient;

// A run of stops of one gradient.
struct Run
{
    // A None run is a placeholder that lets a run without a partner grow out of, or shrink into, a
    // single position. For the other kinds first and last are inclusive stop indices and position
    // is not used.
    enum Kind
    {
        None = 0, // no stops; `position` stands for them
        Colour = 1,
        Black = 2,
    };
    Kind kind;
    long first;
    long last;
    double position;
};

double PositionOf(const Gradient& g, long i)
{
    return g.at(i)->position;
}

// The mix is done in floating-point colours, so both weights are applied before the single
// conversion back to RGB_Color.
RGB_Color Blend(const RGB_Color& a, const RGB_Color& b, double x)
{
    GFColor c = GFColor(a) * float(1 - x) + GFColor(b) * float(x);
    return RGB_Color(c);
}

// The gradient holds on to the stop only if it is found at the returned index. Otherwise the stop
// was not taken and must be deleted here. Callers depend on the first stop at a position winning,
// so the order of their insertions matters.
void Insert(Gradient& out, const RGB_Color& color, double position)
{
    auto* stop = new OrderedColor(color, position);
    long i = out.insert(stop);
    // A stop already at that position stays.
    if (i < 0 || i >= out.getCount() || out.at(i) != stop)
        delete stop;
}

// Neighbouring stops of one kind are merged, so the kinds in the list strictly alternate and the
// runs cover all stops without gaps. An empty gradient gives an empty list.
std::vector<Run> SplitRuns(const Gradient& g)
{
    std::vector<Run> runs;
    for (long i = 0; i < g.getCount(); ++i)
    {
        Run::Kind kind = !g.at(i)->color ? Run::Black : Run::Colour;
        if (runs.empty() || runs.back().kind != kind)
            runs.push_back(Run{kind, i, i, 0.0});
        else
            runs.back().last = i;
    }
    return runs;
}

// last lies before first, so a loop over the stops of such a run does nothing.
Run EmptyRun(double position)
{
    return Run{Run::None, 0, -1, position};
}

// An empty gradient reports 1.0 here and in LastPosition(), so the runs paired with it contract
// towards 1.0: a lone stop at 0.2 stands at 0.6 when halfway.
double FirstPosition(const Gradient& g)
{
    return g.getCount() > 0 ? PositionOf(g, 0) : 1.0;
}

double LastPosition(const Gradient& g)
{
    return g.getCount() > 0 ? PositionOf(g, g.getCount() - 1) : 1.0;
}

// The positions of the first and last stop of a run; a stop-less run has
// its own position at both ends.
void Ends(const Gradient& g, const Run& r, double& p1, double& p2)
{
    if (r.kind == Run::None)
        p1 = p2 = r.position;
    else
    {
        p1 = PositionOf(g, r.first);
        p2 = PositionOf(g, r.last);
    }
}

// Where p lies between p1 and p2, 0 ... 1.
double Fraction(double p, double p1, double p2)
{
    // A run with one position has no width to divide by; anything beyond it counts as its far end,
    // the rest as its near end.
    if (p1 == p2)
        return p1 < p ? 1.0 : 0.0;
    double t = (p - p1) / (p2 - p1);
    // Written as a negation so that a NaN also ends up as 0.
    if (!(t > 0))
        return 0.0;
    return std::min(t, 1.0);
}

// Only the outer stops matter, since everything between them is black; inner stops are dropped.
// Runs 0.2 ... 0.4 and 0.6 ... 1.0 give stops at 0.4 and 0.7 for x = 0.5. When both runs are
// single points, one stop is enough.
void BlackRun(const Gradient& a, const Gradient& b, const Run& ra, const Run& rb, double x,
              Gradient& out)
{
    double a1, a2, b1, b2;
    Ends(a, ra, a1, a2);
    Ends(b, rb, b1, b2);
    const RGB_Color black;
    Insert(out, black, (1 - x) * a1 + x * b1);
    if (!(a1 == a2 && b1 == b2))
        Insert(out, black, (1 - x) * a2 + x * b2);
}

void ColourRun(const Gradient& a, const Gradient& b, const Run& ra, const Run& rb, double x,
               Gradient& out)
{
    // Without a partner the stops keep their colours and slide towards one point. At x = 1 they
    // all meet there, and Insert() keeps the first.
    if (rb.kind == Run::None)
    {
        for (long i = ra.first; i <= ra.last; ++i)
        {
            const OrderedColor& s = *a.at(i);
            Insert(out, s.color, (1 - x) * s.position + x * rb.position);
        }
        return;
    }
    double a1, a2, b1, b2;
    Ends(a, ra, a1, a2);
    Ends(b, rb, b1, b2);
    // The ends go in before the inner stops, so an inner stop that falls on the same position
    // cannot replace them.
    Insert(out, Blend(a.at(ra.first)->color, b.at(rb.first)->color, x), (1 - x) * a1 + x * b1);
    if (!(a1 == a2 && b1 == b2))
        Insert(out, Blend(a.at(ra.last)->color, b.at(rb.last)->color, x), (1 - x) * a2 + x * b2);
    // Each inner stop is matched with the point at the same relative place in the other run. With
    // a over 0 ... 1, b over 0.4 ... 0.8 and a stop at 0.25, t is 0.25 and q is 0.5; at x = 0.5
    // the new stop stands at 0.375, with half its colour taken from b at 0.5.
    for (long i = ra.first + 1; i < ra.last; ++i)
    {
        const OrderedColor& s = *a.at(i);
        double t = Fraction(s.position, a1, a2);
        double q = (1 - t) * b1 + t * b2;
        Insert(out, Blend(s.color, OrderedColorAt(b, q), x), (1 - x) * s.position + x * q);
    }
    // The same for the inner stops of b, now looking up the partner in a. The weights are not
    // swapped: a still counts 1 - x and b counts x.
    for (long i = rb.first + 1; i < rb.last; ++i)
    {
        const OrderedColor& s = *b.at(i);
        double t = Fraction(s.position, b1, b2);
        double q = (1 - t) * a1 + t * a2;
        Insert(out, Blend(OrderedColorAt(a, q), s.color, x), (1 - x) * q + x * s.position);
    }
}
} // namespace

// --- morph ---------------------------------------------------------------------------------

RGB_Color OrderedColorAt(const OrderedColorCollection& g, double q)
{
    long n = g.getCount();
    if (n == 0)
        return RGB_Color();
    long i = 0;
    // A hit gives the stop itself; otherwise i is where q would be inserted, so q lies between
    // stops i - 1 and i. With stops at 0.2 and 0.6, q = 0.3 gives i = 1 and a colour made of three
    // quarters of the first and one quarter of the second.
    if (g.search(&q, i))
        return g.at(i)->color;
    if (i <= 0)
        return g.at(0)->color;
    if (i >= n)
        return g.at(n - 1)->color;
    const OrderedColor& s0 = *g.at(i - 1);
    const OrderedColor& s1 = *g.at(i);
    return Blend(s0.color, s1.color, Fraction(q, s0.position, s1.position));
}

void MorphOrderedColors(const OrderedColorCollection& g1, const OrderedColorCollection& g2,
                        double u, bool split_black_runs, OrderedColorCollection& out)
{
    // The result may be built from one of the inputs.
    OrderedColorCollection result;
    std::vector<Run> r1, r2;
    if (split_black_runs)
    {
        r1 = SplitRuns(g1);
        r2 = SplitRuns(g2);
        // Kinds alternate in both lists, so once the first runs agree all later pairs agree too.
        // An empty run put in front of one list shifts it by one place. It goes to the list whose
        // partner has more runs to line up: Black against Colour, Black becomes None, Black
        // against Colour, Black.
        if (!r1.empty() && !r2.empty() && r1.front().kind != r2.front().kind)
        {
            if (r1.front().kind == Run::Black)
            {
                if (r2.size() > 1)
                    r1.insert(r1.begin(), EmptyRun(FirstPosition(g1)));
                else
                    r2.insert(r2.begin(), EmptyRun(FirstPosition(g2)));
            }
            else
            {
                if (r1.size() > 1)
                    r2.insert(r2.begin(), EmptyRun(FirstPosition(g2)));
                else
                    r1.insert(r1.begin(), EmptyRun(FirstPosition(g1)));
            }
        }
        // At most one of the two loops runs. Surplus runs at the end get partners at the last
        // position of the shorter gradient, and the loop over the pairs below needs lists of equal
        // length.
        while (r1.size() < r2.size())
            r1.push_back(EmptyRun(LastPosition(g1)));
        while (r2.size() < r1.size())
            r2.push_back(EmptyRun(LastPosition(g2)));
    }
    else
    {
        auto whole = [](const Gradient& g) {
            return g.getCount() > 0 ? Run{Run::Black, 0, g.getCount() - 1, 0.0} : EmptyRun(0.0);
        };
        r1.push_back(whole(g1));
        r2.push_back(whole(g2));
    }

    for (size_t k = 0; k < r1.size(); ++k)
    {
        // BlackRun() and ColourRun() expect the run that has stops first. When only g2 has one,
        // the gradients change places and u becomes 1 - u: for u = 0.25 the swapped call gives its
        // second gradient, g1, the weight 0.75, as before.
        const Run& a = r1[k];
        const Run& b = r2[k];
        if (a.kind == Run::Black)
            BlackRun(g1, g2, a, b, u, result);
        else if (b.kind == Run::Black)
            BlackRun(g2, g1, b, a, 1 - u, result);
        else if (a.kind == Run::Colour)
            ColourRun(g1, g2, a, b, u, result);
        else if (b.kind == Run::Colour)
            ColourRun(g2, g1, b, a, 1 - u, result);
    }
    out.copy(result);
}

// --- key stream ----------------------------------------------------------------------------

template <> void TGAnimatableParameter<OrderedColorCollection>::read(ipstream& is)
{
    // The byte is skipped whatever its value. Key record and gradient follow in the order in which
    // write() puts them.
    is.readByte();
    GAnimatableParameter::read(is);
    is.readStreamable(&value);
}

template <> void TGAnimatableParameter<OrderedColorCollection>::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os.writeStreamable(&value);
}

// --- interpolators and implication ---------------------------------------------------------

bool GStepOrderColorInterpolator::interpolate(double time, GOrderColorTrackBase& track, int index,
                                              OrderColorKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearOrderColorInterpolator::interpolate(double time, GOrderColorTrackBase& track, int index,
                                                OrderColorKey& out)
{
    // An empty track returns before out is touched, so the caller's frame and gradient stay as
    // they were.
    long n = track.getCount();
    if (n == 0)
        return false;
    out.frame = TruncateToFrame(time);
    if (index >= n - 1)
        out.value.copy(track.at(n - 1)->value);
    else if (index < 0)
        out.value.copy(track.at(0)->value);
    else
    {
        const OrderColorKey& k0 = *track.at(index);
        const OrderColorKey& k1 = *track.at(index + 1);
        // The flag belongs to the derived track, while this method is given the base type. For any
        // other track the cast yields null and the flag counts as false.
        auto* gradients = dynamic_cast<GOrderColorAnimationTrack*>(&track);
        bool split = gradients && gradients->split_black_runs;
        MorphOrderedColors(k0.value, k1.value, track.get_ease(time, k0, k1), split, out.value);
    }
    return true;
}

// The track's interpolated value is not needed, because the gradient is replaced and not shifted.
// An empty track stays empty: no first key is made here.
void GLinearOrderColorImplication::implicate(GOrderColorTrackBase& track, const OrderColorKey&,
                                             const OrderColorKey& current)
{
    if (track.isEmpty())
        return;
    if (OrderColorKey* key = track.get_typed_key(current.frame))
        key->value.copy(current.value);
    else
        track.insert_key(current.copy());
}

// --- GOrderColorAnimationTrack -------------------------------------------------------------

const type_info& GOrderColorAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GOrderColorAnimationTrack");

// The interpolator installed here is the one that looks at split_black_runs, which starts as false
// in both constructors.
GOrderColorAnimationTrack::GOrderColorAnimationTrack()
    : GOrderColorTrackBase(new GLinearOrderColorInterpolator, new GLinearOrderColorImplication)
{
}

GOrderColorAnimationTrack::GOrderColorAnimationTrack(GAnimatableObject& o)
    : GOrderColorTrackBase(o, new GLinearOrderColorInterpolator, new GLinearOrderColorImplication)
{
}

GOrderColorAnimationTrack::~GOrderColorAnimationTrack() = default;

// Answers for its own type record and leaves the rest to the base class.
void* GOrderColorAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GOrderColorAnimationTrack*>(this);
    return GOrderColorTrackBase::cast_to_(type);
}

// Has to match the name used for gTypeInfo_ above.
const char* GOrderColorAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GOrderColorAnimationTrack";
}
