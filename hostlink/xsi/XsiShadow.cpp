// Shadow maps of XSI's lights for the application: a depth render from the
// light through the depth road, with the projection that maps a point onto
// the map. A spot light renders through its own cone; an omni light's cube
// face and a parallel light render through a temporary spot light, which
// never outlives the request.
#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/xsi/XsiLink.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The light is created and then looked up again under this name. It has no brackets, so
// EncodeXsiName leaves it unchanged.
constexpr const char* kOmniFaceLight = "ShadowTempLight12345";
// A scene name, not the light kind comm::kParallelLight that OnRenderShadow switches on.
constexpr const char* kParallelLight = "AuxSpotLightForMorvane";
constexpr const char* kWcsMatrix = "WCSMatrix";
/// The parallel light's temporary cone, in radians.
constexpr double kParallelCone = 0.01;
/// The frame is this much wider than the scene's box.
constexpr double kFrameMargin = 1.05;
/// How far in front of the temporary light the frame's origin lies, per
/// unit of its focal factor.
constexpr double kFrameShift = 0.001;
/// An omni face's temporary light looks at a point this far away.
constexpr double kFaceTargetDistance = 10.0;
// A right angle, so that six such cones can cover all directions around a point. Its focal factor
// is 1 / tan(pi/4) = 1.
constexpr double kFaceCone = M_PI / 2;
/// The largest float: where the box starts.
constexpr double kBoxStart = 3.4028234663852886e38;

XSI::X3DObject SceneRoot()
{
    return XSI::Application().GetActiveSceneRoot();
}

// A direct child of the scene root is preferred, matched in encoded form. Only when there is none
// is the whole tree searched, for the name exactly as given.
bool FindHostObject(const std::string& name, XSI::X3DObject& object)
{
    const XSI::X3DObject root = SceneRoot();
    return XsiLink::FindObjectByPath(root, comm::CNameList{name}, object) ||
           FindObjectByName(root, name, object);
}

// Points are row vectors here, so the product applies `a` first and `b` second.
comm::uniMatrix3D Multiply(const comm::uniMatrix3D& a, const comm::uniMatrix3D& b)
{
    comm::uniMatrix3D c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            c[i][j] = 0.0;
            for (int k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
        }
    return c;
}

// Treats the point as a row vector with a fourth component of 1, so row 3 of the matrix is the
// translation. The fourth column is ignored, which suits placements but not projections.
XSI::MATH::CVector3 Transformed(const XSI::MATH::CVector3& p, const XSI::MATH::CMatrix4& m)
{
    const double in[4] = {p.GetX(), p.GetY(), p.GetZ(), 1.0};
    double out[3] = {};
    for (short j = 0; j < 3; ++j)
        for (short i = 0; i < 4; ++i)
            out[j] += in[i] * m.GetValue(i, j);
    return XSI::MATH::CVector3(out[0], out[1], out[2]);
}

XSI::MATH::CVector3 Plus(const XSI::MATH::CVector3& a, const XSI::MATH::CVector3& b)
{
    return XSI::MATH::CVector3(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ());
}

XSI::MATH::CVector3 Scaled(const XSI::MATH::CVector3& a, double s)
{
    return XSI::MATH::CVector3(a.GetX() * s, a.GetY() * s, a.GetZ() * s);
}

comm::uniVector3D LinkVector(const XSI::MATH::CVector3& v)
{
    comm::uniVector3D link;
    ToLinkVector(v, link);
    return link;
}

// Callers start `lo` above `hi`, so the first point sets both, and `lo` still above `hi`
// afterwards means that no point came in.
void Grow(const XSI::MATH::CVector3& q, XSI::MATH::CVector3& lo, XSI::MATH::CVector3& hi)
{
    lo.Set(std::min(lo.GetX(), q.GetX()), std::min(lo.GetY(), q.GetY()),
           std::min(lo.GetZ(), q.GetZ()));
    hi.Set(hi.GetX() >= q.GetX() ? hi.GetX() : q.GetX(),
           hi.GetY() >= q.GetY() ? hi.GetY() : q.GetY(),
           hi.GetZ() >= q.GetZ() ? hi.GetZ() : q.GetZ());
}

