// Scene objects described for hosts: a description per linkable object,
// sampled frame by frame, in a tree that follows the scene's linkable
// ancestry.
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"

#include "gui/NamesMapper.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <iterator>

using namespace linkobject;

namespace
{
// Builds link descriptions from live scene objects. describe_tree walks a subtree, picks a
// describe method by the object's class and hangs each result under its nearest linkable ancestor;
// an object that is not linkable adds no node but still passes its children on. Each describe
// method moves the scene through the node's frame span with GoToFrame and hands the values read at
// each stop to Sample. Sampling therefore changes the scene's current frame, and describe_tree
// opens a FrameKeeper around every description it makes.
constexpr double kSpotHeight = 0.01;
constexpr double kHither = 0.001;
constexpr double kYon = 1e30;
constexpr double kFarAttenuation = 1000.0;

// None marks an object that gets no node of its own in a tree; the other kinds each have a
// describe method.
enum class Kind
{
    None,
    Camera,
    Light,
    Mesh,
    Plain,
};

// Null gives None, so is_linkable and ObjectTypeOf can be called with null without a test of their
// own.
Kind KindOf(G3D_Object* object)
{
    if (!object)
        return Kind::None;
    if (dynamic_cast<Camera*>(object))
        return Kind::Camera;
    if (dynamic_cast<UniformLightSource3D*>(object))
        return Kind::Light;
    if (dynamic_cast<RenderableMesh*>(object))
        return Kind::Mesh;
    // An exact comparison, unlike the casts above, which also accept derived classes. A class with
    // its own metaclass that derives from none of the three is therefore not linkable.
    if (object->getMetaClass() == &G3D_Object::gMetaClass_)
        return Kind::Plain;
    return Kind::None;
}

/// The link's type of a light type; 0 for one the link does not know.
std::int32_t LightObjectType(const UniformLightSource3D& light)
{
    switch (light.getLightType())
    {
    case UniformLightSource3D::Point:
        return comm::kOmniLight;
    case UniformLightSource3D::Parallel:
        return comm::kParallelLight;
    case UniformLightSource3D::Spot:
        return comm::kSpotlight;
    // describe_light takes this answer as the sign to describe nothing and returns null.
    default:
        return comm::kUndefinedObject;
    }
}

// Gives names-only trees their type without sampling a frame. A light can be linkable and still
// come out undefined here, because KindOf does not look at the light's type.
std::int32_t ObjectTypeOf(G3D_Object* object)
{
    switch (KindOf(object))
    {
    case Kind::Camera:
        return comm::kCamera;
    case Kind::Light:
        // The cast cannot give null: KindOf made the same cast to choose this case.
        return LightObjectType(*dynamic_cast<UniformLightSource3D*>(object));
    case Kind::Mesh:
        return comm::kMesh;
    case Kind::Plain:
        return comm::kNullObject;
    default:
        return comm::kUndefinedObject;
    }
}

/// Stores a sampled value under its frame, keeping only changes: a key is
/// added or replaced when the value differs from the key before it.
void Sample(comm::SceneObjectDesc& d, const char* name, long frame, const comm::MultiValue& v)
{
    // With frames sampled in rising order into an empty map, the values 5, 5, 7 at frames 0, 1, 2
    // leave keys at 0 and 2 only.
    auto& values = d.Block().Param(name).Values();
    const auto f = std::int32_t(frame);
    auto at = values.find(f);
    if (at != values.end())
    {
        // The test against begin must come first, since the earliest key has no predecessor for
        // std::prev to reach.
        if (at == values.begin() || !(std::prev(at)->second == v))
            at->second = v;
        return;
    }
    // The frame has no key yet, so this is the first key after it and its predecessor holds the
    // value in force. At begin there is no predecessor, and the value is stored without a
    // comparison.
    auto after = values.lower_bound(f);
    if (after == values.begin() || !(std::prev(after)->second == v))
        values.emplace(f, v);
}

comm::MultiValue Double(double v)
{
    return comm::MultiValue::OfNumber(comm::MultiValue::Double, v);
}

// Clipping and attenuation distances go out with this tag; angles, ratios and intensities use
// Double.
comm::MultiValue Dimension(double v)
{
    return comm::MultiValue::OfNumber(comm::MultiValue::Dimension, v);
}

/// A description of the type with its standard parameters and name.
std::unique_ptr<comm::SceneObjectDesc> NewDescription(std::int32_t type, G3D_Object& object)
{
    auto d = std::make_unique<comm::SceneObjectDesc>(type, CommObject::link_name_of(object));
    // Must run before any Sample or SetParam, which fill in the parameters defined here.
    d->DefineObject();
    return d;
}

/// The projector's frame, relative to the parent when one is given and
/// the placement is not the world's.
Matrix3D PlacedProjector(Projector_Manager& p, G3D_Object* parent, bool world)
{
    ViewTarget* target = p.target();
    // A target object wins over the projector's own target point. Its world position is its origin
    // carried through its global matrix.
    const Vector3D aim = target ? target->make_global() * Vector3D(0, 0, 0) : p.get_target();
    const Matrix3D m = ProjectorMatrix(p.get_eye(), aim, p.get_up(), p.get_center());
    // Without a parent the matrix stays as built, even when world is false.
    return !world && parent ? parent->make_local() * m : m;
}

Vector3D TargetOf(Projector_Manager& p)
{
    return p.target() ? p.target()->get_target() : p.get_target();
}

/// A camera's or light's frame and, when it has one on the link, its
/// target in world coordinates.
void SampleProjector(comm::SceneObjectDesc& d, Projector_Manager& p, G3D_Object* parent, bool world,
                     bool withTarget, long f)
{
    Sample(d, "WCSMatrix", f,
           comm::MultiValue::OfMatrix(ToLink(PlacedProjector(p, parent, world))));
    // Cameras and aimed lights pass true; an omni light passes false and gets no target samples.
    if (withTarget)
        Sample(d, "Target", f, comm::MultiValue::OfVector(ToLink(TargetOf(p))));
}

/// A mesh's or plain object's placement: the world's or its local one.
comm::MultiValue Placement(G3D_Object& object, bool world)
{
    // The local matrix is stored with the object, so no parent is needed here, whereas
    // PlacedProjector has to compute one from eye and target.
    return comm::MultiValue::OfMatrix(ToLink(world ? object.make_global() : object.get_loc_matr()));
}

/// Keeps a light's projector height while it is described.
class HeightKeeper
{
public:
    explicit HeightKeeper(Projector_Manager& p) : m_p(p), m_height(p.get_height()) {}
    // Runs on every way out of describe_light, an exception included.
    ~HeightKeeper() { m_p.set_height(m_height); }
    // A copy would set the height a second time when it is destroyed.
    HeightKeeper(const HeightKeeper&) = delete;
    HeightKeeper& operator=(const HeightKeeper&) = delete;

private:
    Projector_Manager& m_p;
    float m_height;
};
} // namespace

