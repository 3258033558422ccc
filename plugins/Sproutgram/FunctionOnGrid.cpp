// Function plots: their record, their value between grid points and the
// library's creator of new plots.
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "base/GString.h"
#include "base/pstream.h"

#include <cmath>

namespace
{
// First byte of each record. read takes it off the stream without comparing it, so that the count
// comes next.
constexpr uint8_t kFunctionVersion = 0;
/// Values of a new plot.
constexpr long kNewPlotValues = 128;
/// A read plot has both ends of its grid.
constexpr size_t kLeastValues = 2;
} // namespace

G_IMPLEMENT_RTTI(FunctionOnGrid, GStreamable)
const GMetaClass FunctionOnGrid::gMetaClass_(&g_hSproutgramModule, FunctionOnGrid::gTypeInfo_,
                                             "ExternalPlantTerminal::FunctionOnGrid",
                                             &GDefaultBuilder<FunctionOnGrid>,
                                             &GDefaultDestroyer<FunctionOnGrid>,
                                             &GStreamable::gMetaClass_);
const GMetaClass* FunctionOnGrid::getMetaClass() const
{
    return &gMetaClass_;
}

G_IMPLEMENT_RTTI(FunctionOnGridODBCreator, ODBCreator)
const GMetaClass FunctionOnGridODBCreator::gMetaClass_(
    &g_hSproutgramModule, FunctionOnGridODBCreator::gTypeInfo_,
    "ExternalPlantTerminal::FunctionOnGridODBCreator", &GDefaultBuilder<FunctionOnGridODBCreator>,
    &GDefaultDestroyer<FunctionOnGridODBCreator>, &ODBCreator::gMetaClass_);
const GMetaClass* FunctionOnGridODBCreator::getMetaClass() const
{
    return &gMetaClass_;
}

// Starts with two zeros, the shortest grid that has both ends, so the function is 0 throughout.
FunctionOnGrid::FunctionOnGrid() : values(kLeastValues, 0.0f) {}

// A count of zero or less gives an empty plot, for which value_at answers 0.
FunctionOnGrid::FunctionOnGrid(long n, float v) : values(size_t(n > 0 ? n : 0), v) {}

// The values lie evenly over 0 to 1 and are joined by straight lines; outside that span the end
// values hold. With five values, x = 0.3 gives s = 1.2, so i = 1, t = 0.2 and the result is 0.8 *
// values[1] + 0.2 * values[2].
float FunctionOnGrid::value_at(float x) const
{
    const size_t n = values.size();
    if (n == 0)
        return 0.0f;
    // Written as a negation so that a NaN also ends here; converting one to an index would be
    // undefined.
    if (!(x > 0.0f) || n == 1)
        return values.front();
    if (x >= 1.0f)
        return values.back();
    const float s = float(n - 1) * x;
    const size_t i = size_t(s);
    // Above 2^24 values float(n - 1) can round up and bring i to the last index; this keeps i + 1
    // inside the vector.
    if (i + 1 >= n)
        return values.back();
    const float t = s - float(i);
    return (1.0f - t) * values[i] + t * values[i + 1];
}

// The layout is a version byte, a 32-bit count and then the floats, in the order read expects.
void FunctionOnGrid::write(opstream& os)
{
    os.writeByte(kFunctionVersion);
    os.writeDWord(uint32_t(values.size()));
    for (float v : values)
        os << v;
}

void FunctionOnGrid::read(ipstream& is)
{
    is.readByte();
    const uint32_t n = is.readDWord();
    values.clear();
    // A count the record cannot hold ends where the record does.
    for (uint32_t i = 0; i < n && !is.fail(); ++i)
    {
        float v = 0;
        is >> v;
        // A value whose reading failed is not kept, so a cut-off record yields just the values
        // that were complete.
        if (!is.fail())
            values.push_back(v);
    }
    keep_both_ends();
}

// Repeats the first value until there are two: a record with only 0.7 becomes 0.7, 0.7, and an
// empty one becomes 0, 0.
void FunctionOnGrid::keep_both_ends()
{
    while (values.size() < kLeastValues)
        values.push_back(values.empty() ? 0.0f : values.front());
}

void FunctionOnGridODBCreator::create_object(ObjectDatabase*, GResourceFullName&, GObject*& object,
                                             GString&)
{
    auto* ramp = new FunctionOnGrid;
    // Removes the two zeros of the default constructor, which would otherwise stand before the
    // ramp and make 130 values.
    ramp->values.clear();
    ramp->values.reserve(size_t(kNewPlotValues));
    // The ramp climbs in steps of 1/128 from 0 to 127/128, about 0.992, which is also what
    // value_at answers at x = 1.
    for (long i = 0; i < kNewPlotValues; ++i)
        ramp->values.push_back(float(i) / float(kNewPlotValues));
    object = ramp;
}

bool FunctionOnGridODBCreator::get_menu_text(GString& text)
{
    return load_string(text, IDS_FUNCTION_CAPTION);
}