/// Deletes the temporary light it was given, however the request ends.
class TemporaryLight
{
public:
    // Owns whatever handle is put into `light`. It can't be copied, as two owners would delete the
    // same object twice.
    TemporaryLight() = default;
    ~TemporaryLight() { Delete(); }
    TemporaryLight(const TemporaryLight&) = delete;
    TemporaryLight& operator=(const TemporaryLight&) = delete;
    XSI::Light light;
    // The omni and parallel renders call this before their depth render. Clearing the handle turns
    // the destructor's later call into a no-op.
    void Delete()
    {
        if (light.IsValid())
            DeleteObjectTree(light);
        light = XSI::Light();
    }
};

/// The depth render from the light once the viewport looks through it.
bool RenderDepth(XsiLink& link, comm::CClientRenderParams& params, std::int32_t n, double focal,
                 const comm::uniMatrix3D& projection, comm::CShadowProjParamSet& set)
{
    // A failed render throws instead of returning false. False from the three light functions
    // therefore means that no map could be set up, for which OnRenderShadow simply adds none.
    comm::CZBuffer depths(n, n, 1);
    if (!link.OnRenderZBuffer(params, depths))
        throw comm::ESceneException("Render Shadow: the depth render failed");
    // Only the depth of each pixel is kept; the rest of the depth buffer is dropped.
    set.map = comm::CShadowBuffer(n, n);
    for (std::int32_t x = 0; x < n; ++x)
        for (std::int32_t y = 0; y < n; ++y)
            set.map.At(x, y) = depths[0].At(x, y).depth;
    // The same focal factor went into the projection, so the two must be stored as a pair.
    set.depthOffset = focal;
    set.projection = projection;
    set.value = params.firstShadowValue;
    return true;
}

void SetViewportValue(comm::CClientRenderParams& params, const char* name, std::int32_t frame,
                      const comm::MultiValue& value)
{
    hostlink::SetKeyIfChanged(params.viewport.Block().Param(name), frame, value);
}

comm::MultiValue Number(double value)
{
    return comm::MultiValue::OfNumber(comm::MultiValue::Double, value);
}

/// The light's own map, or the temporary light's; false when the light or
/// the temporary light is not found.
bool RenderSpotShadow(XsiLink& link, comm::CClientRenderParams& params,
                      comm::CShadowProjParamSet& set);
bool RenderOmniShadowFace(XsiLink& link, comm::CClientRenderParams& params,
                          comm::CShadowProjParamSet& set);
bool RenderParallelShadow(XsiLink& link, comm::CClientRenderParams& params,
                          comm::CShadowProjParamSet& set);

/// The map's side; outside 1 ... kMostRasterSide the request fails.
std::int32_t ShadowSide(const comm::CClientRenderParams& params)
{
    // Only the horizontal size is read, at the request's first frame, and it serves as both width
    // and height of the map.
    const std::int32_t n =
        hostlink::ValueAtFrame(hostlink::ParameterByName(params.viewport.Block(), "XShadowRes"),
                               params.firstFrame)
            .AsInt();
    if (n < 1 || n > kMostRasterSide)
        throw comm::ESceneException("Render Shadow: invalid shadow map size");
    return n;
}

// The index isn't checked here. OnRenderShadow tests it before any of the light functions run.
const comm::SceneObjectDesc& RequestLight(const comm::CClientRenderParams& params)
{
    return params.lights[std::size_t(params.firstShadowValue)];
}

