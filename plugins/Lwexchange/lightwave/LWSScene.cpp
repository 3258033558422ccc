// Scene and motion files of the LightWave scene record (see LWSScene.h).
#include "plugins/Lwexchange/lightwave/LWSScene.h"

#include "plugins/Lwexchange/lightwave/LWFiles.h"

#include "base/GFile.h"

#include <cstring>

namespace LightWave
{
namespace
{
/// An object's name from its file: the file name without folder and
/// extension.
std::string DisplayName(const std::string& path)
{
    GFile name(GFile(path).just_name());
    name.remove_extension();
    return name.str();
}

// Indexed by LWItem::Kind in the constructor below, so the entries must follow the order of that
// enumeration.
const char* const kDefaultNames[] = {"", "LWObject", "LWLight", "LWCamera", "LWBone"};
} // namespace

LWItem::LWItem(Kind k) : kind(k), name(kDefaultNames[k]) {}
LWItem::~LWItem() = default;

LWObject::LWObject() : LWItem(Object) {}
LWBone::LWBone() : LWItem(Bone) {}

// These hold when a file leaves the keyword out: a light without a cone angle line keeps 30.
LWLight::LWLight() : LWItem(Light)
{
    intensity[0].value = 1.0;
    cone_angle[0].value = 30.0;
    edge_angle[0].value = 10.0;
}

LWCamera::LWCamera() : LWItem(Camera)
{
    zoom[0].value = 1.0;
}

LWSScene::LWSScene() = default;
LWSScene::~LWSScene() = default;

// The version goes back to 0. The writers treat anything but 1 as the newer form and write the
// number as it stands, so it has to be set before saving.
void LWSScene::reset()
{
    items.clear();
    ambient_color.reset();
    ambient_intensity.reset();
    motion.reset();
    first_frame = 1, last_frame = 60, frame_step = 1;
    frames_per_second = 30.0;
    items_read = objects_read = lights_read = cameras_read = bones_read = 0;
    m_line = 0;
    m_brace_depth = 0;
    version = 0;
    path.clear();
    m_token_index = -1;
}

// ---- reading ------------------------------------------------------------------------------

bool LWSScene::read_lws(const char* file)
{
    return read_file(file, Scene);
}

bool LWSScene::read_mot(const char* file)
{
    return read_file(file, Motion);
}

bool LWSScene::read_file(const char* file, Form form)
{
    std::string text;
    if (ReadWholeFile(file, text))
        return read_text(text, file, form);
    report_error(LWSError::CantOpen, file ? file : "", nullptr);
    return false;
}

bool LWSScene::read_scene_text(const std::string& text, const char* file)
{
    return read_text(text, file, Scene);
}

bool LWSScene::read_motion_text(const std::string& text, const char* file)
{
    return read_text(text, file, Motion);
}

// All reading of scenes and motions ends up here. The version must be known before anything else
// is read, because the envelope, item and id code branch on it.
bool LWSScene::read_text(const std::string& text, const char* file, Form form)
{
    begin_reading(text);
    // Running out of text is a normal end, not an error: LWSEof is caught without clearing this
    // flag. A file that stops early therefore succeeds with what was read up to there.
    bool good = true;
    try
    {
        expect_keyword(form == Scene ? "LWSC" : "LWMO");
        version = read_int();
        if (version != 1 && version != 3)
            throw LWSError{LWSError::VersionNotSupported, file ? file : "", token()};
        if (form == Scene)
            read_scene();
        else if (version == 1)
            read_old_envelope(motion);
        else
            read_new_envelope(motion);
    }
    catch (const LWSEof&)
    {
    }
    catch (const LWSError& e)
    {
        // Items read before the error stay in the scene; this path does not remove them.
        report_error(e.index, e.text1.c_str(), e.text2.c_str());
        good = false;
    }
    // Reached after a full read, an early end and a reported error alike.
    end_reading();
    return good;
}

// Lines before FirstFrame are passed over, and so are those between FrameStep and FramesPerSecond.
// LastFrame and FrameStep, however, must follow FirstFrame directly.
void LWSScene::read_scene()
{
    while (!SameText(next_token(), "FirstFrame"))
        ;
    first_frame = read_int();
    expect_keyword("LastFrame");
    last_frame = read_int();
    expect_keyword("FrameStep");
    frame_step = read_int();
    while (!SameText(next_token(), "FramesPerSecond"))
        ;
    // Has to be read before the items, since read_old_envelope divides frames by this rate to get
    // key times.
    frames_per_second = read_float();
    read_items();
}

// Tells whether a keyword starts something new and so ends the item being read. ShowCamera counts
// in version 1, where it opens a camera; in version 3 it is an ordinary line inside the camera
// that AddCamera opened.
bool LWSScene::is_section(const char* t) const
{
    static const char* const kSections[] = {"LoadObjectLayer", "LoadObject",   "AddNullObject",
                                            "AddBone",         "AmbientColor", "AddLight",
                                            "AddCamera",       "SolidBackdrop"};
    for (const char* s : kSections)
        if (SameText(t, s))
            return true;
    return version == 1 && SameText(t, "ShowCamera");
}

// Moves forward to the next token that starts a line, passing over the rest of the current line
// and any brace block. A section keyword gives false and stays current for the caller to handle. A
// token that already qualifies is not passed, so callers must advance between two calls.
bool LWSScene::at_item_keyword()
{
    for (;;)
    {
        if (!first_on_line())
            next_token();
        else if (SameText(token(), "{"))
            skip_block();
        else
            return !is_section(token());
    }
}

// Call this before the item is added to the list and before its counter goes up. In version 1 the
// id is the item's place counted from 1, so the first item finds an empty list and gets 1.
uint32_t LWSScene::new_id(int32_t kind) const
{
    if (version == 1)
        return uint32_t(items.size()) + 1;
    switch (kind)
    {
    // In the newer form the top hex digit tells the kind and the rest counts from 0 within it: the
    // second light is 0x20000001.
    case LWItem::Object:
        return 0x10000000u + uint32_t(objects_read);
    case LWItem::Light:
        return 0x20000000u + uint32_t(lights_read);
    case LWItem::Camera:
        return 0x30000000u + uint32_t(cameras_read);
    default:
        // A bone packs its own index above that of its object. The third bone of the second object
        // has bones_read 2 and objects_read 1, which gives 0x40020001.
        return ((0x4000u + uint32_t(bones_read)) << 16) + uint32_t(objects_read);
    }
}

// Dispatches on keywords that start a line and ignores the rest. The loop has no end besides
// SolidBackdrop, so a scene without one finishes through the end of the text. The item readers
// stop with the next section keyword current, so this loop must look at it before advancing.
void LWSScene::read_items()
{
    next_token();
    for (;;)
    {
        const char* t = token();
        if (!first_on_line())
            next_token();
        else if (SameText(t, "{"))
            skip_block();
        else if (SameText(t, "SolidBackdrop"))
            return;
        else if (SameText(t, "LoadObjectLayer") || SameText(t, "LoadObject") ||
                 SameText(t, "AddNullObject"))
        {
            // The counters go up after the object and its bones are read, because new_id needs the
            // object's own index for all of them.
            read_object();
            ++items_read, ++objects_read;
        }
        else if (SameText(t, "AmbientColor"))
            read_ambient();
        else if (SameText(t, "AddLight"))
        {
            read_light();
            ++items_read, ++lights_read;
        }
        else if (SameText(t, "ShowCamera") || SameText(t, "AddCamera"))
        {
            read_camera();
            ++items_read, ++cameras_read;
        }
        else
            next_token();
    }
}

// Handles the lines that all kinds of item share; `show` and `motion` are the spellings for this
// kind. False means nothing was consumed, so the caller can still test the same token against its
// own keywords.
bool LWSScene::read_item_keyword(LWItem& item, const char* t, const char* show, const char* motion)
{
    // For objects and bones the target lines fall through to false and are ignored.
    const bool aims = item.kind == LWItem::Light || item.kind == LWItem::Camera;
    if (SameText(t, show))
        item.show[0] = read_int(), item.show[1] = read_int();
    else if (SameText(t, motion))
        read_motion(item.motion);
    else if (SameText(t, "ParentObject"))
        item.parent = uint32_t(read_int());
    else if (SameText(t, "ParentItem"))
        item.parent = uint32_t(read_hex());
    else if (aims && SameText(t, "TargetObject"))
        item.target = uint32_t(read_int());
    else if (aims && SameText(t, "TargetItem"))
        item.target = uint32_t(read_hex());
    else if (SameText(t, "PivotPoint") || SameText(t, "PivotPosition"))
        for (double& v : item.pivot)
            v = read_float();
    else if (SameText(t, "PivotRotation"))
        for (double& v : item.pivot_rotation)
            v = read_float();
    else
        return false;
    return true;
}

void LWSScene::read_object()
{
    // The list takes ownership before the remaining lines are read, so an object cut short by the
    // end of the text is kept. The reference stays valid while bones are added, because the list
    // holds pointers and growing it does not move the objects.
    auto made = std::make_unique<LWObject>();
    LWObject& object = *made;
    object.id = new_id(LWItem::Object);
    items.push_back(std::move(made));
    // Bone indices start again at 0 for each object, as the ids made by new_id expect.
    bones_read = 0;
    const char* t = token();
    if (SameText(t, "LoadObjectLayer"))
    {
        // The layer number stands before the path on this line. The path takes the rest of the
        // line, so it may contain spaces.
        object.layer = read_int();
        object.path = next_token(RestOfLine);
        object.name = DisplayName(object.path);
        object.null_object = 0;
    }
    else if (SameText(t, "LoadObject"))
    {
        object.path = next_token(RestOfLine);
        object.name = DisplayName(object.path);
        object.null_object = 0;
    }
    else if (SameText(t, "AddNullObject"))
        object.name = next_token(RestOfLine);
    else
        expect_token("LoadObjectLayer | LoadObject | AddNullObject");
    next_token();
    for (;;)
    {
        // Has to be tested before at_item_keyword, which treats AddBone as a section and would end
        // the object here. read_bone leaves the following keyword current, so the loop continues
        // without advancing.
        if (first_on_line() && SameText(token(), "AddBone"))
        {
            read_bone(object);
            ++items_read, ++bones_read;
            continue;
        }
        if (!at_item_keyword())
            return;
        t = token();
        // The shared lines are tried first, and ShadowOptions is looked at when they did not
        // match. Any other keyword is ignored.
        if (!read_item_keyword(object, t, "ShowObject", "ObjectMotion") &&
            SameText(t, "ShadowOptions"))
            object.shadow_options = read_int();
        next_token();
    }
}

void LWSScene::read_bone(LWObject& object)
{
    expect_token("AddBone");
    auto made = std::make_unique<LWBone>();
    LWBone& bone = *made;
    bone.id = new_id(LWItem::Bone);
    // The owning object is the parent unless a parent line further down replaces it.
    bone.parent = object.id;
    items.push_back(std::move(made));
    expect_keyword("BoneName");
    bone.name = next_token(RestOfLine);
    // The next AddBone ends this loop too, and read_object then picks it up as a sibling.
    for (next_token(); at_item_keyword(); next_token())
        read_item_keyword(bone, token(), "ShowBone", "BoneMotion");
}

// The intensity must come right after the colour, under either of its two names; any other keyword
// there is an error.
void LWSScene::read_ambient()
{
    expect_token("AmbientColor");
    read_value(ambient_color);
    next_token();
    if (!SameText(token(), "AmbIntensity") && !SameText(token(), "AmbientIntensity"))
        expect_token("AmbientIntensity | AmbIntensity");
    read_value(ambient_intensity);
}

void LWSScene::read_light()
{
    expect_token("AddLight");
    auto made = std::make_unique<LWLight>();
    LWLight& light = *made;
    light.id = new_id(LWItem::Light);
    items.push_back(std::move(made));
    expect_keyword("LightName");
    light.name = next_token(RestOfLine);
    // The step of the loop also runs after `continue`, so a line that read_item_keyword has
    // consumed is still moved past. Unknown keywords fall through and are skipped.
    for (next_token(); at_item_keyword(); next_token())
    {
        const char* t = token();
        if (read_item_keyword(light, t, "ShowLight", "LightMotion"))
            continue;
        // The older and newer spellings are accepted whatever the version, so LgtIntensity and
        // LightIntensity fill the same field.
        if (SameText(t, "LightColor"))
            read_value(light.color);
        else if (SameText(t, "LgtIntensity") || SameText(t, "LightIntensity"))
            read_value(light.intensity);
        else if (SameText(t, "LightType"))
            light.type = read_int();
        else if (SameText(t, "ConeAngle") || SameText(t, "LightConeAngle"))
            read_value(light.cone_angle);
        else if (SameText(t, "EdgeAngle") || SameText(t, "LightEdgeAngle"))
            read_value(light.edge_angle);
        else if (SameText(t, "ShadowCasting") || SameText(t, "ShadowType"))
            light.shadow_type = read_int();
        else if (SameText(t, "ShadowMapSize"))
            light.shadow_map_size = read_int();
        else if (SameText(t, "UseConeAngle"))
            light.use_cone_angle = read_int() != 0;
        else if (SameText(t, "ShadowMapAngle"))
            read_value(light.shadow_map_angle);
        else if (SameText(t, "ShadowFuzziness"))
            light.shadow_fuzziness = read_float();
    }
}

void LWSScene::read_camera()
{
    auto made = std::make_unique<LWCamera>();
    LWCamera& camera = *made;
    camera.id = new_id(LWItem::Camera);
    items.push_back(std::move(made));
    // In version 1 the ShowCamera line itself opens the camera and carries its two numbers, and
    // there is no name to read. With AddCamera a name line must follow, and ShowCamera arrives
    // later through read_item_keyword.
    if (SameText(token(), "ShowCamera"))
    {
        camera.name = "Camera";
        camera.show[0] = read_int(), camera.show[1] = read_int();
    }
    else if (SameText(token(), "AddCamera"))
    {
        expect_keyword("CameraName");
        camera.name = next_token(RestOfLine);
    }
    else
        expect_token("ShowCamera | AddCamera");
    for (next_token(); at_item_keyword(); next_token())
    {
        const char* t = token();
        if (read_item_keyword(camera, t, "ShowCamera", "CameraMotion"))
            continue;
        // Both spellings of the frame size and pixel aspect fill the same fields. The numbers
        // after Resolution and PixelAspectRatio are read and dropped.
        if (SameText(t, "ZoomFactor"))
            read_value(camera.zoom);
        else if (SameText(t, "FrameSize") || SameText(t, "CustomSize"))
            camera.frame_width = read_int(), camera.frame_height = read_int();
        else if (SameText(t, "PixelAspect") || SameText(t, "CustomPixelRatio"))
            camera.pixel_aspect = read_float();
        else if (SameText(t, "Resolution") || SameText(t, "PixelAspectRatio"))
            read_int();
        else if (SameText(t, "Antialiasing"))
            camera.antialiasing = read_int();
        else if (SameText(t, "FieldRendering"))
            camera.field_rendering = read_int() != 0;
    }
}

// ---- writing ------------------------------------------------------------------------------

bool LWSScene::save(const char* file, const std::string& text)
{
    // The callers build the complete text before this runs, so the file is not touched until the
    // text is finished.
    if (WriteWholeFile(file, text.data(), text.size()))
        return true;
    report_error(LWSError::CantOpen, file ? file : "", nullptr);
    return false;
}

bool LWSScene::write_lws(const char* file)
{
    return save(file, scene_text());
}

bool LWSScene::write_mot(const char* file)
{
    return save(file, motion_text());
}

// Calls the envelope writers directly and not write_motion: a version 1 motion file has no
// "(unnamed)" line, unlike a motion inside a scene. read_text makes the same distinction.
std::string LWSScene::motion_text()
{
    std::string text;
    begin_writing(text);
    write_word("LWMO");
    end_line();
    write_int(version);
    end_line();
    if (version == 1)
        write_old_envelope(motion);
    else
        write_new_envelope(motion, true);
    return text;
}

std::string LWSScene::scene_text()
{
    std::string text;
    begin_writing(text);
    write_scene();
    return text;
}

// Writes the colour and ends the line. In version 1 evaluate works on the group itself before the
// values are written, which needs the non-const reference here and in write_light.
void LWSScene::write_colour(LWChannelGroup& group)
{
    if (version != 1)
    {
        write_value(group);
        return;
    }
    // Version 1 colours are whole numbers, without keys.
    group.evaluate(-100000);
    for (const LWChannel& c : group.channels)
        write_int(TruncatedInt(c.value));
    end_line();
}

// The number base goes with the keyword: ParentObject and TargetObject are decimal, ParentItem and
// TargetItem hexadecimal, just as read_item_keyword expects them. An item without a parent or
// target gets no such line.
void LWSScene::write_parent_and_target(const LWItem& item, bool targets)
{
    if (item.parent != NoItem)
    {
        write_word(version == 1 ? "ParentObject" : "ParentItem");
        version == 1 ? write_int(int32_t(item.parent)) : write_hex(item.parent);
        end_line();
    }
    if (!targets || item.target == NoItem)
        return;
    if (version == 1)
    {
        write_word("TargetObject");
        write_int(int32_t(item.target));
        end_line();
        return;
    }
    // Both controller lines go before the target itself. read_item_keyword does not know them, so
    // they are passed over when the scene is read back.
    for (const char* controller : {"HController", "PController"})
    {
        write_word(controller);
        write_int(1);
        end_line();
    }
    write_word("TargetItem");
    write_hex(item.target);
    end_line();
}

// The null flag is tested before the version, since AddNullObject is written alike in both forms.
// The layer is written in the newer form alone.
void LWSScene::write_object(const LWObject& object)
{
    if (object.null_object)
        write_word("AddNullObject"), write_word(object.name.c_str());
    else if (version == 1)
        write_word("LoadObject"), write_word(object.path.c_str());
    else
        write_word("LoadObjectLayer"), write_int(object.layer), write_word(object.path.c_str());
    end_line();
    write_word("ShowObject"), write_int(object.show[0]), write_int(object.show[1]), end_line();
    write_motion("ObjectMotion", object.motion);
    write_word(version == 1 ? "PivotPoint" : "PivotPosition");
    for (double v : object.pivot)
        write_real(v);
    end_line();
    write_parent_and_target(object, false);
    write_word("ShadowOptions"), write_int(object.shadow_options), end_line();
    end_line();
}

void LWSScene::write_light(LWLight& light)
{
    const bool v1 = version == 1;
    write_word("AddLight"), end_line();
    write_word("LightName"), write_word(light.name.c_str()), end_line();
    write_word("ShowLight"), write_int(light.show[0]), write_int(light.show[1]), end_line();
    write_motion("LightMotion", light.motion);
    write_parent_and_target(light, true);
    // write_colour and write_value end their own lines, which is why no end_line follows here or
    // at the other values.
    write_word("LightColor"), write_colour(light.color);
    write_word(v1 ? "LgtIntensity" : "LightIntensity"), write_value(light.intensity);
    write_word("LightType"), write_int(light.type), end_line();
    // The two angles are written for spot lights alone, though other lights hold values for them
    // too.
    if (light.type == LWLight::Spot)
    {
        write_word(v1 ? "ConeAngle" : "LightConeAngle"), write_value(light.cone_angle);
        write_word(v1 ? "EdgeAngle" : "LightEdgeAngle"), write_value(light.edge_angle);
    }
    write_word("ShadowType"), write_int(light.shadow_type), end_line();
    // The shadow map settings go with this shadow type. The map angle is written when the cone
    // angle does not replace it, and as its plain value, without an envelope.
    if (light.shadow_type == 2)
    {
        write_word("ShadowMapSize"), write_int(light.shadow_map_size), end_line();
        write_word("UseConeAngle"), write_int(light.use_cone_angle ? 1 : 0), end_line();
        if (!light.use_cone_angle)
            write_word("ShadowMapAngle"), write_real(light.shadow_map_angle[0].value), end_line();
        write_word("ShadowFuzziness"), write_real(light.shadow_fuzziness), end_line();
    }
    end_line();
}

void LWSScene::write_camera(const LWCamera& camera)
{
    const bool v1 = version == 1;
    // Version 1 has neither AddCamera nor a camera name, so there the ShowCamera line has to come
    // first: it is what opens the camera for read_items.
    if (!v1)
    {
        write_word("AddCamera"), end_line();
        write_word("CameraName"), write_word(camera.name.c_str()), end_line();
    }
    write_word("ShowCamera"), write_int(camera.show[0]), write_int(camera.show[1]), end_line();
    // Limits the newer form to the first six motion channels; in version 1 the number has no
    // effect.
    write_motion("CameraMotion", camera.motion, 6);
    write_parent_and_target(camera, true);
    write_word("ZoomFactor"), write_value(camera.zoom);
    // Resolution is a fixed value, as are several settings below such as AdaptiveSampling,
    // MotionBlur and DepthOfField. The camera record has no use for them here, so changing one
    // means changing the text.
    write_word(v1 ? "Resolution" : "ResolutionMultiplier"), write_word(v1 ? "1" : "1.0"),
        end_line();
    write_word(v1 ? "CustomSize" : "FrameSize"), write_int(camera.frame_width),
        write_int(camera.frame_height), end_line();
    if (v1)
        write_word("PixelAspectRatio"), write_word("-1"), end_line();
    write_word(v1 ? "CustomPixelRatio" : "PixelAspect"), write_real(camera.pixel_aspect),
        end_line();
    if (v1)
        write_word("SegmentMemory"), write_word("2200000"), end_line();
    write_word("Antialiasing"), write_int(camera.antialiasing), end_line();
    write_word("AdaptiveSampling"), write_word("1"), end_line();
    write_word("AdaptiveThreshold"), write_word(v1 ? "16" : "0.1"), end_line();
    if (v1)
        write_word("FilmSize"), write_word("2"), end_line();
    write_word("FieldRendering"), write_int(camera.field_rendering ? 1 : 0), end_line();
    if (camera.field_rendering)
        write_word("ReverseFields"), write_word("0"), end_line();
    write_word("MotionBlur"), write_word("0"), end_line();
    write_word("DepthOfField"), write_word("0"), end_line();
    end_line();
}

// Writes by kind and not in the order of the list: objects, ambient light, lights, then cameras.
// The frame lines must stay in this order ahead of the items, because read_scene demands them so.
void LWSScene::write_scene()
{
    write_word("LWSC"), end_line();
    write_int(version), end_line();
    end_line();
    write_word("FirstFrame"), write_int(first_frame), end_line();
    write_word("LastFrame"), write_int(last_frame), end_line();
    write_word("FrameStep"), write_int(frame_step), end_line();
    write_word("FramesPerSecond"), write_real(frames_per_second), end_line();
    end_line();
    // The kind is what makes each downcast below valid, so an item's kind must match its real
    // class.
    for (const auto& item : items)
        if (item->kind == LWItem::Object)
            write_object(static_cast<const LWObject&>(*item));
    write_word("AmbientColor"), write_colour(ambient_color);
    write_word(version == 1 ? "AmbIntensity" : "AmbientIntensity"), write_value(ambient_intensity);
    end_line();
    for (const auto& item : items)
        if (item->kind == LWItem::Light)
            write_light(static_cast<LWLight&>(*item));
    for (const auto& item : items)
        if (item->kind == LWItem::Camera)
        {
            // A version 1 scene gets just the first camera in the list; the newer form writes them
            // all.
            write_camera(static_cast<const LWCamera&>(*item));
            if (version == 1)
                break;
        }
}
} // namespace LightWave
