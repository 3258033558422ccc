// Helpers shared by the scene library's tests.
#pragma once

#include "base/pstream.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/module/Forward.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class GDynamicLinkLibrary;

namespace scenetest
{
/// The JPEG codec plug-in beside the program, loaded once and kept.
GDynamicLinkLibrary& JpegCodec();

/// The bytes of `doc` as a project file.
std::string SaveProject(CScene& doc);
/// Reads a project file's bytes into `doc`; false when it refuses them.
bool LoadProject(CScene& doc, const std::string& bytes);

/// A tree root on the stack: it takes its children with it, as a root
/// destroyed through GStreamable::destroy does.
template <class T> class Tree : public T
{
public:
    using T::T;
    ~Tree() override { this->shut_down(); }
};

inline std::string WriteRecord(GStreamable& object)
{
    ompstream os;
    os.writeStreamablePointer(&object, true);
    return std::string(os.buffer(), size_t(os.length()));
}

/// The object of a record, or null when it holds something else.
template <class T = G3D_Object> T* ReadRecord(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    GStreamable* object = is.readPointer();
    T* typed = g_cast<T>(object);
    if (!typed && object)
        GStreamable::destroy(object);
    return typed;
}

/// A record of a class (by its recorded name, old names included) whose
/// body the given function writes: fixtures of stored versions.
class FixtureRecord : public GStreamable
{
public:
    FixtureRecord(const char* name, std::function<void(opstream&)> body)
        : m_meta(GMetaClass::FindRecordByName(name)), m_body(std::move(body))
    {
    }
    const GMetaClass* getMetaClass() const override { return m_meta; }
    void write(opstream& os) override { m_body(os); }

private:
    const GMetaClass* m_meta;
    std::function<void(opstream&)> m_body;
};

inline double MaxDifference(const Matrix3D& a, const Matrix3D& b)
{
    double d = 0;
    for (int i = 0; i < 16; ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

inline double Distance(const Vector3D& a, const Vector3D& b)
{
    return (a - b).length();
}

/// Records the reasons of the class call-backs while it lives.
class CallbackLog
{
public:
    CallbackLog() { G3D_Object::RegisterCallback(GAnyReason, &Record, this); }
    ~CallbackLog() { G3D_Object::UnRegisterCallback(GAnyReason, &Record, this); }
    std::vector<int> reasons;
    std::vector<void*> infos;

private:
    static void Record(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<CallbackLog*>(data);
        self->reasons.push_back(int(reason));
        self->infos.push_back(info);
    }
};

/// A modifier that counts its applications and frames.
class CountingModifier : public ExternalObjectModifier
{
public:
    int apply() override
    {
        ++applied;
        return changes;
    }
    void go_to_frame(long frame, GAnimationTrack::Field field) override
    {
        last_frame = frame;
        ExternalObjectModifier::go_to_frame(frame, field);
    }
    int applied = 0;
    int changes = 1;
    long last_frame = -1;
    G_DECLARE_META()
};
} // namespace scenetest
