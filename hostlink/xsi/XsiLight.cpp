// Lights between XSI and the link: omni (point), spot and parallel
// (infinite) lights with their shader's colour, intensity, attenuation and
// cone, sampled over the play range and written back as curves.
#include "hostlink/client/LinkValues.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

#include <cmath>

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";
/// How far along its -Z a parallel light's Target lies.
constexpr double kParallelTargetDistance = 100.0;
// The order matches index k of the rgb arrays and of the link's colour vector.
constexpr const wchar_t* kColours[] = {L"red", L"green", L"blue"};
constexpr const wchar_t* kInterestChannels[] = {L"posx", L"posy", L"posz"};

// The values of the XSI light's Type parameter.
enum LightType : long
{
    kPoint = 0,
    kInfinite = 1,
    kSpot = 2,
    kDirectional = 3,
};

// Infinite and directional lights both become parallel lights. An unknown type gives
// kUndefinedObject, on which ReadLight refuses the light.
std::int32_t KindOfType(long type)
{
    switch (type)
    {
    case kPoint:
        return comm::kOmniLight;
    case kInfinite:
    case kDirectional:
        return comm::kParallelLight;
    case kSpot:
        return comm::kSpotlight;
    default:
        return comm::kUndefinedObject;
    }
}

/// A light's value, static or of its curve.
struct LightValue
{
    double value = 0;
    XSI::FCurve curve;
    bool animated = false;

    // An animated value is evaluated at the frame; a static one ignores the frame and returns what
    // was read once.
    double At(double frame)
    {
        if (animated)
            value = curve.Eval(XSI::CTime(frame));
        return value;
    }
};

/// The curve of the animated parameter, else the static one's value.
LightValue ReadValue(const XSI::Light& light, const XSI::CParameterRefArray& animatedParameters,
                     const XSI::Parameter& parameter, const wchar_t* name)
{
    // The curve is looked up by name among the light's animated parameters, while the static value
    // comes from the parameter handed in, read at time 0.
    LightValue read;
    if (IsParameterAnimated(light, name))
    {
        read.curve = XSI::FCurve(animatedParameters.GetItem(name).GetSource());
        read.animated = true;
    }
    else
        read.value = parameter.GetValue(0).AsDouble();
    return read;
}

comm::MultiValue Number(double value)
{
    return comm::MultiValue::OfNumber(comm::MultiValue::Double, value);
}

// Distances travel as Dimension, not Double; WriteLight reads them back with AsDimension.
comm::MultiValue Length(double value)
{
    return comm::MultiValue::OfNumber(comm::MultiValue::Dimension, value);
}

// Rounds to float precision but keeps the double type: 45 degrees, 0.78539816 in radians, becomes
// 0.78539819.
double SinglePrecision(double value)
{
    return double(float(value));
}

const comm::MultiValue& At(const comm::SceneObjectParamBlock& block, const char* name,
                           std::int32_t frame)
{
    return hostlink::ValueAtFrame(hostlink::ParameterByName(block, name), frame);
}

// Gives the parameter a new standard curve and sets all its keys at once. Times and values pair up
// by index, so both need the same length.
void PutCurve(XSI::Parameter parameter, const XSI::CValueArray& times,
              const XSI::CValueArray& values)
{
    XSI::FCurve curve;
    parameter.AddFCurve(XSI::siStandardFCurve, curve);
    curve.SetKeys(times, values, false);
}

/// A static value in place of any animation of the shader's parameter.
void PutStatic(const XSI::Light& light, const XSI::Parameter& parameter, const wchar_t* name,
               const XSI::CValue& value)
{
    // A valid source means something drives the parameter. It is removed first, so that the value
    // written next is not overridden by it.
    if (parameter.GetSource().IsValid())
        XsiLink::RemoveAnimation(light, XSI::CString(L".light.soft_light.") + name);
    parameter.PutValue(value);
}
} // namespace

