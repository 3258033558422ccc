// The link part, lights, meshes and gizmos mirrored from 3ds Max.
#include "hostlink/maxlink/MaxObjects.h"

#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/mix/MixObjects.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>

const ::type_info MaxObject::gTypeInfo_("MaxObject");

MRV_MAX_IMPLEMENT_META(MRV_MAX::UniformLightFromMAX, UniformLightSource3D,
                       &::GDefaultBuilder<MRV_MAX::UniformLightFromMAX>)
MRV_MAX_IMPLEMENT_META(MRV_MAX::MeshFromMAX, GTriMesh, &::GDefaultBuilder<MRV_MAX::MeshFromMAX>)
MRV_MAX_IMPLEMENT_META(MRV_MAX::GizmoFromMAX, GTriMesh, &::GDefaultBuilder<MRV_MAX::GizmoFromMAX>)

// The older separate light classes load as the one light class.
namespace
{
// Three stored class names share one type info and destroyer. They differ in the builder, which
// fixes the light type before read() runs; read() needs that type to choose between the two oldest
// layouts.
const GMetaClass gOmniLightFromMAX(nullptr, MRV_MAX::UniformLightFromMAX::gTypeInfo_,
                                   "MRV_MAX::OmniLightFromMAX",
                                   &MRV_MAX::UniformLightFromMAX::BuildOmni,
                                   &GDefaultDestroyer<MRV_MAX::UniformLightFromMAX>,
                                   &UniformLightSource3D::gMetaClass_);
const GMetaClass gDirLightFromMAX(nullptr, MRV_MAX::UniformLightFromMAX::gTypeInfo_,
                                  "MRV_MAX::DirLightFromMAX",
                                  &MRV_MAX::UniformLightFromMAX::BuildDirectional,
                                  &GDefaultDestroyer<MRV_MAX::UniformLightFromMAX>,
                                  &UniformLightSource3D::gMetaClass_);
const GMetaClass gSpotLightFromMAX(nullptr, MRV_MAX::UniformLightFromMAX::gTypeInfo_,
                                   "MRV_MAX::SpotLightFromMAX",
                                   &MRV_MAX::UniformLightFromMAX::BuildSpot,
                                   &GDefaultDestroyer<MRV_MAX::UniformLightFromMAX>,
                                   &UniformLightSource3D::gMetaClass_);

constexpr const char* kLogMesh = "External modules/MIX/MrvMax/MaxMesh";
// Each number is the first byte of its block in the stream and selects the layout on reading. A
// changed layout needs a new number and a branch for the old one in the matching read function.
constexpr std::uint8_t kLinkVersion = 1;
constexpr std::uint8_t kLightVersion = 1;
constexpr std::uint8_t kMeshVersion = 2;
constexpr std::uint8_t kGizmoVersion = 2;
/// The side of a mirrored mesh's flat-colour texture.
constexpr int kTextureSide = 2;
/// The key of the selector item's colour for normal drawing.
constexpr int kNormalColour = 0;

std::uint8_t ColorByte(double value)
{
    // Clamping comes before the conversion, so values outside 0 to 1 cannot wrap round. Adding 0.5
    // rounds to the nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    return std::uint8_t(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5);
}

/// The local matrix of a record's axes and translation.
Matrix3D MatrixOf(const mix::MIX_Mesh& record)
{
    const Vector3D& X = record.m_Matrix[0];
    const Vector3D& Y = record.m_Matrix[1];
    const Vector3D& Z = record.m_Matrix[2];
    const Vector3D& T = record.m_Matrix[3];
    // The arguments run row by row, so the record's axes become the first three columns and its
    // translation the fourth.
    return Matrix3D(X.x, Y.x, Z.x, T.x, X.y, Y.y, Z.y, T.y, X.z, Y.z, Z.z, T.z, 0, 0, 0, 1);
}
} // namespace

// Measures the roll round the viewing direction in radians, zero when up points as near to world Z
// as it can. For direction (1,0,0) and up (0,0,1), across is (0,-1,0) and the angle is half pi;
// across * up is (-1,0,0), against the direction, so the sign flips and the sum is 0. With up
// (0,0,-1) the sign stays and the result is pi.
double MaxRoll(const Vector3D& direction, const Vector3D& up)
{
    const Vector3D across = direction * Vector3D(0, 0, 1);
    double angle = across ^ up;
    if (((across * up) & direction) < 0)
        angle = -angle;
    return angle + M_PI / 2;
}

