// Objects mirrored from 3ds Max, updated from a host end of the link on a
// thread of the test that answers their animation requests, and read back
// from streams.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/ViewportRecords.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

namespace
{
using namespace mix;

/// The host end: answers each animation request with the list `answer`
/// makes, in a mapping of its own.
class AnimatingHost : public MRV_Interface
{
public:
    // Runs on the host's thread while the test waits in Update(), so what it captures by reference
    // must outlive the call. While it is empty, OnGetObjectAnim fails each request.
    std::function<void(const MIX_ObjectEntry&, MIX_ObjectList&)> answer;
    // First and last frame of each readable request, added before `answer` runs, so a request
    // counts here even if its answer is later refused.
    std::vector<std::pair<int, int>> asked;
    /// The entries the application set.
    std::vector<std::unique_ptr<MIX_ObjectEntry>> set;

    int OnSetObjectAnim(FileMapStream& stream) override
    {
        auto entry = std::make_unique<MIX_ObjectEntry>();
        if (!entry->ExtractFrom(stream))
            return 1;
        set.push_back(std::move(entry));
        return 0;
    }

    // The list does not travel in the exchange stream: it is written to a second mapping, and only
    // that mapping's size and name go back at kAnswerOffset, for the application to open. A return
    // of 1 leaves the answer unwritten.
    int OnGetObjectAnim(FileMapStream& stream) override
    {
        MIX_ObjectEntry request;
        if (!request.ExtractFrom(stream) || !answer)
            return 1;
        asked.emplace_back(request.m_Object->m_FirstFrame, request.m_Object->m_LastFrame);
        MIX_ObjectList list;
        answer(request, list);
        const std::uint32_t size = 0x100000;
        // The assignment destroys the previous answer's stream before Create() makes the new one,
        // so two mappings of the same name do not meet.
        m_frames = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared, size,
                                                   kAnimStreamName);
        if (m_frames->Create() != 0 || !list.WriteTo(*m_frames))
            return 1;
        stream.Seek(kAnswerOffset, 0);
        stream.WriteInt32(std::int32_t(size));
        stream.WriteString(kAnimStreamName);
        return 0;
    }

private:
    // Held as a member because the application opens the mapping by name after OnGetObjectAnim has
    // returned; a local stream would be gone by then.
    std::unique_ptr<FileMapStream> m_frames;
};

/// The module started in this program with a host connected, over a movie
/// of frames 0 to 9.
struct Linked
{
    MovieController controller;
    std::unique_ptr<mixtest::LinkThread<AnimatingHost>> host;
    // The order matters: the movie and its range are in place before the module starts, and the
    // host connects last because it needs a running module.
    Linked()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 9, false);
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        host = maxtest::ConnectedHost<AnimatingHost>();
    }
    // Undone in reverse: the host's thread ends while the module still runs, and the global
    // controller pointer is cleared before the member it points to is destroyed.
    ~Linked()
    {
        host.reset();
        MrvMaxModule::StopModule();
        MovieController::Set(nullptr);
    }
    // Usable only while `host` is set; after host.reset() it would dereference null.
    AnimatingHost& peer() { return host->link(); }
};

/// One record per frame asked for, made by `make`(frame).
template <class Record>
void PerFrame(const MIX_ObjectEntry& request, MIX_ObjectList& list,
              const std::function<void(Record&, int)>& make)
{
    // Both ends are included, so a request for 0 to 9 gives ten records. Each record covers one
    // frame and carries the request's own name, since Update() refuses an answer under another
    // name.
    for (int f = request.m_Object->m_FirstFrame; f <= request.m_Object->m_LastFrame; ++f)
    {
        auto r = std::make_unique<Record>();
        r->m_FirstFrame = r->m_LastFrame = f;
        make(*r, f);
        list.m_ObjPtrArr.push_back(
            std::make_unique<MIX_ObjectEntry>(std::move(r), request.m_Name.get()));
    }
}

