#include "scene3d/vegetation/GrassDialogData.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/Geometry.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GFilledPolygonRenderer.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/DistribConditions.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/WindInTheGrass.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace
{
using GrassKey = GDoubleAnimatableParameter;
using GrassColorKey = GFColorAnimatableParameter;

// The placing conditions of a new grass: switched off, heights -10 to 300,
// slopes 0 to 60 degrees, exposure threshold 1.
constexpr int kGrassConditionsOff = 1;
constexpr float kGrassLowest = -10, kGrassHighest = 300, kGrassSteepest = 60, kGrassExposure = 1;

void TakeGrassColor(const RGB_Color& c, GrassColorKey& key)
{
    key.value = GFColor(c);
}

RGB_Color GrassColorOf(const GrassColorKey& key)
{
    return RGB_Color(key.value);
}

// A value of an old single track at a frame, if the track gives one.
bool GrassOldTrackValue(GSUSDoubleAnimationTrack& track, long frame, double& value)
{
    GSUSDoubleAnimatableParameter key(frame);
    if (!track.get_parameter_for_frame(frame, key, GAnimationTrack::first_field))
        return false;
    value = key.value;
    return true;
}
} // namespace

GrassDialogData::GrassDialogData()
    : m_deltaVVelocityTrack(
          *this, "GrassDialogData_m_deltaVVelocity_track",
          TrackAccessors<&GrassDialogData::deltaVVelocity, &GrassDialogData::deltaVVelocity>{}),
      m_deltaHVelocityTrack(
          *this, "GrassDialogData_m_deltaHVelocity_track",
          TrackAccessors<&GrassDialogData::deltaHVelocity, &GrassDialogData::deltaHVelocity>{}),
      m_clumpNBladesTrack(
          *this, "GrassDialogData_m_clumpNBlades_track",
          +[](const GrassDialogData& o, GrassKey& k) { k.value = o.clumpNBlades; },
          +[](GrassDialogData& o, const GrassKey& k)
          { o.clumpNBlades = int32_t(std::lround(k.value)); }),
      m_clumpDeltaNBladesTrack(
          *this, "GrassDialogData_m_clumpDeltaNBlades_track",
          +[](const GrassDialogData& o, GrassKey& k) { k.value = o.clumpDeltaNBlades; },
          +[](GrassDialogData& o, const GrassKey& k)
          { o.clumpDeltaNBlades = int32_t(std::lround(k.value)); }),
      m_clumpsRadiusTrack(
          *this, "GrassDialogData_m_clumpsRadius_track",
          TrackAccessors<&GrassDialogData::clumpsRadius, &GrassDialogData::clumpsRadius>{}),
      m_clumpsDensityTrack(
          *this, "GrassDialogData_m_clumpsDensity_track",
          TrackAccessors<&GrassDialogData::clumpsDensity, &GrassDialogData::clumpsDensity>{}),
      m_colorRatioTrack(
          *this, "GrassDialogData_m_colorRatio_track",
          TrackAccessors<&GrassDialogData::colorRatio, &GrassDialogData::colorRatio>{}),
      m_colorVarianceTrack(
          *this, "GrassDialogData_m_colorVariance_track",
          TrackAccessors<&GrassDialogData::colorVariance, &GrassDialogData::colorVariance>{}),
      m_greenColorTrack(
          *this, "GrassDialogData_m_greenColor_track",
          +[](const GrassDialogData& o, GrassColorKey& k) { TakeGrassColor(o.greenColor, k); },
          +[](GrassDialogData& o, const GrassColorKey& k) { o.greenColor = GrassColorOf(k); }),
      m_yellowColorTrack(
          *this, "GrassDialogData_m_yellowColor_track",
          +[](const GrassDialogData& o, GrassColorKey& k) { TakeGrassColor(o.yellowColor, k); },
          +[](GrassDialogData& o, const GrassColorKey& k) { o.yellowColor = GrassColorOf(k); }),
      m_soilColorTrack(
          *this, "GrassDialogData_m_soilColor_track",
          +[](const GrassDialogData& o, GrassColorKey& k) { TakeGrassColor(o.soilColor, k); },
          +[](GrassDialogData& o, const GrassColorKey& k) { o.soilColor = GrassColorOf(k); }),
      m_meshMinAltitudeTrack(*this, "GrassDialogData_m_mesh_min_altitude_track",
                             TrackAccessors<&GrassDialogData::mesh_min_altitude,
                                            &GrassDialogData::mesh_min_altitude>{}),
      m_meshMaxAltitudeTrack(*this, "GrassDialogData_m_mesh_max_altitude_track",
                             TrackAccessors<&GrassDialogData::mesh_max_altitude,
                                            &GrassDialogData::mesh_max_altitude>{}),
      m_combinedTrack(*this, "GrassDialogData_m_combined_track",
                      TrackAccessors<&GrassDialogData::get_combined_vector,
                                     &GrassDialogData::set_combined_vector>{}),
      m_bladesWidthTrack(
          *this, "GrassDialogData_m_bladesWidth_track",
          TrackAccessors<&GrassDialogData::bladesWidth, &GrassDialogData::bladesWidth>{})
{
    m_phong = std::make_unique<PhongPhotometricShader>(1.0f, 0.7f, 0.2f, 1.0f);
    m_conditions =
        std::make_unique<PlacingConditions>(kGrassConditionsOff, kGrassLowest, kGrassHighest, 0.0f,
                                            kGrassSteepest, kGrassExposure, 0.0f, 360.0f);
    m_distrib = std::make_unique<DistribConditions>();
    m_wind = new LightBreezeInTheGrass;
    setDefault();
}

