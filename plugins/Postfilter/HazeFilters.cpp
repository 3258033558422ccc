/*
 * Hazes colours through a HazeRGB, as a filter over a finished picture or a single sample, and as
 * a shader over shaded samples. Each path turns its position into a world point and hands it with
 * the eye to modify_color, which works on the colour in place. The HazeRGB of either class has a
 * Hazesample as follower, which must be unhooked before it goes away and brought up to date after
 * loading.
 */
#include "plugins/Postfilter/HazeFilters.h"

#include "plugins/Postfilter/PostfilterModule.h"

#include "base/pstream.h"
#include "math/Projector.h"
#include "render/ABE_Stock.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

G_IMPLEMENT_META(HazeFilter, GRenderingFilter, &g_hPostfilterModule)
G_IMPLEMENT_META(HazeShader, FogShader, &g_hPostfilterModule)

namespace
{
/// The world point of a pixel at a depth, and the eye, of a projector.
Vector3D PixelPoint(const Projector& p, long x, long y, double depth)
{
    return p.fromZPixelToWorld(GPoint{int32_t(x), int32_t(y)}, depth);
}
} // namespace

// ---- the filter ----------------------------------------------------------------------------

HazeFilter::HazeFilter() : GRenderingFilter(NormalClass)
{
    auto* element = new Hazesample;
    set_shadik(element);
    m_haze.set_follower(element);
}

HazeFilter::~HazeFilter()
{
    m_haze.set_follower(nullptr);
}

Hazesample* HazeFilter::element() const
{
    // The cast is unchecked and holds because the constructor sets a Hazesample; setting another
    // kind of element would break it.
    return static_cast<Hazesample*>(get_shadik());
}

void HazeFilter::postprocess(GRenderer& r, bool)
{
    const GFieldRenderingInfo& field = r.get_field_info();
    const Vector3D eye = r.focusWorldPoint();
    for (long y = r.raster_height() - 1; y >= 0; --y)
    {
        if (!field.row_in_field(y))
            continue;
        for (long x = r.raster_width() - 1; x >= 0; --x)
        {
            GFColor color(r.getOldColor(x, y));
            const float depth = r.getOldDepth(x, y);
            // Depth is not tested, so background pixels of the field are hazed too. The opacity
            // passed is 0, where modify passes the sample's own.
            m_haze.modify_color(PixelPoint(r, x, y, depth), color, 0.0f, eye);
            r.putColor(x, y, RGB_Color(color));
        }
    }
    r.update_view();
}

void HazeFilter::modify(FilterLocalParameters& p) const
{
    // Without a projector there is no world point, and the sample stays unchanged.
    if (!p.projector)
        return;
    p.getHeight();
    const Vector3D point = PixelPoint(*p.projector, p.output.x, p.output.y, p.output.distance);
    m_haze.modify_color(point, p.output.color, p.output.opacity, p.projector->focusWorldPoint());
}

void HazeFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    m_haze.save(os);
}

void HazeFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    m_haze.load(is);
    if (Hazesample* e = element())
    {
        m_haze.copy_parameters_to(*e);
        e->Disable(is_turnoff() != 0);
    }
}

// ---- the shader ----------------------------------------------------------------------------

HazeShader::HazeShader() : FogShader(0.0, 0.0, GFColor(0.0f, 0.0f, 0.0f), nullptr)
{
    m_haze.set_follower(&m_element);
}

HazeShader::~HazeShader()
{
    // Must come before m_element is destroyed, or the atmosphere's list would keep a pointer to
    // it.
    join_atmosphere(false);
    m_haze.set_follower(nullptr);
}

void HazeShader::join_atmosphere(bool join)
{
    ABS_F* a = ABS_F::the_atmosfere;
    // A repeated call changes nothing, so the element is inserted once at most. Without an
    // atmosphere the flag stays as it was, and a later call can still join.
    if (!a || join == m_inAtmosphere)
        return;
    ABF* element = &m_element;
    if (join)
        a->first_filters.insert(element);
    else if (const long i = a->first_filters.indexOf(element); i >= 0)
        a->first_filters.at_remove(i);
    m_inAtmosphere = join;
}

void HazeShader::DisableShadik(bool disable)
{
    m_element.Disable(disable);
    // Only a shader of the scene's lists hazes the scene: a copy or an undo
    // record switched on stays out of it.
    if (!m_reading)
        join_atmosphere(!disable && Shader::IsGlobalShader(this));
}

bool HazeShader::doit(SurfaceLocalParameters& s, GRenderer& r)
{
    GRendererInputOutput* io = r.getIO();
    if (io && io->HasABuffer())
        return true;
    const Vector3D point = r.fromLocalToWorld().pointToTransformedCS(s.position);
    m_haze.modify_color(point, s.output.color, s.output.opacity, r.focusWorldPoint());
    return true;
}

void HazeShader::write(opstream& os)
{
    os.writeByte(0);
    // Calls Shader's write, not FogShader's; read must mirror this order.
    Shader::write(os);
    m_haze.save(os);
}

void HazeShader::read(ipstream& is)
{
    is.readByte();
    m_reading = true;
    try
    {
        Shader::read(is);
        m_haze.load(is);
    }
    catch (...)
    {
        // Left set, the flag would keep DisableShadik from ever joining the atmosphere again.
        m_reading = false;
        throw;
    }
    m_reading = false;
    m_haze.copy_parameters_to(m_element);
    m_element.Disable(isDisabled() != 0);
}