// Turns matrix in place so that the light's -Z axis points at target, while its position stays.
// The turn is the smallest one from the present direction to the wanted one. For a light at the
// origin looking along (0, 0, -1) and a target at (10, 0, 0), the angle is 90 degrees about (0,
// -1, 0), and the light then looks along (1, 0, 0).
void XsiLink::AimAtInterest(const XSI::MATH::CVector3& target, XSI::MATH::CMatrix4& matrix)
{
    using XSI::MATH::CTransformation;
    using XSI::MATH::CVector3;
    CTransformation t;
    t.SetMatrix4(matrix);
    // Two points of the light's own space, its origin and one unit down -Z. Transformed, their
    // difference is the direction the light faces now.
    CVector3 tip(0, 0, -1), origin(0, 0, 0);
    tip.MulByTransformationInPlace(t);
    origin.MulByTransformationInPlace(t);
    CVector3 d, a, axis;
    // Normalising takes out any scale in the matrix, which would otherwise change the length of
    // the direction.
    d.Sub(tip, origin).NormalizeInPlace();
    a.Sub(target, origin).NormalizeInPlace();
    const double angle = a.GetAngle(d);
    axis.Cross(d, a);
    if (!axis.NormalizeInPlace().Succeeded())
        return; // it points at the target, or straight away
    // The rotation must turn about the light, not the world's origin: n moves the light to the
    // origin, r turns it, p moves it back. Without n and p a light away from the origin would
    // swing to another place.
    CTransformation r, p, n, c;
    r.SetRotationFromAxisAngle(axis, angle);
    p.SetTranslation(origin);
    n.SetTranslation(CVector3(origin).ScaleInPlace(-1));
    c.Mul(r, p);
    // The copy is needed because c is both an operand and the result.
    c.Mul(n, CTransformation(c));
    matrix.MulInPlace(c.GetMatrix4());
}

// Samples the matrix of a spot or parallel light at each whole frame of the play range, both ends
// included. A spot is first turned towards its interest at that same frame, so a moving interest
// turns the light even if the light itself has no keys. A parallel light keeps its own rotation.
void XsiLink::SampleLightMatrix(const XSI::X3DObject& object, int space,
                                comm::SceneObjectParam& matrix)
{
    const XSI::Light light(object.GetRef());
    const bool spot = light.GetParameterValue(L"Type", 0).AsLong() == kSpot;
    const XSI::X3DObject interest = spot ? light.GetInterest() : XSI::X3DObject();
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        XSI::MATH::CMatrix4 m = GetTransformMatrix(object, space == 0 ? 0 : 1, std::int32_t(f));
        if (spot)
        {
            const XSI::MATH::CMatrix4 at =
                GetTransformMatrix(interest, space == 0 ? 0 : 1, std::int32_t(f));
            // Row 3 of an XSI matrix holds the translation, here the interest's position.
            AimAtInterest(
                XSI::MATH::CVector3(at.GetValue(3, 0), at.GetValue(3, 1), at.GetValue(3, 2)), m);
        }
        comm::uniMatrix3D link;
        ToLinkMatrix(m, link, AxisChange::kWorldOnly);
        hostlink::SetKeyIfChanged(matrix, std::int32_t(f), comm::MultiValue::OfMatrix(link));
    }
}