// ---- the link part ------------------------------------------------------------------

MaxObject::~MaxObject()
{
    // Leaves the owner's collection before the object goes, so the owner keeps no pointer to a
    // destroyed part.
    if (MRV_MAX::MaxInterfaceObject* o = owner())
        o->remove_object(this);
}

MRV_MAX::MaxInterfaceObject* MaxObject::owner() const
{
    // m_Owner decides whether there is an owner, and m_OwnerObject only supplies the typed
    // pointer. Read the owner through this method, not from m_OwnerObject directly.
    return m_Owner.get() ? m_OwnerObject : nullptr;
}

void MaxObject::set_owner(MRV_MAX::MaxInterfaceObject* newOwner)
{
    MRV_MAX::MaxInterfaceObject* old = owner();
    if (old == newOwner)
        return;
    // The old owner lets go first and the new one is stored afterwards, so nothing the removal
    // does to the link can undo the new value. A change to null just clears the pointers and does
    // not call the old owner.
    if (old && newOwner)
        old->remove_object(this);
    store_owner(newOwner);
}

void MaxObject::release_owner(MRV_MAX::MaxInterfaceObject* o)
{
    // Ignores a call from an owner that has already been replaced, so it cannot clear its
    // successor.
    if (o && o == owner())
        store_owner(nullptr);
}

void MaxObject::store_owner(MRV_MAX::MaxInterfaceObject* o)
{
    // Both pointers must change together, because owner() tests one and returns the other.
    m_OwnerObject = o;
    m_Owner = static_cast<const GObject*>(o);
}

void MaxObject::set_max_name(const std::string& name)
{
    // The bare name is kept because it goes into requests and is compared with the names in
    // answers; the prefix belongs to the label alone.
    m_MaxName = name;
    scene_object().set_label((kLabelPrefix + name).c_str());
}

void MaxObject::write_link(opstream& os)
{
    // The field order is a contract with read_link(): version, kind, id, owner, name.
    os.writeByte(kLinkVersion);
    os.writeWord(std::uint16_t(m_Kind));
    os.writeDWord(std::uint32_t(m_MaxId));
    os.writeStreamablePointer(owner(), false);
    os << m_MaxName.c_str();
}

bool MaxObject::read_link(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    m_Kind = std::int16_t(is.readWord());
    m_MaxId = std::int32_t(is.readDWord());
    store_owner(is.readPointer<MRV_MAX::MaxInterfaceObject>());
    // Version 0 ends after the owner and has no name. Without a name the object cannot be asked
    // for in 3ds Max, so false makes the callers forget() it.
    if (version == 0)
        return false;
    GString name;
    is.readString(name);
    m_MaxName = name.c_str();
    return true;
}

bool MaxObject::ApplyFromLast(const mix::MIX_ObjectList& answer,
                              const std::function<bool(const mix::MIX_ObjectEntry&)>& apply)
{
    // Walking backwards leaves the object in the state of the first entry. The walk ends at the
    // first empty or refused entry, and what was applied before it stays: with entries 0, 1, 2 and
    // 1 refused, only 2 has taken effect. An empty list gives true.
    for (auto e = answer.m_ObjPtrArr.rbegin(); e != answer.m_ObjPtrArr.rend(); ++e)
        if (!*e || !apply(**e))
            return false;
    return true;
}

void MaxObject::ToCurrentFrame(G3D_Object& object, ViewTarget* target)
{
    const MovieController* c = MovieController::Get();
    if (!c)
        return;
    // The target moves first, so it already stands at the frame when the object that looks at it
    // is evaluated. Without a controller the object keeps the state applied last.
    if (target)
        MovieController::GuardedGoToFrame(*target, c->getCurrentFrame(), c->getCurrentField());
    MovieController::GuardedGoToFrame(object, c->getCurrentFrame(), c->getCurrentField());
}

void MaxObject::forget()
{
    // Called by read() on the very object being filled, so it is condemned or hidden here and not
    // deleted on the spot.
    if (SuspendedDestruction::IsEnabled())
        scene_object().condemn();
    else
        scene_object().hide();
}

