// Shadows in both directions: a host's Render Shadow answered with the
// maps of the application's lights, and a host's maps installed on the
// application's lights for one rendering.
#include "hostlink/linkobject/LinkShadows.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"

#include "animation/MovieController.h"
#include "math/FMatrix.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <cmath>

using namespace linkobject;

namespace
{
constexpr int kFaces = 6;
constexpr double kFaceTolerance = 1e-12;
constexpr double kPerspectiveOffset = 1e-12;
/// The near distance and the window of a parallel set sent as a perspective
/// one.
constexpr double kPerspectiveHeight = 0.001;
constexpr double kPerspectiveAngle = 0.01;
constexpr int kGenerateAlways = 2;

const Vector3D kFaceAxes[kFaces] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0},
                                    {1, 0, 0}, {0, 1, 0},  {0, -1, 0}};

bool IsSquare(const FMatrix& m)
{
    return !m.isEmpty() && m.getRows() == m.getCols();
}

bool IsSquare(const comm::CShadowBuffer& b)
{
    return b.Width() > 0 && b.Width() == b.Height();
}

/// The light of a host's name, brought up to date; null when none.
UniformLightSource3D* LightNamed(const CommObject& link, const std::string& hostName)
{
    const std::string name = WithoutOwnTag(hostName, link.identifier());
    if (name.empty())
        return nullptr;
    auto* light = dynamic_cast<UniformLightSource3D*>(link.find_by_link_name(name));
    if (light)
        light->InitRunTime();
    return light;
}

ShadowMaskCommon* FirstUsedShadow(UniformLightSource3D& light)
{
    ShadowMaskCommon* first = light.get_shadows().getCount() ? light.shadowMap(0) : nullptr;
    return first && first->use_shadow() ? first : nullptr;
}

float FocusOf(const ShadowMaskCommon& shadow)
{
    return float(shadow.getProjector().getViewportInfo().focus_distance());
}

/// The set of an application map, its depths less `offset`.
comm::CShadowProjParamSet SetOf(std::int32_t value, ShadowMaskCommon& shadow, float offset,
                                double depthOffset)
{
    comm::CShadowProjParamSet set;
    set.value = value;
    set.projection = ToLink(shadow.getProjector().getProjector());
    if (const FMatrix* depths = shadow.getDepthBuffer())
        ShadowBufferFromDepth(*depths, offset, set.map);
    set.depthOffset = depthOffset;
    return set;
}

void Refresh(ShadowMaskCommon& shadow, UniformLightSource3D& light)
{
    Projector view;
    shadow.init_map(view, light);
}
} // namespace

namespace linkobject
{
void ShadowBufferFromDepth(const FMatrix& depths, float offset, comm::CShadowBuffer& buffer)
{
    if (!IsSquare(depths))
        return;
    const auto n = std::int32_t(depths.getRows());
    buffer = comm::CShadowBuffer(n, n);
    for (std::int32_t x = 0; x < n; ++x)
        for (std::int32_t y = 0; y < n; ++y)
            buffer.At(x, y) = -(offset + depths[x][y]);
}

void DepthFromShadowBuffer(const comm::CShadowBuffer& buffer, float offset, FMatrix& depths)
{
    if (!IsSquare(buffer))
        return;
    const std::int32_t n = buffer.Width();
    depths.resize(n, n, false);
    for (std::int32_t x = 0; x < n; ++x)
        for (std::int32_t y = 0; y < n; ++y)
            depths[x][y] = -buffer.At(x, y) - offset;
}

bool MergeHostDepth(const FMatrix& host, ShadowMaskCommon& shadow)
{
    const FMatrix* own = shadow.getDepthBuffer();
    if (!own || !IsSquare(host) || !IsSquare(*own) || host.getRows() != own->getRows())
        return false;
    auto merged = std::make_unique<FMatrix>(int(own->getRows()), int(own->getCols()));
    for (long x = 0; x < own->getRows(); ++x)
        for (long y = 0; y < own->getCols(); ++y)
            (*merged)[x][y] = std::min((*own)[x][y], host[x][y]);
    shadow.setDepthBuffer(merged.release());
    return true;
}

std::unique_ptr<ShadowMap> MakeHostShadowMap(UniformLightSource3D& light,
                                             const CameraParameters_Info& camera,
                                             const FMatrix& depths)
{
    if (!IsSquare(depths) || depths.getRows() > kLargestShadowMap)
        return nullptr;
    auto map = std::make_unique<ShadowMap>(nullptr, false);
    map->use_shadow(1);
    map->setGenerateMap(ShadowMaskCommon::KeepMap);
    map->size(int(depths.getRows()));
    map->setCameraParametersInfo(camera);
    map->light_source_changed(light);
    map->setDepthBuffer(new FMatrix(depths));
    return map;
}

long FindFaceShadow(int face, const ShadowsCollection& shadows)
{
    for (long i = 0; i < shadows.getCount(); ++i)
        if (const ShadowMaskCommon* s = shadows.at(i))
            if ((s->getProjector().getWorldDir() & kFaceAxes[face]) > 1.0 - kFaceTolerance)
                return i;
    return -1;
}

void EnableLightShadows(UniformLightSource3D& light)
{
    for (long i = 0; i < light.get_shadows().getCount(); ++i)
        if (ShadowMaskCommon* mask = light.shadowMap(int(i)))
        {
            mask->use_shadow(1);
            mask->setGenerateMap(kGenerateAlways);
        }
}

std::string WithoutOwnTag(const std::string& name, const std::string& identifier)
{
    const std::size_t len = identifier.size();
    if (name.size() <= len || name.compare(1, len, identifier) != 0)
        return name;
    return name.size() >= len + 3 ? name.substr(len + 3) : std::string();
}
} // namespace linkobject

