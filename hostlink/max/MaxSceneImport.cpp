// One frame of an object from the application back into the 3ds Max
// scene, optionally as a key. The answer is 0 when the object was set, as
// the application takes it; 1 when nothing was set.
#include "hostlink/max/MRV_MAX_Interface.h"

#include "platform/windows_ui.h"

#include <string>

using namespace mix;

namespace
{
// Takes the cone angles back from the record's radians to Max's degrees: 0.785 becomes about 45.
constexpr float kRadiansToDegrees = 57.295784f;
// Fixed clip planes, in scene units, given to each camera that is set.
constexpr float kNearClip = 1.0f, kFarClip = 10000.0f;

void SceneBox(const char* name, const char* what)
{
    MessageBoxA(nullptr, (std::string(name) + ": " + what).c_str(), "Message",
                MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

// Narrows to float, the precision of Max's points.
Point3 P(const Vector3D& v)
{
    return Point3(float(v.x), float(v.y), float(v.z));
}

/// Places a camera or light at `p` looking along `d` with up `u`: by its
/// target when it has one; a zero direction keeps the orientation.
void Place(INode* node, TimeValue t, const Vector3D& p, const Vector3D& d, const Vector3D& u,
           float roll)
{
    // `d` need not be a unit vector; for a targeted node its length places the target. `u` is used
    // only for a node with no target and a nonzero direction.
    Control* controller = node->GetTMController();
    Matrix3 c;
    if (INode* target = controller->GetTarget())
    {
        Matrix3 at;
        at.SetTrans(P(p) + P(d));
        // A targeted node is turned by its look-at controller, so moving the target gives the
        // direction, and the node's own matrix needs only the position.
        target->SetNodeTM(t, at);
        c.SetTrans(P(p));
    }
    else if (P(d).Length() == 0.0f)
    {
        // Must be tested before the last branch, which divides by the length.
        c = node->GetNodeTM(t);
        c.SetTrans(P(p));
    }
    else
    {
        // The node looks down its local -Z, so Z is the reversed direction. For d = (0, 0, -50)
        // and u = (0, 1, 0), z is (0, 0, 1), x is (1, 0, 0) and the second row (0, 1, 0): no
        // rotation.
        const Point3 z = -P(d) / P(d).Length();
        const Point3 x = CrossProd(P(u), z);
        c.SetRow(0, x);
        c.SetRow(1, CrossProd(z, x));
        c.SetRow(2, z);
        c.SetTrans(P(p));
    }
    node->SetNodeTM(t, c);
    if (Control* rollController = controller->GetRollController())
    {
        // Undoes the sign change made when the roll was exported.
        float value = -roll;
        rollController->SetValue(t, &value, 1, CTRL_ABSOLUTE);
    }
}
} // namespace

int MRV_MAX_Interface::OnSetObjectAnim(FileMapStream& stream)
{
    SceneAccess access(*this);
    if (!access)
        return 1;
    MIX_ObjectEntry entry;
    if (!SceneAccess::ReadEntry(stream, entry))
        return 1;
    Interface* core = GetCOREInterface();
    const char* name = entry.m_Name.get();
    INode* node = core->GetINodeByName(name);
    if (!node)
        return SceneBox(name, "doesn't exist. Scene has been changed"), 1;
    const MIX_Object& record = *entry.m_Object;
    // Only the first frame of the record is used; its last frame plays no part.
    const TimeValue t = record.m_FirstFrame * GetTicksPerFrame();
    // With the button on, the changes below become keys at `t`. It has to be set before them, and
    // each way out from here switches it off again.
    core->SetAnimateButtonState(record.m_Animate != 0);
    Object* object = node->EvalWorldState(t, FALSE).obj;
    const SClass_ID kind = object ? object->SuperClassID() : 0;
    // Record type and scene object must agree, as the casts in the branches rest on it. An
    // extended mesh is handled as a mesh: its matrix is applied and its vertices are ignored.
    if ((record.m_TypeId == kTypeGizmo && kind == HELPER_CLASS_ID) ||
        ((record.m_TypeId == kTypeMesh || record.m_TypeId == kTypeExtendedMesh) &&
         kind == GEOMOBJECT_CLASS_ID))
    {
        const auto& mesh = static_cast<const MIX_Mesh&>(record);
        Matrix3 r;
        for (int i = 0; i < 4; ++i)
            r.SetRow(i, P(mesh.m_Matrix[i]));
        // The record holds the world transform, as SetNodeTM takes it.
        node->SetNodeTM(t, r);
    }
    else if (record.m_TypeId == kTypeCamera && kind == CAMERA_CLASS_ID)
    {
        const auto& cam = static_cast<const MIX_Camera&>(record);
        auto* camera = static_cast<GenCamera*>(object);
        camera->SetFOV(t, cam.m_FOV);
        // The second argument picks the plane: 1 is the near one, 2 the far one.
        camera->SetClipDist(t, 1, kNearClip);
        camera->SetClipDist(t, 2, kFarClip);
        Place(node, t, cam.m_Eye, cam.m_Direction, cam.m_Up, cam.m_Roll);
    }
    else if (record.m_TypeId == kTypeUniLight && kind == LIGHT_CLASS_ID)
    {
        const auto& l = static_cast<const MIX_UniLight&>(record);
        auto* light = static_cast<GenLight*>(object);
        light->SetRGBColor(t, P(l.m_Color));
        light->SetIntensity(t, l.m_Intensity);
        light->SetHotspot(t, l.m_HotSpot * kRadiansToDegrees);
        light->SetFallsize(t, l.m_FallOff * kRadiansToDegrees);
        Place(node, t, l.m_Position, l.m_Direction, l.m_Third, l.m_Roll);
    }
    else
    {
        // Reached also when the node has no object, since a kind of 0 matches no branch.
        SceneBox(name, "have incorrect type. Scene has been changed");
        core->SetAnimateButtonState(FALSE);
        return 1;
    }
    core->SetAnimateButtonState(FALSE);
    core->ForceCompleteRedraw(FALSE);
    return 0;
}
