// The stand-in 3ds Max's nodes, controllers and objects.
#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/src/MaxHost.h"

#include <cmath>

namespace
{
// With no current host this reads as off, for Control::SetValue and INode::SetNodeTM alike.
bool AnimateOn()
{
    maxsim::Host* host = maxsim::Host::current();
    return host && host->Animate();
}

/// A look-at orientation: -Z from the eye to the target, X level, turned
/// by the roll about Z.
Matrix3 LookAt(const Point3& eye, const Point3& target, float roll)
{
    const Point3 z = Normalize(eye - target);
    // The cross product with world Z has no Z part, which keeps X level. An eye straight above or
    // below its target gives a product near zero that can't be normalized, so world X steps in:
    // from (0, 0, 10) to the origin, z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1, 0).
    Point3 x = CrossProd(Point3(0, 0, 1), z);
    x = x.Length() > 1e-6f ? Normalize(x) : Point3(1, 0, 0);
    const Point3 y = CrossProd(z, x);
    const float c = std::cos(roll), s = std::sin(roll);
    Matrix3 m;
    // A quarter turn (c = 0, s = 1) puts y in row 0 and -x in row 1, so the axes stay
    // perpendicular and the view direction is untouched.
    m.SetRow(0, x * c + y * s);
    m.SetRow(1, y * c - x * s);
    m.SetRow(2, z);
    m.SetRow(3, eye);
    return m;
}
} // namespace

// ---- objects ----------------------------------------------------------------------------

Box3 Object::LocalBox() const
{
    Box3 box;
    box += Point3(0, 0, 0);
    return box;
}

// Grows the caller's box without resetting it, so one box can gather several nodes; GetDeformBBox
// clears its box first.
void Object::GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box)
{
    const Box3 local = LocalBox();
    if (local.IsEmpty() || !node)
        return;
    const Matrix3 tm = node->GetObjTMAfterWSM(t);
    // The bits of corner choose max or min for x, y and z: corner 5 takes max x, min y and max z.
    // All eight are transformed because a rotation can make a different corner the outermost.
    for (int corner = 0; corner < 8; ++corner)
        box += Point3(corner & 1 ? local.pmax.x : local.pmin.x,
                      corner & 2 ? local.pmax.y : local.pmin.y,
                      corner & 4 ? local.pmax.z : local.pmin.z) *
               tm;
}

int Object::CanConvertToType(Class_ID)
{
    return 0;
}

int GeomObject::CanConvertToType(Class_ID type)
{
    return type == triObjectClassID ? 1 : 0;
}

ObjectState Object::Eval(TimeValue)
{
    return ObjectState{this};
}

void Object::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL)
{
    box.Init();
    const Box3 local = LocalBox();
    if (local.IsEmpty())
        return;
    const Matrix3 m = tm ? *tm : Matrix3();
    for (int corner = 0; corner < 8; ++corner)
        box += Point3(corner & 1 ? local.pmax.x : local.pmin.x,
                      corner & 2 ? local.pmax.y : local.pmin.y,
                      corner & 4 ? local.pmax.z : local.pmin.z) *
               m;
}

Box3 GeomObject::LocalBox() const
{
    Box3 box;
    for (const Point3& p : mesh.verts)
        box += p;
    return box;
}

Mesh* GeomObject::GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete)
{
    // The mesh stays a member of this object, so the caller must not delete it.
    needDelete = FALSE;
    ++renderMeshes;
    return &mesh;
}

float GenCamera::GetFOV(TimeValue) const
{
    return m_fov;
}
void GenCamera::SetFOV(TimeValue, float radians)
{
    m_fov = radians;
}
float GenCamera::GetTDist(TimeValue) const
{
    return m_tdist;
}
void GenCamera::SetTDist(TimeValue, float distance)
{
    m_tdist = distance;
}
float GenCamera::GetClipDist(TimeValue, int which) const
{
    return which >= 0 && which < 3 ? m_clip[which] : 0.0f;
}
void GenCamera::SetClipDist(TimeValue, int which, float distance)
{
    if (which >= 0 && which < 3)
        m_clip[which] = distance;
}

// ---- lights ----------------------------------------------------------------------------

LightObject* AsLight(Object* object)
{
    return object && object->SuperClassID() == LIGHT_CLASS_ID ? static_cast<LightObject*>(object)
                                                              : nullptr;
}

int ExclList::FindNode(INode* node) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] == node)
            return int(i);
    return -1;
}

// Keeps each node once: adding one already listed returns its present index and leaves the order
// alone.
int ExclList::AddNode(INode* node)
{
    const int at = FindNode(node);
    if (at >= 0)
        return at;
    m_nodes.push_back(node);
    return Count() - 1;
}

