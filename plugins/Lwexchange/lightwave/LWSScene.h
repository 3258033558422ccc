// LWSScene: a LightWave scene in memory, and the reader and writer of scene
// files ("LWSC", versions 1 and 3) and motion files ("LWMO", versions 1
// and 3) through the scene text of LWSText.h. A scene is a frame range, an
// ambient light and a list of items: objects with their bones, lights and
// cameras, each with its id, parent, target and motion. The record knows
// nothing of the application's scene: a derived class fills it before
// writing, turns it into scene objects after reading and shows the errors
// that reach report_error.
//
// Envelopes come in two forms. Version 1 (the old form) gives the channel
// count, the key count, then per key the value of each channel and a line
// of frame, linear flag, tension, continuity and bias, then
// "EndBehavior":
//
//     LightMotion (unnamed)
//       9
//       1
//       0 2 -3 0 0 0 1 1 1
//       0 0 0 0 0
//     EndBehavior 1
//
// Version 3 (the new form) gives each channel as a block, optionally
// after "NumChannels" and "Channel" headers; a key is value, time, shape
// and six parameters:
//
//     NumChannels 9
//     Channel 0
//     { Envelope
//       1
//       Key 0 0 0 0 0 0 0 0 0
//       Behaviors 1 1
//     }
//
// A value is either its numbers on the keyword's line or "(envelope)"
// followed by an envelope of the file's form.
//
// Item ids: in version 1 an item's position among all items read, from 1;
// in version 3 objects 0x10000000 + n, lights 0x20000000 + n, cameras
// 0x30000000 + n, bones ((0x4000 + the bone's number in its object) << 16)
// + the object's number. A file is read as far as it is valid: counts are
// checked against the text left before anything is allocated, and what was
// read before an error stays in the record.
#pragma once

#include "plugins/Lwexchange/lightwave/LWEnvelope.h"
#include "plugins/Lwexchange/lightwave/LWSText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class G3D_Object;

namespace LightWave
{
/// No parent, no target.
constexpr uint32_t NoItem = 0xFFFFFFFF;

struct LWItem
{
    enum Kind : int32_t
    {
        Object = 1,
        Light = 2,
        Camera = 3,
        Bone = 4,
    };

    explicit LWItem(Kind kind);
    virtual ~LWItem();

    int32_t kind;
    uint32_t id = 0;
    std::string name;
    /// The two numbers of "ShowObject", "ShowLight", "ShowCamera", "ShowBone".
    int32_t show[2] = {1, 3};
    uint32_t parent = NoItem;
    uint32_t target = NoItem;
    double pivot[3] = {0, 0, 0};
    double pivot_rotation[3] = {0, 0, 0};
    LWChannelGroup motion{LWChannelGroup::Motion};
    /// The application's object made from the item or written into it; the
    /// record neither makes nor owns it.
    G3D_Object* scene_object = nullptr;
};

struct LWObject : LWItem
{
    LWObject();
    int32_t layer = 0;
    std::string path;
    int32_t null_object = 1;
    int32_t shadow_options = 7;
};

struct LWBone : LWItem
{
    LWBone();
};

struct LWLight : LWItem
{
    enum Type : int32_t
    {
        Distant = 0,
        Point = 1,
        Spot = 2,
    };

    LWLight();
    LWChannelGroup color{LWChannelGroup::Colour};
    LWChannelGroup intensity;
    int32_t type = Point;
    LWChannelGroup cone_angle, edge_angle;
    /// 2 carries the shadow-map settings.
    int32_t shadow_type = 0;
    int32_t shadow_map_size = 512;
    bool use_cone_angle = true;
    LWChannelGroup shadow_map_angle;
    double shadow_fuzziness = 1.0;
};

struct LWCamera : LWItem
{
    LWCamera();
    LWChannelGroup zoom;
    int32_t frame_width = 640, frame_height = 480;
    double pixel_aspect = 1.0;
    int32_t antialiasing = 0;
    bool field_rendering = false;
};

class LWSScene : public LWSText
{
public:
    LWSScene();
    ~LWSScene() override;

