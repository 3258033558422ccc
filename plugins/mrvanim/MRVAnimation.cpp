/*
 * Carries camera and light animation to and from a file, and reads polygon meshes. Writing moves
 * the movie through its frames, takes a sample of each camera and light at every one, and streams
 * the two lists after a short header. Reading restores the lists, turns the samples to Z up where
 * needed and builds objects whose tracks get keys at the sampled frames. The read methods must
 * take fields in the order the write methods put them. Both importers go through one function that
 * passes objects on after the whole file has been read.
 */
#include "plugins/mrvanim/MRVAnimation.h"

#include "animation/MovieController.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/windows_ui.h"
#include "plugins/mrvanim/mrvanimModule.h"
#include "plugins/mrvanim/mrvanimResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <cmath>
#include <memory>
#include <vector>

G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimation_Camera, GCollection, &g_hMrvanimModule)
G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimation_Light, GCollection, &g_hMrvanimModule)
G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimation_CameraList, GCollection, &g_hMrvanimModule)
G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimation_LightList, GCollection, &g_hMrvanimModule)
G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimExporter, G3D_Exporter, &g_hMrvanimModule)
G_IMPLEMENT_META(MRVAnimExportImport::MRVAnimImporter, G3D_Importer, &g_hMrvanimModule)
G_IMPLEMENT_META(PolyMeshExportImport::PolyMeshImporter, G3D_Importer, &g_hMrvanimModule)