bool MaxObject::ask_animation(std::unique_ptr<mix::MIX_Object> request, mix::MIX_ObjectList& answer)
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link)
        return false;
    // Without a movie controller a single frame, 0, is requested. An empty movie is also raised to
    // one frame.
    long first = 0, count = 1;
    if (const MovieController* c = MovieController::Get())
    {
        first = c->getFirstFrame();
        count = std::max(1L, c->getFrameCount());
    }
    request->m_ObjectId = -1;
    request->m_FirstFrame = std::int32_t(first);
    // The last frame is inclusive: first 10 and count 5 ask for 10 to 14.
    request->m_LastFrame = std::int32_t(first + count - 1);
    // The request is handed over here and must be complete by now. A failure returns before the
    // streams are touched.
    if (!link->GetObjectAnim(mix::MIX_ObjectEntry(std::move(request), m_MaxName.c_str())))
        return false;
    if (mix::FileMapStream* data = link->DataStream())
        data->Seek(0, 0);
    mix::FileMapStream* frames = link->AnimStream();
    // The entries are extracted before KeepAnimStream(nullptr) gives the stream up; frames must
    // not be used after that call.
    const bool read = frames && answer.ExtractFrom(*frames);
    link->KeepAnimStream(nullptr);
    // More entries than requested frames are cut off, so the callers set no keys from the surplus.
    if (answer.m_ObjPtrArr.size() > std::size_t(count))
        answer.m_ObjPtrArr.resize(std::size_t(count));
    // A read that broke off still counts as success if it produced at least one entry.
    return read || !answer.m_ObjPtrArr.empty();
}

// ---- lights -------------------------------------------------------------------------

