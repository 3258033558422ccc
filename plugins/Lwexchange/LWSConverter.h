// LWSConverter: LightWave scenes and motions to the application's objects,
// lights, cameras and keys, and back. A scene read makes one object of
// every item whose kind is switched on (bones as null objects), named
// uniquely, placed by its motion at every key frame (or every frame
// between the first and the last), and put under its parent and its
// target; a write makes items, ids, object files and channels of the
// objects handed to it.
//
// Conventions: a LightWave vector (x, y, z) is the application's
// (x, z, y), positions times the scale; heading, pitch and bank become
// Rz(-H) . Rx(-P) . Ry(-B); angles of version-3 envelopes are radians,
// all others degrees; colours are 0 to 255 in version 1 and 0 to 1 else.
//
// Object files are looked for beside the scene: a path written with "\"
// reads as "/" and loses its drive letter; an absolute path counts only
// when it names a file; a relative one is looked for from the scene's
// folder upwards to its root, then by its name in the scene's folder.
// Only regular files are opened.
#pragma once

#include "plugins/Lwexchange/lightwave/LWSScene.h"
#include "scene3d/G3D_Group.h"

#include <string>
#include <utility>
#include <vector>

class G3D_Object;
class G3D_Scene;
class Matrix3D;
class MovieController;
class Projector_Manager;
class Vector3D;

namespace LightWave
{
class LWSConverter : public LWSScene
{
public:
    LWSConverter();
    ~LWSConverter() override;

    bool read_lws(const char* path) override;
    bool read_mot(const char* path) override;
    bool write_lws(const char* path) override;
    bool write_mot(const char* path) override;
    void reset() override;
    void report_error(int index, const char* text1, const char* text2) override;

    /// The scene's ambient colour and its keys from the record.
    void apply_ambient(G3D_Scene& scene);
    void apply_frame_range(MovieController& controller);

    /// The object file of an item path, for a scene file; empty when none.
    static std::string FindObjectFile(const std::string& scene, const std::string& item);
    /// A file name made from a label: "/", "\", ":" and control characters
    /// become "_", leading dots go; never empty.
    static std::string SafeFileName(const std::string& label);
    /// Heading, pitch and bank (radians) as the application's rotation.
    static Matrix3D Rotation(double heading, double pitch, double bank);

    /// After a read: the top-level objects made; before a write: the
    /// objects to write. The list never owns them.
    G3D_Object_List result;
    /// Before a write: the objects written in place of others (the mesh
    /// copies of drawn objects), each with the object it stands for. A
    /// stand-in hangs where its object hangs, and the object's children
    /// hang under its first stand-in.
    std::vector<std::pair<const G3D_Object*, const G3D_Object*>> stand_ins;
    bool make_objects = true, make_lights = true, make_cameras = true, make_bones = true;
    int32_t write_version = 1;
    bool every_frame = false;
    double scale = 1.0;

private:
    void make_object(LWItem& item);
    G3D_Object* object_of(LWObject& item);
    G3D_Object* light_of(LWLight& item);
    G3D_Object* camera_of(LWCamera& item);
    void name(LWItem& item, G3D_Object& object);
    void apply_motion(G3D_Object& object, const LWChannelGroup& motion, const Vector3D& pivot,
                      const double pivot_rotation[3]);
    /// The item a parent or target id names, with an object other than
    /// `self`; null when none.
    LWItem* item_of_id(uint32_t id, const G3D_Object* self) const;
    /// Whether the item's parent ids lead back to it.
    bool in_parent_cycle(const LWItem& item) const;
    void attach_parent(LWItem& item);
    void attach_target(LWItem& item);
    /// The frames of the groups' keys, every frame between with the flag.
    std::vector<int32_t> key_frames(std::initializer_list<const LWChannelGroup*> groups) const;
    /// An angle of a channel in radians.
    double angle(const LWChannel& channel) const;
    /// A channel's colour component.
    uint8_t colour(const LWChannel& channel) const;

    // ---- writing ----
    void fill_items();
    void object_item(G3D_Object& object, bool null_object);
    void light_item(G3D_Object& object);
    void camera_item(G3D_Object& object);
    void write_object_files();
    double angle_out(double radians, bool enveloped) const;
    void colour_out(LWChannelGroup& group, double red, double green, double blue) const;
    void motion_of_object(G3D_Object& object, LWChannelGroup& motion);
    void motion_of_projector(Projector_Manager& projector, LWChannelGroup& motion, bool camera);
    void channels_from(const Matrix3D& m, const Vector3D& centre, LWChannelGroup& motion) const;
    Matrix3D exported_frame(G3D_Object& object) const;
    /// The object a stand-in stands for, or the object itself.
    const G3D_Object& original_of(const G3D_Object& object) const;
    /// The parent an item's object hangs under in the file: its object's
    /// parent, or that parent's stand-in; null for the scene or none.
    const G3D_Object* written_parent(const G3D_Object& object) const;
    std::vector<int32_t> frames_of(std::initializer_list<void*> tracks) const;
};
} // namespace LightWave
