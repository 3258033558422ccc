#include "plugins/Patterna/RipplesPages.h"

#include "plugins/Patterna/Caustics.h"
#include "plugins/Patterna/PatternaModule.h"
#include "plugins/Patterna/SharpRipples.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
constexpr unsigned IDD_OCEAN_RIPPLES = 111;
constexpr unsigned IDD_CAUSTICS_DEPTH = 112;

enum RipplesControlId : unsigned
{
    IDC_OCEAN_SEED = 1025,
    IDC_OCEAN_AMPLITUDE = 1026,
    IDC_OCEAN_SHARPNESS = 1027,
    IDC_OCEAN_TURBULENCE = 1028,
    IDC_OCEAN_ALONG_WIND = 1029,
    IDC_OCEAN_ACROSS_WIND = 1030,
    IDC_OCEAN_AZIMUTH = 1031,
    IDC_OCEAN_SPEED = 1032,
    IDC_OCEAN_ENERGY = 1033,
    IDC_OCEAN_SUPERSAMPLING = 1034,
    IDC_OCEAN_SPATIAL = 1035,
    IDC_OCEAN_TIMING = 1036,
    IDC_CAUSTICS_MAX_DEPTH = 1037,
    IDC_CAUSTICS_WATER_LEVEL = 1038,
    IDC_CAUSTICS_DISPERSION = 1039,
    IDC_CAUSTICS_LIGHT = 1040,
    IDC_CAUSTICS_REFRACTION = 1041,
};

enum RipplesStringId : unsigned
{
    IDS_OCEAN_SHARPNESS = 7,
    IDS_OCEAN_TURBULENCE = 8,
    IDS_OCEAN_ALONG_WIND = 9,
    IDS_OCEAN_ACROSS_WIND = 10,
    IDS_OCEAN_AZIMUTH = 11,
    IDS_OCEAN_SPEED = 12,
    IDS_OCEAN_ENERGY = 13,
    IDS_OCEAN_TIMING = 15,
};

// The page's units: wave lengths in thousandths, the wind speed in
// ten-thousandths, the azimuth in degrees, the spatial factor inverted.
constexpr double kRipplesLengthShown = 1000.0;
constexpr double kRipplesSpeedShown = 10000.0;
constexpr double kRipplesDegrees = 180.0 / std::numbers::pi;
constexpr double kRipplesRadiansPerDegree = std::numbers::pi * 0.005555555555555556;

constexpr double kRipplesMostSeed = 2147483647.0;
constexpr double kRipplesMostSamples = 64.0;
constexpr double kRipplesMostAmplitude = 10.0;
constexpr double kRipplesMostTurbulence = 100.0;
constexpr double kRipplesLeastLength = 0.01, kRipplesMostLength = 100.0;
constexpr double kRipplesMostAzimuth = 360.0;
constexpr double kRipplesMostSpeed = 100.0;
constexpr double kRipplesMostEnergy = 10.0;
constexpr double kRipplesLeastFactor = 0.01, kRipplesMostFactor = 10.0;
constexpr double kCausticsMostDepth = 500.0;
constexpr double kCausticsLeastRefraction = 1.0, kCausticsMostRefraction = 10.0;

void RipplesNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double lo,
                           double hi)
{
    DDX_Double(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, lo, hi);
    DDV_MinMaxDouble(dx, value.get(), lo, hi);
}

/// A whole number typed with decimals, truncated toward zero within
/// [0, most] (the page has refused anything outside).
int32_t RipplesWhole(double v, double most)
{
    if (!(v > 0.0))
        return 0;
    return int32_t(std::trunc(v < most ? v : most));
}

GString RipplesString(HINSTANCE module, unsigned id)
{
    GString text;
    text.loadString(module, id);
    return text;
}