// Later nodes move down one place, so indices obtained earlier may no longer fit. An index out of
// range changes nothing.
void ExclList::RemoveNode(int i)
{
    if (i >= 0 && i < Count())
        m_nodes.erase(m_nodes.begin() + i);
}

RefResult GenLight::EvalLightState(TimeValue t, Interval& valid, LightState* ls)
{
    if (!ls)
        return REF_FAIL;
    ls->type = IsSpot() ? SPOT_LGT : IsDir() ? DIRECT_LGT : OMNI_LGT;
    // A light switched off reports a default Color as well as a false on, while its intensity is
    // still passed on.
    ls->color = GetUseLight() ? Color(GetRGBColor(t, valid)) : Color();
    ls->intens = GetIntensity(t, valid);
    ls->hotsize = GetHotspot(t, valid);
    ls->fallsize = GetFallsize(t, valid);
    ls->useNearAtten = GetUseAttenNear();
    ls->useAtten = GetUseAtten();
    // Indices 0 and 1 are the near range's start and end, 2 and 3 those of the other range.
    ls->nearAttenStart = GetAtten(t, 0, valid);
    ls->nearAttenEnd = GetAtten(t, 1, valid);
    ls->attenStart = GetAtten(t, 2, valid);
    ls->attenEnd = GetAtten(t, 3, valid);
    ls->shape = GetSpotShape();
    ls->aspect = GetAspect(t, valid);
    ls->overshoot = 0;
    ls->shadow = GetShadow();
    ls->on = GetUseLight();
    ls->affectDiffuse = GetAffectDiffuse();
    ls->affectSpecular = GetAffectSpecular();
    ls->ambientOnly = 0;
    return REF_SUCCEED;
}

// Goes by part A of the class ID alone; an ID not listed counts as an omni light.
int GenLight::Type()
{
    switch (m_class.PartA())
    {
    case SPOT_LIGHT_CLASS_ID:
    case FSPOT_LIGHT_CLASS_ID:
        return SPOT_LGT;
    case DIR_LIGHT_CLASS_ID:
    case TDIR_LIGHT_CLASS_ID:
        return DIRECT_LGT;
    default:
        return OMNI_LGT;
    }
}

namespace
{
inline constexpr float kByte = 255.0f;

// The cast drops the fraction: 0.5 becomes 127.5, then 127, which reads back as about 0.498.
int ToByte(float f)
{
    return int(f * kByte);
}
} // namespace

Point3 GenLight::GetRGBColor(TimeValue, Interval&)
{
    return m_color;
}
void GenLight::SetRGBColor(TimeValue, const Point3& rgb)
{
    m_color = rgb;
}
Point3 GenLight::GetHSVColor(TimeValue t, Interval& valid)
{
    const Point3 rgb = GetRGBColor(t, valid);
    int h = 0, s = 0, v = 0;
    RGBtoHSV(RGB(ToByte(rgb.x), ToByte(rgb.y), ToByte(rgb.z)), &h, &s, &v);
    return Point3(float(h) / kByte, float(s) / kByte, float(v) / kByte);
}
// HSV has no store of its own: it is converted and kept through SetRGBColor, and GetHSVColor works
// it out again. Setting (0, 0, 0.5) stores 127/255 in each channel.
void GenLight::SetHSVColor(TimeValue t, const Point3& hsv)
{
    const DWORD rgb = HSVtoRGB(ToByte(hsv.x), ToByte(hsv.y), ToByte(hsv.z));
    SetRGBColor(t, Point3(float(GetRValue(rgb)) / kByte, float(GetGValue(rgb)) / kByte,
                          float(GetBValue(rgb)) / kByte));
}
float GenLight::GetIntensity(TimeValue, Interval&)
{
    return m_intensity;
}
void GenLight::SetIntensity(TimeValue, float value)
{
    m_intensity = value;
}
float GenLight::GetHotspot(TimeValue, Interval&)
{
    return m_hotspot;
}
void GenLight::SetHotspot(TimeValue, float degrees)
{
    m_hotspot = degrees;
}
float GenLight::GetFallsize(TimeValue, Interval&)
{
    return m_fallsize;
}
void GenLight::SetFallsize(TimeValue, float degrees)
{
    m_fallsize = degrees;
}
float GenLight::GetTDist(TimeValue, Interval&)
{
    return m_tdist;
}
void GenLight::SetTDist(TimeValue, float distance)
{
    m_tdist = distance;
}
float GenLight::GetAtten(TimeValue, int, Interval&)
{
    return 0.0f;
}
float GenLight::GetAspect(TimeValue, Interval&)
{
    return 1.0f;
}
float GenLight::GetMapBias(TimeValue, Interval&)
{
    return m_mapBias;
}
void GenLight::SetMapBias(TimeValue, float bias)
{
    m_mapBias = bias;
}
int GenLight::GetMapSize(TimeValue, Interval&)
{
    return m_mapSize;
}
void GenLight::SetMapSize(TimeValue, int size)
{
    m_mapSize = size;
}
float GenLight::GetMapRange(TimeValue, Interval&)
{
    return m_mapRange;
}
void GenLight::SetMapRange(TimeValue, float range)
{
    m_mapRange = range;
}