// Checks that one request covers the whole movie and that each of its ten frames gives a key on
// the position, colour, intensity and falloff tracks, although `make` leaves the last two at the
// record's defaults.
TEST(MirroredObjects, ALightIsKeyedAtEveryFrameOfTheMovieUnderItsMaxName)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    link.peer().answer = [](const MIX_ObjectEntry& q, MIX_ObjectList& l)
    {
        PerFrame<MIX_UniLight>(q, l,
                               [](MIX_UniLight& r, int f)
                               {
                                   r.m_Position = Vector3D(f, 0, 10);
                                   r.m_Direction = Vector3D(0, 0, -1);
                                   r.m_LightType = 2;
                                   r.m_Color = Vector3D(1, 0.5, 0);
                               });
    };
    auto* light = new MRV_MAX::UniformLightFromMAX();
    light->set_max_name("Omni01");
    EXPECT_STREQ(light->get_label(), "(MAX) Omni01");
    // The label is free to differ from the 3ds Max name: max_name() still says Omni01 after the
    // update.
    light->set_label("Key");
    ASSERT_TRUE(light->Update());
    EXPECT_EQ(light->max_name(), "Omni01");
    ASSERT_EQ(link.peer().asked.size(), 1u);
    EXPECT_EQ(link.peer().asked[0], std::make_pair(0, 9));
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
    for (GAnimationTrack* track : {static_cast<GAnimationTrack*>(&light->get_position_track()),
                                   static_cast<GAnimationTrack*>(&light->color_track()),
                                   static_cast<GAnimationTrack*>(&light->intensity_track()),
                                   static_cast<GAnimationTrack*>(&light->falloff_track())})
        EXPECT_EQ(track->getCount(), 10);

    // An answer for another name keys nothing more and fails.
    link.peer().answer = [](const MIX_ObjectEntry&, MIX_ObjectList& l)
    {
        l.m_ObjPtrArr.push_back(
            std::make_unique<MIX_ObjectEntry>(std::make_unique<MIX_UniLight>(), "Other"));
    };
    EXPECT_FALSE(light->Update());
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MirroredObjects, AStaticMeshDropsFacesNamingMissingVerticesAndReadsOnlyTheFramesAsked)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    link.peer().answer = [](const MIX_ObjectEntry& q, MIX_ObjectList& l)
    {
        // Two entries more than frames asked for.
        for (int f = q.m_Object->m_FirstFrame; f <= q.m_Object->m_LastFrame + 2; ++f)
        {
            auto r = std::make_unique<MIX_ExtendedMesh>();
            r->m_FirstFrame = r->m_LastFrame = f;
            r->m_Point2 = Vector3D(1, 1, 1);
            r->m_Matrix[0] = Vector3D(1, 0, 0);
            r->m_Matrix[1] = Vector3D(0, 1, 0);
            r->m_Matrix[2] = Vector3D(0, 0, 1);
            // Row 3 of the matrix is the shift, rows 0 to 2 the axes, so the box moves one unit
            // along x with each frame.
            r->m_Matrix[3] = Vector3D(f, 0, 0);
            r->m_Vertices = {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)};
            // Three vertices allow the indices 0 to 2. The first face is kept; the second names
            // vertex 3, one past the end, and the third names -1, so one face of three remains.
            r->m_Faces = {{{0, 1, 2, 7}}, {{0, 1, 3, 7}}, {{-1, 1, 2, 7}}};
            l.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(r), "Box01"));
        }
    };
    auto* mesh = new MRV_MAX::MeshFromMAX();
    mesh->set_max_name("Box01");
    ASSERT_TRUE(mesh->Update());
    EXPECT_EQ(mesh->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetFacesCount(), 1);
    // Twelve entries arrive, for frames 0 to 11, but only the ten asked for become keys.
    EXPECT_EQ(mesh->get_position_track().getCount(), 10);
    GStreamable::Destroy(mesh);
    EXPECT_EQ(boxes.count(), 0u);
}

