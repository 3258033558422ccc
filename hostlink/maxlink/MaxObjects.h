// Objects mirrored from 3ds Max: ordinary scene objects (a light, a mesh
// shown as its box or as a static copy, a gizmo, a camera with its view
// target) that stand for one object of the connected 3ds Max scene, found
// by its 3ds Max name. Each carries the link part MaxObject. An update asks
// 3ds Max for the object's animation over the movie's range and keys the
// object's tracks at every frame of the answer.
//
// Labels read "(MAX) " and the 3ds Max name; requests go by that name
// alone, so relabelling an object never loses it.
#pragma once

#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <functional>
#include <memory>
#include <string>

namespace mix
{
class MIX_Object;
class MIX_ObjectEntry;
class MIX_ObjectList;
} // namespace mix

namespace MRV_MAX
{
class MaxInterfaceObject;
}
class MrvMaxInterface;

/// The link part of a mirrored object.
class MaxObject
{
public:
    enum Kind : int
    {
        kCamera = 0,
        kLight = 1,
        kMesh = 2,
        kGizmo = 3,
    };
    /// What 3ds Max calls a mirrored object.
    static constexpr const char* kLabelPrefix = "(MAX) ";

    explicit MaxObject(int kind) : m_Kind(kind) {}
    MaxObject(const MaxObject&) = delete;
    MaxObject& operator=(const MaxObject&) = delete;
    /// Leaves its owner's list.
    virtual ~MaxObject();

    /// Moves to another owner: out of the old one's list first.
    virtual void set_owner(MRV_MAX::MaxInterfaceObject* owner);
    /// Forgets the owner when it is this one.
    virtual void release_owner(MRV_MAX::MaxInterfaceObject* owner);
    /// Copies the animation from 3ds Max; true when it was taken.
    virtual bool Update() { return false; }
    virtual void store_owner(MRV_MAX::MaxInterfaceObject* owner);
    /// The scene object the part belongs to.
    virtual G3D_Object& scene_object() = 0;

    /// The 3ds Max name, and the label "(MAX) name".
    void set_max_name(const std::string& name);
    const std::string& max_name() const { return m_MaxName; }
    int kind() const { return m_Kind; }
    MRV_MAX::MaxInterfaceObject* owner() const;

    /// Version 1: kind, id, owner, name.
    void write_link(opstream& os);
    /// False for a part of version 0, which has no name: its object goes.
    bool read_link(ipstream& is);

    static const ::type_info gTypeInfo_;
    /// The part itself for its type, else null.
    void* cast_to_(const ::type_info& type) const
    {
        return type == gTypeInfo_ ? const_cast<MaxObject*>(this) : nullptr;
    }

protected:
    /// Asks 3ds Max for the object's frames over the movie's range under
    /// its name; the answer holds at most one entry per frame asked for.
    bool ask_animation(std::unique_ptr<mix::MIX_Object> request, mix::MIX_ObjectList& answer);
    /// Applies the answer's entries from the last to the first; false at the
    /// first one that does not apply.
    static bool ApplyFromLast(const mix::MIX_ObjectList& answer,
                              const std::function<bool(const mix::MIX_ObjectEntry&)>& apply);
    /// The object, and its view target when it has one, at the movie's
    /// current frame.
    static void ToCurrentFrame(G3D_Object& object, ViewTarget* target = nullptr);
    /// An object whose link part has no name goes once reading is over;
    /// while nothing is destroyed later it is hidden instead, since it
    /// cannot go in the middle of its own reading.
    void forget();

    /// Weak: an owner that went is none.
    GPointer m_Owner;
    MRV_MAX::MaxInterfaceObject* m_OwnerObject = nullptr;
    int m_Kind;
    std::int32_t m_MaxId = -1;
    std::string m_MaxName;
};

/// The meta-class of a mirrored class: built by `builder`, derived from
/// `Base`, cast to its scene base and to its link part.
#define MRV_MAX_IMPLEMENT_META(Class, Base, builder)                                               \
    G_IMPLEMENT_RTTI2(Class, Base, MaxObject)                                                      \
    const ::GMetaClass Class::gMetaClass_(nullptr, Class::gTypeInfo_, #Class, builder,             \
                                          &::GDefaultDestroyer<Class>, &Base::gMetaClass_);        \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

/// The roll of an untargeted view looking along `direction` with `up`.
double MaxRoll(const Vector3D& direction, const Vector3D& up);

namespace MRV_MAX
{
class UniformLightFromMAX : public UniformLightSource3D, public MaxObject
{
public:
    /// A white point light of intensity 1.
    UniformLightFromMAX();
    UniformLightFromMAX(LightType type, bool targetedKnown);
    ~UniformLightFromMAX() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    bool Update() override;
    G3D_Object& scene_object() override { return *this; }