void RipplesToPage(const SharpRipplesFunction& f, OceanRipplesPage& page)
{
    page.m_seed = double(f.m_seed);
    page.m_supersampling = double(f.m_supersampling);
    page.m_amplitude = f.m_amplitude;
    page.m_sharpness = f.m_sharpness;
    page.m_turbulence = f.m_turbulence;
    page.m_wave_length_x = f.m_wave_length_x * kRipplesLengthShown;
    page.m_wave_length_y = f.m_wave_length_y * kRipplesLengthShown;
    page.m_wind_azimuth = f.get_azimtuh() * kRipplesDegrees;
    page.m_wind_speed = f.m_wind_speed * kRipplesSpeedShown;
    page.m_energy = f.m_energy;
    page.m_spatial_factor = 1.0 / f.m_spatial_factor;
    page.m_timing_factor = f.m_timing_factor;
}

void RipplesFromPage(const OceanRipplesPage& page, SharpRipplesFunction& f)
{
    f.m_seed = RipplesWhole(page.m_seed.get(), kRipplesMostSeed);
    f.m_supersampling = RipplesWhole(page.m_supersampling.get(), kRipplesMostSamples);
    f.m_amplitude = page.m_amplitude.get();
    f.m_sharpness = page.m_sharpness.get();
    f.m_turbulence = page.m_turbulence.get();
    f.m_wave_length_x = page.m_wave_length_x.get() * (1.0 / kRipplesLengthShown);
    f.m_wave_length_y = page.m_wave_length_y.get() * (1.0 / kRipplesLengthShown);
    f.set_azimtuh(page.m_wind_azimuth.get() * kRipplesRadiansPerDegree);
    f.set_wind_speed(page.m_wind_speed.get() * (1.0 / kRipplesSpeedShown));
    f.m_energy = page.m_energy.get();
    // The page refuses 0, so the factor stays finite.
    f.m_spatial_factor = 1.0 / page.m_spatial_factor.get();
    f.m_timing_factor = page.m_timing_factor.get();
}

void RipplesPairTracks(SharpRipplesFunction& f, PEPage& base)
{
    auto* page = dynamic_cast<OceanRipplesPage*>(&base);
    if (!page)
        return;
    const struct
    {
        unsigned id;
        GAnimationTrack& track;
    } pairs[] = {
        {IDC_OCEAN_AMPLITUDE, f.m_amplitude_track},
        {IDC_OCEAN_SHARPNESS, f.m_sharpness_track},
        {IDC_OCEAN_TURBULENCE, f.m_turbulence_track},
        {IDC_OCEAN_ALONG_WIND, f.m_wave_length_x_track},
        {IDC_OCEAN_ACROSS_WIND, f.m_wave_length_y_track},
        {IDC_OCEAN_AZIMUTH, f.m_wind_azimuth_track},
        {IDC_OCEAN_SPEED, f.m_wind_speed_track},
        {IDC_OCEAN_ENERGY, f.m_energy_track},
        {IDC_OCEAN_SPATIAL, f.m_spatial_factor_track},
        {IDC_OCEAN_TIMING, f.m_timing_factor_track},
    };
    for (const auto& pair : pairs)
        if (GNumEditCtrl* edit = page->edit(pair.id))
            page->wnd_track_pair(*edit, pair.track);
}

