// The 3ds Max scene for the application: the list of one kind of object
// and one object's state on every frame of a range, in the stream
// "MRV_MAX_AnimStream".
#include "hostlink/max/MRV_MAX_Interface.h"

#include "platform/windows_ui.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace mix;

namespace
{
// Max gives a light's cone angles in degrees while the record carries radians, so 45 is sent as
// about 0.785.
constexpr float kDegreesToRadians = 0.017453292f;
/// The largest animation stream made.
constexpr std::uint64_t kAnimStreamCap = 0x40000000;
// Screen size reported by FlatView, which GetRenderMesh is handed in place of a real viewport.
constexpr int kRenderMeshWidth = 640, kRenderMeshHeight = 480;

// Blocks until the user closes the box, so the request that raised it gets its answer only after
// that.
void SceneChangedBox(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Message", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

void MissingNodeBox(const char* name)
{
    SceneChangedBox(std::string(name) + ": doesn't exist. Scene has been changed");
}

Vector3D V(const Point3& p)
{
    return Vector3D(p.x, p.y, p.z);
}

/// The screen of a render mesh: a view point (x, y, z) is the screen
/// point (x, y).
class FlatView : public View
{
public:
    // The base class holds the screen size as floats, hence the casts from the int constants.
    FlatView()
    {
        screenW = float(kRenderMeshWidth);
        screenH = float(kRenderMeshHeight);
    }
    // Drops the depth and applies no perspective, so the view needs no open viewport behind it.
    Point2 ViewToScreen(Point3 p) override { return Point2{p.x, p.y}; }
};

/// Direction, up vector, targeted flag and roll of a camera or light.
template <class Record>
void Aim(INode* node, TimeValue t, const Matrix3& m, float targetDistance, Record& r, Vector3D& up,
         Vector3D& position)
{
    // `m` must be the node's object transform at the same `t`. `targetDistance` counts only for a
    // node without a target, and `up` is written only in that case, so a targeted node leaves the
    // caller's value in place.
    Control* controller = node->GetTMController();
    position = V(m.GetTrans());
    if (INode* target = controller->GetTarget())
    {
        // Not normalised: the length of the direction is the distance to the target. Both ends are
        // taken at `t`, so an animated target is followed.
        r.m_Direction = V(target->GetObjTMAfterWSM(t).GetTrans() - m.GetTrans());
        r.m_Targeted = 1;
    }
    else
    {
        // VectorTransform turns and scales but doesn't translate, which is what a direction needs.
        up = V(VectorTransform(m, Point3(0, 1, 0)));
        // Cameras and lights look down their local -Z. With no rotation and a target distance of
        // 100 the direction is (0, 0, -100), so its length means the same as in the targeted case.
        r.m_Direction = V(VectorTransform(m, Point3(0, 0, -targetDistance)));
        r.m_Targeted = 0;
    }
    if (Control* roll = controller->GetRollController())
    {
        float value = 0.0f;
        Interval valid;
        roll->GetValue(t, &value, valid, CTRL_ABSOLUTE);
        // The record holds the roll with the opposite sign to Max's controller; Place in the
        // import negates it again, so a roll sent out and back is unchanged.
        r.m_Roll = -value;
    }
}

using Sampler = bool (*)(const MIX_ObjectEntry&, MIX_ObjectList&);

// Takes over the record; the list owns the entry, and the entry the record, from here on.
void Append(MIX_ObjectList& list, std::unique_ptr<MIX_Object> record, const char* name)
{
    list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(record), name));
}
} // namespace

/// Appends every visible object of `type` below `node`, depth first.
bool EnumNodes(INode* node, int type, MIX_ObjectList& list)
{
    Interface* core = GetCOREInterface();
    for (int i = 0; i < node->NumberOfChildren(); ++i)
    {
        INode* child = node->GetChildNode(i);
        // The `continue` also skips the recursion at the end of the loop body, so a hidden node is
        // passed over together with everything below it.
        if (child->IsHidden(0, FALSE))
            continue;
        // Evaluated at the scene's current time, not at a frame of the request: the list needs the
        // kind of object only.
        Object* object = child->EvalWorldState(core->GetTime(), TRUE).obj;
        SClass_ID wanted = 0;
        switch (type)
        {
        case kTypeCamera:
            wanted = CAMERA_CLASS_ID;
            break;
        case kTypeUniLight:
            wanted = LIGHT_CLASS_ID;
            break;
        case kTypeMesh:
            wanted = GEOMOBJECT_CLASS_ID;
            break;
        case kTypeGizmo:
            wanted = HELPER_CLASS_ID;
            break;
        // A type with no case here, kTypeExtendedMesh among them, adds nothing to the list and
        // still counts as success.
        default:
            return true;
        }
        // The test is on the superclass, so any geometry object counts as a mesh, whichever
        // primitive or modifier result it is. A node may have no object at all, hence the null
        // test.
        if (object && object->SuperClassID() == wanted)
        {
            if (type == kTypeUniLight)
                Append(list, std::make_unique<MIX_UniLight>(), child->GetName());
            else
                Append(list, std::make_unique<MIX_Object>(), child->GetName());
        }
        // Runs whether or not the child itself matched, so a camera linked below a mesh is found
        // too. A parent comes before its children in the list.
        EnumNodes(child, type, list);
    }
    return true;
}