    static GRTTIObject* BuildOmni();
    static GRTTIObject* BuildDirectional();
    static GRTTIObject* BuildSpot();

    G_DECLARE_META()

private:
    /// One frame of 3ds Max's answer; false when it names another object or
    /// is no light.
    bool apply(const mix::MIX_ObjectEntry& entry);

    unsigned char m_TargetedKnown = 0;
};

/// A mesh or gizmo of 3ds Max: its box corners with their tracks, keyed
/// with its placement at every frame.
class MaxBoxMesh : public GTriMesh, public MaxObject
{
public:
    MaxBoxMesh(int kind, const char* corner1Track, const char* corner2Track);
    ~MaxBoxMesh() override;

    GBox bounding_box() override;
    G3D_Object& scene_object() override { return *this; }
    const Vector3D& corner1() const { return m_BBCorner1; }
    const Vector3D& corner2() const { return m_BBCorner2; }

protected:
    /// The request's record for this object.
    virtual std::unique_ptr<mix::MIX_Object> request() const = 0;
    /// The record type an answer holds.
    virtual std::int32_t answer_type() const = 0;
    /// The frames from 3ds Max; false when it did not answer.
    bool update_box();
    /// Sends the object's placement to 3ds Max.
    virtual bool send(MrvMaxInterface& link) = 0;
    void write_corners(opstream& os);
    void read_corners(ipstream& is);

    using CornerTrack = OwnerBoundTrack<GVector3DAnimationTrack, MaxBoxMesh>;
    CornerTrack m_BBCorner1_track;
    CornerTrack m_BBCorner2_track;
    Vector3D m_BBCorner1;
    Vector3D m_BBCorner2;

private:
    /// The geometry of a static copy: faces naming a missing vertex are
    /// dropped.
    void take_geometry(const mix::MIX_Object& record);
    /// A move, rotation or scaling of an object of this class and 3ds Max
    /// name accepted in a view port goes to 3ds Max, or is undone when the
    /// link is down.
    static void Manipulated(GCallBackReason reason, void* info, void* data);
};

class MeshFromMAX : public MaxBoxMesh
{
public:
    enum AnimationType : std::int32_t
    {
        kBoundingBox = 0,
        kStaticMesh = 1,
    };

    MeshFromMAX();
    ~MeshFromMAX() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    bool Update() override;
    void draw(GRenderer& renderer, RendererType type) override;
    int gl_get_priority() override { return 30; }
    /// A 2 x 2 texture of the colour the object's selector item draws it
    /// in, bound, modulating what is lit.
    void gl_init_material(GRenderer& renderer) override;
    /// Every face as a triangle with its own normal, textured.
    void gl_draw(GRenderer& renderer) override;
    /// The texture's name; -1 before the first OpenGL drawing.
    int gl_texture() const { return m_TextureId; }
    std::int32_t animation_type() const { return m_AnimationType; }
    void set_animation_type(std::int32_t type) { m_AnimationType = type; }

    G_DECLARE_META()

private:
    std::unique_ptr<mix::MIX_Object> request() const override;
    std::int32_t answer_type() const override;
    bool send(MrvMaxInterface& link) override;

    std::int32_t m_AnimationType = kStaticMesh;
    int m_TextureId = -1;
    /// The context the texture belongs to.
    HGLRC m_TextureContext = nullptr;
};

class GizmoFromMAX : public MaxBoxMesh
{
public:
    GizmoFromMAX();
    ~GizmoFromMAX() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    bool Update() override;
    void draw(GRenderer& renderer, RendererType type) override;

    G_DECLARE_META()

private:
    std::unique_ptr<mix::MIX_Object> request() const override;
    std::int32_t answer_type() const override;
    bool send(MrvMaxInterface& link) override;
};

class ViewTargetFromMAX : public ViewTarget
{
public:
    ViewTargetFromMAX() = default;
    ViewTargetFromMAX(const Vector3D& position, Projector_Manager* manager)
        : ViewTarget(position, manager)
    {
    }
    ~ViewTargetFromMAX() override;

    G_DECLARE_META()
};

class CameraFromMAX : public Camera, public MaxObject
{
public:
    /// A camera with its target.
    CameraFromMAX();
    ~CameraFromMAX() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    bool Update() override;
    G3D_Object& scene_object() override { return *this; }
    ViewTarget* create_ViewTarget(const Vector3D& position) override;

    bool targeted_known() const { return m_TargetedKnown != 0; }
    GVector3DAnimationTrack& max_up_track() { return m_MaxUp_track; }

    G_DECLARE_META()

private:
    bool apply(const mix::MIX_ObjectEntry& entry);

    using UpTrack = OwnerBoundTrack<GVector3DAnimationTrack, CameraFromMAX>;
    UpTrack m_MaxUp_track;
    unsigned char m_TargetedKnown = 0;
    Vector3D m_MaxUp;
};
} // namespace MRV_MAX
