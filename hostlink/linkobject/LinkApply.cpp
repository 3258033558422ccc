// Descriptions from hosts made into scene objects: cameras with their
// targets, lights, meshes and plain objects, keyed at every frame of the
// application's range. A description is read whole before anything of the
// scene changes, so one that cannot be read changes nothing.
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"

#include "animation/MovieController.h"
#include "app/external/ImportReport.h"
#include "app/viewports/CreationCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/comm/SceneException.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace linkobject;

namespace
{
// Given to a camera when it is created, and to omni lights and spotlights on creation and update
// alike; parallel lights keep their own height.
constexpr double kLinkHeight = 0.01;
/// The update mask of the link's insertions.
constexpr unsigned long kInsertMask = 0x303D;
/// Message-box flags of a question with Yes and No, caption "Warning".
constexpr unsigned long kQuestionFlags = 0x300;
constexpr int kShadowGeneration = 2;
constexpr const char* kTargetSuffix = ".Target";
/// The most frames a host's objects are keyed at, the first of the
/// application's range: what the GUI thread builds well within the
/// server's deadline.
constexpr long kLongestKeyedRange = 10000;
/// The frames keyed between two looks at the server's deadline.
constexpr std::size_t kFramesAStep = 1024;
/// The views a camera takes from a host: above nothing, below a half turn.
constexpr double kNarrowestView = 1e-6, kWidestView = M_PI - 1e-6;
constexpr const char* kFrameRangeQuestion =
    "Frame ranges of communicating applications are different!\nDo you want to adjust "
    "Morvane's range to make it equal\nto the range of the other application (%d - %d)?";

const comm::MultiValue& At(const comm::SceneObjectDesc& d, const char* name, long f)
{
    return d.Block().Param(name).ValueForFrame(std::int32_t(f));
}
double DoubleAt(const comm::SceneObjectDesc& d, const char* name, long f)
{
    return At(d, name, f).AsDouble();
}
Vector3D VectorAt(const comm::SceneObjectDesc& d, const char* name, long f)
{
    return FromLink(*At(d, name, f).AsVector3DPtr());
}
/// A placement that places nothing (not finite, flat or vanishing) is the
/// identity, told in the link's report.
Matrix3D MatrixAt(const comm::SceneObjectDesc& d, const char* name, long f)
{
    return ImportReport::Current().placement(FromLink(*At(d, name, f).AsMatrix3DPtr()), Matrix3D(),
                                             "the identity", "\"" + d.Name() + "\"");
}

// Stores the value the object holds at this moment as the key for frame f, so the matching setter
// has to run first; keyed too early, frame f would get the value of the frame before.
void Key(GAnimationTrack& track, long f)
{
    track.set_key_from_object(f);
}

/// Between steps: an answer the host no longer waits for is given up.
void CheckStillWanted(std::size_t frame)
{
    // Frames count from 0, so the question is asked at 0, 1024, 2048 and so on, ten times for a
    // full 10000 frames. Throwing leaves the apply loop and the whole recursion at once, up to the
    // catch in answer_set_object.
    if (frame % kFramesAStep == 0 && !CCommMRV::AnswerStillWanted())
        throw comm::ESceneException("the host stopped waiting for the answer");
}

void KeyPlacement(G3D_Object& object, long f)
{
    Key(object.get_position_track(), f);
    Key(object.get_rot_scale_track(), f);
}

/// What a projector (camera or light) takes at one frame.
struct ProjectorFrame
{
    // Values that were not read keep the defaults below: a camera's colour and intensity, an omni
    // light's target, the falloff and hotspot of lights other than spotlights. The apply functions
    // must not write those to the object.
    Matrix3D matrix;
    Vector3D target;
    double aspect = 1, fov = 0, intensity = 1, falloff = 0, hotspot = 0;
    RGB_Color colour;
};

// Entry i stands for frame range.first + i. ApplyCamera rebuilds the frame number from that index,
// so no frame may be skipped here.
std::vector<ProjectorFrame> ReadCamera(const comm::SceneObjectDesc& d, const FrameRange& range)
{
    std::vector<ProjectorFrame> frames;
    for (long f = range.first; f <= range.last; ++f)
    {
        ProjectorFrame p;
        const double ratio = DoubleAt(d, "AspectRatio", f);
        // The negated comparison catches NaN as well as zero and negative values. Zero and
        // infinity have no usable reciprocal, which is what the camera takes.
        if (!(ratio > 0) || !std::isfinite(ratio))
            throw comm::ESceneException("AspectRatio out of range");
        // The scene's ratio is the reciprocal of the link's: 1.6 on the link becomes 0.625.
        p.aspect = 1.0 / ratio;
        p.fov = ImportReport::Current().within(DoubleAt(d, "FOV", f), kNarrowestView, kWidestView,
                                               M_PI / 4, "\"" + d.Name() + "\"");
        p.target = VectorAt(d, "Target", f);
        p.matrix = MatrixAt(d, "WCSMatrix", f);
        frames.push_back(p);
    }
    return frames;
}

std::vector<ProjectorFrame> ReadLight(const comm::SceneObjectDesc& d, const FrameRange& range)
{
    const std::int32_t type = d.Type();
    std::vector<ProjectorFrame> frames;
    for (long f = range.first; f <= range.last; ++f)
    {
        ProjectorFrame p;
        p.colour = ColourFromLink(*At(d, "RGBColor", f).AsVector3DPtr());
        p.intensity = DoubleAt(d, "Intensity", f);
        if (type != comm::kOmniLight)
            p.target = VectorAt(d, "Target", f);
        p.matrix = MatrixAt(d, "WCSMatrix", f);
        if (type == comm::kSpotlight)
        {
            p.falloff = DoubleAt(d, "Falloff", f);
            p.hotspot = DoubleAt(d, "Hotspot", f);
        }
        frames.push_back(p);
    }
    return frames;
}

std::vector<Matrix3D> ReadPlacements(const comm::SceneObjectDesc& d, const FrameRange& range)
{
    std::vector<Matrix3D> frames;
    for (long f = range.first; f <= range.last; ++f)
        frames.push_back(MatrixAt(d, "WCSMatrix", f));
    return frames;
}

/// A mesh's geometry: faces naming a vertex beyond the vertices are left
/// out with their normals.
struct Geometry
{
    // Either normals is empty or it holds one entry per kept face, in the order of faces;
    // SetGeometry numbers the normals by face on the strength of this.
    std::vector<Vector3D> vertices, normals;
    std::vector<comm::uniTriangle> faces;
};

// Takes the arrays at frame 0 alone, so a mesh keeps one shape over the range while its placement
// is keyed per frame.
Geometry ReadGeometry(const comm::SceneObjectDesc& d)
{
    const auto& vertices = *At(d, "VertexArray", 0).AsP3ArrayPtr();
    const auto& faces = *At(d, "FaceArray", 0).AsI3ArrayPtr();
    const auto& normals = *At(d, "FaceNormalArray", 0).AsP3ArrayPtr();
    // Normals may be missing altogether, but a partial list is refused, because the loop below
    // pairs normals[i] with faces[i]. The lists are compared as sent, before any face is dropped.
    if (!normals.empty() && normals.size() != faces.size())
        throw comm::ESceneException("FaceNormalArray: not one normal per face");
    Geometry g;
    for (const comm::uniPoint3D& v : vertices)
        g.vertices.push_back(FromLink(v));
    const long count = long(vertices.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        const comm::uniTriangle& t = faces[i];
        // Indices count from 0: with 4 vertices the face 1, 2, 3 stays and 2, 3, 4 is dropped.
        // Without vertices no face is left.
        if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= count || t[1] >= count || t[2] >= count)
            continue;
        g.faces.push_back(t);
        // The normal is reversed, and added in the same pass as its face, so that the two lists
        // stay parallel when faces are dropped.
        if (!normals.empty())
            g.normals.push_back(FromLink(normals[i]) * -1.0);
    }
    return g;
}