// Returns 1 with one record per frame in `out`, or 0 when the node is gone or is no camera at some
// frame. Records of earlier frames stay in `out` after a 0, so the caller must drop the list.
int GetCameraAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    Interface* core = GetCOREInterface();
    INode* node = core->GetINodeByName(entry.m_Name.get());
    if (!node)
    {
        char text[512];
        std::snprintf(text, sizeof text, "Object %s does not exist. Scene has been changed!!!",
                      entry.m_Name.get());
        SceneChangedBox(text);
        return 0;
    }
    // One record serves all the frames and is cloned for each. A field that Aim leaves alone, such
    // as the up vector of a targeted camera, keeps its previous value.
    MIX_Camera r;
    // Both ends are included: frames 10 to 12 give three records. A last frame below the first
    // gives none, and the answer is still 1.
    for (int f = entry.m_Object->m_FirstFrame; f <= entry.m_Object->m_LastFrame; ++f)
    {
        // Max counts time in ticks, 4800 to the second. At 30 frames a second a frame is 160
        // ticks, so frame 10 is tick 1600.
        const TimeValue t = f * GetTicksPerFrame();
        auto* camera = dynamic_cast<GenCamera*>(node->EvalWorldState(t, FALSE).obj);
        if (!camera)
            return 0;
        const Matrix3 m = node->GetObjTMAfterWSM(t);
        r.m_FOV = camera->GetFOV(t);
        Aim(node, t, m, camera->GetTDist(t), r, r.m_Up, r.m_Eye);
        // Each record covers just the frame it was sampled at, not the range of the request.
        r.m_FirstFrame = r.m_LastFrame = f;
        Append(out, r.Clone(), entry.m_Name.get());
    }
    return 1;
}

int GetUniLightAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    INode* node = GetCOREInterface()->GetINodeByName(entry.m_Name.get());
    // The comma expression shows the box first and then yields 0.
    if (!node)
        return MissingNodeBox(entry.m_Name.get()), 0;
    for (int f = entry.m_Object->m_FirstFrame; f <= entry.m_Object->m_LastFrame; ++f)
    {
        const TimeValue t = f * GetTicksPerFrame();
        // A new record for each frame, so nothing carries over from the frame before, unlike in
        // GetCameraAnim.
        auto r = std::make_unique<MIX_UniLight>();
        const Matrix3 m = node->GetObjTMAfterWSM(t);
        // Also null when the node has no object, which the test below reports as a wrong type.
        auto* light = dynamic_cast<GenLight*>(node->EvalWorldState(t, TRUE).obj);
        if (!light)
            return SceneChangedBox(std::string(entry.m_Name.get()) +
                                   ": have incorrect type. Scene has been changed"),
                   0;
        r->m_Color = V(light->GetRGBColor(t));
        r->m_Intensity = light->GetIntensity(t);
        r->m_HotSpot = light->GetHotspot(t) * kDegreesToRadians;
        r->m_FallOff = light->GetFallsize(t) * kDegreesToRadians;
        // Max's own lights have a class id whose second part is zero. A plug-in light with another
        // second part becomes 0, which matches none of the ids below and ends in the wrong-type
        // box, even if its first part happens to equal one of them.
        const unsigned long kind = light->ClassID().PartB() == 0 ? light->ClassID().PartA() : 0;
        // Free and targeted variants share a light type (1 directional, 2 spot, 0 omni); Aim's
        // m_Targeted tells them apart.
        if (kind == DIR_LIGHT_CLASS_ID || kind == TDIR_LIGHT_CLASS_ID)
            r->m_LightType = 1;
        else if (kind == SPOT_LIGHT_CLASS_ID || kind == FSPOT_LIGHT_CLASS_ID)
            r->m_LightType = 2;
        else if (kind == OMNI_LIGHT_CLASS_ID)
            r->m_LightType = 0;
        else
            return SceneChangedBox(std::string(entry.m_Name.get()) +
                                   ": have incorrect type. Scene has been changed"),
                   0;
        Aim(node, t, m, light->GetTDist(t), *r, r->m_Third, r->m_Position);
        r->m_FirstFrame = r->m_LastFrame = f;
        Append(out, std::move(r), entry.m_Name.get());
    }
    return 1;
}