void RipplesCurves(SharpRipplesFunction& f, TrackServiceCollection* tracks)
{
    if (!tracks)
        return;
    // The wave lengths' tracks are length tracks, which only a length
    // divider reads.
    const struct
    {
        HINSTANCE module;
        unsigned caption;
        GAnimationTrack& track;
        double minimum, maximum, scale;
        bool length;
    } items[] = {
        {g_hAppModule, IDS_CURVE_AMPLITUDE, f.m_amplitude_track, -FLT_MAX, FLT_MAX, 1, false},
        {g_hPatternaModule, IDS_OCEAN_SHARPNESS, f.m_sharpness_track, -FLT_MAX, FLT_MAX, 1, false},
        {g_hPatternaModule, IDS_OCEAN_TURBULENCE, f.m_turbulence_track, 0, kRipplesMostTurbulence,
         1, false},
        {g_hPatternaModule, IDS_OCEAN_ALONG_WIND, f.m_wave_length_x_track, kRipplesLeastLength,
         kRipplesMostLength, kRipplesLengthShown, true},
        {g_hPatternaModule, IDS_OCEAN_ACROSS_WIND, f.m_wave_length_y_track, kRipplesLeastLength,
         kRipplesMostLength, kRipplesLengthShown, true},
        {g_hPatternaModule, IDS_OCEAN_AZIMUTH, f.m_wind_azimuth_track, 0, kRipplesMostAzimuth,
         kRipplesDegrees, false},
        {g_hPatternaModule, IDS_OCEAN_SPEED, f.m_wind_speed_track, -kRipplesMostSpeed,
         kRipplesMostSpeed, kRipplesSpeedShown, false},
        {g_hPatternaModule, IDS_OCEAN_ENERGY, f.m_energy_track, 0, kRipplesMostEnergy, 1, false},
        {g_hPatternaModule, IDS_OCEAN_TIMING, f.m_timing_factor_track, kRipplesLeastFactor,
         kRipplesMostFactor, 1, false},
    };
    for (const auto& item : items)
    {
        TrackDivider* divider =
            item.length ? static_cast<TrackDivider*>(
                              new SUSDoubleTrackDivider(item.minimum, item.maximum, item.scale, 0))
                        : new DoubleTrackDivider(item.minimum, item.maximum, item.scale, 0);
        tracks->append(new TrackServiceItem(&item.track, divider,
                                            RipplesString(item.module, item.caption),
                                            GCurveEditor::getDColor()));
    }
}