namespace
{
constexpr int kViewW = 160, kViewH = 120;

/// A smooth OpenGL view straight down on the origin, 10 pixels a unit,
/// drawing into an off-screen layer as a view port draws its objects; its
/// context stays current until it goes.
struct SmoothView
{
    // gl_prop is static and shared by all renderers, so its state is copied into `kept` before the
    // body resets it, and the destructor puts it back for later tests.
    SmoothView() : gl(1000.0, RGB_Color(0, 0, 0)), kept(OpenGLRenderer::gl_prop)
    {
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        const GPoint raster(kViewW, kViewH);
        // A view 12 units high over 120 rows gives 10 pixels a unit, with the origin at the
        // centre: world (x, y) falls at pixel (80 + 10x, 60 - 10y), so the eave at x = -4 is at
        // column 40.
        const CameraParameters_Info camera(Vector3D(0, 0, 20), Vector3D(0, 0, -1),
                                           Vector3D(0, 1, 0), 12.0f, 0.0f);
        gl.setProjectorInfo(ProjectorInfo(camera.convert_to_viewport_info(raster), raster));
        gl.SetWindow(nullptr);
    }
    ~SmoothView()
    {
        gl.FinishDrawing(nullptr);
        OpenGLRenderer::gl_prop = kept;
    }
    /// The objects drawn in turn over the background, lights first.
    void Draw(const std::vector<G3D_Object*>& objects)
    {
        gl.pre_render(0);
        gl.clearColor(kBackground);
        gl.clearDepth(1.0f);
        for (G3D_Object* o : objects)
            o->hw_draw(gl, RendererType::OpenGL);
        gl.post_render();
    }
    /// The pixel at (x, y), y down, of the drawing just made.
    RGB_Color At(int x, int y) { return gl.getOldColor(x, y); }
    // Brightness as one number, 0 to 765, so that shades can be compared with a single margin.
    static int Sum(const RGB_Color& c) { return c.red + c.green + c.blue; }
    static inline const RGB_Color kBackground{0, 0, 60};
    OpenGLRenderer gl;
    SOpenGLProperties kept;
};

/// A roof of four triangles: its ridge along y at height 2 over x = 0, its
/// eaves at x = -4 and x = 4, from y = -3 to y = 3.
void Roof(MIX_ExtendedMesh& r, int)
{
    // The frame number is ignored, so the mesh is the same at each frame.
    r.m_Point1 = Vector3D(-4, -3, 0);
    r.m_Point2 = Vector3D(4, 3, 2);
    r.m_Matrix[0] = Vector3D(1, 0, 0);
    r.m_Matrix[1] = Vector3D(0, 1, 0);
    r.m_Matrix[2] = Vector3D(0, 0, 1);
    r.m_Matrix[3] = Vector3D(0, 0, 0);
    // Vertices 0 and 1 are the left eave, 2 and 3 the ridge, 4 and 5 the right eave; even ones lie
    // at y = -3, odd ones at y = 3.
    r.m_Vertices = {Vector3D(-4, -3, 0), Vector3D(-4, 3, 0), Vector3D(0, -3, 2),
                    Vector3D(0, 3, 2),   Vector3D(4, -3, 0), Vector3D(4, 3, 0)};
    // The winding turns each normal upwards: 0, 2, 1 gives edges (4, 0, 2) and (0, 6, 0), whose
    // cross product is (-12, 0, 24), up and to the left. The two right faces give (12, 0, 24).
    r.m_Faces = {{{0, 2, 1, 7}}, {{1, 2, 3, 7}}, {{2, 4, 3, 7}}, {{3, 4, 5, 7}}};
}
} // namespace

