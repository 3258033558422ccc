// The write side of LWSConverter: the objects handed to it become the
// items, ids, object files and channels of a scene, or one object's motion.
#include "plugins/Lwexchange/LWSConverter.h"

#include "animation/MovieController.h"
#include "plugins/Lwexchange/LWOConverter.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace LightWave
{
namespace
{
constexpr double kDegreesPerRadian = 180 / M_PI;
/// Rotation elements below this are taken as 0.
constexpr double kRotationNoise = 1e-6;
// A key's time in seconds is its frame divided by this number, so frame 45 is written at 1.5.
// Being a double, it keeps the integer frame from being divided down to whole seconds.
constexpr double kWrittenFramesPerSecond = 30.0;
/// Show values of written items: shown, and the item colour.
constexpr int32_t kShownMesh = 6, kShownMeshVersion1 = 8, kMeshColour = 3;
constexpr int32_t kLightColour = 5, kCameraColour = 2;
constexpr int32_t kSpotShadowMapSize = 512;
// Colour keys, ambient and light, are linear; motion, zoom, cone, edge and intensity keys are TCB.
constexpr int kShapeTCB = LWKey::TCB, kShapeLinear = LWKey::Linear;

/// The frames of the tracks' keys, ascending, each once.
std::vector<int32_t> TrackFrames(std::initializer_list<GAnimationTrack*> tracks)
{
    std::vector<int32_t> frames;
    // Null tracks are allowed and skipped, which lets motion_of_projector list its target's tracks
    // even when there is no target.
    for (GAnimationTrack* t : tracks)
        if (t)
            for (long i = 0; i < t->getCount(); ++i)
                AddFrame(frames, int32_t(t->key_at(i)->frame));
    return frames;
}

// Sets the channel's current value only. set_key is given just an index, a time and a shape, so
// the value belonging to a key has to be set here before set_key is called.
void Set(LWChannel& channel, double value)
{
    channel.value = value;
}
} // namespace

std::string LWSConverter::SafeFileName(const std::string& label)
{
    std::string name;
    // The cast to uint8_t matters where char is signed: bytes from 0x80 up, as in UTF-8 names,
    // would otherwise compare as negative and turn into "_".
    for (char c : label)
        name += c == '/' || c == '\\' || c == ':' || uint8_t(c) < 0x20 || c == 0x7F ? '_' : c;
    // For an empty or all-dots label the search gives npos and the erase empties the name, which
    // is why "_" is put in its place below. The label "..\a:b" ends as "_a_b".
    name.erase(0, name.find_first_not_of('.'));
    return name.empty() ? std::string("_") : name;
}

// Converts an angle in radians to the unit the file wants. A right angle is 90 in version 1 and
// also in later versions when it is a plain value; as an envelope key in a later version it stays
// 1.5708. The caller must say which of the two it is writing.
double LWSConverter::angle_out(double radians, bool enveloped) const
{
    return version != 1 && enveloped ? radians : radians * kDegreesPerRadian;
}

void LWSConverter::colour_out(LWChannelGroup& group, double red, double green, double blue) const
{
    // 8-bit components: as they are in version 1, as fractions else.
    const double f = version == 1 ? 1.0 : double(1.0f / 255);
    Set(group[0], red * f);
    Set(group[1], green * f);
    Set(group[2], blue * f);
}

bool LWSConverter::write_lws(const char* file)
{
    // The qualified call runs the base class's reset and not this class's override. Path and
    // version are set right after it because the rest depends on them: write_object_files takes
    // the folder from path, and angle_out and colour_out choose their units by version.
    LWSScene::reset();
    path = file;
    version = write_version;
    frames_per_second = kWrittenFramesPerSecond;
    if (MovieController* mc = MovieController::Get())
    {
        // The written range is one-based relative to the controller: a first frame of 0 with 100
        // frames gives 1 to 100. Without a controller the values left by the reset stand. This
        // must come before fill_items, since first_frame is the time of the single key of an
        // unkeyed item.
        first_frame = int32_t(mc->getFirstFrame() + 1);
        last_frame = int32_t(mc->getFirstFrame() + mc->getFrameCount());
    }
    frame_step = 1;
    // Intensity is held at 1, so the ambient colour alone carries the brightness.
    Set(ambient_intensity[0], 1.0);
    if (G3D_Scene* scene = G3D_Object::Scene())
    {
        auto ambient = [&]()
        {
            const RGB_Color c = scene->get_ambient_color();
            colour_out(ambient_color, c.red, c.green, c.blue);
        };
        // Sets the plain value first, so that a scene without ambient keys still has its colour.
        ambient();
        GAnimationTrack& track = scene->get_ambient_color_track();
        std::vector<int32_t> frames = TrackFrames({&track});
        if (every_frame)
            FillFrames(frames);
        ambient_color.size_keys(int(frames.size()));
        for (size_t i = 0; i < frames.size(); ++i)
        {
            MovieController::GuardedGoToFrame(track, frames[i], GAnimationTrack::Field(0));
            ambient();
            ambient_color.set_key(int(i), frames[i] / frames_per_second, kShapeLinear);
        }
    }
    fill_items();
    const bool written = LWSScene::write_lws(file);
    LWSScene::reset();
    return written;
}

// Builds the items in three passes: make them sorted by kind, number them, then resolve parents
// and targets. The last pass has to wait for all ids, because a parent or target may stand later
// in the list than the item that refers to it.
void LWSConverter::fill_items()
{
    std::vector<std::unique_ptr<LWItem>> objects, lights, cameras;
    for (long i = 0; i < result.getCount(); ++i)
    {
        G3D_Object* o = result.at(i);
        size_t before = items.size();
        if (!o)
            continue;
        // The order of the tests decides the kind. View targets and objects with children become
        // null objects, so children have something to hang under; an object that matches none of
        // the tests is left out.
        if (dynamic_cast<Emulated3DSMesh*>(o))
            object_item(*o, false);
        else if (dynamic_cast<UniformLightSource3D*>(o))
            light_item(*o);
        else if (dynamic_cast<Camera*>(o))
            camera_item(*o);
        else if (dynamic_cast<ViewTarget*>(o) || o->getCount() > 0)
            object_item(*o, true);
        // The item functions append to items, which serves here as a short-lived buffer: what one
        // object added is moved to the list of its kind, and the emptied pointers are then
        // cleared.
        for (; before < items.size(); ++before)
        {
            auto& list = items[before]->kind == LWItem::Light    ? lights
                         : items[before]->kind == LWItem::Camera ? cameras
                                                                 : objects;
            list.push_back(std::move(items[before]));
        }
        items.clear();
    }
    for (auto* list : {&objects, &lights, &cameras})
        for (auto& item : *list)
            items.push_back(std::move(item));

    int32_t total = 0, per_kind[5] = {0, 0, 0, 0, 0};
    for (auto& item : items)
    {
        // The clamp keeps the kind a valid index into the five counters.
        const int kind = std::clamp(int(item->kind), 0, 4);
        // Version 1 numbers all items in one run from 1, in file order: after two objects, the
        // first light is 3. Later versions put the kind in the top four bits and a zero-based
        // count within the kind below it, so the third item of kind 2 is 0x20000002.
        item->id =
            version == 1 ? uint32_t(total + 1) : (uint32_t(kind) << 28 | uint32_t(per_kind[kind]));
        ++total;
        ++per_kind[kind];
    }
    // Finds the id by object pointer. Null, and an object that made no item, both give NoItem, so
    // such an item is written without parent or target.
    auto id_of = [this](const GResponder* o)
    {
        for (auto& item : items)
            if (o && item->scene_object == o)
                return item->id;
        return NoItem;
    };
    for (auto& item : items)
    {
        item->parent = id_of(written_parent(*item->scene_object));
        if (auto* p = dynamic_cast<Projector_Manager*>(item->scene_object))
            if (p->target())
                item->target = id_of(p->target());
    }
    write_object_files();
}

void LWSConverter::write_object_files()
{
    // Empty when the scene path has no folder part; the object files then go to the current
    // directory, as the scene does.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (auto& item : items)
    {
        if (item->kind != LWItem::Object)
            continue;
        auto* object = static_cast<LWObject*>(item.get());
        auto* mesh = dynamic_cast<Emulated3DSMesh*>(item->scene_object);
        if (object->null_object || !mesh)
            continue;
        const std::string base = SafeFileName(item->name);
        std::string file = (folder / (base + ".LWO")).string();
        std::error_code error;
        // Existing files are not overwritten: "Chair.LWO" is followed by "Chair_1.LWO", then
        // "Chair_2.LWO". This also separates two objects with the same label, since the first file
        // is already on disk when the second name is chosen. With the error code, a failed check
        // returns false and ends the loop instead of throwing.
        for (int n = 1; std::filesystem::exists(file, error); ++n)
            file = (folder / (base + "_" + std::to_string(n) + ".LWO")).string();
        LWOConverter lwo;
        lwo.scale = scale;
        const bool written = lwo.write_object(file.c_str(), *mesh);
        // Named from the scene's folder, so that the scene moves with its
        // objects.
        object->path = std::filesystem::path(file).filename().string();
        object->layer = 1;
        // A mesh whose file could not be written stays in the scene as a null object, so its
        // motion and the children that refer to its id remain valid.
        object->null_object = written ? 0 : 1;
    }
}

void LWSConverter::object_item(G3D_Object& o, bool null_object)
{
    auto item = std::make_unique<LWObject>();
    item->scene_object = &o;
    item->name = o.get_label() ? o.get_label() : "";
    item->null_object = null_object ? 1 : 0;
    const bool shown = o.is_visible();
    item->show[0] = null_object ? (shown ? 1 : 0)
                                : (shown ? (version == 1 ? kShownMeshVersion1 : kShownMesh) : 0);
    item->show[1] = kMeshColour;
    // The pivot is the object's centre, the same point whose place channels_from writes as the
    // position. The two must stay in step, or the object would shift.
    const LWVector pivot = LWOConverter::ToLightWave(o.get_center() * scale);
    item->pivot[0] = pivot.x;
    item->pivot[1] = pivot.y;
    item->pivot[2] = pivot.z;
    motion_of_object(o, item->motion);
    items.push_back(std::move(item));
}

void LWSConverter::light_item(G3D_Object& o)
{
    // Relies on the dynamic_cast in fill_items having established the type.
    auto& light = static_cast<UniformLightSource3D&>(o);
    auto item = std::make_unique<LWLight>();
    item->scene_object = &o;
    item->name = o.get_label() ? o.get_label() : "";
    item->show[0] = o.is_visible() ? 1 : 0;
    item->show[1] = kLightColour;
    auto colour = [&]()
    {
        const RGB_Color c = light.getLightColor();
        colour_out(item->color, c.red, c.green, c.blue);
        Set(item->intensity[0], light.getIntensity());
    };
    colour();
    const UniformLightSource3D::LightType type = light.getLightType();
    item->type = type == UniformLightSource3D::Parallel ? LWLight::Distant
                 : type == UniformLightSource3D::Spot   ? LWLight::Spot
                                                        : LWLight::Point;
    // Falloff and hotspot are full angles, while the file takes half angles, with the edge as the
    // soft rim inside the cone. A falloff of 60 degrees and a hotspot of 40 give a cone of 30 and
    // an edge of 10.
    auto cone = [&](bool enveloped)
    {
        Set(item->cone_angle[0], angle_out(light.getFalloff() / 2, enveloped));
        Set(item->edge_angle[0],
            angle_out((light.getFalloff() - light.getHotspot()) / 2, enveloped));
    };
    if (item->type == LWLight::Spot)
    {
        cone(false);
        item->shadow_type = light.isShadow() ? 2 : 0;
        item->shadow_map_size = kSpotShadowMapSize;
        item->use_cone_angle = true;
    }
    else
        item->shadow_type = light.isShadow() ? 1 : 0;
    motion_of_projector(light, item->motion, false);
    // Writes one key per frame of the tracks, calling value() after the move to that frame so the
    // group holds what set_key is to record. Without keys the group is sized to zero and keeps its
    // plain value.
    auto keys = [&](LWChannelGroup& group, std::initializer_list<GAnimationTrack*> tracks,
                    int shape, const std::function<void()>& value)
    {
        std::vector<int32_t> frames = TrackFrames(tracks);
        if (every_frame)
            FillFrames(frames);
        group.size_keys(int(frames.size()));
        for (size_t i = 0; i < frames.size(); ++i)
        {
            MovieController::GuardedGoToFrame(light, frames[i], GAnimationTrack::Field(0));
            value();
            group.set_key(int(i), frames[i] / frames_per_second, shape);
        }
    };
    if (item->type == LWLight::Spot)
    {
        // The edge depends on both tracks, so cone and edge share the merged frames, and a key on
        // either track makes a key in both groups.
        std::vector<int32_t> frames = TrackFrames({&light.falloff_track(), &light.hotspot_track()});
        if (every_frame)
            FillFrames(frames);
        item->cone_angle.size_keys(int(frames.size()));
        item->edge_angle.size_keys(int(frames.size()));
        for (size_t i = 0; i < frames.size(); ++i)
        {
            MovieController::GuardedGoToFrame(light, frames[i], GAnimationTrack::Field(0));
            cone(true);
            item->cone_angle.set_key(int(i), frames[i] / frames_per_second, kShapeTCB);
            item->edge_angle.set_key(int(i), frames[i] / frames_per_second, kShapeTCB);
        }
    }
    keys(item->color, {&light.color_track()}, kShapeLinear, colour);
    keys(item->intensity, {&light.intensity_track()}, kShapeTCB, colour);
    // The keyed loop left envelope units in the channels, radians in later versions. This puts the
    // plain values back in degrees.
    if (item->type == LWLight::Spot)
        cone(false);
    colour();
    items.push_back(std::move(item));
}

void LWSConverter::camera_item(G3D_Object& o)
{
    auto& camera = static_cast<Camera&>(o);
    auto item = std::make_unique<LWCamera>();
    item->scene_object = &o;
    unsigned long w = 0, h = 0;
    // Must precede the first call of zoom, which reads the width and height by reference.
    camera.get_viewport_resolution(&w, &h);
    item->frame_width = int32_t(w);
    item->frame_height = int32_t(h);
    auto zoom = [&]()
    {
        // Zoom is the reciprocal of the aspect ratio times the tangent of half the raster angle.
        // With an aspect of 0.75 (height over width) and an angle of 90 degrees it is 1 / 0.75,
        // about 1.333; at 640 by 480 the pixel aspect is 480 / (0.75 * 640) = 1. A zero angle,
        // aspect or width is caught to avoid dividing by zero.
        const double a = camera.get_aspect_ratio();
        const double t = a * std::tan(camera.get_raster_angle() / 2.0);
        // The camera keeps its angles as single floats; so is the zoom.
        Set(item->zoom[0], t != 0 ? double(float(1 / t)) : 0);
        item->pixel_aspect = a != 0 && w != 0 ? double(h) / (a * double(w)) : 1.0;
    };
    zoom();
    item->name = o.get_label() ? o.get_label() : "";
    item->show[0] = o.is_visible() ? 1 : 0;
    item->show[1] = kCameraColour;
    item->antialiasing = camera.get_anti_alias() ? 2 : 0;
    item->field_rendering = camera.get_field_rendering();
    motion_of_projector(camera, item->motion, true);
    std::vector<int32_t> frames = TrackFrames({&camera.raster_angle_track()});
    if (every_frame)
        FillFrames(frames);
    item->zoom.size_keys(int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        MovieController::GuardedGoToFrame(camera, frames[i], GAnimationTrack::Field(0));
        zoom();
        item->zoom.set_key(int(i), frames[i] / frames_per_second, kShapeTCB);
    }
    zoom();
    items.push_back(std::move(item));
}

const G3D_Object& LWSConverter::original_of(const G3D_Object& object) const
{
    for (const auto& [copy, original] : stand_ins)
        if (copy == &object)
            return *original;
    return object;
}

const G3D_Object* LWSConverter::written_parent(const G3D_Object& object) const
{
    auto* parent = dynamic_cast<G3D_Object*>(original_of(object).get_owner());
    if (!parent || parent == G3D_Object::Scene())
        return nullptr;
    for (const auto& [copy, original] : stand_ins)
        if (original == parent)
            return copy;
    return parent;
}

Matrix3D LWSConverter::exported_frame(G3D_Object& object) const
{
    // Under a parent that is not written the object keeps its world place.
    const G3D_Object* parent = written_parent(object);
    // Mirrors id_of in fill_items: a parent missing from the list yields no parent id, so its
    // global matrix has to be folded into the child's own motion. Change one and the other must
    // follow.
    if (parent && result.indexOf(const_cast<G3D_Object*>(parent)) < 0)
        return const_cast<G3D_Object*>(parent)->make_global();
    return Matrix3D();
}

void LWSConverter::channels_from(const Matrix3D& m, const Vector3D& centre,
                                 LWChannelGroup& motion) const
{
    const LWVector p = LWOConverter::ToLightWave((m * centre) * scale);
    Set(motion[0], p.x);
    Set(motion[1], p.y);
    Set(motion[2], p.z);
    const Vector3D s = m.get_scale();
    // Y and z trade places as they do for positions, but the unit scale is not applied to these
    // factors.
    Set(motion[6], s.x);
    Set(motion[7], s.z);
    Set(motion[8], s.y);
    Matrix3D r = m.get_rotate();
    // Near a half turn, the sign of a tiny rounding remainder would decide whether atan2 gives
    // +180 or -180 degrees, and neighbouring keys could jump between them.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (std::fabs(r.elem(row, col)) < kRotationNoise)
                r.set_elem(row, col, 0);
    // Reads the angles from Rz(h) . Rx(p) . Ry(b), where element (2,1) is sin p, column 1 above it
    // holds h, and row 2 beside it holds b. The clamp guards asin against values rounded just past
    // 1. A quarter turn about z has (0,1) = -1 and (1,1) = 0, so h is 90 degrees and the heading
    // is written as -90 degrees, or -1.5708 in later versions.
    const double pitch = std::asin(std::clamp(r.elem(2, 1), -1.0, 1.0));
    double heading = 0, bank = 0;
    const double c = std::cos(pitch);
    // With the pitch at plus or minus 90 degrees, heading and bank turn about the same axis and
    // cannot be told apart. The bank then stays 0 and the heading takes the whole turn.
    if (std::fabs(c) > kRotationNoise)
    {
        bank = std::atan2(-r.elem(2, 0) / c, r.elem(2, 2) / c);
        heading = std::atan2(-r.elem(0, 1) / c, r.elem(1, 1) / c);
    }
    else if (r.elem(2, 1) != 0)
        heading = std::atan2(r.elem(0, 2) / r.elem(2, 1), -r.elem(1, 2) / r.elem(2, 1));
    // Both motion functions write at least one key, so these angles are always envelope values.
    const bool enveloped = true;
    Set(motion[3], angle_out(-heading, enveloped));
    Set(motion[4], angle_out(-pitch, enveloped));
    Set(motion[5], angle_out(-bank, enveloped));
}

void LWSConverter::motion_of_object(G3D_Object& o, LWChannelGroup& motion)
{
    std::vector<int32_t> frames = TrackFrames({&o.get_position_track(), &o.get_rot_scale_track()});
    if (every_frame)
        FillFrames(frames);
    // An unkeyed object still needs its place in the file, so it gets a single key at the first
    // frame.
    if (frames.empty())
        frames.push_back(first_frame);
    motion.size_keys(int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (o.get_position_track().getCount() || o.get_rot_scale_track().getCount())
            MovieController::GuardedGoToFrame(o, frames[i], GAnimationTrack::Field(0));
        channels_from(exported_frame(o) * o.get_loc_matr(), o.get_center(), motion);
        motion.set_key(int(i), frames[i] / frames_per_second, kShapeTCB);
    }
}

void LWSConverter::motion_of_projector(Projector_Manager& p, LWChannelGroup& motion, bool camera)
{
    ViewTarget* target = p.target();
    // The target's tracks are included because the direction changes when the target moves, even
    // if the light or camera itself has no key there.
    std::vector<int32_t> frames =
        TrackFrames({&p.get_position_track(), &p.get_rot_scale_track(), &p.center_track(),
                     &p.careen_track(), target ? &target->get_position_track() : nullptr,
                     target ? &target->get_rot_scale_track() : nullptr});
    if (every_frame)
        FillFrames(frames);
    const bool keyed = !frames.empty();
    if (frames.empty())
        frames.push_back(first_frame);
    motion.size_keys(int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (keyed)
        {
            // Both are moved to the frame before anything is read, so that the direction joins eye
            // and target at the same moment.
            MovieController::GuardedGoToFrame(p, frames[i], GAnimationTrack::Field(0));
            if (target)
                MovieController::GuardedGoToFrame(*target, frames[i], GAnimationTrack::Field(0));
        }
        const Matrix3D local = p.make_local();
        const Matrix3D m = exported_frame(p) * p.get_loc_matr();
        // The eye is a point and goes through "*"; the directions go through "&".
        Vector3D eye = m * (local * p.get_eye());
        Vector3D dir = m & (local & p.get_dir());
        Vector3D up = m & (local & p.wsc_up_calculation());
        if (dir.length() > 0)
            dir.normalize();
        if (up.length() > 0)
            up.normalize();
        // The columns are side, direction, up and eye. Looking along y with z up gives x as the
        // side and thus no rotation, which matches LightWave's unrotated view along its own z.
        const Vector3D x = dir * up;
        const Matrix3D frame(x.x, dir.x, up.x, eye.x, x.y, dir.y, up.y, eye.y, x.z, dir.z, up.z,
                             eye.z, 0, 0, 0, 1);
        channels_from(frame, Vector3D(0, 0, 0), motion);
        // For cameras the careen replaces the bank read from the matrix, so this has to come after
        // channels_from and before set_key; lights keep the computed bank.
        if (camera)
            Set(motion[5], -angle_out(p.get_careen(), true));
        motion.set_key(int(i), frames[i] / frames_per_second, kShapeTCB);
    }
}

bool LWSConverter::write_mot(const char* file)
{
    LWSScene::reset();
    path = file;
    version = write_version;
    frames_per_second = kWrittenFramesPerSecond;
    // A motion file holds one motion, so only the first entry of the list is written. Its parent
    // is looked up in the list as for a scene; if it is not there, the motion is in world space.
    G3D_Object* object = result.getCount() > 0 ? result.at(0) : nullptr;
    if (!object)
    {
        LWSScene::reset();
        return false;
    }
    if (auto* light = dynamic_cast<UniformLightSource3D*>(object))
        motion_of_projector(*light, motion, false);
    else if (auto* camera = dynamic_cast<Camera*>(object))
        motion_of_projector(*camera, motion, true);
    else
        motion_of_object(*object, motion);
    const bool written = LWSScene::write_mot(file);
    LWSScene::reset();
    return written;
}
} // namespace LightWave