bool CommObject::answer_render_shadow(const comm::CClientRenderParams& params,
                                      std::vector<comm::CShadowProjParamSet>& sets)
{
    if (ViewPortSettings::RenderingRunning())
        return false;
    WVP_SequentialRendering guard;
    GoToFrame(params.firstFrame);
    if (params.firstShadowValue < 0)
        return true;
    for (std::size_t i = std::size_t(params.firstShadowValue); i < params.lights.size(); ++i)
    {
        const comm::SceneObjectDesc& desc = params.lights[i];
        UniformLightSource3D* light = LightNamed(*this, desc.Name());
        if (!light)
            continue;
        const auto value = std::int32_t(i);
        const ShadowsCollection& shadows = light->get_shadows();
        if (desc.Type() == comm::kOmniLight && light->getLightType() == UniformLightSource3D::Point)
        {
            for (int k = 0; k < kFaces; ++k)
                if (const long s = FindFaceShadow(k, shadows); s >= 0)
                {
                    ShadowMaskCommon& shadow = *shadows.at(s);
                    Refresh(shadow, *light);
                    const float f = FocusOf(shadow);
                    sets.push_back(SetOf(value, shadow, f, f));
                }
        }
        else if (desc.Type() == comm::kSpotlight &&
                 light->getLightType() == UniformLightSource3D::Spot)
        {
            auto* shadow = shadows.getCount() ? dynamic_cast<ShadowMap*>(shadows.at(0)) : nullptr;
            if (!shadow)
                continue;
            Refresh(*shadow, *light);
            sets.push_back(SetOf(value, *shadow, light->get_focus_distance(), FocusOf(*shadow)));
        }
        else if (desc.Type() == comm::kParallelLight &&
                 light->getLightType() == UniformLightSource3D::Parallel)
        {
            for (long s = 0; s < shadows.getCount(); ++s)
                if (ShadowMaskCommon* shadow = shadows.at(s))
                {
                    Refresh(*shadow, *light);
                    comm::CShadowProjParamSet set = SetOf(value, *shadow, 0.0f, 0.0);
                    set.secondValue = 1.0;
                    const Projector& p = shadow->getProjector();
                    set.first = ToLink(p.getWorldCenter());
                    set.second = ToLink((p.getWorldLeftTop() + p.getWorldRightTop()) / 2.0);
                    set.third = ToLink((p.getWorldRightTop() + p.getWorldRightBottom()) / 2.0);
                    sets.push_back(std::move(set));
                }
        }
    }
    return true;
}

void CommObject::build_shadow_collections(const comm::CClientRenderParams& params,
                                          HostShadows& shadows)
{
    for (const comm::CShadowInfo& info : params.shadowInfos)
    {
        UniformLightSource3D* light = LightNamed(*this, info.name);
        if (!light)
            continue;
        ShadowMaskCommon* first = FirstUsedShadow(*light);
        if (!first)
            continue;
        switch (light->getLightType())
        {
        case UniformLightSource3D::Point:
            take_omni_sets(info, *light, shadows);
            break;
        case UniformLightSource3D::Spot:
            for (const comm::CShadowProjParamSet& set : info.sets)
            {
                FMatrix depths(0, 0);
                DepthFromShadowBuffer(set.map, FocusOf(*first), depths);
                shadows.install(*light, MakeHostShadowMap(
                                            *light, first->getProjector().getCameraInfo(), depths));
            }
            break;
        case UniformLightSource3D::Parallel:
            for (const comm::CShadowProjParamSet& set : info.sets)
                take_parallel_set(set, *light, shadows);
            break;
        default:
            break;
        }
    }
}