bool CommObject::is_linkable(G3D_Object* object)
{
    return KindOf(object) != Kind::None;
}

std::string CommObject::link_name_of(G3D_Object& object)
{
    const char* label = object.get_label();
    // An empty label counts as none. Unlabelled objects of one class then share the class's user
    // name, so link names need not be unique.
    if (label && *label)
        return label;
    return LPCSTR(NamesMapper::user_name_for(object.getMetaClass()));
}

bool CommObject::is_host_object(G3D_Object* object)
{
    const char* label = object ? object->get_label() : nullptr;
    // Only the first character decides. An empty label is harmless, because index 0 then reads the
    // terminator.
    return label && label[0] == '[';
}

// With a null parentNode, node itself is filled; otherwise a new child of parentNode is filled and
// node only supplies the frame span. Example: A is linkable and holds a group G that is not, and G
// holds B. The call for G passes A's node on unchanged, so B becomes a child of A.
bool CommObject::describe_tree(comm::CSceneObjectNode& node, comm::CSceneObjectNode* parentNode,
                               G3D_Object* object, G3D_Object* parentObject, bool includeChildren,
                               bool namesOnly, bool world)
{
    if (!object)
        return false;
    // Read before anything is filled, because filled may soon point to a new child that has no
    // span yet.
    const long first = node.firstFrame;
    const long last = node.lastFrame;
    comm::CSceneObjectNode* filled = &node;
    if (is_linkable(object))
    {
        std::unique_ptr<comm::SceneObjectDesc> d;
        {
            // Its scope ends before the children are visited, so keepers of parent and child do
            // not nest.
            FrameKeeper keeper;
            // No frame is visited and DefineObject is not called, so the description carries just
            // a type and, below, a name.
            if (namesOnly)
                d = std::make_unique<comm::SceneObjectDesc>(ObjectTypeOf(object));
            else if (auto* camera = dynamic_cast<Camera*>(object))
                d = describe_camera(*camera, parentObject, world, first, last);
            else if (auto* light = dynamic_cast<UniformLightSource3D*>(object))
                d = describe_light(*light, parentObject, world, first, last);
            else if (auto* mesh = dynamic_cast<RenderableMesh*>(object))
                d = describe_mesh(*mesh, parentObject, world, first, last);
            else
                d = describe_null_object(*object, parentObject, world, first, last);
            // Reached for a light of unknown type. It still gets a node, so that its children have
            // something to hang from.
            if (!d)
                d = std::make_unique<comm::SceneObjectDesc>(comm::kUndefinedObject);
        }
        // Needed for the bare descriptions made above, which were constructed without a name.
        d->SetName(link_name_of(*object));
        if (parentNode)
        {
            parentNode->children.emplace_back();
            // The pointer is used only within this call, and the next sibling is appended after it
            // returns, so growth of the container cannot invalidate it in use.
            filled = &parentNode->children.back();
        }
        filled->desc = std::move(*d);
        // From here on the children see this object as their parent on both sides: the node they
        // hang under and the object their matrices are relative to.
        parentNode = filled;
        parentObject = object;
    }
    if (includeChildren)
    {
        // The recursive calls read the span from the node they are given, and a newly added child
        // has not received it yet.
        filled->firstFrame = std::int32_t(first);
        filled->lastFrame = std::int32_t(last);
        // The world flag is not handed down: descendants are placed relative to their parent.
        for (long i = 0; i < object->getCount(); ++i)
            describe_tree(*filled, parentNode, object->at(i), parentObject, true, namesOnly, false);
    }
    // True says that there was an object, not that it was linkable.
    return true;
}