// A mesh mirrored from 3ds Max in a smooth view: unlit, every face shows the
// flat colour of its texture, the colour its selector item draws it in;
// lit from the left, each face is one shade of its own normal, the left
// slope brighter than the right.
TEST(MirroredObjects, AStaticMeshIsDrawnInASmoothViewWithAFlatColourAndANormalPerFace)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    link.peer().answer = [](const MIX_ObjectEntry& q, MIX_ObjectList& l)
    { PerFrame<MIX_ExtendedMesh>(q, l, Roof); };
    G3D_Group root;
    auto* mesh = new MRV_MAX::MeshFromMAX();
    mesh->set_max_name("Roof");
    root.insert(mesh);
    root.set_state(GResponder::sfExposed, 1);
    ASSERT_TRUE(mesh->Update());
    ASSERT_EQ(mesh->GetFacesCount(), 4);
    // get_color() takes the colour by reference and may replace the value from get_pal(), so the
    // pair of calls yields what the selector shows.
    RGB_Color colour = mesh->get_pal();
    SelectorServices::Get()->get_color(colour, mesh, 0);

    SmoothView d;
    // With equal colours the slope checks below would pass even if nothing had been drawn.
    ASSERT_FALSE(colour == SmoothView::kBackground);
    d.Draw({mesh});
    EXPECT_TRUE(OpenGLRenderer::is_texture(unsigned(mesh->gl_texture())));
    // Left slope x 40 to 80, right slope x 80 to 120, y 30 to 90.
    const int left[] = {50, 60, 70}, right[] = {90, 100, 110}, rows[] = {40, 60, 80};
    for (int y : rows)
        for (int x : left)
        {
            // The samples stay at least 10 pixels from ridge and eaves and fall on both triangles
            // of each slope: (50, 40) is on face 1, 2, 3 and (50, 80) on face 0, 2, 1. Adding 40
            // crosses to the right slope.
            EXPECT_EQ(d.At(x, y), colour) << x << "," << y;
            EXPECT_EQ(d.At(x + 40, y), colour) << x + 40 << "," << y;
        }
    // These lie outside the roof: x = -6 and x = 6 are past the eaves at 4, and row 15 is y = 4.5,
    // past the end at 3.
    for (const auto& [x, y] : {std::pair(20, 60), std::pair(140, 60), std::pair(80, 15)})
        EXPECT_EQ(d.At(x, y), SmoothView::kBackground) << x << "," << y;

    OpenGLRenderer::gl_prop.lighting = true;
    // So far away that its direction, (-1, 0, 1), hardly changes over the roof. Its cosine with
    // the left normal is about 0.95 and with the right about 0.32, hence two clearly different,
    // even shades.
    auto* light = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(-1000, 0, 1000),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    light->set_targeted(false);
    root.insert(light);
    // Set again because the light joined the group after the first call.
    root.set_state(GResponder::sfExposed, 1);
    // Lighting was off when the mesh was first drawn; lists kept from then must be rebuilt for the
    // second drawing to show it.
    mesh->gl_invalidate_lists();
    d.Draw({light, mesh});
    const RGB_Color lit = d.At(left[1], rows[1]), shaded = d.At(right[1], rows[1]);
    EXPECT_GT(SmoothView::Sum(lit), SmoothView::Sum(shaded) + 30);
    for (int y : rows)
        for (int k = 0; k < 3; ++k)
        {
            // A tolerance of 3 on the sum allows about one step of rounding in each channel.
            EXPECT_NEAR(SmoothView::Sum(d.At(left[k], y)), SmoothView::Sum(lit), 3)
                << left[k] << "," << y;
            EXPECT_NEAR(SmoothView::Sum(d.At(right[k], y)), SmoothView::Sum(shaded), 3)
                << right[k] << "," << y;
        }
    // `root` lives on the stack and outlasts both objects, so each is taken out before it is
    // destroyed.
    root.remove(light);
    GStreamable::destroy(static_cast<Projector_Manager*>(light));
    root.remove(mesh);
    GStreamable::Destroy(mesh);
}