namespace MRV_MAX
{
UniformLightFromMAX::UniformLightFromMAX()
    : UniformLightSource3D(Point, Vector3D(0, 0, 0), Vector3D(0, 0, -1), RGB_Color(255, 255, 255),
                           1.0),
      MaxObject(kLight)
{
}

// Used by the builders of the older directional and spot classes. With targetedKnown set, the
// first record goes through set_targeted() and is not written straight into the member.
UniformLightFromMAX::UniformLightFromMAX(LightType type, bool targetedKnown)
    : UniformLightSource3D(type, false), MaxObject(kLight), m_TargetedKnown(targetedKnown ? 1 : 0)
{
}

UniformLightFromMAX::~UniformLightFromMAX() = default;

GRTTIObject* UniformLightFromMAX::BuildOmni()
{
    return static_cast<UniformLightSource3D*>(new UniformLightFromMAX());
}

GRTTIObject* UniformLightFromMAX::BuildDirectional()
{
    return static_cast<UniformLightSource3D*>(new UniformLightFromMAX(Parallel, true));
}

GRTTIObject* UniformLightFromMAX::BuildSpot()
{
    return static_cast<UniformLightSource3D*>(new UniformLightFromMAX(Spot, true));
}

void UniformLightFromMAX::write(opstream& os)
{
    os.writeByte(kLightVersion);
    UniformLightSource3D::write(os);
    write_link(os);
}

void UniformLightFromMAX::read(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    if (version == 0)
    {
        // The builder has already set the light type, which is the only clue to the layout here.
        // Directional and omni lights share the point layout.
        if (getLightType() == Spot)
            read_old_spot(is);
        else
            read_old_point(is);
        InitRunTime();
    }
    else
        UniformLightSource3D::read(is);
    m_TargetedKnown = 1;
    // The link block must be read after the light's own data, as write() puts it there.
    if (!read_link(is))
        forget();
}

// Takes over one frame's record and sets keys at that frame. A record with another name or of
// another kind is refused before the light is changed.
bool UniformLightFromMAX::apply(const mix::MIX_ObjectEntry& entry)
{
    if (!entry.m_Name || m_MaxName != entry.m_Name.get())
        return false;
    const auto* record = dynamic_cast<const mix::MIX_UniLight*>(entry.m_Object.get());
    if (!record)
        return false;
    // A type outside 0 to 2 is ignored and the light keeps the one it has.
    if (record->m_LightType >= 0 && record->m_LightType <= 2)
        setLightType(LightType(record->m_LightType));
    const bool targeted = record->m_Targeted != 0;
    // While the state is unknown there is nothing to switch from, so the member is written
    // directly; later records go through set_targeted().
    if (!m_TargetedKnown)
    {
        m_targeted = targeted;
        m_TargetedKnown = 1;
    }
    else
        set_targeted(targeted);
    // Must follow the targeting above, since get_targeted() selects the source: a targeted light
    // takes the record's roll, a free one has it computed from its direction and third axis.
    set_careen(float(get_targeted() ? double(record->m_Roll)
                                    : MaxRoll(record->m_Direction, record->m_Third)));
    set_center(record->m_Position);
    set_dir(record->m_Direction);
    setLightColor(RGB_Color(ColorByte(record->m_Color.x), ColorByte(record->m_Color.y),
                            ColorByte(record->m_Color.z)));
    setIntensity(double(record->m_Intensity));
    const long frame = record->m_FirstFrame;
    // Keys are taken from the object's present values, so the setters above have to come first.
    center_track().set_key_from_object(frame);
    if (ViewTarget* t = target())
        t->get_position_track().set_key_from_object(frame);
    color_track().set_key_from_object(frame);
    intensity_track().set_key_from_object(frame);
    get_position_track().set_key_from_object(frame);
    // The cone values have a meaning for spots only. The type was set at the top, so a light that
    // has just become a spot is included.
    if (getLightType() == Spot)
    {
        setFalloff(double(record->m_FallOff));
        setHotspot(double(record->m_HotSpot));
        falloff_track().set_key_from_object(frame);
        hotspot_track().set_key_from_object(frame);
    }
    return true;
}

bool UniformLightFromMAX::Update()
{
    mix::MIX_ObjectList answer;
    // Asked before the tracks are emptied, so a failed request leaves the old animation whole.
    if (!ask_animation(std::make_unique<mix::MIX_UniLight>(), answer))
        return false;
    get_position_track().free_all();
    if (ViewTarget* t = target())
        t->get_position_track().free_all();
    color_track().free_all();
    intensity_track().free_all();
    // The cone tracks are emptied for the other types too, so a light that is no longer a spot
    // keeps no old keys.
    falloff_track().free_all();
    hotspot_track().free_all();
    const bool all =
        ApplyFromLast(answer, [this](const mix::MIX_ObjectEntry& e) { return apply(e); });
    // Applying the entries leaves the light at the first one, so it is moved to the frame on show,
    // even after a refused entry.
    ToCurrentFrame(*this, target());
    return all;
}

// ---- meshes and gizmos --------------------------------------------------------------

MaxBoxMesh::MaxBoxMesh(int kind, const char* corner1Track, const char* corner2Track)
    : MaxObject(kind),
      m_BBCorner1_track(*this, corner1Track,
                        TrackAccessors<&MaxBoxMesh::m_BBCorner1, &MaxBoxMesh::m_BBCorner1>()),
      m_BBCorner2_track(*this, corner2Track,
                        TrackAccessors<&MaxBoxMesh::m_BBCorner2, &MaxBoxMesh::m_BBCorner2>())
{
    set_state(0x1001, true);
    // The object registers itself as the callback's data. The destructor has to unregister with
    // the same three arguments, or the manipulator would call back with a dangling pointer.
    Manipulator::RegisterCallback(Manipulator::Accepted, &Manipulated, this);
}

MaxBoxMesh::~MaxBoxMesh()
{
    Manipulator::UnRegisterCallback(Manipulator::Accepted, &Manipulated, this);
}

// Runs in each registered box mesh for an accepted manipulation of whatever object, so it first
// sorts out foreign ones. The match is by exact class and 3ds Max name, not by pointer.
void MaxBoxMesh::Manipulated(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<MaxBoxMesh*>(data);
    auto* manipulator = static_cast<Manipulator*>(info);
    G3D_Object* object = manipulator ? manipulator->get_object() : nullptr;
    if (!object || object->getMetaClass() != self->getMetaClass())
        return;
    const MaxObject* part = g_cast<MaxObject>(object);
    if (!part || part->max_name() != self->m_MaxName)
        return;
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (link && link->CheckConnection())
        self->send(*link);
    else
    {
        MessageBoxA(nullptr, "Cann't establish communication with 3DS MAX", "Communication error",
                    MB_OK | MB_ICONERROR);
        // The manipulation has already changed the object, so without a connection the matrix from
        // before it is restored. The scene is redrawn in both cases.
        object->set_loc_matr(manipulator->get_old_loc_matr());
    }
    if (WorldViewPort* view = WorldViewPort::GetFirst())
        view->draw_scene(true);
}

GBox MaxBoxMesh::bounding_box()
{
    const Vector3D size = m_BBCorner2 - m_BBCorner1;
    // The box is one corner and three edges along the object's own axes. Corners (1,1,1) and
    // (3,4,6) give the edges (2,0,0), (0,3,0) and (0,0,5).
    return GBox(m_BBCorner1, Vector3D(size.x, 0, 0), Vector3D(0, size.y, 0),
                Vector3D(0, 0, size.z));
}

void MaxBoxMesh::write_corners(opstream& os)
{
    // Meshes and gizmos share this block, and it has no version of its own. A change here must be
    // matched in read_corners() and needs new versions in both classes.
    os << m_BBCorner1 << m_BBCorner2 << m_BBCorner1_track << m_BBCorner2_track;
}

void MaxBoxMesh::read_corners(ipstream& is)
{
    is >> m_BBCorner1 >> m_BBCorner2 >> m_BBCorner1_track >> m_BBCorner2_track;
}

void MaxBoxMesh::take_geometry(const mix::MIX_Object& record)
{
    const auto* mesh = dynamic_cast<const mix::MIX_ExtendedMesh*>(&record);
    if (!mesh)
        return;
    const int vertices = int(mesh->m_Vertices.size());
    // A face counts only if its three indices name existing vertices. With 4 vertices, face 1, 2,
    // 4 is dropped because the highest index is 3.
    auto names = [vertices](const mix::MIX_ExtendedMesh::Face& f)
    {
        return std::all_of(f.v, f.v + 3,
                           [vertices](std::int32_t v) { return v >= 0 && v < vertices; });
    };
    // Counted beforehand, because the face count must be set before the arrays are allocated and
    // must equal the number of faces filled in below.
    const int faces = int(std::count_if(mesh->m_Faces.begin(), mesh->m_Faces.end(), names));
    FreeVertices();
    FreeFaces();
    SetVertexCount(vertices);
    SetFacesCount(faces);
    AllocateVertices();
    AllocateFaces();
    for (int i = 0; i < vertices; ++i)
        SetVertex(i, mesh->m_Vertices[std::size_t(i)]);
    int f = 0;
    for (const mix::MIX_ExtendedMesh::Face& face : mesh->m_Faces)
        if (names(face))
        {
            // f counts accepted faces only, so dropped ones leave no gaps. The fourth value of a
            // face is its edge visibility, not a vertex.
            SetFace(f, face.v[0], face.v[1], face.v[2]);
            SetVisibility(f, face.v[3]);
            ++f;
        }
}

bool MaxBoxMesh::update_box()
{
    mix::MIX_ObjectList answer;
    if (!ask_animation(request(), answer))
    {
        MAXLINK_LOG(kLogMesh, "bool MeshFromMAX::Update() return false because       "
                              "(!MrvMaxModule::GetInterface()->GetObjectAnim(&nobj))       ");
        return false;
    }
    // Reached only with an answer in hand; after a failed request the old box and keys remain.
    m_BBCorner1_track.free_all();
    m_BBCorner2_track.free_all();
    get_rot_scale_track().free_all();
    get_position_track().free_all();
    // Backwards as for lights, so the object ends in the first frame's state.
    for (auto e = answer.m_ObjPtrArr.rbegin(); e != answer.m_ObjPtrArr.rend(); ++e)
    {
        const mix::MIX_Object* record = *e ? (*e)->m_Object.get() : nullptr;
        const auto* box = dynamic_cast<const mix::MIX_Mesh*>(record);
        // The cast also lets through record classes derived from MIX_Mesh, so the type id has to
        // tell them apart.
        if (!box || box->m_TypeId != answer_type())
            break;
        // Matrix and corners are set before the keys, which are taken from the object.
        assign_loc_matr(MatrixOf(*box));
        m_BBCorner1 = box->m_Point1;
        m_BBCorner2 = box->m_Point2;
        const long frame = box->m_FirstFrame;
        m_BBCorner1_track.set_key_from_object(frame);
        m_BBCorner2_track.set_key_from_object(frame);
        get_rot_scale_track().set_key_from_object(frame);
        get_position_track().set_key_from_object(frame);
    }
    // Vertices and faces are not animated: they come once, from the first entry, and only for a
    // static mesh.
    if (answer_type() == mix::kTypeExtendedMesh && !answer.m_ObjPtrArr.empty() &&
        answer.m_ObjPtrArr.front() && answer.m_ObjPtrArr.front()->m_Object)
        take_geometry(*answer.m_ObjPtrArr.front()->m_Object);
    ToCurrentFrame(*this);
    // Comes last, when the geometry is in place and the object stands at the current frame.
    set_center(v_get_center());
    return true;
}

MeshFromMAX::MeshFromMAX()
    : MaxBoxMesh(kMesh, "MeshFromMAX_m_BBCorner1_track", "MeshFromMAX_m_BBCorner2_track")
{
}

// The same number may name a different texture in another context, so nothing is deleted unless
// the texture's own context is current.
MeshFromMAX::~MeshFromMAX()
{
    // A texture can be deleted only in its context.
    if (m_TextureId >= 0 && m_TextureContext &&
        OpenGLRenderer::CurrentContext() == m_TextureContext)
    {
        const unsigned name = unsigned(m_TextureId);
        OpenGLRenderer::DeleteTextures(1, &name);
    }
}

std::unique_ptr<mix::MIX_Object> MeshFromMAX::request() const
{
    // The extended record also brings vertices and faces, which only a static mesh needs.
    // answer_type() makes the same test and must stay in step, or update_box() would reject the
    // answers.
    if (m_AnimationType == kStaticMesh)
        return std::make_unique<mix::MIX_ExtendedMesh>();
    return std::make_unique<mix::MIX_Mesh>();
}

std::int32_t MeshFromMAX::answer_type() const
{
    return m_AnimationType == kStaticMesh ? mix::kTypeExtendedMesh : mix::kTypeMesh;
}

bool MeshFromMAX::send(MrvMaxInterface& link)
{
    return link.SendMesh(*this, m_MaxName.c_str());
}

bool MeshFromMAX::Update()
{
    return update_box();
}

void MeshFromMAX::draw(GRenderer& renderer, RendererType type)
{
    // Only a static mesh has triangles from 3ds Max to show as wires; other meshes fall back to
    // their box. Renderer types not named here draw nothing.
    if (type == RendererType::BoundingBoxes || type == RendererType::Skeleton)
        GTriMesh::draw(renderer, RendererType::BoundingBoxes);
    else if (type == RendererType::Wireframe)
        GTriMesh::draw(renderer, m_AnimationType == kStaticMesh ? RendererType::Wireframe
                                                                : RendererType::BoundingBoxes);
}

void MeshFromMAX::gl_init_material(GRenderer& renderer)
{
    auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
    if (!gl)
        return;
    RGB_Color color = get_pal();
    // The object's own colour is the starting value, which the selector can replace when there is
    // one.
    if (SelectorServices* selector = SelectorServices::Get())
        selector->get_color(color, this, kNormalColour);
    PixelMap flat(kTextureSide, kTextureSide, AbstractImage::RGB);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            flat.set_pixel(x, y, color);
    const HGLRC context = OpenGLRenderer::CurrentContext();
    // A new name is needed at first use, after a change of context, or when the stored name is no
    // longer a texture. The pixels are uploaded on each call, so a changed colour shows at the
    // next drawing.
    if (m_TextureId < 0 || context != m_TextureContext ||
        !OpenGLRenderer::is_texture(unsigned(m_TextureId)))
    {
        unsigned name = 0;
        gl->gen_texture_uid(1, &name);
        m_TextureId = int(name);
        m_TextureContext = context;
    }
    gl->bind_texture(unsigned(m_TextureId));
    gl->setTexture(flat, OpenGLRenderer::gModulate);
}

void MeshFromMAX::gl_draw(GRenderer& renderer)
{
    auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
    if (!gl)
        return;
    GWaitCursor wait;
    // Has to be done before begin(), as OpenGL does not allow binding or loading textures between
    // begin and end.
    gl_init_material(renderer);
    gl->enable(OpenGLRenderer::gTexture2D, true);
    gl->bind_texture(unsigned(m_TextureId));
    // White, so that unlit the texture's colour shows as it is.
    gl->setColor(RGB_Color(255, 255, 255));
    // Corner 1 at (0, 1), corner 2 at (1, 0) of the texture.
    static const float uv[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    gl->begin(OpenGLRenderer::gTriangles);
    for (int f = 0; f < GetFacesCount(); ++f)
    {
        int corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = GetFaceVertexIndex(f, k);
        // A face with an unset vertex index is skipped, since GetVertex() needs a valid one.
        if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0)
            continue;
        const Vector3D& a = GetVertex(corner[0]);
        const Vector3D& b = GetVertex(corner[1]);
        const Vector3D& c = GetVertex(corner[2]);
        // One normal for the whole face gives flat shading. Vertices (0,0,0), (1,0,0), (0,1,0)
        // give (0,0,1), so counter-clockwise faces point at the viewer.
        gl->setNormal(((b - a) * (c - a)).normalized());
        for (int k = 0; k < 3; ++k)
        {
            gl->setTexCoords(uv[k][0], uv[k][1]);
            gl->putVertex(GetVertex(corner[k]));
        }
    }
    gl->end();
    // Switched off again so that what is drawn next is not textured.
    gl->enable(OpenGLRenderer::gTexture2D, false);
}

void MeshFromMAX::write(opstream& os)
{
    os.writeByte(kMeshVersion);
    GTriMesh::write(os);
    write_link(os);
    write_corners(os);
    os.writeDWord(std::uint32_t(m_AnimationType));
}

void MeshFromMAX::read(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    // Streams up to version 1 hold no triangle data, only the general object part.
    if (version <= 1)
        G3D_Object::read(is);
    else
        GTriMesh::read(is);
    const bool named = read_link(is);
    read_corners(is);
    // The type is stored from version 2 on; older meshes become plain boxes. The test is for the
    // current number exactly, so raising kMeshVersion means revising it.
    if (version == kMeshVersion)
        m_AnimationType = std::int32_t(is.readDWord());
    else
    {
        m_AnimationType = kBoundingBox;
        DefInit();
    }
    // Done only after the whole record has been read, so the stream stands right for the next
    // object.
    if (!named)
        forget();
}

GizmoFromMAX::GizmoFromMAX()
    : MaxBoxMesh(kGizmo, "GizmoFromMAX_m_BBCorner1_track", "GizmoFromMAX_m_BBCorner2_track")
{
}

GizmoFromMAX::~GizmoFromMAX() = default;

std::unique_ptr<mix::MIX_Object> GizmoFromMAX::request() const
{
    return std::make_unique<mix::MIX_Gizmo>();
}

std::int32_t GizmoFromMAX::answer_type() const
{
    return mix::kTypeGizmo;
}

bool GizmoFromMAX::send(MrvMaxInterface& link)
{
    return link.SendGizmo(*this, m_MaxName.c_str());
}

bool GizmoFromMAX::Update()
{
    return update_box();
}

void GizmoFromMAX::draw(GRenderer& renderer, RendererType type)
{
    // A gizmo appears as its box in the line drawing modes and not at all in the others.
    if (IsLineDrawing(type))
        GTriMesh::draw(renderer, RendererType::BoundingBoxes);
}

void GizmoFromMAX::write(opstream& os)
{
    os.writeByte(kGizmoVersion);
    // Skips the GTriMesh level on purpose of the layout: no triangles are stored, and read() calls
    // the same base.
    RenderableObject::write(os);
    write_link(os);
    write_corners(os);
}

void GizmoFromMAX::read(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    // Before version 2 the record starts directly with the link block, so reading a base part
    // would shift everything after it.
    if (version >= kGizmoVersion)
        RenderableObject::read(is);
    const bool named = read_link(is);
    read_corners(is);
    if (!named)
        forget();
}
} // namespace MRV_MAX
