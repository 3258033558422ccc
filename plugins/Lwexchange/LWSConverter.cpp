// LightWave scenes and motions to the application's objects and back (see
// LWSConverter.h). This file reads; LWSExport.cpp writes.
#include "plugins/Lwexchange/LWSConverter.h"

#include "animation/MovieController.h"
#include "app/external/ImportReport.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "platform/mfc/afxmodule.h"
#include "platform/windows_ui.h"
#include "plugins/Lwexchange/LWOConverter.h"
#include "plugins/Lwexchange/lightwave/LWMessages.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace LightWave
{
namespace
{
/// Channels evaluated here hold their values before any key.
constexpr double kBeforeKeys = -100000;
constexpr double kRadiansPerDegree = M_PI / 180;
/// The palette entry an item's colour goes to.
constexpr long kItemColourEntry = 15;
/// The item colours of "ShowObject" and its kin, and the one of values
/// outside them.
constexpr uint8_t kItemColours[15][3] = {
    {0, 0, 0},      {33, 162, 247}, {33, 227, 33},   {99, 227, 247}, {247, 32, 33},
    {247, 97, 247}, {247, 195, 33}, {181, 178, 181}, {0, 48, 132},   {0, 97, 0},
    {33, 97, 115},  {115, 0, 0},    {115, 32, 115},  {115, 81, 0},   {247, 243, 247}};
constexpr int kOtherItemColour = 3;

// The error code form does not throw, so a path that cannot be examined counts as no file.
bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

/// The time of a frame.
double TimeOf(int32_t frame, double fps)
{
    return fps != 0 ? frame / fps : 0;
}

void Empty(GAnimationTrack& track)
{
    track.free_all();
}

// The key takes the value the object has now, so callers set the object to its state at that frame
// before they come here.
void KeyAt(GAnimationTrack& track, int32_t frame)
{
    track.set_key_from_object(frame);
}

// An object counts as within itself, and null is within nothing. The attach methods rely on the
// first to refuse a link that would close on itself.
bool IsWithin(const GResponder* object, const GResponder* ancestor)
{
    for (; object; object = object->get_owner())
        if (object == ancestor)
            return true;
    return false;
}
} // namespace

LWSConverter::LWSConverter() = default;

LWSConverter::~LWSConverter()
{
    result.remove_all();
}

void LWSConverter::reset()
{
    LWSScene::reset();
    result.remove_all();
}

void LWSConverter::report_error(int index, const char* text1, const char* text2)
{
    AfxMessageBox(message_text(index, text1, text2).c_str(), MB_ICONEXCLAMATION);
}

// Bank is applied first, then pitch, then heading. Heading turns about Z and bank about Y because
// those axes are exchanged, and the angles are negated because the exchange mirrors the space.
Matrix3D LWSConverter::Rotation(double heading, double pitch, double bank)
{
    return Matrix3D::rot(Vector3D(0, 0, 1), -heading) * Matrix3D::rot(Vector3D(1, 0, 0), -pitch) *
           Matrix3D::rot(Vector3D(0, 1, 0), -bank);
}

// A channel with keys in a scene later than version 1 already holds radians. One without keys, or
// from version 1, holds degrees: 90 becomes about 1.571.
double LWSConverter::angle(const LWChannel& channel) const
{
    if (version != 1 && !channel.keys.empty())
        return channel.value;
    return channel.value * kRadiansPerDegree;
}

// Version 1 stores 0 to 255 and later versions 0 to 1, where 0.5 gives 127. Values outside the
// range go to the nearer end, and one that is not a number gives 0.
uint8_t LWSConverter::colour(const LWChannel& channel) const
{
    const double v = channel.value;
    if (version == 1)
        return uint8_t(std::clamp(std::isfinite(v) ? std::trunc(v) : 0.0, 0.0, 255.0));
    if (v >= 1)
        return 255;
    return uint8_t(v > 0 ? std::trunc(v * 255) : 0);
}

std::vector<int32_t>
LWSConverter::key_frames(std::initializer_list<const LWChannelGroup*> groups) const
{
    // The frames of the groups go into one list, so values that depend on several channels can be
    // keyed together. With every_frame set, the frames between are filled in too.
    std::vector<int32_t> frames;
    for (const LWChannelGroup* g : groups)
        g->collect_key_frames(frames, frames_per_second);
    if (every_frame)
        FillFrames(frames);
    return frames;
}

// ---- object files ---------------------------------------------------------------------

std::string LWSConverter::FindObjectFile(const std::string& scene, const std::string& item)
{
    std::string p = item;
    std::replace(p.begin(), p.end(), '\\', '/');
    // A drive letter means nothing to the search, so it is cut off, and such a path is then not
    // tried as an absolute one.
    const bool drive = p.size() >= 2 && std::isalpha(uint8_t(p[0])) && p[1] == ':';
    if (drive)
        p.erase(0, 2);
    const bool absolute = !p.empty() && p[0] == '/';
    // An absolute path counts only when it names a file.
    if (absolute && !drive && IsRegularFile(p))
        return p;
    const std::string name = std::filesystem::path(p).filename().string();
    // An absolute path is reduced to its file name, while a relative one keeps its folders:
    // "C:\LW\ship.lwo" becomes "ship.lwo", but "Objects/ship.lwo" is tried whole in the scene's
    // folder and those above.
    const std::string relative = absolute || drive ? name : p;
    if (relative.empty())
        return std::string();
    std::string scene_path = scene;
    std::replace(scene_path.begin(), scene_path.end(), '\\', '/');
    const std::filesystem::path folder = std::filesystem::path(scene_path).parent_path();
    // From the scene's folder up to its root, never from the working folder.
    for (std::filesystem::path f = folder; !f.empty(); f = f.parent_path())
    {
        const std::string candidate = (f / relative).string();
        if (IsRegularFile(candidate))
            return candidate;
        // The root is its own parent, so the walk would not end there without this test.
        if (f == f.parent_path())
            break;
    }
    // The last try is the name without its folders beside the scene. An empty result means that no
    // file was found.
    const std::string beside = (folder / name).string();
    return IsRegularFile(beside) ? beside : std::string();
}

// ---- reading ----------------------------------------------------------------------------

bool LWSConverter::read_lws(const char* file)
{
    reset();
    path = file;
    // A failed read is reset again, so nothing of a half-read scene stays behind.
    if (!LWSScene::read_lws(file))
    {
        reset();
        return false;
    }
    // An item may name a parent or target that stands later in the scene, so the objects are made
    // in a first pass and linked in a second.
    for (auto& item : items)
        make_object(*item);
    for (auto& item : items)
    {
        // The parent comes first: attach_parent takes a target that is still at the top along with
        // its item, and attach_target may then move it to the item aimed at.
        attach_parent(*item);
        attach_target(*item);
    }
    return true;
}

bool LWSConverter::read_mot(const char* file)
{
    // The motion goes to the first object in `result`, which the caller puts there beforehand.
    // reset() empties the list, so the pointer is held here and the object is put back whether the
    // read succeeds or not.
    G3D_Object* object = result.getCount() > 0 ? result.at(0) : nullptr;
    reset();
    path = file;
    if (object && LWSScene::read_mot(file))
    {
        const double none[3] = {0, 0, 0};
        // A motion file gives the object no new pivot: its present centre is used, without a pivot
        // rotation.
        apply_motion(*object, motion, object->get_center(), none);
        result.insert(object);
        return true;
    }
    reset();
    if (object)
        result.insert(object);
    return false;
}

void LWSConverter::make_object(LWItem& item)
{
    G3D_Object* object = nullptr;
    switch (item.kind)
    {
    case LWItem::Object:
        if (make_objects)
            object = object_of(static_cast<LWObject&>(item));
        break;
    case LWItem::Light:
        if (make_lights)
            object = light_of(static_cast<LWLight&>(item));
        break;
    case LWItem::Camera:
        if (make_cameras)
            object = camera_of(static_cast<LWCamera&>(item));
        break;
    case LWItem::Bone:
        if (make_bones)
            object = new G3D_Object();
        break;
    default:
        break;
    }
    // An item whose kind is switched off, or whose file failed, keeps no scene_object. item_of_id
    // passes over it, so nothing is attached to it.
    if (!object)
        return;
    auto* projector = dynamic_cast<Projector_Manager*>(object);
    // The point a targeted light or camera looks at is an object of its own, so it enters the
    // result too; attach_parent and attach_target look for it there.
    if (projector && projector->get_targeted() && projector->target())
        result.insert(projector->target());
    // The name is set before the motion, because apply_motion names the object by its label in its
    // reports.
    name(item, *object);
    const int shown = item.show[1] >= 0 && item.show[1] < 15 ? item.show[1] : kOtherItemColour;
    const uint8_t* c = kItemColours[shown];
    object->set_palette_entry(kItemColourEntry, RGB_Color(c[0], c[1], c[2]));
    if (item.show[0] == 0)
        object->hide();
    else
        object->show();
    const Vector3D pivot = ImportReport::Current().coordinates(
        LWOConverter::ToApplication({item.pivot[0], item.pivot[1], item.pivot[2]}) * scale,
        "\"" + item.name + "\"");
    apply_motion(*object, item.motion, pivot, item.pivot_rotation);
    result.insert(object);
    item.scene_object = object;
}

// Items that share a name are numbered by their order in the scene, the first one included: three
// called "Lamp" become "Lamp (1)", "Lamp (2)" and "Lamp (3)". A name used once stays as it is.
void LWSConverter::name(LWItem& item, G3D_Object& object)
{
    int same = 0, before = 0;
    bool passed = false;
    for (const auto& other : items)
    {
        if (other.get() == &item)
        {
            passed = true;
            continue;
        }
        if (other->name == item.name)
        {
            ++same;
            if (!passed)
                ++before;
        }
    }
    if (same > 0)
    {
        const std::string label = item.name + " (" + std::to_string(1 + before) + ")";
        object.set_label(label.c_str());
    }
    else
        object.set_label(item.name.c_str());
    // Shadow map names are built from the label, so this has to follow set_label.
    if (auto* light = dynamic_cast<UniformLightSource3D*>(&object))
        for (long i = 0; i < light->get_shadows().getCount(); ++i)
            light->shadowMap(int(i))->build_map_name(object.get_label(), 1);
}

G3D_Object* LWSConverter::object_of(LWObject& item)
{
    if (item.null_object)
        return new G3D_Object();
    // The search by the scene's folders comes first. The redirection is tried when it fails, and
    // the user is asked only if that gives no regular file either.
    std::string file = FindObjectFile(path, item.path);
    if (file.empty())
    {
        GFile asked(item.path.c_str());
        // The redirection and the user may name the file; anything else
        // than a regular file is still refused.
        if (!(asked.redirect() && IsRegularFile(asked.c_str())) &&
            !(GObjectFilePlacement::s_AskFunction && GObjectFilePlacement::s_AskFunction(asked) &&
              IsRegularFile(asked.c_str())))
        {
            report_error(0, item.path.c_str(), "");
            return nullptr;
        }
        file = asked.c_str();
    }
    LWOConverter lwo;
    // Scenes count layers from 1 and object files from 0, so layer 1 asks for number 0. A layer of
    // 0 gives -1, which is AllLayers.
    if (!lwo.read_objects(file.c_str(), item.layer - 1))
        return nullptr;
    // The first mesh passes to the caller. Others that were read are freed with the converter at
    // the end of this method, and null comes back when there was none.
    return lwo.take_object(0, true);
}

G3D_Object* LWSConverter::light_of(LWLight& item)
{
    // Evaluating far before any key gives the light its starting values, which it keeps where no
    // keys follow.
    for (LWChannelGroup* g :
         {&item.color, &item.intensity, &item.cone_angle, &item.edge_angle, &item.shadow_map_angle})
        g->evaluate(kBeforeKeys);
    // Types other than distant and spot become point lights.
    const UniformLightSource3D::LightType type =
        item.type == LWLight::Distant ? UniformLightSource3D::Parallel
        : item.type == LWLight::Spot  ? UniformLightSource3D::Spot
                                      : UniformLightSource3D::Point;
    auto colour_of = [this](const LWChannelGroup& g)
    { return RGB_Color(colour(g[0]), colour(g[1]), colour(g[2])); };
    auto* light = new UniformLightSource3D(type, Vector3D(), Vector3D(), colour_of(item.color),
                                           item.intensity[0].value);
    // The cone angle is measured from the axis, so both angles are doubled. A cone of 30 degrees
    // with an edge of 5 gives a falloff of 60 and a hotspot of 50.
    auto set_cone = [&]()
    {
        const double cone = angle(item.cone_angle[0]), edge = angle(item.edge_angle[0]);
        light->setFalloff(2 * cone);
        light->setHotspot(2 * (cone - edge));
    };
    if (type == UniformLightSource3D::Spot)
        set_cone();
    for (int32_t f : key_frames({&item.color}))
    {
        item.color.evaluate(TimeOf(f, frames_per_second));
        light->setLightColor(colour_of(item.color));
        KeyAt(light->color_track(), f);
    }
    for (int32_t f : key_frames({&item.intensity}))
    {
        item.intensity.evaluate(TimeOf(f, frames_per_second));
        light->setIntensity(item.intensity[0].value);
        KeyAt(light->intensity_track(), f);
    }
    // The hotspot depends on both channels, so a key in either one sets a key in both tracks;
    // keyed apart, they would drift between their frames.
    for (int32_t f : key_frames({&item.cone_angle, &item.edge_angle}))
    {
        item.cone_angle.evaluate(TimeOf(f, frames_per_second));
        item.edge_angle.evaluate(TimeOf(f, frames_per_second));
        set_cone();
        KeyAt(light->falloff_track(), f);
        KeyAt(light->hotspot_track(), f);
    }
    if (item.shadow_type != 0)
    {
        // A map larger than a stored one may be is none a project can keep.
        const long size = ImportReport::Current().within(
            long(item.shadow_map_size), 1, ShadowMaskCommon::kMaxMapSize,
            ImportReport::kFallbackShadowMapSize, "\"" + item.name + "\"");
        light->shadowOn(true);
        for (long i = 0; i < light->get_shadows().getCount(); ++i)
            light->shadowMap(int(i))->size(int(size));
    }
    return light;
}

G3D_Object* LWSConverter::camera_of(LWCamera& item)
{
    item.zoom.evaluate(kBeforeKeys);
    auto* camera = new Camera();
    // A negative width or height is passed on as 0.
    camera->set_viewport_resolution(item.frame_width > 0 ? item.frame_width : 0,
                                    item.frame_height > 0 ? item.frame_height : 0);
    camera->set_anti_alias_resize(item.antialiasing != 0 ? 2 : 1);
    camera->set_field_rendering(item.field_rendering);
    // No division by zero enters a camera: a flat frame keeps the aspect 1.
    double aspect = 1.0;
    // The aspect is height by width, corrected for the shape of a pixel: 640 by 480 with square
    // pixels gives 0.75.
    if (item.pixel_aspect != 0 && item.frame_width != 0 && item.frame_height != 0)
        aspect = (1 / item.pixel_aspect) * item.frame_height / item.frame_width;
    if (!std::isfinite(aspect) || aspect <= 0)
        aspect = 1.0;
    camera->set_aspect_ratio(float(aspect));
    // The zoom is turned into a full angle of view. With an aspect of 0.75 and a zoom of 3.2 it is
    // twice the arctangent of 1 / 2.4, about 0.79 radians or 45 degrees. A zoom of 0, or one that
    // is not finite, leaves the angle set before.
    auto set_zoom = [&]()
    {
        const double zoom = item.zoom[0].value;
        if (zoom != 0 && std::isfinite(zoom))
            camera->set_raster_angle(float(2 * std::atan(1 / (aspect * zoom))));
    };
    set_zoom();
    for (int32_t f : key_frames({&item.zoom}))
    {
        item.zoom.evaluate(TimeOf(f, frames_per_second));
        set_zoom();
        KeyAt(camera->raster_angle_track(), f);
    }
    return camera;
}

void LWSConverter::apply_motion(G3D_Object& object, const LWChannelGroup& group,
                                const Vector3D& pivot, const double pivot_rotation[3])
{
    // The object may already carry a motion, as in read_mot. Its tracks, and those of a
    // projector's target, are emptied so that old keys do not mix with the new ones.
    Empty(object.get_position_track());
    Empty(object.get_rot_scale_track());
    auto* projector = dynamic_cast<Projector_Manager*>(&object);
    ViewTarget* target = projector ? projector->target() : nullptr;
    if (projector)
    {
        Empty(projector->center_track());
        Empty(projector->careen_track());
        if (target)
        {
            Empty(target->get_position_track());
            Empty(target->get_rot_scale_track());
        }
    }
    const char* label = object.get_label();
    const std::string subject = label && *label ? "\"" + std::string(label) + "\"" : std::string();
    // Evaluating changes the values held in the channels, so it is done on a copy and the caller's
    // group stays as it was.
    LWChannelGroup motion = group;
    for (int32_t f : key_frames({&motion}))
    {
        motion.evaluate(TimeOf(f, frames_per_second));
        // A place the unit scale takes beyond what the program keeps is put
        // right and told, not left to the key before it.
        const Vector3D p = ImportReport::Current().coordinates(
            Vector3D(motion[0].value, motion[2].value, motion[1].value) * scale, subject);
        // The pivot's rotation is in degrees in every version, while the motion's angles go
        // through angle(), which knows their unit.
        const Matrix3D r = Rotation(angle(motion[3]) + pivot_rotation[0] * kRadiansPerDegree,
                                    angle(motion[4]) + pivot_rotation[1] * kRadiansPerDegree,
                                    angle(motion[5]) + pivot_rotation[2] * kRadiansPerDegree);
        if (projector)
        {
            // d is the direction of view, LightWave's Z axis after the turn, and u is the upward
            // one. h is the level sideways direction, at a right angle to d and to the vertical.
            const Vector3D d = r & Vector3D(0, 1, 0), u = r & Vector3D(0, 0, 1);
            const Vector3D h = d * Vector3D(0, 0, 1);
            // The roll is the angle from h to u, with its sign taken from the side on which u
            // lies. For an unturned item it is a quarter turn with a negative sign, so the half pi
            // added below gives a careen of 0.
            double roll = h ^ u;
            if (((h * u) & d) < 0)
                roll = -roll;
            projector->set_careen(float(roll + M_PI / 2));
            // The target is put one unit ahead of the eye, which is enough to fix the direction.
            projector->set_target(p + d);
            if (auto* camera = dynamic_cast<Camera*>(projector))
                camera->SetEye(p);
            else
                projector->set_center(p);
            // The placement is the object's matrix: its shift and the rest.
            for (G3D_Object* placed :
                 {static_cast<G3D_Object*>(projector), static_cast<G3D_Object*>(target)})
                if (placed)
                {
                    KeyAt(placed->get_position_track(), f);
                    KeyAt(placed->get_rot_scale_track(), f);
                }
            KeyAt(projector->careen_track(), f);
            // Lights and cameras are finished here: the pivot and the scale channels apply only to
            // the objects below.
            continue;
        }
        // Read from the right: the pivot moves to the origin, then come scale and rotation, then
        // the shift, so the pivot point itself lands on p. The Y and Z scales are exchanged like
        // the coordinates.
        const Matrix3D m = Matrix3D::shift(p) * r *
                           Matrix3D::scale(motion[6].value, motion[8].value, motion[7].value) *
                           Matrix3D::shift(-pivot);
        object.set_center(pivot);
        object.set_loc_matr(m);
        KeyAt(object.get_position_track(), f);
        KeyAt(object.get_rot_scale_track(), f);
    }
}

// An id matches either the id an item carries or its place in the list counted from 1, and the
// first match wins. Items without an object, and the asking object itself, are passed over.
LWItem* LWSConverter::item_of_id(uint32_t id, const G3D_Object* self) const
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        LWItem& other = *items[i];
        if ((other.id == id || i + 1 == id) && other.scene_object && other.scene_object != self)
            return &other;
    }
    return nullptr;
}