// No temporary light is needed: the viewport takes over the light's matrix and its Falloff angle
// as FOV, and the projection is built from the same two. At an angle of 60 degrees (1.047 radians)
// the focal factor is 1 / tan(30 degrees) = 1.732.
bool RenderSpotShadow(XsiLink& link, comm::CClientRenderParams& params,
                      comm::CShadowProjParamSet& set)
{
    const std::int32_t frame = params.firstFrame;
    const std::int32_t n = ShadowSide(params);
    const comm::SceneObjectDesc& light = RequestLight(params);
    hostlink::ValueAtFrame(hostlink::ParameterByName(light.Block(), kWcsMatrix), frame)
        .AsMatrix3DPtr();
    CopyLightMatrixToViewport(link, light.Name(), params);
    const double a =
        hostlink::ValueAtFrame(hostlink::ParameterByName(light.Block(), "Falloff"), frame)
            .AsDouble();
    SetViewportValue(params, "FOV", frame, Number(a));
    const double focal = 1.0 / std::tan(a / 2.0);
    XSI::X3DObject object;
    if (!FindHostObject(hostlink::LinkItemName(light.Name(), link.uid), object))
        return false;
    return RenderDepth(link, params, n, focal,
                       ShadowProjection(GetTransformMatrix(object, 1, frame), n, focal), set);
}

// Uses only the position of the omni light. The direction comes from the face number, and a
// temporary spot light is placed there so that the rest can run as for a real spot light.
bool RenderOmniShadowFace(XsiLink& link, comm::CClientRenderParams& params,
                          comm::CShadowProjParamSet& set)
{
    const std::int32_t frame = params.firstFrame;
    const std::int32_t n = ShadowSide(params);
    const comm::uniMatrix3D& w =
        *hostlink::ValueAtFrame(hostlink::ParameterByName(RequestLight(params).Block(), kWcsMatrix),
                                frame)
             .AsMatrix3DPtr();
    // Row 3 of a link matrix is its translation.
    const comm::uniVector3D p(w[3][0], w[3][1], w[3][2]);
    const OmniFace face = OmniFaceOf(params.secondShadowValue);
    XSI::MATH::CTransformation placing;
    placing.SetRotationFromXYZAngles(XSI::MATH::CVector3(DegreesToRadians(face.angles[0]),
                                                         DegreesToRadians(face.angles[1]),
                                                         DegreesToRadians(face.angles[2])));
    // From the link's axes to XSI's, whose y points up: (1, 2, 3) becomes (1, 3, -2). ToLinkMatrix
    // then converts the whole placement back.
    placing.SetTranslation(XSI::MATH::CVector3(p[0], p[2], -p[1]));
    comm::uniMatrix3D placed;
    ToLinkMatrix(placing.GetMatrix4(), placed, AxisChangeOf(comm::kSpotlight));
    const comm::uniVector3D target(p[0] + face.target[0], p[1] + face.target[1],
                                   p[2] + face.target[2]);
    const comm::CSceneObjectNode node = ShadowLightNode(kOmniFaceLight, placed, target, kFaceCone);
    TemporaryLight temporary;
    XsiLink::WriteLight(SceneRoot(), node, true, temporary.light);
    // Works only once WriteLight has put the light into the scene, since the matrix is read from
    // there by name.
    CopyLightMatrixToViewport(link, kOmniFaceLight, params);
    SetViewportValue(params, "FOV", frame, Number(kFaceCone));
    const double focal = 1.0 / std::tan(kFaceCone / 2.0);
    XSI::X3DObject object;
    if (!FindHostObject(kOmniFaceLight, object))
        return false;
    // Must come before the light is deleted, as it reads the light's transform.
    const comm::uniMatrix3D projection =
        ShadowProjection(GetTransformMatrix(object, 1, frame), n, focal);
    temporary.Delete();
    return RenderDepth(link, params, n, focal, projection, set);
}

