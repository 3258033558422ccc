/*
 * Scales the colour of each pixel in a finished picture by one minus the amount, and stores that
 * amount with its track. The setter keeps the amount within 0 and 1, and the pixel arithmetic
 * relies on it. Writing and reading follow one order: version byte, base part, amount, track.
 */
#include "plugins/tests/examples/postfilter/DarkenFilter.h"

#include "plugins/tests/examples/postfilter/ExampleFilterModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/A_Buffer.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(ExampleDarkenFilter, GRenderingFilter, &g_hExampleFilterModule)

namespace
{
constexpr uint8_t kVersion = 1;

unsigned char Darkened(unsigned char channel, double keep)
{
    return static_cast<unsigned char>(std::lround(channel * keep));
}
} // namespace

// The amount is declared before the track, so it already has its default when the track is built
// around this object's accessors.
ExampleDarkenFilter::ExampleDarkenFilter()
    : GRenderingFilter(NormalClass),
      m_amount_track(
          *this, "ExampleDarkenFilter_m_amount_track",
          TrackAccessors<&ExampleDarkenFilter::get_amount, &ExampleDarkenFilter::set_amount>())
{
}

ExampleDarkenFilter::~ExampleDarkenFilter() = default;

void ExampleDarkenFilter::set_amount(double amount)
{
    m_amount = std::clamp(amount, 0.0, 1.0);
}

void ExampleDarkenFilter::postprocess(Z_Buffer& buffer, const RFilterInfo&)
{
    if (dynamic_cast<A_Buffer*>(&buffer))
        return;
    // An amount of 0 gives a keep of 1 and leaves colours as they are; an amount of 1 gives black.
    const double keep = 1.0 - m_amount;
    for (int y = 0; y < buffer.get_height(); ++y)
        for (int x = 0; x < buffer.get_width(); ++x)
        {
            const RGB_Color c = buffer.get_pixel(x, y);
            buffer.set_pixel(
                x, y,
                RGB_Color(Darkened(c.red, keep), Darkened(c.green, keep), Darkened(c.blue, keep)));
        }
}

void ExampleDarkenFilter::write(opstream& os)
{
    os.writeByte(kVersion);
    GRenderingFilter::write(os);
    os << m_amount << m_amount_track;
}

void ExampleDarkenFilter::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    // The version is tested before the base reads its part, since the layout of what follows
    // depends on it.
    if (version != kVersion)
        throw OldVersionOfClass_Exception(version, "ExampleDarkenFilter");
    GRenderingFilter::read(is);
    // Read into a local so that the filter's own amount changes only after the checks below; the
    // track is read straight into its member.
    double amount = kDefaultAmount;
    is >> amount >> m_amount_track;
    is.check();
    // A NaN would pass through std::clamp unchanged, so the setter alone could not keep it out.
    if (!std::isfinite(amount))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    set_amount(amount);
}