namespace
{
/// Bounds and matrix of a mesh, gizmo or extended mesh at `t`.
void FillBox(INode* node, TimeValue t, MIX_Mesh& r)
{
    Interface* core = GetCOREInterface();
    const Matrix3 m = node->GetObjTMAfterWSM(t);
    Box3 box;
    // With no object the box stays as its constructor left it, but the matrix is filled all the
    // same.
    if (Object* object = node->EvalWorldState(t, TRUE).obj)
    {
        // The viewport is only borrowed for the bounds call, and each one obtained must be
        // released again.
        ViewExp* view = core->GetActiveViewport();
        object->GetWorldBoundBox(t, node, view, box);
        core->ReleaseViewport(view);
    }
    r.m_Point1 = V(box.Min());
    r.m_Point2 = V(box.Max());
    // Rows 0 to 2 are the axes and row 3 is the position, the order in which the import sets them
    // back.
    for (int i = 0; i < 4; ++i)
        r.m_Matrix[i] = V(m.GetRow(i));
}

template <class Record> int GetBoxAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    INode* node = GetCOREInterface()->GetINodeByName(entry.m_Name.get());
    if (!node)
        return MissingNodeBox(entry.m_Name.get()), 0;
    // Geometry is sent once, with the first frame that yields a render mesh. Later frames carry
    // bounds and matrix alone, so a deforming mesh keeps the shape of that frame.
    bool meshTaken = false;
    for (int f = entry.m_Object->m_FirstFrame; f <= entry.m_Object->m_LastFrame; ++f)
    {
        const TimeValue t = f * GetTicksPerFrame();
        auto r = std::make_unique<Record>();
        FillBox(node, t, *r);
        // Resolved at compile time: the other record types don't take vertices and faces.
        if constexpr (std::is_same_v<Record, MIX_ExtendedMesh>)
        {
            auto* geometry = dynamic_cast<GeomObject*>(node->EvalWorldState(t, TRUE).obj);
            if (!meshTaken && geometry)
            {
                FlatView view;
                // Set by GetRenderMesh when the mesh was made for this call and belongs to the
                // caller. Otherwise it belongs to the object and must not be deleted.
                BOOL needDelete = FALSE;
                if (Mesh* mesh = geometry->GetRenderMesh(t, node, view, needDelete))
                {
                    meshTaken = true;
                    // Copied as the mesh holds them, with no transform applied here; the matrix
                    // travels in the same record.
                    for (int i = 0; i < mesh->getNumVerts(); ++i)
                        r->m_Vertices.push_back(V(mesh->getVert(i)));
                    // The fourth number keeps just the edge visibility bits of the face flags: 7
                    // when all three edges are visible, 0 when none is.
                    for (const Face& face : mesh->faces)
                        r->m_Faces.push_back(
                            {{std::int32_t(face.v[0]), std::int32_t(face.v[1]),
                              std::int32_t(face.v[2]),
                              std::int32_t((face.flags & (EDGE_A | EDGE_B | EDGE_C)))}});
                    if (needDelete)
                        delete mesh;
                }
            }
        }
        r->m_FirstFrame = r->m_LastFrame = f;
        Append(out, std::move(r), entry.m_Name.get());
    }
    return 1;
}
} // namespace

int GetMeshAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    return GetBoxAnim<MIX_Mesh>(entry, out);
}

int GetGizmoAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    return GetBoxAnim<MIX_Gizmo>(entry, out);
}

int GetExtendedMeshAnim(const MIX_ObjectEntry& entry, MIX_ObjectList& out)
{
    return GetBoxAnim<MIX_ExtendedMesh>(entry, out);
}

// Answers 0 when the whole list is in the stream and 1 otherwise. `access` must stay alive for as
// long as the scene and the stream are used.
int MRV_MAX_Interface::OnGetObjectList(int objectType)
{
    SceneAccess access(*this);
    if (!access)
        return 1;
    MIX_ObjectList list;
    EnumNodes(GetCOREInterface()->GetRootNode(), objectType, list);
    // After the request's id.
    FileMapStream& s = *DataStream();
    s.Seek(kAnswerOffset, 0);
    // Clears a failure left by earlier use, so that Failed() below speaks of this answer alone.
    s.ClearFailed();
    const bool written = list.WriteTo(s) && !s.Failed();
    // Rewound whether or not the list fitted.
    s.Seek(0, 0);
    return written ? 0 : 1;
}