template <class Page> PEPage* RipplesPageOn(unsigned dialog, CWnd* parent)
{
    auto* page = new Page(parent);
    if (!page->Create(g_hPatternaModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

SharpRipplesFunction* RipplesOfShader(const GEditorHandler& handler)
{
    auto* shader = g_cast<SharpRipplesShader>(handler.get_object());
    return shader ? &shader->function() : nullptr;
}

SharpRipplesFunction* RipplesOfCaustics(const GEditorHandler& handler)
{
    auto* caustics = g_cast<CausticsShader>(handler.get_object());
    return caustics ? &caustics->function() : nullptr;
}
} // namespace

// ---------------------------------------------------------------- pages

OceanRipplesPage::OceanRipplesPage(CWnd* parent) : PEPage(IDD_OCEAN_RIPPLES, parent) {}

GNumEditCtrl* OceanRipplesPage::edit(unsigned id)
{
    switch (id)
    {
    case IDC_OCEAN_SEED:
        return &m_seedEdit;
    case IDC_OCEAN_SUPERSAMPLING:
        return &m_supersamplingEdit;
    case IDC_OCEAN_AMPLITUDE:
        return &m_amplitudeEdit;
    case IDC_OCEAN_SHARPNESS:
        return &m_sharpnessEdit;
    case IDC_OCEAN_TURBULENCE:
        return &m_turbulenceEdit;
    case IDC_OCEAN_ALONG_WIND:
        return &m_waveLengthXEdit;
    case IDC_OCEAN_ACROSS_WIND:
        return &m_waveLengthYEdit;
    case IDC_OCEAN_AZIMUTH:
        return &m_azimuthEdit;
    case IDC_OCEAN_SPEED:
        return &m_windSpeedEdit;
    case IDC_OCEAN_ENERGY:
        return &m_energyEdit;
    case IDC_OCEAN_SPATIAL:
        return &m_spatialFactorEdit;
    case IDC_OCEAN_TIMING:
        return &m_timingFactorEdit;
    default:
        return nullptr;
    }
}

void OceanRipplesPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    for (unsigned id :
         {IDC_OCEAN_SEED, IDC_OCEAN_SUPERSAMPLING, IDC_OCEAN_AMPLITUDE, IDC_OCEAN_SHARPNESS,
          IDC_OCEAN_TURBULENCE, IDC_OCEAN_ALONG_WIND, IDC_OCEAN_ACROSS_WIND, IDC_OCEAN_SPEED,
          IDC_OCEAN_ENERGY, IDC_OCEAN_SPATIAL, IDC_OCEAN_TIMING})
        DDX_Control(dx, int(id), *edit(id));
    DDX_ArrowEdit(dx, IDC_OCEAN_AZIMUTH, m_azimuthEdit);
    RipplesNumberExchange(dx, IDC_OCEAN_SEED, m_seedEdit, m_seed, 0, kRipplesMostSeed);
    RipplesNumberExchange(dx, IDC_OCEAN_SUPERSAMPLING, m_supersamplingEdit, m_supersampling, 0,
                          kRipplesMostSamples);
    RipplesNumberExchange(dx, IDC_OCEAN_AMPLITUDE, m_amplitudeEdit, m_amplitude,
                          -kRipplesMostAmplitude, kRipplesMostAmplitude);
    RipplesNumberExchange(dx, IDC_OCEAN_SHARPNESS, m_sharpnessEdit, m_sharpness,
                          -kRipplesMostAmplitude, kRipplesMostAmplitude);
    RipplesNumberExchange(dx, IDC_OCEAN_TURBULENCE, m_turbulenceEdit, m_turbulence, 0,
                          kRipplesMostTurbulence);
    RipplesNumberExchange(dx, IDC_OCEAN_ALONG_WIND, m_waveLengthXEdit, m_wave_length_x,
                          kRipplesLeastLength, kRipplesMostLength);
    RipplesNumberExchange(dx, IDC_OCEAN_ACROSS_WIND, m_waveLengthYEdit, m_wave_length_y,
                          kRipplesLeastLength, kRipplesMostLength);
    DDX_Double(dx, IDC_OCEAN_AZIMUTH, m_wind_azimuth);
    DDV_MinMaxArrowEdit(dx, m_azimuthEdit, 0, kRipplesMostAzimuth);
    DDV_MinMaxDouble(dx, m_wind_azimuth.get(), 0, kRipplesMostAzimuth);
    RipplesNumberExchange(dx, IDC_OCEAN_SPEED, m_windSpeedEdit, m_wind_speed, -kRipplesMostSpeed,
                          kRipplesMostSpeed);
    RipplesNumberExchange(dx, IDC_OCEAN_ENERGY, m_energyEdit, m_energy, 0, kRipplesMostEnergy);
    RipplesNumberExchange(dx, IDC_OCEAN_SPATIAL, m_spatialFactorEdit, m_spatial_factor,
                          kRipplesLeastFactor, kRipplesMostFactor);
    RipplesNumberExchange(dx, IDC_OCEAN_TIMING, m_timingFactorEdit, m_timing_factor,
                          kRipplesLeastFactor, kRipplesMostFactor);
}

CausticsDepthPage::CausticsDepthPage(CWnd* parent) : PEPage(IDD_CAUSTICS_DEPTH, parent) {}

GNumEditCtrl* CausticsDepthPage::edit(unsigned id)
{
    switch (id)
    {
    case IDC_CAUSTICS_WATER_LEVEL:
        return &m_waterLevelEdit;
    case IDC_CAUSTICS_MAX_DEPTH:
        return &m_maxDepthEdit;
    case IDC_CAUSTICS_REFRACTION:
        return &m_refractionEdit;
    case IDC_CAUSTICS_DISPERSION:
        return &m_dispersionEdit;
    default:
        return nullptr;
    }
}

void CausticsDepthPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CAUSTICS_LIGHT, m_lightList);
    for (unsigned id : {IDC_CAUSTICS_WATER_LEVEL, IDC_CAUSTICS_MAX_DEPTH, IDC_CAUSTICS_REFRACTION,
                        IDC_CAUSTICS_DISPERSION})
        DDX_Control(dx, int(id), *edit(id));
    DDX_CBIndex(dx, IDC_CAUSTICS_LIGHT, m_light);
    DDX_Double(dx, IDC_CAUSTICS_WATER_LEVEL, m_water_level);
    RipplesNumberExchange(dx, IDC_CAUSTICS_MAX_DEPTH, m_maxDepthEdit, m_max_depth, 0,
                          kCausticsMostDepth);
    RipplesNumberExchange(dx, IDC_CAUSTICS_REFRACTION, m_refractionEdit, m_refraction,
                          kCausticsLeastRefraction, kCausticsMostRefraction);
    DDX_Double(dx, IDC_CAUSTICS_DISPERSION, m_dispersion);
}