// Stands in for parallel rays with a very narrow cone seen from far away.
// CreateParallelShadowLight picks the distance so that the cone just takes in the scene.
bool RenderParallelShadow(XsiLink& link, comm::CClientRenderParams& params,
                          comm::CShadowProjParamSet& set)
{
    const std::int32_t frame = params.firstFrame;
    XSI::X3DObject light;
    if (!FindHostObject(hostlink::LinkItemName(RequestLight(params).Name(), link.uid), light))
        return false;
    XSI::MATH::CMatrix4 m = GetTransformMatrix(light, 1, frame);
    // Takes world points into the light's own space, where the scene is measured. A matrix that
    // can't be inverted yields no map.
    XSI::MATH::CMatrix4 inverse = m;
    if (inverse.InvertInPlace() != XSI::CStatus::OK)
        return false;
    TemporaryLight temporary;
    // Moves the translation of `m` to the temporary light's place, so `m` is no longer the
    // original light's matrix afterwards.
    if (!CreateParallelShadowLight(params, set, inverse, m, temporary.light))
        return false;
    XSI::X3DObject object;
    if (!FindObjectByName(SceneRoot(), kParallelLight, object))
        return false;
    CopyLightMatrixToViewport(link, kParallelLight, params);
    SetViewportValue(params, "FOV", frame, Number(kParallelCone));
    // May throw while the temporary light exists; the destructor of `temporary` then deletes it.
    const std::int32_t n = ShadowSide(params);
    // 1 / tan(0.005), which is very nearly 200.
    const double focal = 1.0 / std::tan(kParallelCone / 2.0);
    const comm::uniMatrix3D projection =
        ShadowProjection(GetTransformMatrix(object, 1, frame), n, focal);
    temporary.Delete();
    return RenderDepth(link, params, n, focal, projection, set);
}
} // namespace

// Gives the offset from light to target in the link's axes, and the rotation in degrees about
// XSI's. For face 0 the target lies 10 along the link's z, which is XSI's y, and 90 degrees about
// x turns the light's -z that way. An unknown face gives no offset and no rotation.
OmniFace OmniFaceOf(std::int32_t face)
{
    const double d = kFaceTargetDistance;
    switch (face)
    {
    case 0:
        return {{0, 0, d}, {90, 0, 0}};
    case 1:
        return {{0, 0, -d}, {-90, 0, 0}};
    case 2:
        return {{-d, 0, 0}, {0, 90, 0}};
    case 3:
        return {{d, 0, 0}, {0, -90, 0}};
    case 4:
        return {{0, d, 0}, {0, 180, 0}};
    case 5:
        return {{0, -d, 0}, {0, 0, 0}};
    default:
        return {{0, 0, 0}, {0, 0, 0}};
    }
}

// Only describes the light; XsiLink::WriteLight creates it. The placement is keyed over the whole
// play range, so the light stands still whichever frame is rendered.
comm::CSceneObjectNode ShadowLightNode(const char* name, const comm::uniMatrix3D& matrix,
                                       const comm::uniVector3D& target, double cone)
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(comm::kSpotlight, name);
    node.desc.DefineObject();
    comm::SceneObjectParamBlock& block = node.desc.Block();
    const auto key = [&](const char* parameter, std::int32_t frame, const comm::MultiValue& value)
    { hostlink::SetKeyIfChanged(block.Param(parameter), frame, value); };
    const auto start = std::int32_t(PlayRangeStart());
    const auto end = std::int32_t(PlayRangeEnd());
    for (std::int32_t k = start; k <= end; ++k)
    {
        key(kWcsMatrix, k, comm::MultiValue::OfMatrix(matrix));
        key("Target", k, comm::MultiValue::OfVector(target));
        // Hotspot and falloff are equal, so the cone has no soft edge.
        key("Hotspot", k, Number(cone));
        key("Falloff", k, Number(cone));
        for (const char* attenuation :
             {"FarAttenStart", "FarAttenEnd", "NearAttenStart", "NearAttenEnd"})
            key(attenuation, k, comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 0.0));
        // Black, so the light adds nothing to the picture while it is in the scene.
        key("RGBColor", k, comm::MultiValue::OfVector(comm::uniVector3D(0, 0, 0)));
        key("Intensity", k, Number(1.0));
        key("Contrast", k, Number(1.0));
    }
    for (const char* flag : {"CastShadows", "AffectDiffuse", "AffectSpecular"})
        key(flag, 0, comm::MultiValue::OfBool(true));
    return node;
}