namespace
{
/// The bytes the answer takes: the entries of every frame, the geometry
/// of the record that carries it, and the count.
std::uint64_t AnimStreamSize(const MIX_ObjectEntry& entry, const MIX_ObjectList& out)
{
    const MIX_Object& request = *entry.m_Object;
    // Widened to 64 bits before the subtraction, so a range across most of the int values can't
    // overflow. Frames 5 to 4 count as 0, leaving just the 4 bytes of the count.
    const std::uint64_t frames =
        request.m_LastFrame >= request.m_FirstFrame
            ? std::uint64_t(std::int64_t(request.m_LastFrame) - request.m_FirstFrame + 1)
            : 0;
    const std::uint64_t nameLength = entry.m_Name.get() ? std::strlen(entry.m_Name.get()) : 0;
    // For a 5-letter name, a record size of 100 and 10 frames this is (5 + 100 + 5) * 10 + 4 =
    // 1104 bytes.
    std::uint64_t size = (nameLength + std::uint64_t(request.m_RecordSize) + 5) * frames + 4;
    if (request.m_TypeId == kTypeExtendedMesh)
    {
        // Carrying on with 10 frames, this adds 96. A box of 12 faces and 8 vertices then adds 192
        // + 96 in the loop below, once and not per frame.
        size += 8 * frames + 16;
        for (const auto& e : out.m_ObjPtrArr)
            if (auto* mesh = dynamic_cast<const MIX_ExtendedMesh*>(e->m_Object.get()))
                size += 16 * std::uint64_t(mesh->m_Faces.size()) +
                        12 * std::uint64_t(mesh->m_Vertices.size());
    }
    return size;
}
} // namespace

// Samples the whole range into a list, writes it to a second, shared stream and answers in
// `stream` with that stream's size and name. Returns 0 on success and 1 at any failure.
int MRV_MAX_Interface::OnGetObjectAnim(FileMapStream& stream)
{
    SceneAccess access(*this);
    if (!access)
        return 1;
    MIX_ObjectEntry entry;
    if (!SceneAccess::ReadEntry(stream, entry))
        return 1;
    // The lambdas capture nothing, so they convert to this plain function pointer; they also turn
    // the samplers' int into a bool.
    Sampler sample = nullptr;
    switch (entry.m_Object->m_TypeId)
    {
    case kTypeCamera:
        sample = [](const MIX_ObjectEntry& e, MIX_ObjectList& l)
        { return GetCameraAnim(e, l) != 0; };
        break;
    case kTypeMesh:
        sample = [](const MIX_ObjectEntry& e, MIX_ObjectList& l) { return GetMeshAnim(e, l) != 0; };
        break;
    case kTypeUniLight:
        sample = [](const MIX_ObjectEntry& e, MIX_ObjectList& l)
        { return GetUniLightAnim(e, l) != 0; };
        break;
    case kTypeExtendedMesh:
        sample = [](const MIX_ObjectEntry& e, MIX_ObjectList& l)
        { return GetExtendedMeshAnim(e, l) != 0; };
        break;
    case kTypeGizmo:
        sample = [](const MIX_ObjectEntry& e, MIX_ObjectList& l)
        { return GetGizmoAnim(e, l) != 0; };
        break;
    default:
        return 1;
    }
    MIX_ObjectList out;
    // A failed sampler ends the request before the stream kept from an earlier one is touched.
    if (!sample(entry, out))
        return 1;
    // Let go before the new stream is made under the same name: while a named mapping is open,
    // Windows returns that mapping with its old size instead of a new one.
    KeepAnimStream(nullptr);
    const std::uint64_t size = AnimStreamSize(entry, out);
    // Must come before the casts below: up to the cap the size fits both the uint32 given to the
    // stream and the int32 in the answer.
    if (size > kAnimStreamCap)
        return 1;
    auto anim = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                                std::uint32_t(size), kAnimStreamName);
    if (anim->Create() != FileMapStream::NoError)
        return 1;
    // Everything must fit: a stream cut without notice is never announced.
    if (!out.WriteTo(*anim) || anim->Failed())
        return 1;
    // Written only once the animation stream is complete, so the application can't be sent to a
    // half-filled one.
    stream.Seek(kAnswerOffset, 0);
    stream.ClearFailed();
    if (!stream.WriteInt32(std::int32_t(size)) || !stream.WriteString(kAnimStreamName) ||
        stream.Failed())
        return 1;
    stream.Seek(0, 0);
    // Keeps the mapping open after this method returns, so that the application can still open it
    // by name. On the earlier returns `anim` closes it.
    KeepAnimStream(std::move(anim));
    return 0;
}