void SetGeometry(Emulated3DSMesh& mesh, const Geometry& g)
{
    mesh.set_vertex_count(long(g.vertices.size()));
    for (std::size_t i = 0; i < g.vertices.size(); ++i)
        mesh.ivector(long(i)) = g.vertices[i];
    mesh.set_face_count(long(g.faces.size()));
    for (std::size_t i = 0; i < g.faces.size(); ++i)
        for (short k = 0; k < 3; ++k)
            mesh.vertex(long(i), k, g.faces[i][k]);
    if (g.normals.empty())
        return;
    // One normal serves all three corners of its face: face 5 has normal 5 at each corner. Lengths
    // from the host are brought to 1.
    mesh.set_normals_count(long(g.normals.size()));
    for (std::size_t i = 0; i < g.normals.size(); ++i)
    {
        mesh.set_vnormal(long(i), g.normals[i].normalized());
        for (short k = 0; k < 3; ++k)
            mesh.set_inormal(long(i), k, long(i));
    }
}

/// The existing object as the class the description makes; refused when
/// it is of another kind.
template <class Wanted> Wanted* Existing(G3D_Object* object)
{
    // The cast also accepts classes derived from Wanted, and a null object fails it. Callers run
    // this before the first setter, so a refusal leaves the object as it was.
    auto* wanted = dynamic_cast<Wanted*>(object);
    if (!wanted)
        throw comm::ESceneException("The object is of another kind than its description");
    return wanted;
}