void CommObject::take_omni_sets(const comm::CShadowInfo& info, UniformLightSource3D& light,
                                HostShadows& shadows)
{
    const std::size_t groups = info.sets.size() / kFaces;
    for (std::size_t g = 0; g < groups; ++g)
        for (int k = 0; k < kFaces; ++k)
        {
            const long s = FindFaceShadow(k, light.get_shadows());
            if (s < 0)
                continue;
            ShadowMaskCommon& shadow = *light.shadowMap(int(s));
            const comm::CShadowBuffer& map = info.sets[g * kFaces + std::size_t(k)].map;
            if (map.Width() > kLargestShadowMap)
                continue;
            FMatrix host(0, 0);
            DepthFromShadowBuffer(map, FocusOf(shadow), host);
            shadows.keep_depths(shadow);
            if (MergeHostDepth(host, shadow))
                shadows.suspend(shadow);
        }
}

void CommObject::take_parallel_set(const comm::CShadowProjParamSet& set,
                                   UniformLightSource3D& light, HostShadows& shadows)
{
    const bool perspective = std::fabs(set.depthOffset) > kPerspectiveOffset;
    const double nearDistance =
        perspective ? (kPerspectiveHeight * 0.5) / std::tan(kPerspectiveAngle * 0.5) : 0.0;
    FMatrix depths(0, 0);
    DepthFromShadowBuffer(set.map, float(nearDistance), depths);
    const Vector3D first = FromLink(set.first), second = FromLink(set.second);
    CameraParameters_Info camera;
    camera.position = first;
    camera.normal = -light.direction_to_light(Vector3D(0, 0, 0)).normalized();
    camera.up = (second - first).normalized();
    camera.height = float(perspective ? kPerspectiveHeight : 2.0 * (second - first).length());
    camera.angle = float(perspective ? kPerspectiveAngle : 0.0);
    shadows.install(light, MakeHostShadowMap(light, camera, depths));
}

// ---- the shadows of one rendering --------------------------------------------------------

void HostShadows::suspend(ShadowMaskCommon& shadow)
{
    for (const Suspended& s : m_suspended)
        if (s.shadow.get() == &shadow)
            return;
    m_suspended.push_back({TGPointer<ShadowMaskCommon>(&shadow), shadow.getGenerateMap()});
}

void HostShadows::keep_depths(ShadowMaskCommon& shadow)
{
    const FMatrix* depths = shadow.getDepthBuffer();
    if (!depths)
        return;
    for (const Kept& k : m_kept)
        if (k.shadow.get() == &shadow)
            return;
    m_kept.push_back({TGPointer<ShadowMaskCommon>(&shadow), std::make_unique<FMatrix>(*depths)});
}

void HostShadows::install(UniformLightSource3D& light, std::unique_ptr<ShadowMap> map)
{
    if (!map)
        return;
    ShadowMap* m = map.release();
    light.get_shadows().insert(m);
    m_temporary.push_back(TGPointer<ShadowMaskCommon>(m));
    suspend(*m);
}

void HostShadows::begin()
{
    for (auto s = m_suspended.rbegin(); s != m_suspended.rend(); ++s)
        if (ShadowMaskCommon* shadow = s->shadow.get())
            shadow->setGenerateMap(ShadowMaskCommon::KeepMap);
}

HostShadows::~HostShadows()
{
    for (auto s = m_suspended.rbegin(); s != m_suspended.rend(); ++s)
        if (ShadowMaskCommon* shadow = s->shadow.get())
            shadow->setGenerateMap(s->mode);
    for (auto k = m_kept.rbegin(); k != m_kept.rend(); ++k)
        if (ShadowMaskCommon* shadow = k->shadow.get())
            shadow->setDepthBuffer(k->depths.release());
    for (auto t = m_temporary.rbegin(); t != m_temporary.rend(); ++t)
        GStreamable::destroy(t->get());
    if (m_temporary.empty())
        return;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* light = dynamic_cast<LightSource*>(it.object()))
            light->get_shadows().remove_deleted_shadows();
}