GrassDialogData::~GrassDialogData()
{
    GStreamable::destroy(m_wind);
    GStreamable::destroy(m_icon);
}

void GrassDialogData::setDefault()
{
    VVelocity = 0.8f;
    deltaVVelocity = 0.2f;
    deltaHVelocity = 0.2f;
    HVelocity = 0.8f;
    HVelocitySpread = 0.2f;
    clumpNBlades = 10;
    clumpDeltaNBlades = 5;
    clumpsRadius = 1.0f;
    clumpsDensity = 2.0f;
    colorRatio = 0.2f;
    colorVariance = 0.12f;
    greenColor = RGB_Color(70, 120, 20);
    yellowColor = RGB_Color(200, 200, 100);
    soilColor = RGB_Color(50, 54, 20);
    bladesWidth = 0.005f;
    m_iconFile = GFile("noname.bmp");
    GStreamable::destroy(m_icon);
    m_icon = nullptr;
    m_mesh = nullptr;
    m_polygonBlades.store(0, std::memory_order_relaxed);
    meshScale = 1;
    calculate_mean_height();
}

void GrassDialogData::set_wind(WindInTheGrass* wind)
{
    if (wind == m_wind)
        return;
    GStreamable::destroy(m_wind);
    m_wind = wind;
}

void GrassDialogData::set_mesh(RenderableMesh* mesh)
{
    m_mesh = mesh;
    if (!mesh)
        return;
    const GBox box = mesh->bounding_box();
    const Vector3D scale = mesh->make_global().get_scale();
    meshScale = float(std::max(box.getXlen(), box.getYlen()) * (scale.x + scale.y) / 2);
}

void GrassDialogData::make_pos_and_normal(const Vector2D& p, Vector3D& point,
                                          Vector3D& normal) const
{
    if (m_mesh)
    {
        m_mesh->get_pos_and_norm(float(p.x), float(p.y), point, normal, true);
        return;
    }
    point = Vector3D(p.x * clumpsRadius, p.y * clumpsRadius, 0);
    normal = Vector3D(0, 0, 1);
}

Vector3D GrassDialogData::make_pos(const Vector2D& p) const
{
    Vector3D point, normal;
    make_pos_and_normal(p, point, normal);
    return point;
}