void LabelTarget(Projector_Manager& p, const std::string& name)
{
    if (ViewTarget* target = p.target())
        target->set_label((name + kTargetSuffix).c_str());
}

void ApplyCamera(Camera& camera, const std::vector<ProjectorFrame>& frames, long first)
{
    // Each pass puts the camera into the state of one frame and then keys its tracks from it; a
    // setter moved below its key would take effect one frame late.
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        CheckStillWanted(i);
        const ProjectorFrame& p = frames[i];
        const long f = first + long(i);
        camera.set_aspect_ratio(float(p.aspect));
        camera.SetFOV(float(p.fov));
        if (ViewTarget* target = camera.target())
            target->set_pos(p.target);
        camera.set_loc_matr(p.matrix);
        // No roll is read from the description; it is worked out from the axes of the matrix.
        camera.SetRoll(float(RollOf(p.matrix)));
        Key(camera.raster_angle_track(), f);
        Key(camera.careen_track(), f);
        if (ViewTarget* target = camera.target())
            Key(target->get_position_track(), f);
        Key(camera.center_track(), f);
        Key(camera.get_position_track(), f);
    }
}

void ApplyLight(UniformLightSource3D& light, std::int32_t type,
                const std::vector<ProjectorFrame>& frames, long first)
{
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        CheckStillWanted(i);
        const ProjectorFrame& p = frames[i];
        const long f = first + long(i);
        light.setLightColor(p.colour);
        Key(light.color_track(), f);
        light.setIntensity(p.intensity);
        Key(light.intensity_track(), f);
        ViewTarget* target = light.target();
        // An omni light's p.target was not read and is still the default, so writing it would move
        // the target to a place the host never named.
        if (type != comm::kOmniLight && target)
        {
            target->set_pos(p.target);
            Key(target->get_position_track(), f);
        }
        light.set_loc_matr(p.matrix);
        Key(light.get_position_track(), f);
        // For other types falloff and hotspot are the unread zeros of ProjectorFrame, and keying
        // them would overwrite the light's own values.
        if (type == comm::kSpotlight)
        {
            light.set_careen(float(RollOf(p.matrix)));
            light.setFalloff(p.falloff);
            light.setHotspot(p.hotspot);
            Key(light.raster_angle_track(), f);
            Key(light.careen_track(), f);
            Key(light.falloff_track(), f);
            Key(light.hotspot_track(), f);
        }
        Key(light.center_track(), f);
    }
}

UniformLightSource3D::LightType LightTypeOf(std::int32_t type)
{
    if (type == comm::kSpotlight)
        return UniformLightSource3D::Spot;
    if (type == comm::kParallelLight)
        return UniformLightSource3D::Parallel;
    return UniformLightSource3D::Point;
}

UniformLightSource3D* NewLight(std::int32_t type, const std::string& name)
{
    auto* light = new UniformLightSource3D(LightTypeOf(type), Vector3D(1, 1, 1), Vector3D(0, 0, 0),
                                           RGB_Color(255, 255, 255), 1.0);
    for (long i = 0; i < light->get_shadows().getCount(); ++i)
        if (ShadowMaskCommon* mask = light->shadowMap(int(i)))
        {
            mask->use_shadow(1);
            mask->setGenerateMap(kShadowGeneration);
        }
    light->set_label(name.c_str());
    if (ShadowMaskCommon* first = light->shadowMap(0))
        first->build_map_name(name.c_str(), 1);
    return light;
}

void ApplyPlacements(G3D_Object& object, const std::vector<Matrix3D>& frames, long first)
{
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        CheckStillWanted(i);
        object.set_loc_matr(frames[i]);
        // The box depends on the vertices as well as the matrix, so SetGeometry must have run
        // before this, as it has in create_or_update_object.
        if (auto* mesh = dynamic_cast<Emulated3DSMesh*>(&object))
            mesh->calculate_bounding_box();
        KeyPlacement(object, first + long(i));
    }
}
} // namespace

