// Shadows across the link: the application's shadow depth matrices and the
// link's shadow buffers, and the maps a host's shadows become for one
// rendering. A link depth is the negated application depth less the
// offset; a matrix is [x][y].
#pragma once

#include "base/GObject.h"
#include "hostlink/comm/RenderParams.h"

#include <memory>
#include <string>
#include <vector>

struct CameraParameters_Info;
class FMatrix;
class ShadowMap;
class ShadowMaskCommon;
class ShadowsCollection;
class UniformLightSource3D;

namespace linkobject
{
/// The largest map the application makes, and the largest host map taken.
constexpr int kLargestShadowMap = 4096;

/// A square matrix becomes an n x n buffer of -(offset + depth); any other
/// leaves the buffer as it was.
void ShadowBufferFromDepth(const FMatrix& depths, float offset, comm::CShadowBuffer& buffer);
/// A square buffer becomes depths -(value) - offset; any other leaves the
/// matrix as it was.
void DepthFromShadowBuffer(const comm::CShadowBuffer& buffer, float offset, FMatrix& depths);
/// Each depth of the shadow becomes the nearer of both, when both are square
/// of one size; true when they were.
bool MergeHostDepth(const FMatrix& host, ShadowMaskCommon& shadow);
/// A map of the host's depths for the light, or null for an empty or
/// non-square matrix (or one larger than the application makes).
std::unique_ptr<ShadowMap> MakeHostShadowMap(UniformLightSource3D& light,
                                             const CameraParameters_Info& camera,
                                             const FMatrix& depths);
/// The first shadow looking along face k (+z, -z, -x, +x, +y, -y) of an
/// omni light; -1 for none.
long FindFaceShadow(int face, const ShadowsCollection& shadows);
/// Use-shadow and generate-map mode 2 on every shadow of the light.
void EnableLightShadows(UniformLightSource3D& light);
/// A host's name of an application light without the application's tag
/// ("[mv4] Key" and "[mv4]XKey" are "Key"); empty for a name that is cut
/// short inside the tag.
std::string WithoutOwnTag(const std::string& name, const std::string& identifier);
} // namespace linkobject

/// The shadows a host's maps change for one rendering: the shadows that
/// render with the maps as they stand (generate-map mode 0), the host maps
/// put on lights, and the omni depths a host's depths were merged into.
/// At its end every shadow has its mode and its own depths back, and the
/// host maps are gone from their lights.
class HostShadows
{
public:
    HostShadows() = default;
    HostShadows(const HostShadows&) = delete;
    HostShadows& operator=(const HostShadows&) = delete;
    ~HostShadows();

    void suspend(ShadowMaskCommon& shadow);
    /// Keeps the shadow's depths aside, once.
    void keep_depths(ShadowMaskCommon& shadow);
    /// The map goes on the light for the rendering and is suspended.
    void install(UniformLightSource3D& light, std::unique_ptr<ShadowMap> map);
    /// The suspended shadows switch to mode 0.
    void begin();
    std::size_t suspended() const { return m_suspended.size(); }
    std::size_t temporary() const { return m_temporary.size(); }

private:
    struct Suspended
    {
        TGPointer<ShadowMaskCommon> shadow;
        int mode;
    };
    struct Kept
    {
        TGPointer<ShadowMaskCommon> shadow;
        std::unique_ptr<FMatrix> depths;
    };
    std::vector<Suspended> m_suspended;
    std::vector<Kept> m_kept;
    std::vector<TGPointer<ShadowMaskCommon>> m_temporary;
};
