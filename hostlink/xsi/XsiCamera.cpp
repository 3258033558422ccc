// Cameras between XSI and the link: the reader samples a camera and its
// interest over the play range; the writers create or update a camera
// from a description, and make the render camera.
#include "hostlink/client/LinkValues.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";
/// What the reader stores where XSI gives nothing.
constexpr double kNothing = -1.0;
/// The render camera's interest, in its own axes.
constexpr double kRenderInterestDistance = -20.0;
// Index k matches `CameraCurves::interest[k]`, so the order x, y, z must stay the same in both.
constexpr const wchar_t* kInterestChannels[] = {L"posx", L"posy", L"posz"};

/// A camera's value, static or of its curve.
struct CameraValue
{
    // Holds the static value, or the result of the last curve evaluation. It stays at -1 when the
    // camera has neither a curve nor a valid static parameter.
    double value = kNothing;
    XSI::FCurve curve;
    bool animated = false;

    /// `animatedName` in the animated list, else the static `name`.
    void Read(const XSI::Camera& camera, const XSI::CParameterRefArray& parameters,
              const XSI::CParameterRefArray& animatedParameters, const wchar_t* animatedName,
              const wchar_t* name)
    {
        // The same quantity goes by two names: the field of view is "Angle" in the animated list
        // and "fov" among the plain parameters. A curve wins over the static value.
        if (IsParameterAnimated(camera, animatedName))
        {
            curve = XSI::FCurve(animatedParameters.GetItem(animatedName).GetSource());
            animated = true;
        }
        else if (const XSI::Parameter parameter = parameters.GetItem(name); parameter.IsValid())
            value = parameter.GetValue(0).AsDouble();
    }
    // A static value comes back unchanged for every frame, so the reader can call this in its loop
    // without knowing which kind it has.
    double At(double frame)
    {
        if (animated)
            value = curve.Eval(XSI::CTime(frame));
        return value;
    }
};

// Logged as information, not as an error: a missing parameter is skipped and the rest of the
// camera is still written. The name given is the link's, not XSI's.
void LogInvalid(const char* link)
{
    LogHostText((std::string("params_array.GetItem(L\"") + link + "\") is not valid").c_str(),
                XSI::siInfoMsg);
}

// `times` and `values` are parallel: entry k of one belongs to entry k of the other, so both need
// the same length.
void PutCurve(XSI::Parameter parameter, const XSI::CValueArray& times,
              const XSI::CValueArray& values)
{
    XSI::FCurve curve;
    parameter.AddFCurve(XSI::siStandardFCurve, curve);
    curve.SetKeys(times, values, false);
}

/// Gathered over the play range, then written.
struct CameraCurves
{
    // One `times` list serves all six curves. AddLens and AddInterest must therefore both run
    // exactly once a frame; skipping one would leave its values out of step with the times.
    XSI::CValueArray times, fov, nearPlane, farPlane, interest[3];

    void AddInterest(const XSI::MATH::CVector3& point)
    {
        interest[0].emplace_back(point.GetX());
        interest[1].emplace_back(point.GetY());
        interest[2].emplace_back(point.GetZ());
    }
    void Write(const XSI::CParameterRefArray& parameters, const XSI::X3DObject& interestObject)
    {
        // The entries stand in the same order as `values` below. The first name is XSI's
        // parameter, the second the link's, used for the log.
        const std::pair<const wchar_t*, const char*> names[] = {
            {L"fov", "FOV"}, {L"near", "Hither"}, {L"far", "Yon"}};
        const XSI::CValueArray* values[] = {&fov, &nearPlane, &farPlane};
        for (int k = 0; k < 3; ++k)
        {
            const XSI::Parameter parameter = parameters.GetItem(names[k].first);
            if (parameter.IsValid())
                PutCurve(parameter, times, *values[k]);
            else
                LogInvalid(names[k].second);
        }
        // The interest is keyed in its global state, so the points gathered by AddInterest are
        // taken as world positions, whatever the interest hangs below.
        const XSI::KinematicState state = interestObject.GetKinematics().GetGlobal();
        for (int k = 0; k < 3; ++k)
        {
            const XSI::Parameter coordinate = state.GetParameter(kInterestChannels[k]);
            // A channel that already has a source loses its animation first, so that the new curve
            // does not meet an old one. On a newly made interest there is normally nothing to
            // remove.
            if (coordinate.GetSource().IsValid())
                XsiLink::RemoveAnimation(interestObject,
                                         XSI::CString(L".kine.global.") + kInterestChannels[k]);
            PutCurve(coordinate, times, interest[k]);
        }
    }
};