// Settles the frame range with the user, walks the tree while new objects gather in one command,
// then runs that command. Whether the host still waits is asked after the question, during keying
// and before the insertion. The result is the top node's, or false after an exception, even when
// objects of earlier nodes are inserted.
bool CommObject::answer_set_object(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                                   bool create)
{
    if (node.firstFrame > node.lastFrame)
    {
        Tell("Set Object refused: the host's frame range is empty");
        return false;
    }
    const FrameRange range = ApplicationRange();
    // Both ends count, so 0 to 99 is 100 frames. 0 to 10000 is 10001, over the limit, and is
    // reported without a question unless the application already has that very range.
    const long hostFrames = long(node.lastFrame) - long(node.firstFrame) + 1;
    if ((node.firstFrame != range.first || node.lastFrame != range.last) &&
        hostFrames > kLongestKeyedRange)
        Tell("The host's frame range is longer than " + std::to_string(kLongestKeyedRange) +
             " frames: the application keeps its own");
    else if (node.firstFrame != range.first || node.lastFrame != range.last)
    {
        char question[256];
        std::snprintf(question, sizeof question, kFrameRangeQuestion, int(node.firstFrame),
                      int(node.lastFrame));
        MovieController* controller = MovieController::Get();
        const int answer = MsgBox::message_box(question, kQuestionFlags);
        // The host may have stopped waiting while the user thought.
        if (!CCommMRV::AnswerStillWanted())
        {
            Tell("Set Object refused: the host stopped waiting for the answer");
            return false;
        }
        // Any other answer goes on with the application's own range. create_or_update_object asks
        // for the range afresh for each node, so a change made here reaches the keying.
        if (answer == IDYES && controller)
            controller->setFrameRange(node.firstFrame, node.lastFrame, false);
    }
    // While m_insertions is set, insert_created_objects adds to this command instead of running
    // one of its own, so the whole tree goes in as one step. Updates of existing objects are made
    // directly and are not part of it.
    auto* insertions = new GeneralCommand;
    insertions->set_mask(kInsertMask);
    m_insertions = insertions;
    m_newMeshes.clear();
    bool result = false;
    // What the host sends is checked as a file's import is, and told in one
    // line of the link.
    ImportReport report(node.desc.Name());
    try
    {
        result = apply_node_tree(names, node, nullptr, create);
    }
    catch (const std::exception& e)
    {
        Tell(std::string("Set Object refused: ") + e.what());
        result = false;
    }
    if (!report.empty())
        Tell(report.text());
    // Cleared before the command is run or deleted, so that a later insertion cannot add to it.
    m_insertions = nullptr;
    // An answer the host no longer waits for makes nothing.
    if (!CCommMRV::AnswerStillWanted())
    {
        Tell("Set Object refused: the host stopped waiting for the answer");
        delete insertions;
        m_newMeshes.clear();
        return false;
    }
    // What earlier nodes made stays, as one step.
    if (insertions->getCount() > 0 && insertions->Do())
        for (G3D_Object* mesh : m_newMeshes)
            AreaEditBehaviour::convert_into_areaeditable(dynamic_cast<RenderableObject*>(mesh));
    else if (insertions->getCount() == 0)
        delete insertions;
    m_newMeshes.clear();
    return result;
}

// The node comes before its children so that they have an object to go under. Their results are
// dropped, and a false answer does not hold them back: creating a group that exists already is
// refused, yet its children are still tried under it. An exception ends the whole walk.
bool CommObject::apply_node_tree(const comm::CNameList& names, const comm::CSceneObjectNode& node,
                                 G3D_Object* parent, bool create)
{
    const bool result = create_or_update_object(node, find_by_path(names), parent, create);
    if (m_applied)
        ImportReport::Current().check(*m_applied);
    // Kept in a local because the nested calls overwrite m_applied. When this node gave no object,
    // one found by its name takes the children; failing that they go under the scene itself.
    G3D_Object* object = m_applied ? m_applied : find_by_link_name(node.desc.Name());
    for (const comm::CSceneObjectNode& child : node.children)
    {
        comm::CNameList path = names;
        path.names.push_back(child.desc.Name());
        apply_node_tree(path, child, object, create);
    }
    return result;
}