// ---- controllers ------------------------------------------------------------------------

void Control::GetValue(TimeValue t, void* value, Interval& valid, GetSetMethod)
{
    *static_cast<float*>(value) = m_value.Value(t);
    valid = FOREVER;
}

void Control::SetValue(TimeValue t, void* value, int, GetSetMethod)
{
    m_value.Set(t, *static_cast<const float*>(value), AnimateOn());
}

// The first call creates the controller and later calls return the same one, which this control
// owns.
Control* Control::AddRollController()
{
    if (!m_roll)
        m_roll = std::make_unique<Control>();
    return m_roll.get();
}

// ---- nodes ------------------------------------------------------------------------------

INode::INode(std::string name, std::unique_ptr<Object> object)
    : m_name(std::move(name)), m_object(std::move(object))
{
}

INode::~INode() = default;

int INode::IsHidden(DWORD, BOOL) const
{
    return m_hidden ? 1 : 0;
}

ObjectState INode::EvalWorldState(TimeValue, BOOL)
{
    return ObjectState{m_object.get()};
}

Matrix3 INode::GetParentTM(TimeValue t) const
{
    return m_parent ? m_parent->GetNodeTM(t) : Matrix3();
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval*) const
{
    const Matrix3 world = m_local.Value(t) * GetParentTM(t);
    if (!m_controller.GetTarget())
        return world;
    float roll = 0.0f;
    if (Control* rollController = m_controller.GetRollController())
    {
        Interval valid;
        rollController->GetValue(t, &roll, valid);
    }
    // Only the positions count here: any rotation or scale in world gives way to the look-at axes.
    // The target's matrix is worked out in turn, so the target must not depend on this node, as
    // its child or by aiming back, or the recursion would not end.
    return LookAt(world.GetTrans(), m_controller.GetTarget()->GetNodeTM(t).GetTrans(), roll);
}

Matrix3 INode::GetObjTMAfterWSM(TimeValue t, Interval* valid) const
{
    return GetNodeTM(t, valid);
}

void INode::SetNodeTM(TimeValue t, const Matrix3& tm)
{
    // Undoing the parent at the same time t makes the product in GetNodeTM come back to tm: under
    // a parent moved 10 along X, a request for 12 stores 2. For a node with a target only the
    // position shows, since LookAt replaces the axes.
    m_local.Set(t, tm * Inverse(GetParentTM(t)), AnimateOn());
}

namespace
{
// Looks at the node itself before its children, depth first, so the first one found wins when
// several share a target.
INode* AimingAt(INode& node, const INode* target)
{
    if (node.GetTMController()->GetTarget() == target)
        return &node;
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        if (INode* found = AimingAt(*node.GetChildNode(i), target))
            return found;
    return nullptr;
}
} // namespace

INode* INode::GetLookatNode()
{
    // The aiming node may sit anywhere in the tree, not just below this one, so the search starts
    // from the topmost parent.
    INode* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return AimingAt(*root, this);
}

BOOL INode::IsTarget()
{
    return GetLookatNode() != nullptr;
}

BOOL INode::GetTargetTM(TimeValue t, Matrix3& m)
{
    INode* target = m_controller.GetTarget();
    if (!target)
        return FALSE;
    m = target->GetNodeTM(t);
    return TRUE;
}

std::unique_ptr<INode> INode::TakeChild(INode* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child)
        {
            // Ownership must move out before the erase, which would otherwise destroy the node
            // with its slot. Clearing m_parent then makes the node a root that the old parent no
            // longer moves.
            std::unique_ptr<INode> taken = std::move(*it);
            m_children.erase(it);
            taken->m_parent = nullptr;
            return taken;
        }
    return nullptr;
}

// Nodes live on the heap, so the returned pointer stays good as more children are added. This node
// owns the child until TakeChild gives it up.
INode* INode::AddChild(std::string name, std::unique_ptr<Object> object)
{
    m_children.push_back(std::make_unique<INode>(std::move(name), std::move(object)));
    m_children.back()->m_parent = this;
    return m_children.back().get();
}