// Transposes the rotation and swaps y and z on both sides. The translation is only swapped, not
// inverted, so a light at (1, 2, 3) gives the row (1, 3, 2). ShadowProjectionMatrix expects the
// position in this form and does the inversion itself.
comm::uniMatrix3D LightViewMatrix(const comm::uniMatrix3D& a)
{
    comm::uniMatrix3D b;
    const int columns[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            b[i][j] = a[columns[j]][columns[i]];
        b[i][3] = 0.0;
    }
    b[3][0] = a[3][0];
    b[3][1] = a[3][2];
    b[3][2] = a[3][1];
    b[3][3] = 1.0;
    return b;
}

// Builds world to view, then perspective, then map pixels. For a view depth z the fourth component
// comes out as z / focal, so dividing by it gives focal * x / z. With focal 1 and a map of 512,
// the view point (1, 0, 2) becomes x = 256 * 1 + 256 * 2 = 768 and a fourth component of 2, which
// is column 384.
comm::uniMatrix3D ShadowProjectionMatrix(const comm::uniMatrix3D& b, double width, double height,
                                         double focal)
{
    comm::uniMatrix3D k = b;
    const double t[3] = {b[3][0], b[3][1], b[3][2]};
    // A focal factor of 0 would divide by zero; the fourth column then stays as it was, without
    // perspective.
    if (focal != 0)
        for (int i = 0; i < 3; ++i)
            k[i][3] = b[i][2] / focal;
    // The inverse translation, the position taken along each view axis and negated. It uses the
    // copy `t`, and the rotation from `b`, so rows already changed don't matter.
    for (int j = 0; j < 3; ++j)
        k[3][j] = -(b[0][j] * t[0] + b[1][j] * t[1] + b[2][j] * t[2]);
    // Has to precede the next step, which reads it. The 1.0 there cancels this shift, so the
    // fourth component depends on the view depth alone.
    k[3][2] -= focal;
    if (focal != 0)
        k[3][3] = 1.0 + k[3][2] / focal;
    comm::uniMatrix3D s;
    s.SetIdentity();
    // Takes -1 ... 1 to pixels. The negative y scale makes rows count downwards, and both axes
    // scale by the width, so pixels stay square.
    s[0][0] = width / 2;
    s[1][1] = -width / 2;
    s[3][0] = width / 2;
    s[3][1] = height / 2;
    return Multiply(k, s);
}

// Swaps y and z for the points that go in, by rows, and for the results that come out, by columns.
// Doing it twice gives the first matrix back.
comm::uniMatrix3D SwapYZ(const comm::uniMatrix3D& c)
{
    comm::uniMatrix3D p = c;
    for (int j = 0; j < 4; ++j)
        std::swap(p[1][j], p[2][j]);
    for (int i = 0; i < 4; ++i)
        std::swap(p[i][1], p[i][2]);
    return p;
}

// LightViewMatrix works in swapped axes, and SwapYZ makes the result accept plain link points. It
// also reorders the result: the map's column is the first component, the depth the second and the
// row the third, each still to be divided by the fourth.
comm::uniMatrix3D ShadowProjection(const XSI::MATH::CMatrix4& world, std::int32_t n, double focal)
{
    comm::uniMatrix3D a;
    ToLinkMatrix(world, a);
    return SwapYZ(ShadowProjectionMatrix(LightViewMatrix(a), n, n, focal));
}