// Reads an XSI light into node. Values are first gathered, each as a curve or a static number,
// then evaluated at every frame of the play range. All goes into a separate description that is
// copied to the node at the end, so a light of unknown type leaves the node as it was.
bool XsiLink::ReadLight(comm::CSceneObjectNode& node, int space, const XSI::X3DObject& object)
{
    const XSI::Light light(object.GetRef());
    const XSI::CRefArray shaders = light.GetShaders();
    // The first shader in the light's list supplies colour, intensity, shadow, range and spread. A
    // light with none gives an empty shader.
    const XSI::Shader shader(shaders.empty() ? XSI::CRef() : shaders.front());
    const XSI::CParameterRefArray lightParameters = light.GetParameters();
    const XSI::CParameterRefArray shaderParameters = shader.GetParameters();
    const XSI::CParameterRefArray animated = light.GetAnimatedParameters(XSI::siAnySource, false);
    const std::int32_t kind = KindOfType(lightParameters.GetItem(L"Type").GetValue(0).AsLong());
    if (kind == comm::kUndefinedObject)
        return false;
    comm::SceneObjectDesc description(kind, node.desc.Name());
    description.DefineObject();
    comm::SceneObjectParamBlock& block = description.Block();
    // The flags are read at time 0 and stored at key 0; they are not sampled over the play range.
    auto flag = [&](const char* name, const XSI::Parameter& parameter)
    { block.Param(name).ValueAt(0) = comm::MultiValue::OfBool(parameter.GetValue(0).AsBool()); };
    flag("CastShadows", shaderParameters.GetItem(L"shadow"));
    flag("AffectDiffuse", lightParameters.GetItem(L"DiffuseContribution"));
    flag("AffectSpecular", lightParameters.GetItem(L"SpecularContribution"));

    const XSI::Parameter colour = shaderParameters.GetItem(L"color");
    const XSI::CParameterRefArray colourParameters = colour.GetParameters();
    LightValue rgb[3];
    // The red channel answers for all three: either all colours come from curves or all are
    // static.
    const bool colourAnimated = IsParameterAnimated(light, kColours[0]);
    for (int k = 0; k < 3; ++k)
    {
        if (colourAnimated)
        {
            rgb[k].curve = XSI::FCurve(animated.GetItem(kColours[k]).GetSource());
            rgb[k].animated = true;
        }
        else
            rgb[k].value = colourParameters.GetItem(kColours[k]).GetValue(0).AsDouble();
    }
    LightValue intensity =
        ReadValue(light, animated, shaderParameters.GetItem(L"intensity"), L"intensity");
    // Parallel lights have no falloff with distance, so start and stop are neither read nor sent
    // for them.
    const bool attenuated = kind != comm::kParallelLight;
    LightValue start, stop, cone, spread;
    if (attenuated)
    {
        start = ReadValue(light, animated, shaderParameters.GetItem(L"start"), L"start");
        stop = ReadValue(light, animated, shaderParameters.GetItem(L"stop"), L"stop");
    }
    XSI::X3DObject interest;
    if (kind == comm::kSpotlight)
    {
        interest = light.GetInterest();
        // The cone is asked about as LightCone, but its curve is found under the name Light Cone
        // Angle, so ReadValue, which takes one name for both, does not serve here.
        if (IsParameterAnimated(light, L"LightCone"))
        {
            cone.curve = XSI::FCurve(animated.GetItem(L"Light Cone Angle").GetSource());
            cone.animated = true;
            if (!cone.curve.IsValid())
                LogHostText("fcrvConeAngle.IsValid() == false !", XSI::siInfoMsg);
        }
        else
            cone.value = lightParameters.GetItem(L"LightCone").GetValue(0).AsDouble();
        spread = ReadValue(light, animated, shaderParameters.GetItem(L"spread"), L"spread");
    }

    comm::SceneObjectParam& matrix = block.Param(kWcsMatrix);
    // An omni light has no direction to correct, so its plain transform is enough.
    if (kind == comm::kOmniLight)
        SampleTransform(object, space, matrix);
    else
        SampleLightMatrix(object, space, matrix);
    const int which = space == 0 ? 0 : 1;
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        const std::int32_t key = std::int32_t(f);
        const XSI::MATH::CMatrix4 m = GetTransformMatrix(object, which, key);
        comm::uniVector3D colourValue(rgb[0].At(f), rgb[1].At(f), rgb[2].At(f));
        hostlink::SetKeyIfChanged(block.Param("RGBColor"), key,
                                  comm::MultiValue::OfVector(colourValue));
        hostlink::SetKeyIfChanged(block.Param("Intensity"), key, Number(intensity.At(f)));
        if (attenuated)
        {
            // Kept at key 0, where a static parameter travels.
            block.Param("FarAttenStart").ValueAt(0) = Length(start.At(f));
            block.Param("FarAttenEnd").ValueAt(0) = Length(stop.At(f));
            block.Param("NearAttenStart").ValueAt(0) = Length(0);
            block.Param("NearAttenEnd").ValueAt(0) = Length(0);
        }
        XSI::MATH::CVector3 position;
        if (kind == comm::kSpotlight)
        {
            // A spot's Target is where its interest stands at this frame.
            const XSI::MATH::CMatrix4 at = GetTransformMatrix(interest, which, key);
            position.Set(at.GetValue(3, 0), at.GetValue(3, 1), at.GetValue(3, 2));
            const double coneAngle = cone.At(f);
            // XSI's cone angle becomes Hotspot, and the spread is added on both sides to give
            // Falloff. A cone of 40 degrees with a spread of 5 gives 40 and 50 degrees, sent as
            // about 0.698 and 0.873 radians.
            hostlink::SetKeyIfChanged(block.Param("Hotspot"), key,
                                      Number(SinglePrecision(DegreesToRadians(coneAngle))));
            hostlink::SetKeyIfChanged(
                block.Param("Falloff"), key,
                Number(SinglePrecision(DegreesToRadians(2 * spread.At(f) + coneAngle))));
        }
        else if (kind == comm::kParallelLight)
        {
            // A parallel light has no interest, so a target is made up along its -Z axis; row 2 of
            // the matrix is its Z axis. At (0, 50, 0) with Z along (0, 1, 0) the direction is (0,
            // -1, 0), and the target lies at (0, -50, 0).
            XSI::MATH::CVector3 direction(-m.GetValue(2, 0), -m.GetValue(2, 1), -m.GetValue(2, 2));
            direction.NormalizeInPlace();
            direction.ScaleInPlace(kParallelTargetDistance);
            position.Set(m.GetValue(3, 0), m.GetValue(3, 1), m.GetValue(3, 2));
            position.AddInPlace(direction);
        }
        if (kind != comm::kOmniLight)
        {
            comm::uniVector3D target;
            // Converted last, as the sums above are done in XSI's axes.
            ToLinkVector(position, target);
            hostlink::SetKeyIfChanged(block.Param("Target"), key,
                                      comm::MultiValue::OfVector(target));
        }
    }
    node.desc.SetType(kind);
    node.desc.Block() = description.Block();
    return true;
}