/// The values every camera writer sets before its frames: the preset's
/// camera, its matrix, the projection.
bool StartCamera(const XSI::X3DObject& parent, const comm::SceneObjectDesc& description,
                 const XSI::CString& name, bool create, XSI::Camera& camera, bool& ortho)
{
    const comm::SceneObjectParamBlock& block = description.Block();
    // Read first because it decides which preset the camera is made from.
    ortho = hostlink::ValueAtFrame(hostlink::ParameterByName(block, "Ortho"), 0).AsBool();
    // Skipped on update, where `camera` must already wrap an existing camera. The preset of that
    // camera is not exchanged; PutProjection changes its projection instead.
    if (create &&
        parent.AddCamera(ortho ? L"orthographic" : L"camera", name, camera) == XSI::CStatus::Fail)
        return false;
    // A camera looks along its own -Z on both sides, so the change of the world's axes is enough
    // and its rows are left alone.
    WriteKinematics(camera, hostlink::ParameterByName(block, kWcsMatrix), AxisChange::kWorldOnly);
    return true;
}

void PutProjection(const XSI::CParameterRefArray& parameters, bool ortho)
{
    // XSI's "proj" is 0 for orthographic, the opposite sense of the link's flag, hence the
    // negation here and the comparison with 0 in ReadCamera.
    if (const XSI::Parameter proj = parameters.GetItem(L"proj"); proj.IsValid())
        proj.PutValue(XSI::CValue(!ortho));
    else
        LogInvalid("Ortho");
}

/// The lens of the frame: field of view in degrees, the planes.
void AddLens(CameraCurves& curves, const comm::SceneObjectParamBlock& block, double frame)
{
    const std::int32_t key = std::int32_t(frame);
    curves.times.emplace_back(frame);
    // The link holds the angle in radians and XSI in degrees: 1.5708 is keyed as about 90.
    curves.fov.emplace_back(RadiansToDegrees(
        hostlink::ValueAtFrame(hostlink::ParameterByName(block, "FOV"), key).AsDouble()));
    // The planes are read at key 0 for every frame, so their curves come out flat: a Hither of 0.1
    // is keyed as 0.1 throughout the range.
    curves.nearPlane.emplace_back(
        hostlink::ValueAtFrame(hostlink::ParameterByName(block, "Hither"), 0).AsDimension());
    curves.farPlane.emplace_back(
        hostlink::ValueAtFrame(hostlink::ParameterByName(block, "Yon"), 0).AsDimension());
}
} // namespace

// Fills a fresh camera description and moves its type and block into the node at the end, so the
// node's name and children stay as the caller left them.
bool XsiLink::ReadCamera(comm::CSceneObjectNode& node, int space, const XSI::X3DObject& object)
{
    comm::SceneObjectDesc description(comm::kCamera, node.desc.Name());
    description.DefineObject();
    comm::SceneObjectParamBlock& block = description.Block();
    const XSI::Camera camera(object.GetRef());
    const XSI::CParameterRefArray parameters = camera.GetParameters();
    const XSI::CParameterRefArray animated = camera.GetAnimatedParameters(XSI::siAnySource, false);
    double aspect = kNothing;
    if (const XSI::Parameter parameter = parameters.GetItem(L"aspect"); parameter.IsValid())
        aspect = parameter.GetValue(0).AsDouble();
    // Without a "proj" parameter, Ortho keeps what the new description started with.
    if (const XSI::Parameter proj = parameters.GetItem(L"proj"); proj.IsValid())
        block.Param("Ortho").ValueAt(0) =
            comm::MultiValue::OfBool(proj.GetValue(0).AsDouble() == 0);
    CameraValue angle, nearPlane, farPlane;
    angle.Read(camera, parameters, animated, L"Angle", L"fov");
    nearPlane.Read(camera, parameters, animated, L"Near Plane", L"near");
    farPlane.Read(camera, parameters, animated, L"Far Plane", L"far");
    const XSI::X3DObject interest = camera.GetInterest();
    const int global = space;
    SampleCameraMatrix(object, &global, block.Param(kWcsMatrix));
    const XSI::Kinematics interestKinematics = interest.GetKinematics();
    // A non-zero `space` means global. The same value goes to SampleCameraMatrix above, so matrix
    // and Target are taken in the same kind of space.
    const XSI::KinematicState interestState =
        space != 0 ? interestKinematics.GetGlobal() : interestKinematics.GetLocal();
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        const std::int32_t key = std::int32_t(f);
        hostlink::SetKeyIfChanged(block.Param("AspectRatio"), key,
                                  comm::MultiValue::OfNumber(comm::MultiValue::Double, aspect));
        hostlink::SetKeyIfChanged(
            block.Param("FOV"), key,
            comm::MultiValue::OfNumber(comm::MultiValue::Double, DegreesToRadians(angle.At(f))));
        // Key 0 is overwritten on each pass, so an animated plane ends at its value on the last
        // frame: a curve from 0.1 to 0.5 over the range leaves 0.5. The same holds for Yon.
        block.Param("Hither").ValueAt(0) =
            comm::MultiValue::OfNumber(comm::MultiValue::Dimension, nearPlane.At(f));
        block.Param("Yon").ValueAt(0) =
            comm::MultiValue::OfNumber(comm::MultiValue::Dimension, farPlane.At(f));
        comm::uniVector3D target;
        // Only the interest's translation matters; its rotation and scaling do not reach the link.
        ToLinkVector(interestState.GetTransform(f).GetTranslation(), target);
        hostlink::SetKeyIfChanged(block.Param("Target"), key, comm::MultiValue::OfVector(target));
    }
    node.desc.SetType(description.Type());
    node.desc.Block() = description.Block();
    return true;
}