namespace
{
void ShowDamaged(const char* path)
{
    // The text comes from the plug-in's own resources, with the path put into it; a null path
    // shows as an empty one.
    const GString format(g_hMrvanimModule, IDS_MRVANIM_DAMAGED);
    MsgBox::message_box(GString::Format(format.c_str(), path ? path : "").c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
}

/// Imports through `read`; a file that does not read adds nothing and
/// says so.
void ImportOrSay(void (*read)(const char*, G3D_Object_List&), const char* path,
                 G3D_Object_List& objects)
{
    // Objects gather in a list of their own, so an exception halfway through the file leaves the
    // caller's list as it was.
    G3D_Object_List read_objects;
    try
    {
        // The wait cursor lives as long as the try block, so it is gone before the message box of
        // the catch opens.
        GWaitCursor wait;
        read(path, read_objects);
    }
    catch (const GException&)
    {
        ShowDamaged(path);
        return;
    }
    for (long i = 0; i < read_objects.getCount(); ++i)
        objects.insert(read_objects.at(i));
}
} // namespace

namespace MRVAnimExportImport
{
namespace
{
constexpr uint8_t kRecordVersion = 0;

/// Kinds of the file and light types: 1 parallel, 2 point, 3 spot.
uint8_t KindOf(UniformLightSource3D::LightType type)
{
    // The default takes point lights and whatever other type there may be, so a sample always gets
    // a kind that TypeOf can turn back.
    switch (type)
    {
    case UniformLightSource3D::Parallel:
        return 1;
    case UniformLightSource3D::Spot:
        return 3;
    default:
        return 2;
    }
}

/// Any other kind is taken for a point light.
UniformLightSource3D::LightType TypeOf(uint8_t kind)
{
    switch (kind)
    {
    case 1:
        return UniformLightSource3D::Parallel;
    case 3:
        return UniformLightSource3D::Spot;
    default:
        return UniformLightSource3D::Point;
    }
}

void ReadVersion(ipstream& is)
{
    // The byte is taken to keep the stream in step, and its value is not looked at. The check ends
    // the read if the stream ran out here.
    is.readByte();
    is.check();
}

/// The list element, or an end to the read for anything else.
template <class T> T* OwnElement(ipstream& is)
{
    T* element = is.readOwnedPointer<T>();
    // A null element must not reach the list: the loops over cameras and lights use their entries
    // without testing them.
    if (!element)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return element;
}

/// From Y up to Z up.
Vector3D ZUp(const Vector3D& v)
{
    // A quarter turn about x: (1, 2, 3) becomes (1, −3, 2), and the old up axis (0, 1, 0) lands on
    // z. As a pure rotation it keeps lengths, angles and handedness, so a view's normal and up
    // vector stay perpendicular.
    return Vector3D(v.x, -v.z, v.y);
}

MRVAnimation_LightFrame LightSample(LightSource& source, int32_t frame)
{
    MRVAnimation_LightFrame s;
    s.frame = frame;
    auto* light = dynamic_cast<UniformLightSource3D*>(&source);
    // A light of another class still gets a sample, with the frame number set and the rest at the
    // defaults, so each light has one sample for each frame.
    if (!light)
        return s;
    s.kind = KindOf(light->getLightType());
    const RGB_Color colour = light->getLightColor();
    s.blue = colour.blue, s.green = colour.green, s.red = colour.red;
    s.position = light->location();
    // The target's own origin taken through its global matrix gives its place in the world, even
    // if it hangs below other objects.
    if (ViewTarget* target = light->target())
        s.target = target->make_global() * Vector3D(0, 0, 0);
    s.intensity = light->getIntensity();
    s.half_falloff = light->getFalloff() / 2;
    // The file holds half angles: half the falloff, and half of what lies between hotspot and
    // falloff. Falloff 60 and hotspot 40 are stored as 30 and 10; MakeLight turns them back into
    // 2·30 = 60 and 2·(30 − 10) = 40.
    s.half_spread = (light->getFalloff() - light->getHotspot()) / 2;
    s.radius = light->getRadius();
    return s;
}

void Key(GAnimationTrack& track, long frame)
{
    // The key takes the values the object has at this moment, so the setters for a sample must run
    // before its keys are made.
    track.set_key_from_object(frame);
}

void GoToCurrentFrame(G3D_Object& object, ViewTarget* target)
{
    // After the last key the object still holds the last sample's values. This brings it to the
    // frame the movie shows, or to frame 0 without a movie. The target has a track of its own and
    // must be moved separately.
    MovieController* movie = MovieController::Get();
    const long frame = movie ? movie->getCurrentFrame() : 0;
    MovieController::GuardedGoToFrame(object, frame, GAnimationTrack::first_field);
    if (target)
        MovieController::GuardedGoToFrame(*target, frame, GAnimationTrack::first_field);
}

/// The roll that turns the view's up vector about its direction.
float RollOf(const Vector3D& d, const Vector3D& u)
{
    // Here * is the cross product, & the dot product and ^ the angle between two vectors. h is the
    // horizontal side vector of an unrolled view.
    const Vector3D h = d * Vector3D(0, 0, 1);
    const double a = h ^ u;
    // The angle has no sign, so the side on which u lies is read from the cross product. Looking
    // along (0, 1, 0) with up (0, 0, 1), h is (1, 0, 0), a is π/2 and the dot product is −1, which
    // gives −π/2 + π/2 = 0: a level camera has no roll. With up (0, 0, −1) the product is 1 and
    // the roll is π.
    return float((d & (h * u)) >= 0 ? a + M_PI / 2 : -a + M_PI / 2);
}

Camera* MakeCamera(const MRVAnimation_Camera& samples)
{
    auto* camera = new Camera;
    camera->set_label(samples.name.c_str());
    for (long i = 0; i < samples.getCount(); ++i)
    {
        const MRVAnimation_CameraFrame& s = *samples.sample(i);
        // A sample without perspective makes no key, so that frame is left to the keys on either
        // side of it.
        if (!s.info.isPerspective())
            continue;
        const Vector3D& d = s.info.getPlaneNormal();
        camera->set_center(s.info.getPlaneOrigin());
        camera->set_dir(d);
        camera->set_careen(RollOf(d, s.info.getPlaneUp()));
        const float height = float(s.info.getHeight()), width = float(s.info.getWidth());
        camera->set_height(height);
        camera->set_width(width);
        // The angle is worked out from the focus distance, the height and the ratio of height to
        // width, so a view 3 high and 4 wide passes 0.75.
        camera->set_raster_angle(
            camera->CalcFOV(float(s.info.focus_distance()), height, height / width));
        camera->set_viewport_resolution(uint32_t(s.info.getXResolution()),
                                        uint32_t(s.info.getYResolution()));
        // The keys come after the sample's setters, as they store what the camera holds now. Width
        // and resolution get no key here; the direction is represented by the centre and the
        // target's position.
        Key(camera->center_track(), s.frame);
        Key(camera->raster_angle_track(), s.frame);
        Key(camera->height_track(), s.frame);
        Key(camera->careen_track(), s.frame);
        if (ViewTarget* target = camera->target())
            Key(target->get_position_track(), s.frame);
    }
    GoToCurrentFrame(*camera, camera->target());
    return camera;
}

UniformLightSource3D* MakeLight(const MRVAnimation_Light& samples)
{
    // The list must not be empty; ReadAnimation skips lights without samples before calling this.
    // The first sample fixes the light's type for good, as the kind of later samples is not used.
    const MRVAnimation_LightFrame& s0 = *samples.sample(0);
    auto* light = new UniformLightSource3D(TypeOf(s0.kind), s0.position, s0.target,
                                           RGB_Color(s0.red, s0.green, s0.blue), s0.intensity);
    // Undoes the halving of LightSample. It is used once for the new light and again for each
    // sample, so that the keys below find the cone already set.
    const auto cone = [light](const MRVAnimation_LightFrame& s)
    {
        light->setFalloff(2 * s.half_falloff);
        light->setHotspot(2 * (s.half_falloff - s.half_spread));
        light->setRadius(s.radius);
    };
    cone(s0);
    for (long i = 0; i < samples.getCount(); ++i)
    {
        const MRVAnimation_LightFrame& s = *samples.sample(i);
        light->setLightColor(RGB_Color(s.red, s.green, s.blue));
        light->setIntensity(s.intensity);
        light->locate(s.position, Vector3D(0, 0, 0));
        ViewTarget* target = light->target();
        // The target can be null, so both moving it and keying its position depend on this test.
        if (target)
            target->locate(s.target, Vector3D(0, 0, 0));
        cone(s);
        Key(light->color_track(), s.frame);
        Key(light->intensity_track(), s.frame);
        Key(light->center_track(), s.frame);
        Key(light->falloff_track(), s.frame);
        Key(light->hotspot_track(), s.frame);
        if (target)
            Key(target->get_position_track(), s.frame);
    }
    // The loop leaves the light at its last sample; this returns it and its target to the frame on
    // show.
    GoToCurrentFrame(*light, light->target());
    light->set_label(samples.name.c_str());
    return light;
}

} // namespace

// --- the samples ----------------------------------------------------------------------

template <class Frame> void MRVAnimationSamples<Frame>::write(opstream& os)
{
    // The record is the version, the collection with its items, then the name. read must take them
    // in the same order.
    os.writeByte(kRecordVersion);
    GCollection::write(os);
    os << name;
}

template <class Frame> void MRVAnimationSamples<Frame>::read(ipstream& is)
{
    ReadVersion(is);
    GCollection::read(is);
    is >> name;
    is.check();
}

// The bodies of these templates are in this source file, so the frame types used elsewhere must be
// instantiated here. A new frame type needs its own line, or it will not link.
template class MRVAnimationSamples<MRVAnimation_CameraFrame>;
template class MRVAnimationSamples<MRVAnimation_LightFrame>;

void MRVAnimation_Camera::append(const ProjectorInfo& info, int32_t frame)
{
    insert(new MRVAnimation_CameraFrame{info, frame});
}

void MRVAnimation_Camera::write_item(opstream& os, void* item)
{
    const auto& s = *static_cast<const MRVAnimation_CameraFrame*>(item);
    os.writeByte(kRecordVersion);
    os << s.info;
    // The signed frame travels as 32 unsigned bits and is cast back on reading, so negative frames
    // survive: −1 is written as 0xFFFFFFFF and read as −1.
    os.writeDWord(uint32_t(s.frame));
}

void* MRVAnimation_Camera::read_item(ipstream& is)
{
    // The pointer owns the sample while it is being read, so a check that throws frees it. release
    // hands it to the collection once it is complete.
    auto s = std::make_unique<MRVAnimation_CameraFrame>();
    ReadVersion(is);
    is >> s->info;
    s->frame = int32_t(is.readDWord());
    is.check();
    return s.release();
}

void MRVAnimation_Light::write_item(opstream& os, void* item)
{
    const auto& s = *static_cast<const MRVAnimation_LightFrame*>(item);
    os.writeByte(kRecordVersion);
    os.writeDWord(uint32_t(s.frame));
    // The colour is stored as blue, green, red, after the kind. read_item takes the four bytes in
    // this same order; swapping two would change colours without an error.
    os.writeByte(s.kind).writeByte(s.blue).writeByte(s.green).writeByte(s.red);
    os << s.position << s.target << s.intensity << s.half_falloff << s.half_spread << s.radius;
}

void* MRVAnimation_Light::read_item(ipstream& is)
{
    auto s = std::make_unique<MRVAnimation_LightFrame>();
    ReadVersion(is);
    s->frame = int32_t(is.readDWord());
    s->kind = is.readByte();
    s->blue = is.readByte();
    s->green = is.readByte();
    s->red = is.readByte();
    is >> s->position >> s->target >> s->intensity >> s->half_falloff >> s->half_spread >>
        s->radius;
    // Any bit pattern can be read as a floating point number, so infinities and NaN are turned
    // away here, before they reach a light's position or its tracks.
    is.checkFinite({s->position.x, s->position.y, s->position.z, s->target.x, s->target.y,
                    s->target.z, s->intensity, s->half_falloff, s->half_spread, s->radius});
    return s.release();
}

template <class Element> void MRVAnimationList<Element>::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    GCollection::write(os);
}

template <class Element> void MRVAnimationList<Element>::read(ipstream& is)
{
    ReadVersion(is);
    GCollection::read(is);
}

template <class Element> void MRVAnimationList<Element>::write_item(opstream& os, void* item)
{
    os.writeStreamablePointer(static_cast<Element*>(item), false);
}

template <class Element> void* MRVAnimationList<Element>::read_item(ipstream& is)
{
    return OwnElement<Element>(is);
}

// As with the samples, the two lists are instantiated here because their template bodies are not
// in the header.
template class MRVAnimationList<MRVAnimation_Camera>;
template class MRVAnimationList<MRVAnimation_Light>;

// --- the file -------------------------------------------------------------------------

bool WriteAnimation(const char* path, const G3D_Object_List& listed)
{
    // The cameras and lights below the listed objects go too.
    const G3D_Object_List objects = G3DTools::CollectTrees(listed);
    ofpstream os(path, IO_Write | IO_Create);
    if (!os.good())
        return false;
    MRVAnimation_CameraList cameras;
    MRVAnimation_LightList lights;
    // These vectors run in step with the two lists: entry c of sampledCameras is the object whose
    // samples go to cameras.camera(c). Each insert into a list must therefore have its push_back.
    std::vector<Camera*> sampledCameras;
    std::vector<LightSource*> sampledLights;
    for (long i = 0; i < objects.getCount(); ++i)
    {
        G3D_Object* object = objects.at(i);
        const char* label = object ? object->get_label() : nullptr;
        if (auto* camera = g_cast<Camera>(object))
        {
            auto* samples = new MRVAnimation_Camera;
            samples->name = label ? label : "";
            cameras.insert(samples);
            sampledCameras.push_back(camera);
        }
        else if (auto* light = dynamic_cast<LightSource*>(object))
        {
            auto* samples = new MRVAnimation_Light;
            samples->name = label ? label : "";
            lights.insert(samples);
            sampledLights.push_back(light);
        }
    }
    MovieController* movie = MovieController::Get();
    if (sampledCameras.empty() && sampledLights.empty())
        return true;
    // Without a movie there are no frames to visit. The lists then hold names with no samples, and
    // ReadAnimation passes over such entries.
    if (movie)
    {
        const long current = movie->getCurrentFrame();
        const long first = movie->getFirstFrame();
        // The range starts at the first frame and stops before first plus count: a first frame of
        // 5 and a count of 3 give 5, 6 and 7. Frames are the outer loop so that the movie moves
        // once for each frame, not once for each object.
        for (long f = first; f < first + movie->getFrameCount(); ++f)
        {
            // The movie has to be on the frame before any sample is taken, as the samples read the
            // objects' present state.
            movie->setCurrentFrame(f, GAnimationTrack::first_field, true);
            for (size_t c = 0; c < sampledCameras.size(); ++c)
                cameras.camera(long(c))->append(sampledCameras[c]->GetParameters(0, 0), int32_t(f));
            for (size_t l = 0; l < sampledLights.size(); ++l)
                lights.light(long(l))->insert(
                    new MRVAnimation_LightFrame(LightSample(*sampledLights[l], int32_t(f))));
        }
        // Sampling has moved the whole scene, so the frame that was current before the export is
        // put back.
        movie->setCurrentFrame(current, GAnimationTrack::first_field, true);
    }
    // ReadAnimation relies on this order: magic number, version, axis, cameras, lights.
    os.writeDWord(kMagic);
    os.writeByte(kVersion);
    os.writeByte(kZUp);
    os.writeStreamable(&cameras);
    os.writeStreamable(&lights);
    // Asking once at the end covers the earlier writes too, as a failed stream stays failed.
    return os.good();
}

void ReadAnimation(const char* path, G3D_Object_List& objects)
{
    ifpstream is(path, IO_Read | IO_MustExist);
    if (!is.good())
        return;
    const uint32_t magic = is.readDWord();
    const uint8_t version = is.readByte();
    // A file that is too short, has another magic number or a version other than 0 or 1 ends the
    // import with nothing added and no exception, so no message appears. Damage found further on
    // does throw.
    if (!is.good() || magic != kMagic || version >= 2)
        return;
    // A file of version 0 has no axis byte and is taken as Z up, as the
    // application writes.
    const uint8_t axis = version >= 1 ? is.readByte() : kZUp;
    MRVAnimation_CameraList cameras;
    MRVAnimation_LightList lights;
    is.readStreamable(&cameras);
    // The light list came with version 1; trying to read it from a version 0 file would run past
    // the cameras.
    if (version >= 1)
        is.readStreamable(&lights);
    // The lists are checked before an object is built from them, so a broken file creates no
    // cameras or lights.
    is.check();
    // Every axis value but kZUp is treated as Y up. The samples are turned before any key is made
    // from them, so MakeCamera and MakeLight need to know one convention.
    if (axis != kZUp)
    {
        for (long c = 0; c < cameras.getCount(); ++c)
            for (long i = 0; i < cameras.camera(c)->getCount(); ++i)
            {
                ProjectorInfo& info = cameras.camera(c)->sample(i)->info;
                // Origin, normal and up vector turn together; turning one alone would tilt the
                // view against its own plane.
                info.setPlaneParameters(ZUp(info.getPlaneOrigin()), ZUp(info.getPlaneNormal()),
                                        ZUp(info.getPlaneUp()));
            }
        for (long l = 0; l < lights.getCount(); ++l)
            for (long i = 0; i < lights.light(l)->getCount(); ++i)
            {
                MRVAnimation_LightFrame& s = *lights.light(l)->sample(i);
                s.position = ZUp(s.position);
                s.target = ZUp(s.target);
            }
    }
    for (long c = 0; c < cameras.getCount(); ++c)
    {
        const MRVAnimation_Camera& samples = *cameras.camera(c);
        // The first sample decides whether the camera is built at all. Later samples without
        // perspective are merely left out by MakeCamera.
        if (samples.getCount() == 0 || !samples.sample(0)->info.isPerspective())
            continue;
        Camera* camera = MakeCamera(samples);
        objects.insert(camera);
        // The target is an object of its own and has to be listed beside its camera.
        if (camera->target())
            objects.insert(camera->target());
    }
    for (long l = 0; l < lights.getCount(); ++l)
    {
        const MRVAnimation_Light& samples = *lights.light(l);
        if (samples.getCount() == 0)
            continue;
        UniformLightSource3D* light = MakeLight(samples);
        objects.insert(light);
        // A point light shines in all directions, so its target is not added even if it has one.
        // Parallel and spot lights bring theirs along.
        if (light->getLightType() != UniformLightSource3D::Point && light->target())
            objects.insert(light->target());
    }
}

void MRVAnimExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_MRVANIM_FILTER);
}

