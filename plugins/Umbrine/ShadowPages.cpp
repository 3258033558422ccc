#include "plugins/Umbrine/ShadowPages.h"
#include "plugins/Umbrine/ShadowShader.h"
#include "plugins/Umbrine/UmbrineModule.h"

#include <algorithm>
#include <cmath>

namespace
{
enum ShadowPageControl : int
{
    IDC_SHADOW_SHADOWNESS = 1445,
    IDC_SHADOW_CONTRAST = 1446,
    IDC_SHADOW_HEIGHT = 1447,
    IDC_SHADOW_ANGLE = 1448,
    IDC_SHADOW_SCALE = 1449,
    IDC_SHADOW_DENSITY = 1450,
    IDC_SHADOW_DETAILS = 1443,
};
constexpr unsigned IDD_SHADOW_SHADER = 220;
constexpr double kShadowPagePi = 3.14159265358979323846;
constexpr double kShadowDegreesPerRadian = 180.0 / kShadowPagePi;
/// Below this an end of an exponential map counts as 0.
constexpr double kShadowZeroEnd = 1e-12;
/// The ends of the fields' ranges on the page.
constexpr double kShadowFrequenceLow = 0.02, kShadowFrequenceHigh = 50.0;
constexpr double kShadowSizeLow = -1.0, kShadowSizeHigh = 2.0;
constexpr int kShadowMinDetails = 1, kShadowMaxDetails = 7;
constexpr int kShadowMaxDegrees = 180;

/// t clamped to [0, 1]; 0 for a value that is not a number.
double ShadowUnit(double t)
{
    return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
}

/// Where v lies between lo and hi, clamped; for equal ends 1 above them.
double ShadowStep(double v, double lo, double hi)
{
    if (hi == lo)
        return v > lo ? 1.0 : 0.0;
    return ShadowUnit((v - lo) / (hi - lo));
}

double ShadowPageSide(double t)
{
    return (1.0 - t) * ShadowPageMaps::kLow + t * ShadowPageMaps::kHigh;
}

double ShadowExpLow(double lo, double hi)
{
    return std::fabs(lo) < kShadowZeroEnd ? 1.0 / hi : lo;
}

/// A whole number toward zero.
int ShadowWhole(double v)
{
    return int(std::trunc(v));
}

/// A whole number refused outside [lo, hi], on the edit and on the value.
void ShadowIntExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, int& value, int lo, int hi)
{
    DDX_Text(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, lo, hi);
    DDV_MinMaxInt(dx, value, lo, hi);
}
} // namespace

// ---------------------------------------------------------------- maps

double ShadowPageMaps::lin(double x, double lo, double hi)
{
    const double t = ShadowStep(x, kLow, kHigh);
    return (1.0 - t) * lo + t * hi;
}

double ShadowPageMaps::inv_lin(double v, double lo, double hi)
{
    return ShadowPageSide(ShadowStep(v, lo, hi));
}

double ShadowPageMaps::exp(double x, double lo, double hi)
{
    const double t = ShadowStep(x, kLow, kHigh);
    return std::exp((1.0 - t) * std::log(ShadowExpLow(lo, hi)) + t * std::log(hi));
}

double ShadowPageMaps::inv_exp(double v, double lo, double hi)
{
    if (!(v > 0.0))
        return kLow;
    if (!std::isfinite(v))
        return kHigh;
    return ShadowPageSide(ShadowStep(std::log(v), std::log(ShadowExpLow(lo, hi)), std::log(hi)));
}

double ShadowPageMaps::scale_of_frequence(double frequence)
{
    if (!(frequence > 0.0) || !std::isfinite(frequence))
        return kHigh;
    return inv_exp(1.0 / frequence, kShadowFrequenceLow, kShadowFrequenceHigh);
}

double ShadowPageMaps::frequence_of_scale(double scale)
{
    return 1.0 / exp(scale, kShadowFrequenceLow, kShadowFrequenceHigh);
}

// ---------------------------------------------------------------- page

GShadowShaderPage::GShadowShaderPage(CWnd* parent) : PEPage(IDD_SHADOW_SHADER, parent) {}

GNumEditCtrl* GShadowShaderPage::edit(int id)
{
    switch (id)
    {
    case IDC_SHADOW_SCALE:
        return &m_scaleEdit;
    case IDC_SHADOW_DETAILS:
        return &m_detailsEdit;
    case IDC_SHADOW_DENSITY:
        return &m_densityEdit;
    case IDC_SHADOW_SHADOWNESS:
        return &m_shadownessEdit;
    case IDC_SHADOW_CONTRAST:
        return &m_contrastEdit;
    case IDC_SHADOW_HEIGHT:
        return &m_heightEdit;
    case IDC_SHADOW_ANGLE:
        return &m_angleEdit;
    default:
        return nullptr;
    }
}

void GShadowShaderPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    for (int id : {IDC_SHADOW_SCALE, IDC_SHADOW_DETAILS, IDC_SHADOW_DENSITY, IDC_SHADOW_SHADOWNESS,
                   IDC_SHADOW_CONTRAST, IDC_SHADOW_HEIGHT, IDC_SHADOW_ANGLE})
        DDX_Control(dx, id, *edit(id));
    const int low = int(ShadowPageMaps::kLow), high = int(ShadowPageMaps::kHigh);
    ShadowIntExchange(dx, IDC_SHADOW_SCALE, m_scaleEdit, m_scale, low, high);
    ShadowIntExchange(dx, IDC_SHADOW_DETAILS, m_detailsEdit, m_details, kShadowMinDetails,
                      kShadowMaxDetails);
    ShadowIntExchange(dx, IDC_SHADOW_DENSITY, m_densityEdit, m_density, low, high);
    ShadowIntExchange(dx, IDC_SHADOW_SHADOWNESS, m_shadownessEdit, m_shadowness, low, high);
    ShadowIntExchange(dx, IDC_SHADOW_CONTRAST, m_contrastEdit, m_contrast, low, high);
    DDX_Double(dx, IDC_SHADOW_HEIGHT, m_height);
    ShadowIntExchange(dx, IDC_SHADOW_ANGLE, m_angleEdit, m_angle, -kShadowMaxDegrees,
                      kShadowMaxDegrees);
}

// ---------------------------------------------------------------- handlers

PEPage* GShadowShaderHandler::get_editor(CWnd* parent)
{
    auto* page = new GShadowShaderPage(parent);
    if (!page->Create(g_hUmbrineModule, IDD_SHADOW_SHADER, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void GShadowShaderHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(object);
    m_shader = g_cast<ShadowShader>(object);
}

int GShadowShaderHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<GShadowShaderPage*>(&page);
    ShadowShader* shader = m_shader.get();
    if (!values || !shader || !GEditorHandler::get_data(page))
        return 0;
    shader->set_details(static_cast<unsigned short>(values->m_details));
    shader->set_height(float(double(values->m_height)));
    shader->set_light_angle(float(values->m_angle / kShadowDegreesPerRadian));
    shader->set_frequence(float(ShadowPageMaps::frequence_of_scale(values->m_scale)));
    shader->set_shadowness(float(ShadowPageMaps::lin(values->m_shadowness, 0.0, 1.0)));
    shader->set_size(
        float(ShadowPageMaps::lin(values->m_density, kShadowSizeLow, kShadowSizeHigh)));
    shader->set_contrast(float(ShadowPageMaps::lin(values->m_contrast, 0.0, 1.0)));
    return 1;
}

void GShadowShaderHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<GShadowShaderPage*>(&page);
    if (ShadowShader* shader = m_shader.get(); values && shader)
    {
        values->m_details = shader->get_details();
        values->m_height = GDouble(double(shader->get_height()));
        values->m_angle = ShadowWhole(shader->get_light_angle() * kShadowDegreesPerRadian);
        values->m_scale = ShadowWhole(ShadowPageMaps::scale_of_frequence(shader->get_frequence()));
        values->m_shadowness = ShadowWhole(ShadowPageMaps::inv_lin(shader->get_shadowness(), 0, 1));
        values->m_density = ShadowWhole(
            ShadowPageMaps::inv_lin(shader->get_size(), kShadowSizeLow, kShadowSizeHigh));
        values->m_contrast = ShadowWhole(ShadowPageMaps::inv_lin(shader->get_contrast(), 0, 1));
    }
    GEditorHandler::set_data(page);
}

void GShadowShaderHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<GShadowShaderPage*>(&page);
    ShadowShader* shader = m_shader.get();
    if (!values || !shader)
        return;
    const struct
    {
        int id;
        GAnimationTrack& track;
    } pairs[] = {
        {IDC_SHADOW_ANGLE, shader->light_angle_track()},
        {IDC_SHADOW_HEIGHT, shader->height_track()},
        {IDC_SHADOW_SCALE, shader->frequence_track()},
        {IDC_SHADOW_DENSITY, shader->size_track()},
        {IDC_SHADOW_SHADOWNESS, shader->shadowness_track()},
        {IDC_SHADOW_CONTRAST, shader->contrast_track()},
    };
    for (const auto& pair : pairs)
        page.wnd_track_pair(*values->edit(pair.id), pair.track);
}

void GShadowShaderHandler::refresh_preview()
{
    if (GEditorHandler* parent = get_parent())
        parent->draw_preview(false);
}