TEST(MirroredObjects, ACameraKeysTheRecordsFramesAndTakesItsFirstTargetedStateAsItStands)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    // The answer captures this by reference: changing it between updates changes what 3ds Max
    // seems to say next.
    int targeted = 0;
    link.peer().answer = [&](const MIX_ObjectEntry&, MIX_ObjectList& l)
    {
        // Deliberately unsorted: the keys must come out in frame order, 1, 4, 7, and only at the
        // records' frames, not at all ten of the movie.
        for (int f : {4, 1, 7})
        {
            auto r = std::make_unique<MIX_Camera>();
            r->m_FirstFrame = r->m_LastFrame = f;
            r->m_Eye = Vector3D(0, -10, 2);
            r->m_Direction = Vector3D(0, 1, 0);
            r->m_Up = Vector3D(0, 0, 1);
            r->m_FOV = 0.8f;
            r->m_Roll = 0.25f;
            r->m_Targeted = targeted;
            l.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(r), "Camera01"));
        }
    };
    G3D_Object parent;
    auto* camera = new MRV_MAX::CameraFromMAX();
    ASSERT_NE(dynamic_cast<MRV_MAX::ViewTargetFromMAX*>(camera->target()), nullptr);
    parent.insert(camera);
    parent.insert_after(camera->target(), camera);
    camera->set_max_name("Camera01");
    ASSERT_TRUE(camera->Update());
    EXPECT_TRUE(camera->targeted_known());
    EXPECT_FALSE(camera->get_targeted());
    // The first update takes the state as it is: the target stays.
    EXPECT_EQ(camera->target()->get_owner(), &parent);
    GAnimationTrack& centre = camera->center_track();
    ASSERT_EQ(centre.getCount(), 3);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(0))->frame, 1);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(2))->frame, 7);
    // Untargeted, looking along +y with up +z: roll 0.
    EXPECT_NEAR(camera->get_careen(), 0.0, 1e-6);
    EXPECT_NEAR(MaxRoll(Vector3D(0, 1, 0), Vector3D(0, 0, 1)), 0.0, 1e-12);

    // Later ones add and remove the target as 3ds Max changes.
    targeted = 1;
    ASSERT_TRUE(camera->Update());
    EXPECT_TRUE(camera->get_targeted());
    // With a target the record's own roll of 0.25 is used; without one the same record gave 0,
    // worked out from direction and up vector.
    EXPECT_NEAR(camera->get_careen(), 0.25, 1e-6);
    targeted = 0;
    ASSERT_TRUE(camera->Update());
    // Taken out of the parent but not destroyed: the camera still holds the target, and the next
    // targeted update puts it back.
    EXPECT_EQ(camera->target()->get_owner(), nullptr);
    targeted = 1;
    ASSERT_TRUE(camera->Update());
    EXPECT_EQ(camera->target()->get_owner(), &parent);
    parent.remove(camera->target());
    parent.remove(camera);
    GStreamable::Destroy(static_cast<Projector_Manager*>(camera));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MirroredObjects, AnAcceptedMoveOfAMirroredMeshGoesToMaxOrIsUndoneWithoutALink)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    auto* mesh = new MRV_MAX::MeshFromMAX();
    mesh->set_max_name("Box01");
    // Not moved, so the single entry the host receives shows that a move sends only the mesh
    // concerned.
    auto* other = new MRV_MAX::MeshFromMAX();
    other->set_max_name("Box02");
    {
        // Made before the matrix changes, while the mesh still stands where an undo must return
        // it.
        Manipulator moved(mesh, false);
        mesh->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
        Manipulator::EvokeCallback(Manipulator::Accepted, &moved);
    }
    ASSERT_EQ(link.peer().set.size(), 1u);
    EXPECT_STREQ(link.peer().set[0]->m_Name.get(), "Box01");
    const auto* placed = dynamic_cast<const MIX_Mesh*>(link.peer().set[0]->m_Object.get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_Matrix[3].y, 2.0);
    EXPECT_EQ(boxes.count(), 0u);

    // The host gone: the move is undone with the message.
    link.host.reset();
    // This is the placement left by the first, accepted move, so the undo must lead back to it and
    // not to the mesh's initial place.
    const Matrix3D before = mesh->get_loc_matr();
    {
        Manipulator moved(mesh, false);
        mesh->set_loc_matr(Matrix3D::shift(Vector3D(7, 7, 7)));
        Manipulator::EvokeCallback(Manipulator::Accepted, &moved);
    }
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Cann't establish communication with 3DS MAX"});
    EXPECT_EQ(mesh->get_loc_matr().get_shift().x, before.get_shift().x);
    GStreamable::Destroy(other);
    GStreamable::Destroy(mesh);
}

