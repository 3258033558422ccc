// Transforms over XSI's play range: sampled into the link's "WCSMatrix",
// written back as function curves of the nine channels, and keyed one
// frame at a time (Set Key Frame).
#include "hostlink/client/LinkValues.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

#include <array>
#include <cfloat>

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";
constexpr const wchar_t* kGlobalChannels = L".kine.global.";
constexpr std::size_t kChannelCount = 9;
/// The nine channels in the order their curves are made.
constexpr const wchar_t* kChannels[kChannelCount] = {L"sclx", L"scly", L"sclz", L"rotx", L"roty",
                                                     L"rotz", L"posx", L"posy", L"posz"};
constexpr long kConstantInterpolation = 0;

using ChannelValues = std::array<double, kChannelCount>;

XSI::Property PlayControl()
{
    return XSI::Application().GetActiveProject().GetProperty(L"PlayControl");
}

/// Scaling, rotation in degrees and translation of a link matrix in XSI.
ChannelValues Channels(const comm::MultiValue& value, AxisChange change)
{
    XSI::MATH::CMatrix4 host;
    ToHostMatrix(*value.AsMatrix3DPtr(), host, change);
    XSI::MATH::CTransformation transform;
    transform.SetMatrix4(host);
    ChannelValues channel;
    transform.GetScalingValues(channel[0], channel[1], channel[2]);
    transform.GetRotationFromXYZAnglesValues(channel[3], channel[4], channel[5]);
    // The transformation gives its angles in radians while the rotation parameters hold degrees,
    // so a quarter turn goes out as 90. Only indices 3 to 5 are angles.
    for (std::size_t k = 3; k < 6; ++k)
        channel[k] = RadiansToDegrees(channel[k]);
    transform.GetTranslationValues(channel[6], channel[7], channel[8]);
    return channel;
}
} // namespace

double PlayRangeStart()
{
    const XSI::Property play = PlayControl();
    // Without a play control both ends come out as -1.
    return play.IsValid() ? play.GetParameterValue(L"In", 0).AsDouble() : -1.0;
}

double PlayRangeEnd()
{
    const XSI::Property play = PlayControl();
    return play.IsValid() ? play.GetParameterValue(L"Out", 0).AsDouble() : -1.0;
}

bool IsParameterAnimated(const XSI::ProjectItem& object, const XSI::CString& name)
{
    for (const XSI::Parameter& parameter : object.GetAnimatedParameters(XSI::siAnySource, false))
        if (parameter.GetName() == name)
            return true;
    return false;
}

XSI::MATH::CMatrix4 GetTransformMatrix(const XSI::X3DObject& object, int which, std::int32_t frame)
{
    const XSI::Kinematics kinematics = object.GetKinematics();
    // 0 picks the transform relative to the parent, any other value the global one.
    const XSI::KinematicState state = which == 0 ? kinematics.GetLocal() : kinematics.GetGlobal();
    return state.GetTransform(double(frame)).GetMatrix4();
}

void SampleTransform(const XSI::X3DObject& object, int space, comm::SceneObjectParam& matrix,
                     const XSI::MATH::CMatrix4* before)
{
    const XSI::Kinematics kinematics = object.GetKinematics();
    const XSI::KinematicState state = space == 0 ? kinematics.GetLocal() : kinematics.GetGlobal();
    // Both ends of the range are included, in steps of one frame. Samples are taken at the exact
    // time but stored under the whole frame: a start of 1.5 samples at 1.5 and stores under 1.
    for (double t = PlayRangeStart(); t <= PlayRangeEnd(); t += 1.0)
    {
        comm::uniMatrix3D link;
        ToLinkMatrix(state.GetTransform(t).GetMatrix4(), link, before);
        matrix.ValueAt(std::int32_t(t)) = comm::MultiValue::OfMatrix(link);
    }
}

void WriteKinematics(const XSI::X3DObject& object, const comm::SceneObjectParam& matrix,
                     AxisChange change)
{
    // The nine curves share one list of times, and each value list grows in step with it, so
    // SetKeys gets arrays of equal length. Collecting everything first keeps the new curves from
    // affecting the values still to be read.
    XSI::CValueArray times, values[kChannelCount];
    for (double t = PlayRangeStart(); t <= PlayRangeEnd(); t += 1.0)
    {
        const ChannelValues channel =
            Channels(hostlink::ValueAtFrame(matrix, std::int32_t(t)), change);
        times.emplace_back(t);
        for (std::size_t k = 0; k < kChannelCount; ++k)
            values[k].emplace_back(channel[k]);
    }
    // Every value is read: now XSI changes.
    const XSI::KinematicState global = object.GetKinematics().GetGlobal();
    for (std::size_t k = 0; k < kChannelCount; ++k)
    {
        XSI::Parameter parameter = global.GetParameter(kChannels[k]);
        // An old source has to go before the new curve is added, since the curve is meant to
        // replace the animation and not to join it.
        if (parameter.GetSource().IsValid())
            XsiLink::RemoveAnimation(object, XSI::CString(kGlobalChannels) + kChannels[k]);
        XSI::FCurve curve;
        parameter.AddFCurve(XSI::siStandardFCurve, curve);
        curve.SetKeys(times, values[k], false);
    }
}

// Unlike WriteKinematics, this keeps existing curves and touches a single frame on each of the
// nine channels.
void SetKinematicKeys(const XSI::X3DObject& object, const comm::SceneObjectParam& matrix,
                      std::int32_t frame, AxisChange change)
{
    const ChannelValues channel = Channels(hostlink::ValueAtFrame(matrix, frame), change);
    const XSI::KinematicState global = object.GetKinematics().GetGlobal();
    for (std::size_t k = 0; k < kChannelCount; ++k)
    {
        XSI::Parameter parameter = global.GetParameter(kChannels[k]);
        XSI::FCurve curve;
        // An animated channel gets the key on the curve it already has, so its other keys remain.
        // A channel without animation gets a new curve with this key as its first.
        if (parameter.IsAnimated(XSI::siAnySource))
            curve = XSI::FCurve(parameter.GetSource());
        else
            parameter.AddFCurve(XSI::siStandardFCurve, curve);
        curve.AddKey(XSI::CTime(double(frame)), XSI::CValue(channel[k]), kConstantInterpolation,
                     DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, false);
    }
}

bool XsiLink::OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame)
{
    // Refused outside a hop, and likewise when no object has the node's name; in both cases
    // neither the scene nor the node has been changed.
    if (!m_inHop)
        return false;
    XSI::X3DObject object;
    if (!FindObjectByName(XSI::Application().GetActiveSceneRoot(), node.desc.Name(), object))
        return false;
    SetKinematicKeys(object, hostlink::ParameterByName(node.desc.Block(), kWcsMatrix), frame,
                     AxisChangeOf(GetObjectKind(object.GetRef())));
    // The node also carries the answer: its old children are dropped, and it is described anew
    // after the keys are set, so the description reflects the new pose.
    node.children.clear();
    return DescribeObject(object, node, DescriptionContext{0}, false);
}