bool XsiLink::WriteCamera(const XSI::X3DObject& parent, const comm::CSceneObjectNode& node,
                          bool create, XSI::Camera& camera)
{
    const XSI::CString name = ToHostString(node.desc.Name());
    const comm::SceneObjectParamBlock& block = node.desc.Block();
    bool ortho = false;
    if (!StartCamera(parent, node.desc, name, create, camera, ortho))
        return false;
    // Parameters and interest are fetched after StartCamera, since on create the camera does not
    // exist before it.
    const XSI::CParameterRefArray parameters = camera.GetParameters();
    const XSI::X3DObject interest = camera.GetInterest();
    // The aspect ratio is set once, from the first frame of the play range, and gets no curve.
    const double aspect = hostlink::ValueAtFrame(hostlink::ParameterByName(block, "AspectRatio"),
                                                 std::int32_t(PlayRangeStart()))
                              .AsDouble();
    if (const XSI::Parameter parameter = parameters.GetItem(L"aspect"); parameter.IsValid())
        parameter.PutValue(XSI::CValue(aspect));
    else
        LogInvalid("AspectRatio");
    PutProjection(parameters, ortho);
    CameraCurves curves;
    // The whole range is gathered before Write touches a curve, so a value of the wrong type at a
    // late frame throws while the old lens and interest curves are still in place.
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        AddLens(curves, block, f);
        XSI::MATH::CVector3 target;
        ToHostVector(
            *hostlink::ValueAtFrame(hostlink::ParameterByName(block, "Target"), std::int32_t(f))
                 .AsVector3DPtr(),
            target);
        curves.AddInterest(target);
    }
    curves.Write(parameters, interest);
    return true;
}

// Always makes a new camera, directly below the scene root, so its local and world matrices agree.
// Unlike WriteCamera it reads neither Target nor AspectRatio: the interest is worked out from the
// matrix, and XSI's aspect stays as the preset has it.
bool XsiLink::CreateRenderCamera(const comm::SceneObjectDesc& description, const XSI::CString& name,
                                 XSI::Camera& camera, bool setFovType)
{
    const comm::SceneObjectParamBlock& block = description.Block();
    bool ortho = false;
    if (!StartCamera(XSI::Application().GetActiveSceneRoot(), description, name, true, camera,
                     ortho))
        return false;
    const XSI::CParameterRefArray parameters = camera.GetParameters();
    const XSI::X3DObject interest = camera.GetInterest();
    PutProjection(parameters, ortho);
    if (setFovType)
    {
        if (const XSI::Parameter fovType = parameters.GetItem(L"fovtype"); fovType.IsValid())
            fovType.PutValue(XSI::CValue(0.0));
        else
            LogInvalid("Fovtype");
    }
    XSI::MATH::CMatrix4 ahead; // the point ahead of the camera, as a translation
    // Row 3 is the translation. The rest must be the identity that a new matrix starts with, or
    // the product below would turn the point as well.
    ahead.SetValue(3, 2, kRenderInterestDistance);
    CameraCurves curves;
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        AddLens(curves, block, f);
        const comm::uniMatrix3D& link =
            *hostlink::ValueAtFrame(hostlink::ParameterByName(block, kWcsMatrix), std::int32_t(f))
                 .AsMatrix3DPtr();
        // The link matrix is copied number for number, without an axis change, so the product is
        // still in link axes and is converted once, by ToHostVector.
        XSI::MATH::CMatrix4 m, point;
        for (short i = 0; i < 4; ++i)
            for (short j = 0; j < 4; ++j)
                m.SetValue(i, j, link[i][j]);
        // Row 3 of the product is the camera's position minus 20 times its Z row. For an unrotated
        // link matrix at (0, 0, 5) that is (0, 0, -15), which ToHostVector turns into XSI's (0,
        // -15, 0).
        point.Mul(ahead, m);
        XSI::MATH::CVector3 target;
        ToHostVector(
            comm::uniVector3D(point.GetValue(3, 0), point.GetValue(3, 1), point.GetValue(3, 2)),
            target);
        curves.AddInterest(target);
    }
    curves.Write(parameters, interest);
    return true;
}