// Reads the light's matrix afresh from the scene instead of taking the request's, and keys it at
// the first frame only. From then on the viewport looks out of the light.
void CopyLightMatrixToViewport(XsiLink& link, const std::string& name,
                               comm::CClientRenderParams& params)
{
    comm::CSceneObjectNode node;
    DescribeNamedObject(comm::CNameList{hostlink::LinkItemName(name, link.uid)}, node, false);
    const comm::uniMatrix3D& w =
        *hostlink::ValueAtFrame(hostlink::ParameterByName(node.desc.Block(), kWcsMatrix),
                                params.firstFrame)
             .AsMatrix3DPtr();
    SetViewportValue(params, kWcsMatrix, params.firstFrame, comm::MultiValue::OfMatrix(w));
}

void GrowBoundsByPolygonMeshes(const XSI::CRefArray& meshes, const XSI::MATH::CMatrix4& inverse,
                               std::int32_t frame, XSI::MATH::CVector3& lo, XSI::MATH::CVector3& hi)
{
    for (const XSI::CRef& ref : meshes)
    {
        const XSI::X3DObject object(ref);
        XSI::MATH::CMatrix4 toLight;
        // Object to world first, then world to light. Swapping the two factors would measure the
        // box in the wrong space.
        toLight.Mul(GetTransformMatrix(object, 1, frame), inverse);
        XSI::MATH::CVector3Array vertices;
        XSI::CLongArray polygons;
        XSI::PolygonMesh(object.GetActivePrimitive().GetGeometry(DBL_MAX).GetRef())
            .Get(vertices, polygons);
        // Steps from count to count: for 3, 0, 1, 2, 4, ... the next polygon starts at entry 4.
        // Vertices that no polygon uses don't widen the box.
        for (std::size_t at = 0; at < polygons.size(); at += std::size_t(polygons[at]) + 1)
        {
            // A negative count, or one that runs past the end, stops this mesh. What was read up
            // to there still counts.
            if (polygons[at] < 0 || at + std::size_t(polygons[at]) >= polygons.size())
                break;
            for (long k = 1; k <= polygons[at]; ++k)
            {
                const std::size_t v = std::size_t(polygons[at + std::size_t(k)]);
                if (v < vertices.size())
                    Grow(Transformed(vertices[v], toLight), lo, hi);
            }
        }
    }
}

// Measures the control points, not the surface. A surface with positive weights lies within their
// hull, so the box may be too large but not too small.
void GrowBoundsByNurbsSurfaces(const XSI::CRefArray& surfaces, const XSI::MATH::CMatrix4& inverse,
                               std::int32_t frame, XSI::MATH::CVector3& lo, XSI::MATH::CVector3& hi)
{
    for (const XSI::CRef& ref : surfaces)
    {
        const XSI::X3DObject object(ref);
        XSI::MATH::CMatrix4 toLight;
        toLight.Mul(GetTransformMatrix(object, 1, frame), inverse);
        const XSI::NurbsSurfaceMesh mesh(object.GetActivePrimitive().GetGeometry(DBL_MAX).GetRef());
        for (long s = 0; s < mesh.GetSurfaceCount(); ++s)
            for (const XSI::MATH::CVector4& point : mesh.GetControlPoints(s))
                Grow(Transformed(XSI::MATH::CVector3(point.GetX(), point.GetY(), point.GetZ()),
                                 toLight),
                     lo, hi);
    }
}