Vector3D GrassDialogData::make_normal(const Vector2D& p) const
{
    Vector3D point, normal;
    make_pos_and_normal(p, point, normal);
    return normal;
}

float GrassDialogData::compute_mean_height() const
{
    const float v = (1 + deltaVVelocity) * VVelocity;
    return v * v / 2;
}

void GrassDialogData::calculate_mean_height()
{
    m_meanHeight = compute_mean_height();
}

void GrassDialogData::settle(RenderableMesh* mesh)
{
    if (mesh != m_mesh)
        set_mesh(mesh);
    const float height = compute_mean_height();
    if (height != m_meanHeight)
        m_meanHeight = height;
    if (!m_wind)
        m_wind = new LightBreezeInTheGrass;
    m_wind->reset_wind_field();
}

void GrassDialogData::validate()
{
    PlacingConditions& c = *m_conditions;
    if (c.m_MinH > c.m_MaxH)
        std::swap(c.m_MinH, c.m_MaxH);
    if (c.m_MinSlopeAngle > c.m_MaxSlopeAngle)
        std::swap(c.m_MinSlopeAngle, c.m_MaxSlopeAngle);
    c.set_auxiliary();
}

PixelMap* GrassDialogData::get_icon()
{
    if (m_icon)
        return m_icon;
    if (const RedirectionFile* redirection = fpbase::GetRedirectionFile())
        m_iconFile = GFile(redirection->get_name(m_iconFile.get_name().c_str()).c_str());
    if (!m_iconFile.exists())
        return nullptr;
    m_icon = PixelMapTools::LoadFromFile(m_iconFile.c_str());
    return m_icon;
}

PixelMap* GrassDialogData::get_icon_copy(const GRect& rect)
{
    PixelMap* icon = get_icon();
    return icon ? PixelMapTools::Resize(*icon, rect.w, rect.h, false) : nullptr;
}

void GrassDialogData::set_icon(PixelMap* icon)
{
    if (icon == m_icon)
        return;
    GStreamable::destroy(m_icon);
    m_icon = icon;
}

void GrassDialogData::check_antialiasing_scheme(GRenderer* renderer)
{
    auto* filled = dynamic_cast<GFilledPolygonRenderer*>(renderer);
    m_polygonBlades.store(filled && filled->get_antialiasing_scheme() > 0 ? 1 : 0,
                          std::memory_order_relaxed);
}

Vector3D GrassDialogData::get_combined_vector() const
{
    return Vector3D(HVelocity, HVelocitySpread, VVelocity);
}

void GrassDialogData::set_combined_vector(const Vector3D& v)
{
    HVelocity = float(v.x);
    HVelocitySpread = float(v.y);
    VVelocity = float(v.z);
}

void GrassDialogData::write(opstream& os)
{
    os.writeByte(version);
    os << VVelocity << deltaVVelocity << deltaHVelocity << HVelocity << HVelocitySpread;
    os << int(clumpNBlades) << int(clumpDeltaNBlades);
    os << clumpsRadius << clumpsDensity << colorRatio << colorVariance;
    os << greenColor << yellowColor << soilColor;
    os.writeStreamable(m_phong.get());
    os.writeStreamable(m_conditions.get());
    os << GString();
    os << m_iconFile;
    os.writeStreamablePointer(m_icon, true);
    os.writeStreamablePointer(m_wind, true);
    os << m_deltaVVelocityTrack << m_deltaHVelocityTrack << m_clumpNBladesTrack
       << m_clumpDeltaNBladesTrack << m_clumpsRadiusTrack << m_clumpsDensityTrack
       << m_colorRatioTrack << m_colorVarianceTrack << m_greenColorTrack << m_yellowColorTrack
       << m_soilColorTrack << m_meshMinAltitudeTrack << m_meshMaxAltitudeTrack << m_combinedTrack;
    os << int(reseedBlades) << int(clipToArea) << int(avoidRoads);
    os << bladesWidth << m_bladesWidthTrack;
    os.writeStreamable(m_distrib.get());
}

