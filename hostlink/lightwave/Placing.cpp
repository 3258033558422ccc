// Placing and keying LightWave items as link descriptions have them, with
// the angles Layout's "Rotation" takes.
#include "hostlink/lightwave/LwoWriter.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <cmath>

namespace lwlink
{
namespace
{
constexpr float kPiFloat = 3.1415927f;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfCone = 0.5;

float Length(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

/// The arc cosine held to 0 and π at the ends.
float HeldAcos(float c)
{
    // Rounding can push a cosine just past 1 or -1, where std::acos would give a NaN.
    return c >= 1 ? 0.0f : c <= -1 ? kPiFloat : std::acos(c);
}

/// Degrees of a negated angle, without a negative zero.
double Sent(float radians)
{
    // A quarter turn gives -90. For 0 the negation gives -0.0, and adding 0.0 makes it a plain
    // zero, so the command text reads "0.000000" without a minus sign.
    return -double(radians) * kDegreesPerRadian + 0.0;
}

/// The inverse of the transform; false when its axes are singular.
bool Inverse(const Affine3x4& m, Affine3x4& inverse)
{
    const auto& a = m.x;
    const auto& b = m.y;
    const auto& c = m.z;
    const double det = double(a[0]) * (b[1] * c[2] - b[2] * c[1]) -
                       double(b[0]) * (a[1] * c[2] - a[2] * c[1]) +
                       double(c[0]) * (a[1] * b[2] - a[2] * b[1]);
    // Happens when an axis has zero length or the three lie in one plane. The inverse is then left
    // as the caller passed it.
    if (det == 0)
        return false;
    // The rows of the inverse axes are the cross products of the columns.
    const auto cross = [](const std::array<float, 3>& u, const std::array<float, 3>& v)
    {
        return std::array<double, 3>{double(u[1]) * v[2] - double(u[2]) * v[1],
                                     double(u[2]) * v[0] - double(u[0]) * v[2],
                                     double(u[0]) * v[1] - double(u[1]) * v[0]};
    };
    const std::array<double, 3> rows[3] = {cross(b, c), cross(c, a), cross(a, b)};
    std::array<float, 3>* axes[3] = {&inverse.x, &inverse.y, &inverse.z};
    // The indices are swapped on purpose, since each cross product is spread over the three axes.
    // With x = (2, 0, 0) and unit y and z, det is 2, cross(b, c) is (1, 0, 0), and inverse.x
    // starts with 0.5.
    for (std::size_t axis = 0; axis < 3; ++axis)
        for (std::size_t i = 0; i < 3; ++i)
            (*axes[axis])[i] = float(rows[i][axis] / det);
    // The inverse offset is the original one turned by the inverse axes and negated. With a scale
    // of 2 and an offset of 4 along x, back is 2 and inverse.t is -2.
    const Affine3x4 turn{{0, 0, 0}, inverse.x, inverse.y, inverse.z};
    const std::array<float, 3> back = turn.Apply(m.t);
    inverse.t = {-back[0], -back[1], -back[2]};
    return true;
}

double DoubleAt(const comm::SceneObjectDesc& desc, const char* name, std::int32_t frame)
{
    return desc.Block().Param(name).ValueForFrame(frame).AsDouble();
}

// The commands name no item, so they act on whatever is selected. Sizes go out only for meshes and
// bounding boxes; for other types the lengths of the axes are dropped.
void SendTransform(const CommandSink& send, std::int32_t type, const Affine3x4& m)
{
    send(Printed("Position %f %f %f", double(m.t[0]), double(m.t[1]), double(m.t[2])));
    const std::array<float, 3> hpb = AffineAngles(m);
    send(Printed("Rotation %f %f %f", Sent(hpb[0]), Sent(hpb[1]), Sent(hpb[2])));
    if (type == comm::kMesh || type == comm::kBoundingBox)
        send(Printed("Scale %f %f %f", double(Length(m.x)), double(Length(m.y)),
                     double(Length(m.z))));
}

void SendLight(const comm::SceneObjectDesc& desc, std::int32_t frame, const CommandSink& send)
{
    const comm::uniVector3D& rgb =
        *desc.Block().Param("RGBColor").ValueForFrame(frame).AsVector3DPtr();
    send(Printed("LightColor %f %f %f", rgb[0], rgb[1], rgb[2]));
    send(Printed("LightIntensity %f", DoubleAt(desc, "Intensity", frame)));
    if (desc.Type() != comm::kSpotlight)
        return;
    // The description holds full angles in radians and Layout takes half angles in degrees, with
    // the edge measured inward from the cone. A Falloff of 60 degrees and a Hotspot of 45 give a
    // cone of 30 and an edge of 30 - 22.5 = 7.5.
    const double cone = DoubleAt(desc, "Falloff", frame) * kHalfCone * kDegreesPerRadian;
    send(Printed("LightConeAngle %f", cone));
    send(Printed("LightEdgeAngle %f",
                 cone - DoubleAt(desc, "Hotspot", frame) * kHalfCone * kDegreesPerRadian));
}

// The result is not looked at, so a refused command does not keep the following ones from being
// sent.
void SendCommand(const std::string& command)
{
    RunLayoutCommand(command);
}
} // namespace

bool InverseOf(const Affine3x4& m, Affine3x4& inverse)
{
    return Inverse(m, inverse);
}

// Returns radians: heading and pitch from the z axis, bank from the x axis. When z is nearly
// vertical its horizontal part d is too short to give a heading, so heading stays 0 and the bank
// takes up the whole turn.
std::array<float, 3> AffineAngles(const Affine3x4& m)
{
    const auto& x = m.x;
    const auto& z = m.z;
    const float d = std::sqrt(z[2] * z[2] + z[0] * z[0]);
    const float length = Length(x);
    // A zero-length x axis must not be divided by; it becomes a zero vector.
    const std::array<float, 3> n =
        length == 0 ? std::array<float, 3>{0, 0, 0}
                    : std::array<float, 3>{x[0] / length, x[1] / length, x[2] / length};
    float h = 0, p = 0, b = 0;
    if (d >= kVertical)
    {
        const float s = z[0] / d;
        // The sine alone cannot tell front from back, so the sign of z[2] picks the half turn. For
        // z = (0.6, 0, 0.8), h is -0.6435 and is then raised by a full turn to 5.6397; for z = (0,
        // 0, -1) it is half a turn.
        if (z[2] > 0)
            h = s >= 1 ? -kQuarterTurn : s <= -1 ? kQuarterTurn : -std::asin(s);
        else
            h = float(double(s >= 1 ? kQuarterTurn : s <= -1 ? -kQuarterTurn : std::asin(s)) + kPi);
        if (h < 0)
            h = float(h + kTwoPi);
        p = std::atan(z[1] / d);
        // The cosine between the x axis and the level direction for this heading. An arc cosine
        // covers only 0 to half a turn, so the sign of x[1] decides whether the bank lies in the
        // other half.
        b = HeldAcos(std::cos(h) * n[0] + std::sin(h) * n[2]);
        if (x[1] > 0)
            b = float(kTwoPi - b);
        return {h, p, b};
    }
    b = HeldAcos(n[0]);
    const bool up = z[1] > 0;
    p = up ? kQuarterTurn : -kQuarterTurn;
    // Looking up and looking down turn the x axis opposite ways, so the test on x[2] changes sides
    // with the pitch.
    if (up ? x[2] < 0 : x[2] > 0)
        b = float(kTwoPi - b);
    return {h, p, b};
}

// The link's second and third axes change places, in the rows as well as inside each row, so a
// link offset of (1, 2, 3) becomes (1, 3, 2). Row 3 holds the offset.
Affine3x4 FromLinkMatrix(const comm::uniMatrix3D& m)
{
    const auto axis = [&m](int row) {
        return std::array<float, 3>{float(m[row][0]), float(m[row][2]), float(m[row][1])};
    };
    return {axis(3), axis(0), axis(2), axis(1)};
}

// A fixed quarter turn in pitch for items other than meshes. Callers put it before the item's own
// transform, with m.After(KeyPreRotation()).
Affine3x4 KeyPreRotation()
{
    return HpbRotation(0, -kQuarterTurn, 0);
}

void KeyItemTransform(const CommandSink& send, std::int32_t type, const Affine3x4& m, double time)
{
    SendTransform(send, type, m);
    send(Printed("CreateKey %f", time));
}

// Acts on the item selected at the time. Each command goes through RunLayoutCommand as a request
// of its own, unlike KeyFrameWorker, which evaluates directly because it is already running as a
// worker.
void PlaceItemFromDescription(const comm::SceneObjectDesc& desc, std::int32_t frame, float time,
                              LWItemID parent, bool localOnly, double aspect)
{
    const std::int32_t type = desc.Type();
    Affine3x4 t =
        FromLinkMatrix(*desc.Block().Param("WCSMatrix").ValueForFrame(frame).AsMatrix3DPtr());
    // A world matrix goes into the parent's frame, wherever the parent
    // stands in the scene.
    Affine3x4 inverse;
    // If the parent's matrix has no inverse, t stays the world matrix and is sent as it is.
    if (parent && !localOnly && Inverse(ItemMatrixAt(parent, time, false, false, nullptr), inverse))
        t = inverse.After(t);
    SendCommand(Printed("GoToFrame %d", frame));
    if (type != comm::kMesh)
        t = t.After(KeyPreRotation());
    if (type == comm::kOmniLight || type == comm::kSpotlight || type == comm::kParallelLight)
        SendLight(desc, frame, SendCommand);
    SendTransform(SendCommand, type, t);
    if (type == comm::kCamera || type == comm::kViewport)
    {
        const double fov = DoubleAt(desc, "FOV", frame);
        // Outside this open range the tangent of the half angle gives no usable zoom, so the item
        // keeps the one it has. A fov of a quarter turn has a tangent of 1, so the zoom equals the
        // aspect.
        if (fov > 0 && fov < kPi)
        {
            const double a = type == comm::kCamera ? DoubleAt(desc, "AspectRatio", frame) : aspect;
            SendCommand(Printed("ZoomFactor %f", a / std::tan(fov * kHalfCone)));
        }
    }
    SendCommand(Printed("CreateKey %f", double(time)));
}

void KeyTargetAt(const comm::SceneObjectDesc& desc, std::int32_t frame, float time)
{
    SendCommand(Printed("GoToFrame %d", frame));
    const comm::uniVector3D& v = *desc.Block().Param("Target").ValueForFrame(frame).AsVector3DPtr();
    // The second and third components swap, as in FromLinkMatrix.
    SendCommand(Printed("Position %f %f %f", v[0], v[2], v[1]));
    SendCommand(Printed("CreateKey %f", double(time)));
}

void KeyFrameWorker(LWGlobalFunc global, LWLayoutGeneric* generic)
{
    PendingRequest& p = Pending();
    auto& node = *static_cast<comm::CSceneObjectNode*>(p.output);
    const std::int32_t frame = p.firstFrame;
    // The frame and the node are taken out of the record at the start, since a nested RunRequest
    // from this thread would write to the same record.
    p.output = nullptr;
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* scene = Service<LWSceneInfo>(global, kLWSceneInfo);
    std::string name = node.desc.Name();
    // The cleaned name goes back into the description, so the lookup and the caller both work with
    // the same name.
    SanitizeItemName(name);
    node.desc.SetName(name);
    const LWItemID item = FindItemByName(name);
    if (!item)
        return;
    const int kind = items->type(item);
    const CommandSink send = [generic](const std::string& command)
    { generic->evaluate(generic->data, command.c_str()); };
    try
    {
        send(Printed("SelectItem %x", unsigned(item)));
        send(Printed("GoToFrame %d", frame));
        Affine3x4 m = FromLinkMatrix(
            *node.desc.Block().Param("WCSMatrix").ValueForFrame(frame).AsMatrix3DPtr());
        if (node.desc.Type() != comm::kMesh)
            m = m.After(KeyPreRotation());
        // The key is set by time in seconds: frame 30 at 24 frames per second is 1.25.
        KeyItemTransform(send, node.desc.Type(), m, frame / scene->framesPerSecond);
        // Runs after the key is made, so the caller's description is filled from the item as
        // LightWave now has it.
        DescribeItem(global, item, kind, node.desc, true, frame, frame);
    }
    catch (const comm::ESceneException& e)
    {
        // The key stops here; the commands sent stay in effect.
        Client().WriteLog(std::string("Set Key Frame of ") + name + ": " + e.what());
        p.failed = true;
    }
}
} // namespace lwlink