std::unique_ptr<comm::SceneObjectDesc>
CommObject::describe_camera(Camera& camera, G3D_Object* parent, bool world, long first, long last)
{
    auto d = NewDescription(comm::kCamera, camera);
    // The span includes its last frame. When last lies before first nothing is sampled and the
    // parameters stay as DefineObject left them.
    for (long f = first; f <= last; ++f)
    {
        GoToFrame(f);
        // The link uses the reciprocal of the application's ratio: 0.75 here goes out as 1.333.
        Sample(*d, "AspectRatio", f, Double(1.0 / camera.get_aspect_ratio()));
        Sample(*d, "FOV", f, Double(camera.get_raster_angle()));
        SampleProjector(*d, camera, parent, world, true, f);
    }
    d->SetParam("Ortho", comm::MultiValue::OfBool(false));
    d->SetParam("Hither", Dimension(kHither));
    d->SetParam("Yon", Dimension(kYon));
    return d;
}

std::unique_ptr<comm::SceneObjectDesc> CommObject::describe_light(UniformLightSource3D& light,
                                                                  G3D_Object* parent, bool world,
                                                                  long first, long last)
{
    const std::int32_t type = LightObjectType(light);
    if (type == comm::kUndefinedObject)
        return nullptr;
    // Described with the height the link gives spotlights; answering a
    // host leaves the light as it was.
    HeightKeeper height(light);
    // The keeper has already read the old height; in the other order it would restore the link's
    // value instead.
    if (type == comm::kSpotlight)
        light.set_height(float(kSpotHeight));
    auto d = NewDescription(type, light);
    for (long f = first; f <= last; ++f)
    {
        GoToFrame(f);
        Sample(*d, "Intensity", f, Double(light.getIntensity()));
        Sample(*d, "Contrast", f, Double(1.0));
        if (type == comm::kSpotlight)
        {
            Sample(*d, "Falloff", f, Double(light.getFalloff()));
            Sample(*d, "Hotspot", f, Double(light.getHotspot()));
        }
        Sample(*d, "RGBColor", f, comm::MultiValue::OfVector(ColourToLink(light.getLightColor())));
        SampleProjector(*d, light, parent, world, type != comm::kOmniLight, f);
    }
    for (const char* name : {"CastShadows", "AffectDiffuse", "AffectSpecular"})
        d->SetParam(name, comm::MultiValue::OfBool(true));
    // Near start and end are both 0 and far start and end both 1000, so each range has no width. A
    // parallel light gets none of the four.
    if (type != comm::kParallelLight)
    {
        d->SetParam("NearAttenStart", Dimension(0.0));
        d->SetParam("NearAttenEnd", Dimension(0.0));
        d->SetParam("FarAttenStart", Dimension(kFarAttenuation));
        d->SetParam("FarAttenEnd", Dimension(kFarAttenuation));
    }
    return d;
}