// Writes the node's light into XSI. With create a new light is made under parent and returned in
// light; otherwise light must already be the one to change. Each value is sampled from the link
// over the play range into arrays, which then become curves with a key at every frame. Types other
// than omni, spot and parallel are refused before the scene is touched.
bool XsiLink::WriteLight(const XSI::X3DObject& parent, const comm::CSceneObjectNode& node,
                         bool create, XSI::Light& light)
{
    const std::int32_t kind = node.desc.Type();
    const wchar_t* preset = kind == comm::kOmniLight       ? L"LightPoint"
                            : kind == comm::kSpotlight     ? L"LightSpot"
                            : kind == comm::kParallelLight ? L"LightInfinite"
                                                           : nullptr;
    if (!preset)
        return false;
    const XSI::CString name = ToHostString(node.desc.Name());
    const bool spot = kind == comm::kSpotlight;
    // The second argument asks XSI for an interest, which just the spot needs.
    if (create && parent.AddLight(preset, spot, name, light) == XSI::CStatus::Fail)
        return false; // nothing made to write into
    const XSI::X3DObject interest = spot ? light.GetInterest() : XSI::X3DObject();
    const comm::SceneObjectParamBlock& block = node.desc.Block();
    // A parallel light gets its direction from this matrix; its Target is not read back.
    WriteKinematics(light, hostlink::ParameterByName(block, kWcsMatrix), AxisChangeOf(kind));
    const XSI::CParameterRefArray lightParameters = light.GetParameters();
    const XSI::CRefArray shaders = light.GetShaders();
    const XSI::Shader shader(shaders.empty() ? XSI::CRef() : shaders.front());
    const XSI::CParameterRefArray shaderParameters = shader.GetParameters();
    shaderParameters.GetItem(L"shadow").PutValue(XSI::CValue(At(block, "CastShadows", 0).AsBool()));
    lightParameters.GetItem(L"DiffuseContribution")
        .PutValue(XSI::CValue(At(block, "AffectDiffuse", 0).AsBool()));
    lightParameters.GetItem(L"SpecularContribution")
        .PutValue(XSI::CValue(At(block, "AffectSpecular", 0).AsBool()));

    const bool attenuated = kind != comm::kParallelLight;
    // Each array in use gets one entry per frame, in step with times, as PutCurve pairs them by
    // index.
    XSI::CValueArray times, rgb[3], intensity, start, stop, targets[3], cone, spread;
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        const std::int32_t key = std::int32_t(f);
        times.emplace_back(f);
        const comm::uniVector3D& colour = *At(block, "RGBColor", key).AsVector3DPtr();
        for (int k = 0; k < 3; ++k)
            rgb[k].emplace_back(colour[k]);
        intensity.emplace_back(At(block, "Intensity", key).AsDouble());
        if (attenuated)
        {
            start.emplace_back(At(block, "FarAttenStart", key).AsDimension());
            stop.emplace_back(At(block, "FarAttenEnd", key).AsDimension());
        }
        if (spot)
        {
            XSI::MATH::CVector3 target;
            // The target is brought into XSI's axes before it is split into the interest's three
            // channels.
            ToHostVector(*At(block, "Target", key).AsVector3DPtr(), target);
            targets[0].emplace_back(target.GetX());
            targets[1].emplace_back(target.GetY());
            targets[2].emplace_back(target.GetZ());
            const double coneAngle = RadiansToDegrees(At(block, "Hotspot", key).AsDouble());
            // Undoes the sum made in ReadLight: Falloff 50 and Hotspot 40 give a spread of 5. A
            // Falloff narrower than the Hotspot, such as 30 against 40, would give -5 and is
            // written as 0.
            const double half =
                (RadiansToDegrees(At(block, "Falloff", key).AsDouble()) - coneAngle) / 2;
            cone.emplace_back(coneAngle);
            spread.emplace_back(half > 0 ? half : 0.0); // also for not a number
        }
    }
    const XSI::CParameterRefArray colourParameters =
        shaderParameters.GetItem(L"color").GetParameters();
    for (int k = 0; k < 3; ++k)
        PutCurve(colourParameters.GetItem(kColours[k]), times, rgb[k]);
    PutCurve(shaderParameters.GetItem(L"intensity"), times, intensity);
    if (attenuated)
    {
        // Attenuation is switched on and its mode set to 0 as fixed values, so that old animation
        // of either cannot act against the start and stop curves.
        PutStatic(light, shaderParameters.GetItem(L"atten"), L"atten", XSI::CValue(true));
        PutStatic(light, shaderParameters.GetItem(L"mode"), L"mode", XSI::CValue(0L));
        PutCurve(shaderParameters.GetItem(L"start"), times, start);
        PutCurve(shaderParameters.GetItem(L"stop"), times, stop);
    }
    if (spot)
    {
        // The spot is aimed through its interest, whose global position follows Target.
        const XSI::KinematicState state = interest.GetKinematics().GetGlobal();
        for (int k = 0; k < 3; ++k)
        {
            const XSI::Parameter coordinate = state.GetParameter(kInterestChannels[k]);
            // Whatever drives the coordinate now is removed before the new curve is added.
            if (coordinate.GetSource().IsValid())
                RemoveAnimation(interest, XSI::CString(L".kine.global.") + kInterestChannels[k]);
            PutCurve(coordinate, times, targets[k]);
        }
        PutCurve(lightParameters.GetItem(L"LightCone"), times, cone);
        PutCurve(shaderParameters.GetItem(L"spread"), times, spread);
        // Leaves here so that the spread curve just written is not reset by the line for the other
        // lights.
        return true;
    }
    shaderParameters.GetItem(L"spread").PutValue(XSI::CValue(0L));
    return true;
}