// Measures all meshes in the light's space, then backs a spot light away from the box until its
// cone spans the box's wider side. For a box of 4 by 2, s is 1.05 * 4 = 4.2, g is about 200, and
// the light stands r = 200 * 4.2 / 2 = 420 units before the near face.
bool CreateParallelShadowLight(const comm::CClientRenderParams& params,
                               comm::CShadowProjParamSet& set, const XSI::MATH::CMatrix4& inverse,
                               XSI::MATH::CMatrix4& m, XSI::Light& light)
{
    XSI::CRefArray meshes, surfaces;
    CollectMeshes(SceneRoot().GetRef(), meshes, surfaces);
    XSI::MATH::CVector3 lo(kBoxStart, kBoxStart, kBoxStart), hi(-kBoxStart, -kBoxStart, -kBoxStart);
    GrowBoundsByNurbsSurfaces(surfaces, inverse, params.firstFrame, lo, hi);
    GrowBoundsByPolygonMeshes(meshes, inverse, params.firstFrame, lo, hi);
    // One axis is enough to test, because a point changes all three together.
    if (lo.GetX() > hi.GetX())
        return false; // nothing to frame
    const XSI::MATH::CVector3 o = Transformed(XSI::MATH::CVector3(0, 0, 0), m);
    // Subtracting the transformed origin leaves the direction alone, and normalising removes any
    // scaling in the light's matrix.
    XSI::MATH::CVector3 d = Transformed(XSI::MATH::CVector3(0, 0, -1), m);
    d.SubInPlace(o);
    d.NormalizeInPlace();
    const double cx = (lo.GetX() + hi.GetX()) / 2, cy = (lo.GetY() + hi.GetY()) / 2;
    // The light looks along its own -z, so the greatest z is the side of the box nearest to it.
    const XSI::MATH::CVector3 c = Transformed(XSI::MATH::CVector3(cx, cy, hi.GetZ()), m);
    const double s = kFrameMargin * std::max(hi.GetX() - lo.GetX(), hi.GetY() - lo.GetY());
    const double g = 1.0 / std::tan(kParallelCone / 2);
    const double r = g * s / 2;
    const XSI::MATH::CVector3 q = Plus(c, Scaled(d, -r));
    // Leads from the near face back to just before the light: with g near 200, the point lies 200
    // * 0.001 / 2 = 0.1 in front of it.
    const XSI::MATH::CVector3 shift = Scaled(d, g * kFrameShift / 2 - r);
    const double h = s / 2;
    set.first = LinkVector(Plus(c, shift));
    set.third = LinkVector(Plus(Transformed(XSI::MATH::CVector3(h, cy, hi.GetZ()), m), shift));
    set.second = LinkVector(Plus(Transformed(XSI::MATH::CVector3(cx, h, hi.GetZ()), m), shift));
    // Only the translation changes, so the direction stays that of the real light. The points
    // above are transformed with the old `m`, so this has to come after them.
    m.SetValue(3, 0, q.GetX());
    m.SetValue(3, 1, q.GetY());
    m.SetValue(3, 2, q.GetZ());
    comm::uniMatrix3D placed;
    ToLinkMatrix(m, placed, AxisChangeOf(comm::kSpotlight));
    const comm::CSceneObjectNode node =
        ShadowLightNode(kParallelLight, placed, LinkVector(c), kParallelCone);
    XsiLink::WriteLight(SceneRoot(), node, true, light);
    return true;
}

// Returns true even when no map was made, be it for a bad index, a light not found or a kind
// without shadows. The caller sees that by `sets` not growing; a failed render or a bad map size
// comes out as an exception.
bool XsiLink::OnRenderShadow(const comm::CClientRenderParams& request,
                             std::vector<comm::CShadowProjParamSet>& sets)
{
    comm::CClientRenderParams params = request;
    // Also makes RenderFrames read XShadowRes and YShadowRes and leave the FOV set by the light
    // functions uncorrected.
    params.renderType = comm::kRenderShadowMaps; // a depth render from the light
    if (params.firstShadowValue < 0 || std::size_t(params.firstShadowValue) >= params.lights.size())
        return true;
    comm::CShadowProjParamSet set;
    bool made = false;
    switch (RequestLight(params).Type())
    {
    case comm::kOmniLight:
        made = RenderOmniShadowFace(*this, params, set);
        break;
    case comm::kSpotlight:
        made = RenderSpotShadow(*this, params, set);
        break;
    case comm::kParallelLight:
        made = RenderParallelShadow(*this, params, set);
        break;
    default:
        break;
    }
    if (made)
    {
        // One copy answers the request; the other waits in `shadowSets` for the next render with
        // shadow maps.
        sets.push_back(set);
        shadowSets.push_back(set);
    }
    return true;
}