void MRVAnimExporter::export_objects_list(const char* path, const G3D_Object_List& objects)
{
    GWaitCursor wait;
    WriteAnimation(path, objects);
}

void MRVAnimImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_MRVANIM_FILTER);
}

void MRVAnimImporter::import_objects(const char* path, G3D_Object_List& objects)
{
    ImportOrSay(&ReadAnimation, path, objects);
}
} // namespace MRVAnimExportImport

namespace PolyMeshExportImport
{
void ReadPolyMeshes(const char* path, G3D_Object_List& objects)
{
    const GFile file(path);
    // A file that carries a valid frame number is an animation and becomes a single manager
    // object. Anything else is read as plain meshes below.
    if (ImportedPolyMeshAnimationManager::has_valid_frame_number(file))
    {
        objects.insert(new ImportedPolyMeshAnimationManager(file));
        return;
    }
    ifpstream is(path, IO_Read | IO_MustExist);
    if (!is.good())
        return;
    // The meshes are owned here until the end of the file. If a later one is damaged, the
    // exception frees those already read.
    std::vector<std::unique_ptr<PolyMesh>> meshes;
    // The file has no count: meshes follow one another until no bytes are left. A file of no
    // length gives no meshes and no error.
    while (is.bytesLeft() > 0)
    {
        auto mesh = std::make_unique<PolyMesh>();
        mesh->read_raw_data(is);
        // Checked after every mesh, so that one cut short is not kept and the loop does not go on
        // with a failed stream.
        is.check();
        meshes.push_back(std::move(mesh));
    }
    // Ownership passes on only now, when the last mesh has been read in full.
    for (auto& mesh : meshes)
        objects.insert(mesh.release());
}

void PolyMeshImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_MRVMESH_FILTER);
}

void PolyMeshImporter::import_objects(const char* path, G3D_Object_List& objects)
{
    ImportOrSay(&ReadPolyMeshes, path, objects);
}
} // namespace PolyMeshExportImport
