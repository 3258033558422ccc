// Shadow maps between Maya and the application, as depth maps seen from a
// light. Render Shadow (116) has Maya render the depth maps of the
// application's lights and captures them as projection sets; while Maya
// renders frames with the application's shadows (render type 1) the
// application's shadow buffers are merged into Maya's depth maps as Maya
// makes them.
#pragma once

#include "hostlink/comm/RenderParams.h"
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MRenderCallback.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace maya
{
/// The scene's lights while a frame renders with only the asked ones
/// casting depth-map shadows; its end puts every light back.
class LightShadowSettings
{
public:
    LightShadowSettings() = default;
    ~LightShadowSettings() { Release(); }
    LightShadowSettings(const LightShadowSettings&) = delete;
    LightShadowSettings& operator=(const LightShadowSettings&) = delete;

    /// Every light of the DAG; false when they cannot be walked.
    bool Collect();
    /// Saves each light's shadow settings and switches its shadows off.
    void SaveAndDisable();
    /// Depth-map shadows on for the named lights, at the resolution; how
    /// many were found.
    int Enable(const std::vector<std::string>& names, short resolution);
    /// The names' indices in the order Maya renders the lights' maps.
    int Order(const std::vector<std::string>& names, std::deque<std::int32_t>& queue) const;
    void Release();

private:
    struct Saved
    {
        bool depthMap = false;
        bool rayTrace = false;
        bool autoFocus = true;
        float focus = 90;
        short resolution = 512;
    };
    std::vector<MDagPath> m_lights;
    std::vector<Saved> m_saved;
    bool m_taken = false;
};

/// The Maya names of the lights of the shadow infos (frame rendering) or
/// of the light descriptions (116), the session's prefixes cut.
std::vector<std::string> NamesFromShadowInfos(const std::vector<comm::CShadowInfo>& infos,
                                              const std::string& session);
std::vector<std::string> NamesFromDescriptions(const std::vector<comm::SceneObjectDesc>& lights,
                                               const std::string& session);

/// The six cube directions of one point light: collected into the
/// application's six faces (116), or the application's faces loaded to
/// merge into Maya's six maps (frame rendering).
class CubeShadowCollector
{
public:
    CubeShadowCollector();

    void AddDirection(const MRenderShadowData& data);
    void GetDirections(std::vector<comm::CShadowProjParamSet>& output, std::int32_t light);
    void Load(const MFloatPoint& position, const std::vector<comm::CShadowProjParamSet>& sets);
    void Merge(const MRenderShadowData& data) const;
    /// Another light than the one it works for.
    bool NewLight(const MFloatPoint& position) const;
    int Count() const { return m_count; }
    /// Back to the six initial faces and no direction.
    void Reset();

private:
    MMatrix m_faces[6];
    MMatrix m_views[6]; // the faces' view parts, T(-L) x rotation
    comm::CShadowBuffer m_buffers[6];
    std::vector<comm::CShadowProjParamSet> m_lists[6];
    MFloatPoint m_position;
    short m_count = 0;
    short m_loaded = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

/// Render Shadow: each depth map Maya makes is captured into the output.
class ShadowRenderCallback : public MRenderCallback
{
public:
    explicit ShadowRenderCallback(std::vector<comm::CShadowProjParamSet>& output) : m_output(output)
    {
    }
    bool shadowCastCallback(const MRenderShadowData& data) override;
    bool renderCallback(const MRenderData& data) override;

    std::deque<std::int32_t> queue;

private:
    void Flush();

    std::vector<comm::CShadowProjParamSet>& m_output;
    CubeShadowCollector m_collector;
};

/// Frame rendering with the application's shadows: its buffers go into
/// Maya's depth maps.
class ShadowRenderCallback_ : public MRenderCallback
{
public:
    explicit ShadowRenderCallback_(const std::vector<comm::CShadowInfo>& infos) : m_vSI(&infos) {}
    bool shadowCastCallback(const MRenderShadowData& data) override;

    std::deque<std::int32_t> queue;

private:
    const std::vector<comm::CShadowInfo>* m_vSI;
    CubeShadowCollector m_collector;
};

/// The shadows of a frame rendering: the call-back registered while it
/// lives, and the lights set up for each frame.
class ShadowMerging
{
public:
    ShadowMerging(const comm::CClientRenderParams& params, const std::string& session);
    ~ShadowMerging();
    ShadowMerging(const ShadowMerging&) = delete;
    ShadowMerging& operator=(const ShadowMerging&) = delete;

    /// The frame's lights, put back when it ends; none when the lights
    /// cannot be walked (the frame is then not rendered).
    std::unique_ptr<LightShadowSettings> PrepareFrame();

private:
    std::vector<std::string> m_names;
    short m_resolution;
    ShadowRenderCallback_ m_callback;
};

/// Render Shadow (116): the depth maps of the asked lights over the
/// frames, into the output; false for a missing or impossible parameter.
bool OnRenderShadow(const comm::CClientRenderParams& params,
                    std::vector<comm::CShadowProjParamSet>& output, const std::string& session);
} // namespace maya