std::unique_ptr<comm::SceneObjectDesc> CommObject::describe_mesh(RenderableMesh& mesh,
                                                                 G3D_Object* parent, bool world,
                                                                 long first, long last)
{
    auto d = NewDescription(comm::kMesh, mesh);
    std::vector<comm::uniPoint3D> vertices, normals;
    std::vector<comm::uniTriangle> faces;
    // The geometry is read once, at whatever frame the scene then shows; the frame loop below
    // samples the placement alone.
    for (long i = 0; i < mesh.get_vertices_count(); ++i)
        vertices.push_back(ToLink(mesh.get_vertex(i)));
    for (long i = 0; i < mesh.get_faces_count(); ++i)
    {
        long corners[3] = {0, 0, 0};
        mesh.get_face(i, corners, 3);
        comm::uniTriangle face;
        // The face normal is the normalized sum of the corners' normals, not a cross product of
        // edges. Normals (0,0,1), (0,0,1) and (0,1,0) sum to (0,1,2) and give about (0, 0.447,
        // 0.894).
        Vector3D sum(0, 0, 0);
        for (int k = 0; k < 3; ++k)
        {
            face[k] = int(corners[k]);
            sum = sum + mesh.get_normal(corners[k]);
        }
        faces.push_back(face);
        // Pushed in step with the face, so one index names the same triangle in both arrays.
        normals.push_back(ToLink(sum.normalized()));
    }
    d->SetParam("VertexArray", comm::MultiValue::OfPoints(std::move(vertices)));
    d->SetParam("FaceArray", comm::MultiValue::OfTriangles(std::move(faces)));
    d->SetParam("FaceNormalArray", comm::MultiValue::OfPoints(std::move(normals)));
    for (long f = first; f <= last; ++f)
    {
        GoToFrame(f);
        Sample(*d, "WCSMatrix", f, Placement(mesh, world));
    }
    return d;
}

std::unique_ptr<comm::SceneObjectDesc>
CommObject::describe_null_object(G3D_Object& object, G3D_Object*, bool world, long first, long last)
{
    // The parent goes unused, since Placement works from the object alone.
    auto d = NewDescription(comm::kNullObject, object);
    for (long f = first; f <= last; ++f)
    {
        GoToFrame(f);
        Sample(*d, "WCSMatrix", f, Placement(object, world));
    }
    return d;
}
