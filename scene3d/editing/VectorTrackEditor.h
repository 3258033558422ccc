// The vector track editor: an animated Vector3D track (the path of an
// object) shown in the view ports through every frame with its keys; keys
// are picked and dragged, and a manipulator moves the whole path. Changes go
// to a private copy (the edit track) and reach the object only through
// apply_modification_to_object.
//
// A `VectorTrackEditor` shows a `Vector3D` track through every frame of its key range, carried by
// the reference object's global matrix per frame (identity without a movie controller). It edits a
// copy (`VectorEditTrack`, detached: applied values stay in the track) and draws a second copy that
// the responder's idle pass refreshes after any change (its own call-back reasons 0 to 2, and the
// animation library's reason 3 on the edit track). Pressing a key makes it current, pressing the
// current key drags it in the plane of its depth (`VTE_Dragger`; a ray parallel to that plane moves
// nothing, Esc puts the key back); a manipulator's accepted matrix moves the whole path
// (`set_loc_matr`). The object's track changes only through `apply_modification_to_object`.
#pragma once

#include "animation/GVector3DAnimation.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

#include <vector>

/// A detached Vector3D track: the value it applies stays in the track.
class VectorEditTrack : public GVector3DAnimationTrack
{
public:
    VectorEditTrack(VectorTrackEditor* editor, const Vector3D& default_value, bool use_object);

    void apply_to_object(const GVector3DAnimatableParameter& key) override;
    /// The object's real track's value when asked to use it and it exists;
    /// else the default value.
    bool get_from_object(GVector3DAnimatableParameter& key) override;

    /// Empties the destination, then copies every key, the interpolator's
    /// kind and a linear implication.
    static void FullTrackCopy(GVector3DAnimationTrack* destination,
                              GVector3DAnimationTrack* source);

    Vector3D value;
    Vector3D default_value;
    bool use_object;
    long current_key = -1;
    bool needs_update = false;
    unsigned char draw_intensity = 255;

private:
    VectorTrackEditor* m_editor;
};

class VectorTrackEditor : public G3D_Object
{
public:
    enum PointType
    {
        PathSample = 0,
        KeyPoint = 1,
        CurrentKeyPoint = 2,
    };
    /// Call-back reasons; the data is the edit track.
    enum : int
    {
        TrackChanged = 0,
        KeysMoved = 1,
        CurrentKeyChanged = 2,
        ViewRefreshed = 3,
    };

    VectorTrackEditor(G3D_Object* object, GVector3DAnimationTrack* object_track, bool use_object);
    explicit VectorTrackEditor(StreamableInit);
    ~VectorTrackEditor() override;

    void handle_event(GEvent& event) override;
    bool in(const Projector& projector, const GPoint& mouse) override;
    G3D_Dragger* start_drag3D(GEvent& event) override;
    void draw(GRenderer& renderer, RendererType type) override;
    /// Moves every key of the path by M in the frame of each key.
    void set_loc_matr(const Matrix3D& m) override;
    GBox bounding_box() override;
    /// Refreshes the view track when it needs it.
    void idle() override;

    void construct_transformations(bool use_object);
    long get_index_for_transf(long frame) const;
    const Matrix3D& get_frame_transf(long frame) const;
    const Matrix3D& get_frame_invers(long frame) const;
    /// The track taken to the frame, carried by the frame's transform.
    Vector3D get_positon(VectorEditTrack& track, long frame);
    void set_current_key(long index);
    long get_current_key() const { return m_edit.current_key; }
    void need_update() { m_view.needs_update = true; }
    bool needs_update() const { return m_view.needs_update; }
    void update_track_in_view();
    void apply_modification_to_object();
    unsigned char draw_intensity() const { return m_view.draw_intensity; }
    void draw_intensity(unsigned char i) { m_view.draw_intensity = i; }
    /// The key under the mouse (the current key first), or -1.
    long find_point(const GEvent& event);

    G3D_Object* get_object() const { return m_object.get(); }
    GVector3DAnimationTrack* get_object_track() const { return m_objectTrack.get(); }
    VectorEditTrack& get_edit_track() { return m_edit; }
    VectorEditTrack& get_view_track() { return m_view; }

    G_DECLARE_CLASS_CALLBACKS()

    static const Matrix3D SBaseMatrix;

    G_DECLARE_META()

protected:
    void draw_track_segment(GRenderer& renderer, long from, long to);
    void draw_point(GRenderer& renderer, const Vector3D& position, PointType type);
    void draw_segment(GRenderer& renderer, const Vector3D& a, const Vector3D& b);

private:
    void init(G3D_Object* object, GVector3DAnimationTrack* track, bool use_object);
    /// The path points of the frames the keys span (frame 0 without keys).
    std::vector<Vector3D> path_points();
    static void TrackCall(GCallBackReason reason, void* info, void* data);
    static void OwnCall(GCallBackReason reason, void* info, void* data);

    TGPointer<G3D_Object> m_object;
    TGPointer<GVector3DAnimationTrack> m_objectTrack;
    std::vector<Matrix3D> m_transforms;
    std::vector<Matrix3D> m_inverses;
    long m_firstFrame = 0;
    long m_lastFrame = 0;
    VectorEditTrack m_edit;
    VectorEditTrack m_view;
};

class VTE_Dragger : public G3D_Dragger
{
public:
    VTE_Dragger(VectorTrackEditor& editor, const Projector& projector, const GEvent& event);
    ~VTE_Dragger() override;

    GVector3DAnimatableParameter* get_object_parameter() const;
    Vector3D get_position() const;
    void set_position(const Vector3D& world);

    void when_3D_dragged(const GPoint& current, const GPoint& previous) override;
    void stop_dragging(bool accepted) override;

private:
    VectorTrackEditor& m_editor;
    GVector3DAnimatableParameter m_saved;
    bool m_haveSaved = false;
    double m_startDepth = 0;
};