// The number of steps is bounded because the chain can run into a loop that does not contain the
// item. That loop gives false here and is found for the items that are part of it.
bool LWSConverter::in_parent_cycle(const LWItem& item) const
{
    const LWItem* at = &item;
    for (size_t steps = 0; steps <= items.size() && at->parent != NoItem; ++steps)
    {
        at = item_of_id(at->parent, at->scene_object);
        if (!at)
            return false;
        if (at == &item)
            return true;
    }
    return false;
}

void LWSConverter::attach_parent(LWItem& item)
{
    G3D_Object* object = item.scene_object;
    if (!object || item.parent == NoItem)
        return;
    LWItem* parent = item_of_id(item.parent, object);
    // Parents whose ids lead back to the item, or a parent below it, would
    // close a cycle: the item stays at the top.
    if (!parent || IsWithin(parent->scene_object, object) || in_parent_cycle(item))
        return;
    // The object goes under its parent and leaves the top list, so it does not stand in the scene
    // twice.
    parent->scene_object->insert(object);
    result.remove(object);
    auto* projector = dynamic_cast<Projector_Manager*>(object);
    if (ViewTarget* target = projector ? projector->target() : nullptr)
    {
        // The target was keyed in the same coordinates as its light or camera, so it moves under
        // the same parent. One that is no longer at the top is left where it is.
        if (result.indexOf(target) >= 0)
        {
            result.remove(target);
            parent->scene_object->insert(target);
        }
    }
}

