// LightWave's items listed and described for the link.
#include "hostlink/lightwave/SceneReaders.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/MeshSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace lwlink
{
namespace
{
using comm::MultiValue;
using Float3 = std::array<float, 3>;

constexpr double kHalfPi = 1.5707963267948966;
constexpr int kNullKind = 5;
constexpr double kHither = 1.0, kYon = 1000.0;
constexpr double kNearAttenStart = 0.0, kNearAttenEnd = 40.0, kFarAttenStart = 80.0,
                 kFarAttenEnd = 200.0;

// A nonzero return ends scanPolys at the first polygon that is not a face and becomes the scan's
// result, so IsFaceMesh reads 0 as "no polygon objected".
int StopAtNonFace(void* data, LWPolygonID polygon)
{
    auto* mesh = static_cast<LWMeshInfo*>(data);
    return mesh->polType(mesh, polygon) != kLWFacePolygon ? 1 : 0;
}

/// The pre-rotation of cameras and lights: y to -z, z to y.
Affine3x4 QuarterTurn()
{
    // At a pitch of π/2 HpbRotation gives y = (0, 0, -1) and z = (0, 1, 0), so LightWave's forward
    // axis z is reached along -y after this turn. AimPoint relies on that sign: 5 units ahead is
    // the point (0, -5, 0).
    return HpbRotation(0, kQuarterTurn, 0);
}

Affine3x4 FromRows(const double m[4][4])
{
    Affine3x4 a;
    for (std::size_t i = 0; i < 3; ++i)
    {
        a.x[i] = float(m[0][i]);
        a.y[i] = float(m[1][i]);
        a.z[i] = float(m[2][i]);
        a.t[i] = float(m[3][i]);
    }
    return a;
}

// Exchanges y and z just as LinkMatrix does, so (1, 2, 3) goes out as (1, 3, 2). A Target sent
// without the exchange would not fit the WCSMatrix keyed beside it.
comm::uniVector3D LinkVector(const Float3& v)
{
    return comm::uniVector3D(v[0], v[2], v[1]);
}

void SetStatic(comm::SceneObjectDesc& desc, const char* name, const MultiValue& value)
{
    desc.Block().Param(name).ValueAt(0) = value;
}

void Key(comm::SceneObjectDesc& desc, const char* name, std::int32_t frame, const MultiValue& value)
{
    hostlink::SetKeyIfChanged(desc.Block().Param(name), frame, value);
}

MultiValue Number(double v)
{
    return MultiValue::OfNumber(MultiValue::Double, v);
}

MultiValue Dimension(double v)
{
    return MultiValue::OfNumber(MultiValue::Dimension, v);
}

/// The node of a listed item; its type 0 when the item is not listed.
comm::CSceneObjectNode ListedNode(std::int32_t type, const char* name)
{
    comm::CSceneObjectNode node;
    node.desc.SetType(type);
    node.desc.SetName(name ? name : "");
    return node;
}

// Types an item found below another one. Unlike the top-level list it takes a light of any type:
// one that is neither point nor spot becomes a parallel light, and so does any light when the
// light service is missing.
std::int32_t ChildType(LWItemID child, LWGlobalFunc global, const LWItemInfo* items,
                       const LWLightInfo* lights)
{
    switch (items->type(child))
    {
    case kLWObject:
        return IsFaceMesh(child, global) ? comm::kMesh : comm::kNullObject;
    case kLWLight:
    {
        const int light = lights ? lights->type(child) : -1;
        return light == kLWPointLight  ? comm::kOmniLight
               : light == kLWSpotLight ? comm::kSpotlight
                                       : comm::kParallelLight;
    }
    case kLWCamera:
        return comm::kCamera;
    case 4:
        return comm::kBoundingBox;
    default:
        return comm::kAllKnownObjects;
    }
}

void ListChildren(LWItemID item, comm::CSceneObjectNode& node, LWGlobalFunc global,
                  const LWItemInfo* items, const LWLightInfo* lights)
{
    for (LWItemID child = items->firstChild(item); child; child = items->nextChild(item, child))
    {
        node.children.push_back(
            ListedNode(ChildType(child, global, items, lights), items->name(child)));
        ListChildren(child, node.children.back(), global, items, lights);
    }
}

// Adds only items without a parent; the others are reached through ListChildren from their top
// item and would otherwise be listed twice. The filter is tested on the top item alone, so with a
// filter for spotlights a spotlight parented to a mesh does not appear, while a matching item
// brings all its descendants.
void AddEntry(LWItemID item, const ItemKind& kind, std::int32_t filter,
              comm::CSceneObjectNode& root, LWGlobalFunc global, const LWItemInfo* items,
              const LWLightInfo* lights)
{
    const std::int32_t found = Client().TypeOf(kind);
    if (found == comm::kUndefinedObject || (filter != comm::kAllKnownObjects && filter != found) ||
        items->parent(item))
        return;
    root.children.push_back(ListedNode(found, items->name(item)));
    ListChildren(item, root.children.back(), global, items, lights);
}

/// The point straight ahead of a pre-rotated matrix, or its target's.
Float3 AimPoint(LWItemID item, double time, double ahead, Affine3x4& m, const Affine3x4& world,
                LWGlobalFunc global, const LWItemInfo* items)
{
    // With a target item, m is replaced by a matrix that looks at it, so the WCSMatrix and the
    // Target agree. Callers therefore have to key m after this call, not before.
    if (const LWItemID target = items->target(item))
    {
        const Float3 p = ItemMatrixAt(target, time, true, false, global).t;
        m = LookAtMatrix(p, m);
        return p;
    }
    return world.Apply({0, float(-ahead), 0});
}

// A frame's time is its number over the rate: frame 45 at 30 frames per second is 1.5 seconds. The
// loops over first, last and step need a step of at least 1, and they reach the last frame only
// when a step lands on it: 0 to 10 by 4 keys 0, 4 and 8.
struct Frames
{
    std::int32_t first, last, step;
    double framesPerSecond;
    double Time(std::int32_t frame) const { return frame / framesPerSecond; }
};

bool DescribeObject(LWGlobalFunc global, LWItemID item, bool mesh, comm::SceneObjectDesc& desc,
                    bool child, const Frames& frames)
{
    for (std::int32_t f = frames.first; f <= frames.last; f += frames.step)
    {
        // The geometry is sent once, from the base positions at the first frame. Movement over the
        // later frames is carried by the WCSMatrix keys alone.
        if (mesh && f == frames.first)
        {
            std::unique_ptr<ObjectSnapshot, void (*)(ObjectSnapshot*)> snapshot(
                TakeObjectSnapshot(item, global, kBasePositions), FreeObjectSnapshot);
            MeshArrays arrays;
            if (snapshot && !BuildMeshArrays(*snapshot, arrays))
                return false;
            SetStatic(desc, "VertexArray", MultiValue::OfPoints(arrays.vertices));
            SetStatic(desc, "FaceArray", MultiValue::OfTriangles(arrays.triangles));
            SetStatic(desc, "FaceNormalArray", MultiValue::OfPoints(arrays.normals));
        }
        Key(desc, "WCSMatrix", f,
            MultiValue::OfMatrix(
                LinkMatrix(ItemMatrixAt(item, frames.Time(f), false, child, global))));
    }
    return true;
}

void DescribeCamera(LWGlobalFunc global, LWItemID item, comm::SceneObjectDesc& desc, bool child,
                    const Frames& frames)
{
    const auto* cameras = Service<LWCameraInfo>(global, kLWCameraInfo);
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    for (std::int32_t f = frames.first; f <= frames.last; f += frames.step)
    {
        const double time = frames.Time(f);
        Affine3x4 m = ItemMatrixAt(item, time, true, child, global);
        double horizontal = 0, vertical = 0;
        int width = 0, height = 0;
        cameras->fovAngles(item, time, &horizontal, &vertical);
        cameras->resolution(item, &width, &height);
        const double aspect = cameras->pixelAspect(item, time);
        const double focal = cameras->focalDistance(item, time);
        Key(desc, "FOV", f, Number(horizontal));
        Key(desc, "AspectRatio", f, Number(double(width) / double(height) * aspect));
        // The point ahead is taken from a matrix asked for without localOnly, even for a child
        // whose own m was asked for with it. The call may rewrite m, so it stands before the
        // WCSMatrix key.
        const Float3 p = AimPoint(item, time, focal, m,
                                  ItemMatrixAt(item, time, true, false, global), global, items);
        Key(desc, "WCSMatrix", f, MultiValue::OfMatrix(LinkMatrix(m)));
        Key(desc, "Target", f, MultiValue::OfVector(LinkVector(p)));
    }
    SetStatic(desc, "Hither", Dimension(kHither));
    SetStatic(desc, "Yon", Dimension(kYon));
    SetStatic(desc, "Ortho", MultiValue::OfBool(false));
}

void DescribeLight(LWGlobalFunc global, LWItemID item, int light, comm::SceneObjectDesc& desc,
                   bool child, const Frames& frames)
{
    const auto* lights = Service<LWLightInfo>(global, kLWLightInfo);
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const int shadowType = lights->shadowType(item);
    const int flags = lights->flags(item);
    for (std::int32_t f = frames.first; f <= frames.last; f += frames.step)
    {
        const double time = frames.Time(f);
        Affine3x4 m = ItemMatrixAt(item, time, true, child, global);
        Key(desc, "Intensity", f, Number(1.0));
        Key(desc, "Contrast", f, Number(0.0));
        if (light != kLWDistantLight)
        {
            SetStatic(desc, "NearAttenStart", Dimension(kNearAttenStart));
            SetStatic(desc, "NearAttenEnd", Dimension(kNearAttenEnd));
            SetStatic(desc, "FarAttenStart", Dimension(kFarAttenStart));
            SetStatic(desc, "FarAttenEnd", Dimension(kFarAttenEnd));
        }
        if (light == kLWSpotLight)
        {
            double radius = 0, edge = 0;
            lights->coneAngles(item, time, &radius, &edge);
            // LightWave measures the cone from its axis, with the soft edge inside the radius,
            // while full angles are sent here: radius 0.5 and edge 0.1 give a Hotspot of 0.8 and a
            // Falloff of 1.0.
            Key(desc, "Hotspot", f, Number(2 * (radius - edge)));
            Key(desc, "Falloff", f, Number(2 * radius));
        }
        double rgb[3] = {};
        lights->color(item, time, rgb);
        Key(desc, "RGBColor", f, MultiValue::OfVector(comm::uniVector3D(rgb[0], rgb[1], rgb[2])));
        if (light != kLWPointLight)
        {
            const Float3 p = AimPoint(item, time, lights->range(item, time), m, m, global, items);
            Key(desc, "Target", f, MultiValue::OfVector(LinkVector(p)));
        }
        Key(desc, "WCSMatrix", f, MultiValue::OfMatrix(LinkMatrix(m)));
    }
    SetStatic(desc, "CastShadows", MultiValue::OfBool(shadowType != 0));
    SetStatic(desc, "AffectDiffuse", MultiValue::OfBool((flags & kLWLightNoDiffuse) == 0));
    SetStatic(desc, "AffectSpecular", MultiValue::OfBool((flags & kLWLightNoSpecular) == 0));
}

/// The link type of a light; 0 for one the link does not know.
std::int32_t LightLinkType(int light)
{
    switch (light)
    {
    case kLWDistantLight:
        return comm::kParallelLight;
    case kLWPointLight:
        return comm::kOmniLight;
    case kLWSpotLight:
        return comm::kSpotlight;
    default:
        return comm::kUndefinedObject;
    }
}
} // namespace

Float3 Affine3x4::Apply(const Float3& p) const
{
    Float3 r;
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = t[i] + p[0] * x[i] + p[1] * y[i] + p[2] * z[i];
    return r;
}

Affine3x4 Affine3x4::After(const Affine3x4& first) const
{
    // The axes are directions, so they are only turned; the origin of `first` goes through Apply
    // and picks up this translation too. The braces in the return follow the member order t, x, y,
    // z.
    const auto turn = [this](const Float3& v)
    {
        Float3 r;
        for (std::size_t i = 0; i < 3; ++i)
            r[i] = v[0] * x[i] + v[1] * y[i] + v[2] * z[i];
        return r;
    };
    return {Apply(first.t), turn(first.x), turn(first.y), turn(first.z)};
}

bool IsFaceMesh(LWItemID item, LWGlobalFunc global)
{
    const auto* objects = Service<LWObjectInfo>(global, kLWObjectInfo);
    if (!objects)
        return false;
    LWMeshInfo* mesh = objects->meshInfo(item, 1);
    if (!mesh)
        return false;
    const bool faces = mesh->scanPolys(mesh, StopAtNonFace, mesh) == 0;
    // The mesh info is the caller's to release once the scan is over. Its destroy function may be
    // null, and then there is nothing to call.
    if (mesh->destroy)
        mesh->destroy(mesh);
    return faces;
}

bool BuildObjectList(LWGlobalFunc global, std::int32_t filter, comm::CSceneObjectNode& root)
{
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* lights = Service<LWLightInfo>(global, kLWLightInfo);
    if (!items)
        return false;
    for (LWItemID item = items->first(kLWObject, 0); item; item = items->next(item))
        AddEntry(item, {IsFaceMesh(item, global) ? kLWObject : kNullKind, 0}, filter, root, global,
                 items, lights);
    for (LWItemID item = items->first(kLWCamera, 0); item; item = items->next(item))
        AddEntry(item, {kLWCamera, 0}, filter, root, global, items, lights);
    for (LWItemID item = items->first(kLWLight, 0); item; item = items->next(item))
    {
        const int light = lights ? lights->type(item) : -1;
        // The range test needs the distant, point and spot codes to be consecutive. It leaves out
        // other light types as well as the -1 that stands for a missing light service.
        if (light >= kLWDistantLight && light <= kLWSpotLight)
            AddEntry(item, {kLWLight, light}, filter, root, global, items, lights);
    }
    return true;
}

void GetObjectWorker(LWGlobalFunc global)
{
    PendingRequest& p = Pending();
    auto* node = static_cast<comm::CSceneObjectNode*>(p.output);
    const comm::CNameList* names = p.objectArgument;
    const bool withChildren = p.objectFlag;
    const std::string name = names && !names->names.empty() ? names->names.back() : "";
    LWItemID item = 0;
    // The search is a nested request through the same pending record, which is why this request's
    // own fields were copied to locals first. An empty name skips it and leaves the node as it
    // was.
    if (!name.empty())
        RunRequest(
            13, [&](PendingRequest& r) { r.itemName = name, r.item = 0; },
            [&](PendingRequest& r) { item = r.item; });
    if (item && node)
        DescribeItemTree(global, item, *node, withChildren, false);
    // Reached whether or not the item was found. The two pointers lead to the requester's data and
    // must not stay behind for a later request.
    p.code = kIdle;
    p.output = nullptr;
    p.objectArgument = nullptr;
}

// Works in two modes. With siblings false the item is written into node.desc itself; with siblings
// true the item and the siblings after it each become a new child of node. The first mode enters
// the second for the item's children, and from there the recursion stays in it.
bool DescribeItemTree(LWGlobalFunc global, LWItemID item, comm::CSceneObjectNode& node,
                      bool withChildren, bool siblings)
{
    if (!item)
        return false;
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* ui = Service<LWInterfaceInfo>(global, kLWInterfaceInfo);
    // One negative end is enough to replace both with the preview range. Children copy the
    // resolved range from their parent node, so the whole tree is sampled over the same frames.
    if (node.firstFrame < 0 || node.lastFrame < 0)
    {
        node.firstFrame = ui->previewStart;
        node.lastFrame = ui->previewEnd;
    }
    if (!siblings)
    {
        if (!DescribeItem(global, item, items->type(item), node.desc, false, node.firstFrame,
                          node.lastFrame))
            return true;
        if (withChildren)
            DescribeItemTree(global, items->firstChild(item), node, withChildren, true);
        return true;
    }
    const LWItemID parent = items->parent(item);
    for (LWItemID sibling = item; sibling; sibling = items->nextChild(parent, sibling))
    {
        comm::CSceneObjectNode child;
        child.firstFrame = node.firstFrame;
        child.lastFrame = node.lastFrame;
        DescribeItem(global, sibling, items->type(sibling), child.desc, true, child.firstFrame,
                     child.lastFrame);
        // The child is stored before the recursion, so its descendants are added to the node in
        // the tree and not to a local that has been moved from.
        node.children.push_back(std::move(child));
        DescribeItemTree(global, items->firstChild(sibling), node.children.back(), withChildren,
                         true);
    }
    return true;
}

// The description is built in a local and moved into answer at the end, so a mesh that cannot be
// turned into arrays returns false with answer untouched. An item without a link type leaves it
// untouched too, but returns true.
bool DescribeItem(LWGlobalFunc global, LWItemID item, int type, comm::SceneObjectDesc& answer,
                  bool child, std::int32_t first, std::int32_t last)
{
    const auto* items = Service<LWItemInfo>(global, kLWItemInfo);
    const auto* scene = Service<LWSceneInfo>(global, kLWSceneInfo);
    const auto* ui = Service<LWInterfaceInfo>(global, kLWInterfaceInfo);
    // A step below 1 would never end the frame loop.
    const Frames frames{first, last, std::max(1, ui->previewStep), scene->framesPerSecond};
    const char* name = items->name(item);
    std::int32_t linkType = comm::kUndefinedObject;
    int light = -1;
    bool mesh = false;
    if (type == kLWObject)
    {
        mesh = IsFaceMesh(item, global);
        linkType = mesh ? comm::kMesh : comm::kNullObject;
    }
    else if (type == kLWBone)
        linkType = comm::kNullObject;
    else if (type == kLWCamera)
        linkType = comm::kCamera;
    else if (type == kLWLight)
        linkType = LightLinkType(light = Service<LWLightInfo>(global, kLWLightInfo)->type(item));
    if (linkType == comm::kUndefinedObject)
        return true;
    comm::SceneObjectDesc desc(linkType, name ? name : "");
    desc.DefineObject();
    if (type == kLWCamera)
        DescribeCamera(global, item, desc, child, frames);
    else if (type == kLWLight)
        DescribeLight(global, item, light, desc, child, frames);
    else if (!DescribeObject(global, item, mesh, desc, child, frames))
        return false;
    answer = std::move(desc);
    return true;
}

Affine3x4 ItemMatrixAt(LWItemID item, double time, bool preRotate, bool localOnly,
                       LWGlobalFunc global)
{
    double m[4][4] = {};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    // Callers on LightWave's thread pass the services and get the matrix built directly; without
    // them the call goes through request 10. The identity set above is what remains if no answer
    // is copied.
    if (global)
        BuildItemMatrix(item, time, m, Service<LWItemInfo>(global, kLWItemInfo), localOnly);
    else
        RunRequest(
            10,
            [&](PendingRequest& p)
            {
                p.item = item;
                p.time = time;
                p.localOnly = localOnly;
            },
            [&](PendingRequest& p) { std::memcpy(m, p.matrix, sizeof m); });
    const Affine3x4 a = FromRows(m);
    // The quarter turn acts first, in the item's own axes. It has no translation, so t is the same
    // with and without preRotate.
    return preRotate ? a.After(QuarterTurn()) : a;
}

// Keeps only the item's position: its rotation and scale give way to a heading and pitch toward
// the target, with a bank of 0. The result is pre-rotated and so comparable to ItemMatrixAt with
// preRotate set.
Affine3x4 LookAtMatrix(const Float3& target, const Affine3x4& item)
{
    const Float3 d{target[0] - item.t[0], target[1] - item.t[1], target[2] - item.t[2]};
    const Float3 hpb = DirectionAngles(d);
    Affine3x4 r = HpbRotation(hpb[0], hpb[1], hpb[2]);
    r.t = item.t;
    return r.After(QuarterTurn());
}

// The axes are banked first, then pitched, then turned by the heading. Angles of 0 give the
// identity, and a heading of π/2 takes z to (-1, 0, 0), which is why DirectionAngles negates its
// angle for directions with positive z.
Affine3x4 HpbRotation(float h, float p, float b)
{
    const float ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p),
                cb = std::cos(b), sb = std::sin(b);
    Affine3x4 r;
    r.x = {cb * ch - sb * sp * sh, -sb * cp, cb * sh + sb * sp * ch};
    r.y = {sb * ch + cb * sp * sh, cb * cp, sb * sh - cb * sp * ch};
    r.z = {-cp * sh, sp, cp * ch};
    return r;
}