    /// Reads a scene file; false when it cannot be opened, its version is
    /// not 1 or 3, or its text is wrong where read (each after report_error).
    virtual bool read_lws(const char* path);
    /// Reads a motion file into `motion`; false as read_lws.
    virtual bool read_mot(const char* path);
    /// Writes the record as a scene file of `version`; false (after
    /// report_error) when the file cannot be written. The target is replaced
    /// whole or left as it was.
    virtual bool write_lws(const char* path);
    /// Writes `motion` as a motion file of `version`.
    virtual bool write_mot(const char* path);
    /// Empties the items, resets the ambient light and the motion, the frame
    /// range (1, 60, 1 at 30 frames per second), the counters, the path and
    /// the text's state.
    virtual void reset();
    /// Where errors go: message `index` of the scene messages with its two
    /// texts (LWSText::message_text); nothing here.
    virtual void report_error(int index, const char* text1, const char* text2) {}

    /// read_lws and read_mot on text in memory; `path` names the file.
    bool read_scene_text(const std::string& text, const char* path);
    bool read_motion_text(const std::string& text, const char* path);
    /// The text write_lws and write_mot write.
    std::string scene_text();
    std::string motion_text();

    LWChannelGroup ambient_color{LWChannelGroup::Colour};
    LWChannelGroup ambient_intensity;
    int32_t first_frame = 1, last_frame = 60, frame_step = 1;
    double frames_per_second = 30.0;
    std::vector<std::unique_ptr<LWItem>> items;
    /// The subject of motion files.
    LWChannelGroup motion{LWChannelGroup::Motion};
    /// The file's version after a read; 1 or 3 before a write.
    int32_t version = 0;
    std::string path;
    int32_t items_read = 0, objects_read = 0, lights_read = 0, cameras_read = 0;
    int32_t bones_read = 0;

    // ---- envelopes in the file's text ----
    /// An old-form envelope into the first channels of the group.
    void read_old_envelope(LWChannelGroup& group);
    /// A new-form envelope (the first token is read here).
    void read_new_envelope(LWChannelGroup& group);
    /// A value on the keyword's line, or "(envelope)" and an envelope.
    void read_value(LWChannelGroup& group);
    /// An item's motion: "(unnamed)" and the old form in version 1, the new
    /// form in version 3.
    void read_motion(LWChannelGroup& group);
    void write_old_envelope(const LWChannelGroup& group);
    /// With headers: "NumChannels" and "Channel" lines. `channels` below 1
    /// writes the group's.
    void write_new_envelope(const LWChannelGroup& group, bool headers, int channels = 0);
    /// After the keyword: the values and a line end, or "(envelope)" and
    /// the envelope.
    void write_value(const LWChannelGroup& group);
    /// An item's motion, from its keyword's line on; `channels` for the new
    /// form (cameras write six).
    void write_motion(const char* keyword, const LWChannelGroup& group, int channels = 9);

private:
    enum Form
    {
        Scene,
        Motion,
    };
    bool read_file(const char* file, Form form);
    bool read_text(const std::string& text, const char* file, Form form);
    /// The frame range and the items, after the version.
    void read_scene();
    void read_items();
    void read_object();
    void read_bone(LWObject& object);
    void read_ambient();
    void read_light();
    void read_camera();
    /// Passes over what an item does not know, up to the next token that
    /// stands first on its line; false at a section keyword, which ends it.
    bool at_item_keyword();
    /// The keywords every item reads alike: its show values and motion
    /// (under the item's own keywords), parent, pivots and, for lights and
    /// cameras, target; false for any other.
    bool read_item_keyword(LWItem& item, const char* token, const char* show, const char* motion);
    bool is_section(const char* token) const;
    uint32_t new_id(int32_t kind) const;
    /// The number of keys the text left can hold at `tokens` tokens each;
    /// LWSError 1 otherwise.
    int checked_key_count(int32_t count, int tokens);
    void write_colour(LWChannelGroup& group);
    void write_scene();
    void write_object(const LWObject& object);
    void write_light(LWLight& light);
    void write_camera(const LWCamera& camera);
    void write_parent_and_target(const LWItem& item, bool targets);
    bool save(const char* path, const std::string& text);
};
} // namespace LightWave