// For the types it knows, reads the description first, then makes or finds the object, keys it,
// and inserts a new one last. A throw while reading therefore leaves neither a half-made object
// nor a changed scene.
bool CommObject::create_or_update_object(const comm::CSceneObjectNode& node, G3D_Object* existing,
                                         G3D_Object* parent, bool create)
{
    // Set again once an object was made or updated; while it is null, apply_node_tree has nothing
    // to check and looks elsewhere for the children's parent.
    m_applied = nullptr;
    // Puts the current frame back on every way out, exceptions included.
    FrameKeeper keeper;
    FrameRange range = ApplicationRange();
    // Keys go to the first frames of a longer range, and the line says so
    // (once, for the top object).
    const long beyond = range.last - range.first + 1 - kLongestKeyedRange;
    // For a range of 0 to 10499 beyond is 500; for 0 to 99 it is -9900 and nothing is told.
    if (beyond > 0 && !parent)
        ImportReport::Current().counted(
            beyond,
            "frame of the application's range past its first " +
                std::to_string(kLongestKeyedRange) + " was left without keys",
            "frames of the application's range past its first " +
                std::to_string(kLongestKeyedRange) + " were left without keys");
    // The end is counted from the range's own start: 100 to 20000 is cut to 100 to 10099, while 0
    // to 99 stays.
    range.last = std::min(range.last, range.first + kLongestKeyedRange - 1);
    if (existing && create)
    {
        Tell("Object already exists");
        return false;
    }
    // Past this test existing is set exactly when create is false, which the cases below rely on.
    if (!existing && !create)
    {
        Tell("Object not exist, cann't update");
        return false;
    }
    const comm::SceneObjectDesc& d = node.desc;
    const std::string& name = d.Name();
    switch (d.Type())
    {
    case comm::kCamera:
    {
        const auto frames = ReadCamera(d, range);
        Camera* camera = create ? new Camera : Existing<Camera>(existing);
        camera->set_label(name.c_str());
        if (create)
        {
            camera->set_height(float(kLinkHeight));
            LabelTarget(*camera, name);
        }
        ApplyCamera(*camera, frames, range.first);
        if (create)
            insert_created_objects(camera, parent, camera->target());
        m_applied = camera;
        return true;
    }
    case comm::kOmniLight:
    case comm::kSpotlight:
    case comm::kParallelLight:
    {
        const auto frames = ReadLight(d, range);
        UniformLightSource3D* light =
            create ? NewLight(d.Type(), name) : Existing<UniformLightSource3D>(existing);
        light->set_label(name.c_str());
        if (d.Type() != comm::kParallelLight)
            light->set_height(float(kLinkHeight));
        LabelTarget(*light, name);
        ApplyLight(*light, d.Type(), frames, range.first);
        if (create)
            insert_created_objects(light, parent,
                                   d.Type() == comm::kOmniLight ? nullptr : light->target());
        m_applied = light;
        return true;
    }
    case comm::kMesh:
    {
        const Geometry geometry = ReadGeometry(d);
        const auto frames = ReadPlacements(d, range);
        Emulated3DSMesh* mesh = create ? new Emulated3DSMesh : Existing<Emulated3DSMesh>(existing);
        mesh->set_label(name.c_str());
        SetGeometry(*mesh, geometry);
        ApplyPlacements(*mesh, frames, range.first);
        if (create)
        {
            insert_created_objects(mesh, parent, nullptr);
            // Noted for answer_set_object, which converts the meshes once its command has run.
            m_newMeshes.push_back(mesh);
        }
        m_applied = mesh;
        return true;
    }
    case comm::kBoundingBox:
    case comm::kNullObject:
    {
        const auto frames = ReadPlacements(d, range);
        // The class is compared exactly, because cameras, lights and meshes are G3D_Objects too
        // and a cast would let them through.
        if (!create && existing->getMetaClass() != &G3D_Object::gMetaClass_)
            throw comm::ESceneException("The object is of another kind than its description");
        G3D_Object* object = create ? new G3D_Object : existing;
        object->set_label(name.c_str());
        ApplyPlacements(*object, frames, range.first);
        if (create)
            insert_created_objects(object, parent, nullptr);
        m_applied = object;
        return true;
    }
    // A type not listed is answered with true although nothing is made; its children are still
    // walked.
    default:
        return true;
    }
}

// Under answer_set_object the insertions are queued in its command and take effect later. With no
// such command a group is made and run at once, and a mesh is converted here, after it has been
// inserted.
bool CommObject::insert_created_objects(G3D_Object* object, G3D_Object* parent, G3D_Object* target)
{
    G3D_Object* under = parent ? parent : static_cast<G3D_Object*>(G3D_Object::Scene());
    GeneralCommand* group = m_insertions;
    const bool own = !group;
    if (own)
    {
        group = new GeneralCommand;
        group->set_mask(kInsertMask);
    }
    for (G3D_Object* o : {object, target})
        if (o)
        {
            auto* insert = new CreateObjectCommand;
            insert->set_object(o);
            insert->set_parent_object(under);
            insert->EnablePostInsert(false);
            group->insert(insert);
        }
    if (own)
    {
        group->Do();
        if (auto* mesh = dynamic_cast<RenderableObject*>(object);
            mesh && dynamic_cast<Emulated3DSMesh*>(object))
            AreaEditBehaviour::convert_into_areaeditable(mesh);
    }
    return true;
}
