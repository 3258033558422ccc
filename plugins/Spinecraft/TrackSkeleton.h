// The trajectory line: a skeleton line over one animated scene object whose
// node i stands for key i of the object's location track, placed where the
// object stands at the key's frame. It draws the object's whole path frame
// by frame and writes every edit of its nodes or of its own placement back
// into the key values. Trajectory lines are transient: never written with
// the project. TrajectorySelectorItem is their scene-tree item.
#pragma once

#include "app/viewports/ObjectClassItems.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

class GVector3DAnimationTrack;

class TrackSkeleton : public ProjectableBrokenLine3D
{
public:
    /// A line over the object (null allowed), its nodes built from the keys.
    explicit TrackSkeleton(G3D_Object* object = nullptr);
    /// Unlinks the two scene-tree items; a vertex proxy it shows goes too.
    ~TrackSkeleton() override;

    G3D_Object* get_object() const { return object.get(); }
    /// The trajectory line of the object among the current scene's, or
    /// null; found among the living lines, never by a walk of the scene.
    static TrackSkeleton* Of(const G3D_Object* object);
    /// The line of the current scene whose object has the location track.
    static TrackSkeleton* OfTrack(const GVector3DAnimationTrack* track);
    /// The tracked object's location track, or null.
    GVector3DAnimationTrack* get_track() const;
    long get_first_frame() const { return first_frame; }
    long get_last_frame() const { return last_frame; }
    int get_current_key() const { return current_key; }
    void set_current_key(int key) { current_key = key; }

    /// The frame tables and every node anew from the keys. With an empty
    /// movie the line keeps its nodes.
    void create_vertices();
    /// The nodes into the key values (the frames and key parameters stay).
    void correct_track();
    /// Rebuilds the trajectory lines of the tracked object's direct children.
    void provide_changes_in_children();
    /// The tracked object's world position at the frame.
    Vector3D get_world_pos(long frame);
    /// From the keys' space to the world at the frame, and back; the
    /// identity while the tables are empty.
    Matrix3D get_owner_world(long frame) const;
    Matrix3D get_owner_local(long frame) const;
    /// The object where its track puts it at the movie's current frame.
    void show_current_frame();
    /// Whether positions can be read: the tables hold the movie's frames.
    bool has_frames() const { return owner_world.getCount() > 0; }

    /// The path over the whole movie, its keys as larger points.
    void draw(GRenderer& renderer, RendererType type) override;
    void set_loc_matr(const Matrix3D& m) override;
    void add_loc_matr(const Matrix3D& m) override;
    /// The mean of the nodes; the zero vector without any.
    Vector3D get_center() override;

    G_DECLARE_META()

private:
    void compute_transformations();
    int index(long frame) const;
    /// After a change of the line's placement: keys written, object moved.
    void placement_changed();

    TGPointer<G3D_Object> object;
    TGVector<Matrix3D> owner_world{16};
    TGVector<Matrix3D> owner_local{16};
    long first_frame = 0;
    long last_frame = 0;
    int current_key = 0;
};

/// The scene-tree item of trajectory lines: green, never duplicated, only
/// in the tracks' selection group, with the key tools in its menu.
class TrajectorySelectorItem : public ProjectableBrokenLine3DSelectorItem
{
public:
    TrajectorySelectorItem();
    TrajectorySelectorItem(const TrajectorySelectorItem&) = default;
    TrajectorySelectorItem& operator=(const TrajectorySelectorItem&) = default;
    ~TrajectorySelectorItem() override;

    void set_enable_delete(bool on) { enable_delete = on; }
    bool isEnableDelete() override { return enable_delete; }
    bool isEnableDuplicate() override { return false; }
    RGB_Color get_default_color() override { return RGB_Color(80, 255, 55); }
    bool accept_selectable_group(const GMetaClass* group) override;
    /// Appends "Move key(s)", "Add key(s)" and "Delete keys(s)".
    bool modify_menu(GEnhancedMenu* menu) override;

    G_DECLARE_META()

private:
    bool enable_delete = true;
};