void GrassDialogData::read_values(ipstream& is)
{
    const double s = GSUSInfo::InputScale();
    const double root = std::sqrt(s);
    int blades = 0, extra = 0;
    is >> VVelocity >> deltaVVelocity >> deltaHVelocity >> HVelocity >> HVelocitySpread;
    is >> blades >> extra;
    is >> clumpsRadius >> clumpsDensity >> colorRatio >> colorVariance;
    is >> greenColor >> yellowColor >> soilColor;
    is.check();
    clumpNBlades = blades;
    clumpDeltaNBlades = extra;
    VVelocity = float(VVelocity * root);
    HVelocity = float(HVelocity * root);
    clumpsRadius = float(clumpsRadius * s);
    clumpsDensity = float(clumpsDensity / (s * s));
}

void GrassDialogData::load(ipstream& is)
{
    read_values(is);
    is.readStreamable(m_phong.get());
    m_mesh = nullptr;
    calculate_mean_height();
}

void GrassDialogData::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    if (v > version)
        throw OldVersionOfClass_Exception(v, "GrassDialogData");
    const double s = GSUSInfo::InputScale();
    const double root = std::sqrt(s);
    read_values(is);
    is.readStreamable(m_phong.get());
    PlacingConditions& c = *m_conditions;
    if (v > 5)
        is.readStreamable(&c);
    else
    {
        c.m_Ignore = is.readByte();
        is >> c.m_MinH >> c.m_MaxH >> c.m_MinSlopeAngle >> c.m_MaxSlopeAngle >>
            c.m_ExposureThresholdAngle;
        c.m_MinH *= s;
        c.m_MaxH *= s;
        if (v > 1)
            is >> c.m_Azimuth >> c.m_AzimuthRange;
        else
        {
            double a = 0, b = 0;
            is >> a >> b;
            c.m_Azimuth = (a + b) / 2;
            c.m_AzimuthRange = std::fabs(b - a);
        }
        is.check();
        c.set_auxiliary();
    }
    GString dropped;
    is >> dropped >> m_iconFile;
    GStreamable* icon = is.readPointer();
    GStreamable::destroy(m_icon);
    m_icon = dynamic_cast<PixelMap*>(icon);
    if (!m_icon)
        GStreamable::destroy(icon);
    if (v >= 1)
    {
        GStreamable* read = is.readPointer();
        auto* wind = dynamic_cast<WindInTheGrass*>(read);
        if (!wind)
        {
            GStreamable::destroy(read);
            wind = new LightBreezeInTheGrass;
        }
        set_wind(wind);
    }
    m_mesh = nullptr;
    if (v > 2)
    {
        GSUSDoubleAnimationTrack oldV, oldH, oldSpread;
        if (v == 3)
            is >> oldV;
        is >> m_deltaVVelocityTrack >> m_deltaHVelocityTrack;
        if (v == 3)
            is >> oldH >> oldSpread;
        is >> m_clumpNBladesTrack >> m_clumpDeltaNBladesTrack >> m_clumpsRadiusTrack >>
            m_clumpsDensityTrack;
        for (long i = 0; i < m_clumpsDensityTrack.getCount(); ++i)
            m_clumpsDensityTrack.at(i)->value /= s * s;
        is >> m_colorRatioTrack >> m_colorVarianceTrack >> m_greenColorTrack >>
            m_yellowColorTrack >> m_soilColorTrack;
        if (v < 6)
            is >> c.min_h_track() >> c.max_h_track() >> c.min_slope_track() >>
                c.max_slope_track() >> c.exposure_track() >> c.azimuth_track() >>
                c.azimuth_range_track();
        is >> m_meshMinAltitudeTrack >> m_meshMaxAltitudeTrack;
        if (v < 4)
            combine_old_tracks(oldH, oldSpread, oldV);
        else
        {
            is >> m_combinedTrack;
            // The keys came in scaled by s as lengths; they convert like
            // the plain values: x and z by the root of s, y not at all.
            for (long i = 0; i < m_combinedTrack.getCount(); ++i)
            {
                Vector3D& key = m_combinedTrack.at(i)->value;
                key.x = key.x / s * root;
                key.y = key.y / s;
                key.z = key.z / s * root;
            }
        }
        if (v > 4)
        {
            int reseed = 0, clip = 0, roads = 0;
            is >> reseed >> clip >> roads;
            reseedBlades = reseed != 0;
            clipToArea = clip != 0;
            avoidRoads = roads != 0;
        }
    }
    if (v > 6)
        is >> bladesWidth >> m_bladesWidthTrack;
    if (v > 7)
        is.readStreamable(m_distrib.get());
    is.check();
    calculate_mean_height();
}