TEST(MirroredObjects, ANewUnitScaleUpdatesTheInterfaceObjectsObjects)
{
    mrvtest::MessageBoxAnswer boxes;
    Linked link;
    link.peer().answer = [](const MIX_ObjectEntry& q, MIX_ObjectList& l) {
        PerFrame<MIX_UniLight>(q, l,
                               [](MIX_UniLight& r, int f) { r.m_Position = Vector3D(f, 0, 1); });
    };
    auto* face = new MRV_MAX::MaxInterfaceObject();
    auto* light = new MRV_MAX::UniformLightFromMAX();
    light->set_max_name("Omni01");
    face->add_object(light);
    const GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
    // No Update() is called here: the change of scale asks for the animation, and restoring the
    // old scale is a second change, hence two requests. The track still has ten keys, not twenty,
    // because the second answer keys the same frames.
    GSUSInfo::SetInfo(before.unit, before.ratio * 2, before.convert);
    GSUSInfo::SetInfo(before);
    EXPECT_EQ(link.peer().asked.size(), 2u);
    EXPECT_EQ(light->get_position_track().getCount(), 10);
    GStreamable::Destroy(face);
    EXPECT_EQ(boxes.count(), 0u);
}

// The length is passed explicitly because the streamed bytes may contain zeros, which would cut a
// plain C string short.
std::string Bytes(GStreamable& object)
{
    ompstream os;
    os.writeStreamablePointer(&object, true);
    return std::string(os.buffer(), std::size_t(os.length()));
}

TEST(MirroredObjects, TheInterfaceObjectWritesAndReadsBackItsObjectsAndExportSettings)
{
    mrvtest::MessageBoxAnswer boxes;
    auto* face = new MRV_MAX::MaxInterfaceObject();
    auto* light = new MRV_MAX::UniformLightFromMAX(UniformLightSource3D::Spot, true);
    light->set_max_name("Spot01");
    face->add_object(light);
    face->set_export_switch(true);
    // The same light is both a mirrored object and an export light; read back, it must be one
    // object, not two.
    face->add_export_light(static_cast<Projector_Manager*>(light));
    face->set_shadow_bias(2.5);
    EXPECT_EQ(light->owner(), face);
    const std::string bytes = Bytes(*face);

    impstream is(bytes.data(), long(bytes.size()));
    auto* back = is.readOwnedPointer<MRV_MAX::MaxInterfaceObject>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->object_count(), 1);
    EXPECT_TRUE(back->export_switch());
    EXPECT_EQ(back->shadow_bias(), 2.5);
    // Writing the copy again and comparing bytes also covers what has no check of its own here,
    // such as the list of export lights.
    EXPECT_EQ(Bytes(*back), bytes);
    std::vector<MaxObject*> lights;
    back->collect_objects_of_kind(lights, MaxObject::kLight, true);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->max_name(), "Spot01");
    EXPECT_EQ(lights[0]->owner(), back);
    // Removal returns 0 and clears the owner; from then on the test must destroy the light itself,
    // apart from the interface object.
    EXPECT_EQ(back->remove_object(lights[0]), 0);
    EXPECT_EQ(lights[0]->owner(), nullptr);
    GStreamable::Destroy(static_cast<Projector_Manager*>(
        static_cast<MRV_MAX::UniformLightFromMAX*>(&lights[0]->scene_object())));
    GStreamable::Destroy(back);
    face->remove_object(light);
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    GStreamable::Destroy(face);
    EXPECT_EQ(boxes.count(), 0u);
}
} // namespace