void LWSConverter::attach_target(LWItem& item)
{
    G3D_Object* object = item.scene_object;
    // A cast of a null object gives null, so an item without an object leaves at the test below.
    auto* projector = dynamic_cast<Projector_Manager*>(object);
    ViewTarget* target = projector ? projector->target() : nullptr;
    if (!target || item.target == NoItem)
        return;
    LWItem* aim = item_of_id(item.target, object);
    // An aim that is the target or lies below it would close a cycle, so the target then stays
    // where it is.
    if (!aim || IsWithin(aim->scene_object, target))
        return;
    // The target is taken from its owner if attach_parent gave it one, otherwise from the top
    // list.
    if (GResponder* owner = target->get_owner())
        owner->remove(target);
    else
        result.remove(target);
    aim->scene_object->insert(target);
    // From here on the target moves with the object aimed at. Its own keys would move it a second
    // time, so they go, and it rests at that object's centre.
    Empty(target->get_position_track());
    Empty(target->get_rot_scale_track());
    target->set_pos(aim->scene_object->get_center());
}

void LWSConverter::apply_ambient(G3D_Scene& scene)
{
    auto set = [&]()
    {
        // colour() gives 0 to 255 for every scene version, so the division brings it back to a
        // fraction before the intensity is applied: 255 at an intensity of 0.25 gives 0.25.
        const double i = ambient_intensity[0].value;
        scene.set_ambient_color(GFColor(float(colour(ambient_color[0]) / 255.0 * i),
                                        float(colour(ambient_color[1]) / 255.0 * i),
                                        float(colour(ambient_color[2]) / 255.0 * i)));
    };
    ambient_color.evaluate(kBeforeKeys);
    ambient_intensity.evaluate(kBeforeKeys);
    set();
    // The scene has one track for the product of colour and intensity, so a key in either channel
    // makes a key there.
    for (int32_t f : key_frames({&ambient_color, &ambient_intensity}))
    {
        ambient_color.evaluate(TimeOf(f, frames_per_second));
        ambient_intensity.evaluate(TimeOf(f, frames_per_second));
        set();
        KeyAt(scene.get_ambient_color_track(), f);
    }
}

void LWSConverter::apply_frame_range(MovieController& controller)
{
    // Scene frames count from 1 and the controller's from 0: a range of 1 to 60 becomes 0 to 59.
    controller.setFrameRange(first_frame - 1, last_frame - 1, false);
}
} // namespace LightWave