void GrassDialogData::combine_old_tracks(GSUSDoubleAnimationTrack& h,
                                         GSUSDoubleAnimationTrack& spread,
                                         GSUSDoubleAnimationTrack& v)
{
    const double s = GSUSInfo::InputScale();
    const double root = std::sqrt(s);
    m_combinedTrack.remove_all_keys();
    m_combinedTrack.set_interpolator(new GLinearVector3DInterpolator);
    std::set<long> frames;
    for (GSUSDoubleAnimationTrack* track : {&h, &spread, &v})
        for (long i = 0; i < track->getCount(); ++i)
            frames.insert(track->at(i)->frame);
    Vector3D current = get_combined_vector();
    for (long frame : frames)
    {
        double value = 0;
        if (GrassOldTrackValue(h, frame, value))
            current.x = value / s * root;
        if (GrassOldTrackValue(spread, frame, value))
            current.y = value / s;
        if (GrassOldTrackValue(v, frame, value))
            current.z = value / s * root;
        m_combinedTrack.insert_key(new GVector3DAnimatableParameter(frame, current));
    }
}

// --- the drawing records --------------------------------------------------------------------

void BladeData::update(GrassDialogData* data)
{
    m_data = data;
    vertical = data->VVelocity;
    verticalSpread = data->VVelocity * data->deltaVVelocity;
    sideways = data->VVelocity * data->deltaHVelocity;
    flight = data->HVelocity;
    flightSpread = data->HVelocity * data->HVelocitySpread;
}

WindInTheGrass* BladeData::get_wind() const
{
    return m_data ? m_data->get_wind() : nullptr;
}

PhongPhotometricShader* BladeData::get_phong() const
{
    return m_data ? m_data->get_phong() : nullptr;
}

float BladeData::GetMaxVVelocity() const
{
    const WindInTheGrass* wind = get_wind();
    return vertical + verticalSpread + (wind && wind->is_on() ? sideways : 0.0f);
}

float BladeData::GetMaxHVelocity() const
{
    const WindInTheGrass* wind = get_wind();
    return sideways + (wind && wind->is_on() ? vertical + verticalSpread : 0.0f);
}

void ClumpData::update(GrassDialogData* block)
{
    data = block;
    clumpNBlades = block->clumpNBlades;
    clumpDeltaNBlades = block->clumpDeltaNBlades;
    clumpsRadius = block->clumpsRadius;
    clumpsDensity = block->clumpsDensity;
}

void GrassColorData::GetMeanColors()
{
    meanTop = GFColor((1 - colorRatio) * top1.red + colorRatio * top2.red,
                      (1 - colorRatio) * top1.green + colorRatio * top2.green,
                      (1 - colorRatio) * top1.blue + colorRatio * top2.blue);
    meanRoot = root1;
}

void GrassColorData::update(GrassDialogData* data)
{
    colorRatio = data->colorRatio;
    top1 = GFColor(data->greenColor);
    top2 = GFColor(data->yellowColor);
    root1 = root2 = GFColor(data->soilColor);
    GetMeanColors();
    const float v = data->colorVariance;
    variance =
        GFColor(std::min(v, 1 - top2.red), std::min(v, 1 - top2.green), std::min(v, 1 - top2.blue));
}