Float3 DirectionAngles(const Float3& d)
{
    const double r = std::sqrt(double(d[0]) * d[0] + double(d[2]) * d[2]);
    // Seen from above such a direction has no usable length, and dividing by r would give a
    // meaningless heading. A zero direction ends here as well and gets a pitch of -π/2.
    if (r < kVertical)
        return {0, float(d[1] > 0 ? kHalfPi : -kHalfPi), 0};
    const double s = d[0] / r;
    // Rounding can carry the quotient just past 1 or -1, where asin would give NaN.
    const double turn = s >= 1 ? kHalfPi : s <= -1 ? -kHalfPi : std::asin(s);
    // asin covers only half the circle, so directions without a positive z are reached by adding
    // half a turn: (1, 0, 1) gives -π/4, (1, 0, 0) gives 3π/2 and (0, 0, -1) gives π. HpbRotation
    // takes z back onto each of these directions.
    const double heading = d[2] > 0 ? -turn : turn + 2 * kHalfPi;
    return {float(heading), float(std::atan(d[1] / r)), 0};
}

comm::uniMatrix3D LinkMatrix(const Affine3x4& m)
{
    comm::uniMatrix3D r;
    r.SetIdentity();
    // The y and z rows are exchanged as well as the components inside each row, so an identity
    // stays an identity; doing only one of the two would mirror the scene. SetIdentity has already
    // supplied the fourth column.
    const Float3* rows[4] = {&m.x, &m.z, &m.y, &m.t};
    for (int i = 0; i < 4; ++i)
    {
        r[i][0] = (*rows[i])[0];
        r[i][1] = (*rows[i])[2];
        r[i][2] = (*rows[i])[1];
    }
    return r;
}
} // namespace lwlink
