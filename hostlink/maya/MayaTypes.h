// Maya's type numbers of this build's Maya version (MAYALINK_API): the
// iterator filters and the shapes the link exchanges.
#pragma once

#include "hostsdk/maya/include/MDagPath.h"

namespace maya
{
#if MAYALINK_API == 700
constexpr MFn::Type kTransformFilter = 110;
constexpr MFn::Type kShapeFilter = 245;
constexpr MFn::Type kNonExtendedLightFilter = 304;
constexpr MFn::Type kCameraType = 247, kPointLightType = 306, kSpotLightType = 307,
                    kDirectionalLightType = 305, kMeshType = 293, kBoxTypes[] = {253, 264, 291};
#elif MAYALINK_API == 650 || MAYALINK_API == 600
constexpr MFn::Type kTransformFilter = 109;
constexpr MFn::Type kShapeFilter = 242;
constexpr MFn::Type kNonExtendedLightFilter = 301;
constexpr MFn::Type kCameraType = 244, kPointLightType = 303, kSpotLightType = 304,
                    kDirectionalLightType = 302, kMeshType = 290, kBoxTypes[] = {250, 261, 288};
#else
#error "MAYALINK_API names the Maya version: 700, 650 or 600"
#endif

/// The object kinds of the link that Maya's objects are exchanged as.
enum ObjectKind
{
    kNotExchanged = 0,
    kCameraKind = 3,
    kOmniKind = 4,
    kSpotKind = 5,
    kParallelKind = 6,
    kMeshKind = 7,
    kBoxKind = 8,
    kNullKind = 10,
};
} // namespace maya