// ---------------------------------------------------------------- ocean ripples

BEGIN_MESSAGE_MAP(SharpRipplesHandler, AdjustWaterShadersPreviewHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

void SharpRipplesHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<SharpRipplesShader>(object));
}

PEPage* SharpRipplesHandler::get_editor(CWnd* parent)
{
    return RipplesPageOn<OceanRipplesPage>(IDD_OCEAN_RIPPLES, parent);
}

void SharpRipplesHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<OceanRipplesPage*>(&page);
    if (SharpRipplesFunction* f = RipplesOfShader(*this); f && values)
        RipplesToPage(*f, *values);
    AdjustWaterShadersPreviewHandler::set_data(page);
}

int SharpRipplesHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<OceanRipplesPage*>(&page);
    SharpRipplesFunction* f = RipplesOfShader(*this);
    if (!values || !f || !AdjustWaterShadersPreviewHandler::get_data(page))
        return 0;
    RipplesFromPage(*values, *f);
    preview(false);
    return 1;
}

void SharpRipplesHandler::map_controls_to_tracks(PEPage& page)
{
    if (SharpRipplesFunction* f = RipplesOfShader(*this))
        RipplesPairTracks(*f, page);
}

void SharpRipplesHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (SharpRipplesFunction* f = RipplesOfShader(*this))
        RipplesCurves(*f, tracks);
}

void SharpRipplesHandler::OnPePreview()
{
    auto* ripples = g_cast<SharpRipplesShader>(get_object());
    if (!ripples || !get_water_shader())
        return;
    GProjection* frame = get_preview_window();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!frame || (port && !port->get_background_map()))
        preview(true);
    frame = get_preview_window();
    if (!frame || !previewed_mesh())
        return;
    frame->BringWindowToTop();
    (new RipplesAnimatedPreview(previewed_mesh(), ripples, frame))->start();
}

// ---------------------------------------------------------------- caustics

void CausticsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<CausticsShader>(object));
}

PEPage* CausticsHandler::get_editor(CWnd* parent)
{
    return RipplesPageOn<OceanRipplesPage>(IDD_OCEAN_RIPPLES, parent);
}

void CausticsHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<OceanRipplesPage*>(&page);
    if (SharpRipplesFunction* f = RipplesOfCaustics(*this); f && values)
        RipplesToPage(*f, *values);
    AdjustWaterShadersPreviewHandler::set_data(page);
}

int CausticsHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<OceanRipplesPage*>(&page);
    SharpRipplesFunction* f = RipplesOfCaustics(*this);
    if (!values || !f || !AdjustWaterShadersPreviewHandler::get_data(page))
        return 0;
    RipplesFromPage(*values, *f);
    preview(false);
    return 1;
}

void CausticsHandler::map_controls_to_tracks(PEPage& page)
{
    if (SharpRipplesFunction* f = RipplesOfCaustics(*this))
        RipplesPairTracks(*f, page);
}

void CausticsHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (SharpRipplesFunction* f = RipplesOfCaustics(*this))
        RipplesCurves(*f, tracks);
}

void CausticsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (auto* caustics = g_cast<CausticsShader>(get_object()))
    {
        auto* depth = new CausticsDepthHandler;
        depth->set_object(caustics);
        children.insert(depth);
    }
}

// ---------------------------------------------------------------- depth and dispersion

void CausticsDepthHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<CausticsShader>(object));
}

PEPage* CausticsDepthHandler::get_editor(CWnd* parent)
{
    return RipplesPageOn<CausticsDepthPage>(IDD_CAUSTICS_DEPTH, parent);
}

void CausticsDepthHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<CausticsDepthPage*>(&page);
    auto* caustics = g_cast<CausticsShader>(get_object());
    if (values && caustics)
    {
        const LightSource* chosen = caustics->get_light();
        values->m_light = -1;
        if (values->light_list().GetSafeHwnd())
            values->light_list().ResetContent();
        for (int i = 0; i < ShadingLight::getCount(); ++i)
        {
            LightSource* light = LightSource::at(i);
            if (values->light_list().GetSafeHwnd())
            {
                auto* named = dynamic_cast<const GResponder*>(light);
                const char* label = named ? named->get_label() : nullptr;
                values->light_list().AddString(label ? label : "");
            }
            if (chosen && light == chosen)
                values->m_light = i;
        }
        values->m_water_level = GDouble(TGSNumber<double, 1>(caustics->m_water_level));
        values->m_max_depth = caustics->m_max_depth;
        values->m_refraction = caustics->m_refraction;
        values->m_dispersion = caustics->m_dispersion;
    }
    GEditorHandler::set_data(page);
}

int CausticsDepthHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<CausticsDepthPage*>(&page);
    auto* caustics = g_cast<CausticsShader>(get_object());
    if (!values || !caustics || !GEditorHandler::get_data(page))
        return 0;
    const int chosen = values->m_light;
    caustics->set_light(chosen >= 0 && chosen < ShadingLight::getCount() ? LightSource::at(chosen)
                                                                         : nullptr);
    caustics->m_water_level = double(values->m_water_level);
    caustics->m_max_depth = values->m_max_depth.get();
    caustics->m_refraction = values->m_refraction.get();
    caustics->m_dispersion = values->m_dispersion.get();
    return 1;
}

void CausticsDepthHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<CausticsDepthPage*>(&page);
    auto* caustics = g_cast<CausticsShader>(get_object());
    if (!values || !caustics)
        return;
    page.wnd_track_pair(*values->edit(IDC_CAUSTICS_WATER_LEVEL), caustics->water_level_track());
    page.wnd_track_pair(*values->edit(IDC_CAUSTICS_MAX_DEPTH), caustics->max_depth_track());
    page.wnd_track_pair(*values->edit(IDC_CAUSTICS_DISPERSION), caustics->dispersion_track());
}

void CausticsDepthHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

// ---------------------------------------------------------------- animated preview

RipplesAnimatedPreview::RipplesAnimatedPreview(RenderableMesh* water, SharpRipplesShader* shader,
                                               GProjection* preview)
    : CAnimatedPreviewPlayer(&shader->function().m_time, preview), m_shader(shader), m_water(water)
{
}

bool RipplesAnimatedPreview::conditions_valid()
{
    return m_water.get() && m_shader.get() && CAnimatedPreviewPlayer::conditions_valid();
}

bool RipplesAnimatedPreview::initialize()
{
    SharpRipplesShader* shader = m_shader.get();
    if (!shader)
        return false;
    shader->function().m_use_global_time = false;
    if (WorldViewPort* port = viewport(); port && m_water.get())
    {
        G3D_ObjectListToRender water;
        water.insert(m_water.get());
        port->set_rendering_list(water);
    }
    if (CAnimatedPreviewPlayer::initialize())
        return true;
    restore_global_time();
    if (WorldViewPort* port = viewport())
        port->set_rendering_list(G3D_ObjectListToRender());
    return false;
}

void RipplesAnimatedPreview::run()
{
    CAnimatedPreviewPlayer::run();
    // A closed window ends the run without finalize.
    restore_global_time();
}

void RipplesAnimatedPreview::finalize()
{
    restore_global_time();
    if (WorldViewPort* port = viewport())
        port->set_rendering_list(G3D_ObjectListToRender());
    CAnimatedPreviewPlayer::finalize();
}

void RipplesAnimatedPreview::restore_global_time()
{
    if (SharpRipplesShader* shader = m_shader.get())
        shader->function().m_use_global_time = true;
}
