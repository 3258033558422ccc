// The VSQ animation: the key frames of a VSQ file (cameras, lights and
// object matrices by frame) played as the movie controller's auxiliary
// animation. It creates no object: at every frame change it finds the
// scene's objects by name and moves them to the interpolated values, and on
// request it turns itself into ordinary keys of those objects. A project
// stores only the file's path; the file is read again at the first frame
// change after the project is loaded.
//
// `VSQFileAnimation` is the movie controller's auxiliary animation of a VSQ file: it binds the
// first shown camera and the shown objects of the file's names, interpolates their keys at every
// frame change (holding the first before it and the last after it), can be baked into keys, and is
// stored in the project as its path alone, read again at the first frame change; it keeps the input
// scale it was read with. The 3DS file layer: the chunk reader and writer, `Reader3DS` with its
// keyframer nodes (`KeyframerNode`, `NodeTracks`) and `Writer3DS` (see its `README.md`). Its reader
// is not the library's `IFile3DS`: it follows the exchange's own rules (import flags, a clone per
// material group, uniform and spot lights with exclusions, `Camera` objects placed on their line of
// sight, the keyframer section bound by name), where `IFile3DS` reads the editor section for the
// library's 3DS mesh cells.
#pragma once

#include "animation/MovieController.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <iosfwd>
#include <memory>
#include <vector>

class G3D_Object;

namespace _3DSExportImport
{
/// A key of an object's track.
struct VSQFrameNode
{
    virtual ~VSQFrameNode() = default;
    virtual void dump(std::ostream& os) const;
    int32_t m_frame = 0;
};

struct VSQCameraNode : VSQFrameNode
{
    void dump(std::ostream& os) const override;
    Vector3D m_Center, m_Target;
    float m_Roll = 0, m_FOV = 0;
};

struct VSQTransformNode : VSQFrameNode
{
    void dump(std::ostream& os) const override;
    Matrix3D m_matrix;
};

struct VSQLightNode : VSQFrameNode
{
    void dump(std::ostream& os) const override;
    Vector3D m_center{1, 1, 1};
    float m_color[3] = {1, 1, 1};
};

struct VSQSpotLightNode : VSQLightNode
{
    void dump(std::ostream& os) const override;
    Vector3D m_target{-1, -1, -1};
    float m_hotspot = 0, m_folloff = 0;
};

/// One animated object of the file: its name, its keys in frame order and
/// its binding to a scene object (weak: it ends with the object).
class VSQFileObject
{
public:
    enum Type
    {
        CameraType = 0,
        TransformType = 1,
        LightType = 2,
        SpotLightType = 3
    };
    explicit VSQFileObject(const GString& name) : m_name(name) {}
    virtual ~VSQFileObject();
    VSQFileObject(const VSQFileObject&) = delete;
    VSQFileObject& operator=(const VSQFileObject&) = delete;

    virtual int object_type() const = 0;
    virtual void go_to_frame(long frame, int field) = 0;
    virtual void bake_keys() = 0;
    /// The bound scene object (found by name among the shown objects at
    /// the first ask), or null.
    virtual G3D_Object* scene_object();
    void dump(std::ostream& os) const;

    const GString& get_name() const { return m_name; }
    /// Drops the binding.
    void set_name(const GString& name);
    /// The keys' parameter at the frame: -1 without keys, else the share of
    /// the next key, with the indices of the keys around the frame.
    double key_interval(long frame, int field, long& previous, long& next) const;
    long key_count() const { return long(m_track.size()); }
    const VSQFrameNode& key(long i) const { return *m_track[size_t(i)]; }

protected:
    /// Puts the key in frame order; a key of a frame already held replaces
    /// that one.
    void add_node(std::unique_ptr<VSQFrameNode> node);
    template <class T> const T& node(long i) const { return static_cast<const T&>(key(i)); }

    GString m_name;
    std::vector<std::unique_ptr<VSQFrameNode>> m_track;
    GPointer m_binding;
};

class VSQCamera : public VSQFileObject
{
public:
    using VSQFileObject::VSQFileObject;
    int object_type() const override { return CameraType; }
    void add_key(long frame, const Vector3D& position, const Vector3D& target, float roll,
                 float fov);
    void go_to_frame(long frame, int field) override;
    void bake_keys() override;
    /// The first shown camera of the scene.
    G3D_Object* scene_object() override;
};

class VSQTransform : public VSQFileObject
{
public:
    using VSQFileObject::VSQFileObject;
    int object_type() const override { return TransformType; }
    void add_key(long frame, const Matrix3D& matrix);
    void go_to_frame(long frame, int field) override;
    void bake_keys() override;
};

class VSQLight : public VSQFileObject
{
public:
    using VSQFileObject::VSQFileObject;
    int object_type() const override { return LightType; }
    void add_key(long frame, const Vector3D& position, const float color[3]);
    void go_to_frame(long frame, int field) override;
    void bake_keys() override;
};

class VSQSpotLight : public VSQFileObject
{
public:
    using VSQFileObject::VSQFileObject;
    int object_type() const override { return SpotLightType; }
    void add_key(long frame, const Vector3D& position, const float color[3], const Vector3D& target,
                 float hotspot, float falloff);
    void go_to_frame(long frame, int field) override;
    void bake_keys() override;
};

class VSQFileAnimation : public GAuxiliaryAnimation
{
public:
    VSQFileAnimation() = default;
    /// Read at the first frame change (or by load).
    explicit VSQFileAnimation(const GString& path);
    ~VSQFileAnimation() override;

    /// Reads the file; a missing or unreadable file is told and leaves the
    /// animation empty.
    void load();
    /// Reads VSQ text; what was read before a malformed line stays.
    void parse(std::istream& in);
    /// While applied: loads first when needed, then moves every object.
    void apply_frame(long frame, GAnimationTrack::Field field) override;
    void bake_keys() override;
    GString get_name() const override { return m_name; }
    void set_name(const GString& name);
    /// The object of the name and type, made when there is none.
    VSQFileObject* find_object(const GString& name, int type);
    long object_count() const { return long(m_objects.size()); }
    VSQFileObject* object_at(long i) const { return m_objects[size_t(i)].get(); }
    void dump(std::ostream& os) const;

    /// A version byte and the path.
    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

private:
    GString m_name;
    std::vector<std::unique_ptr<VSQFileObject>> m_objects;
    bool m_needs_loading = false;
};
} // namespace _3DSExportImport
