// The messages of the socket link's commands and notifications that are
// not records of their own. Each travels as one message, its fields in the
// order given here; strings as string items, flags as one byte.
//
// The records of the messages; object trees and the tagging of names with their owner's identifier
// ("[mv4] Camera01").
#pragma once

#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/protocol/NameList.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace comm
{
/// The version that Attach Client and Attach UI carry.
constexpr std::int32_t kClientVersion = 20030505;

/// Enum Connections: the session.
class CEnumConnectionsRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::string session;
};

/// The reply to Enum Connections: the clients of the session.
class CConnectionList : public CStreamable
{
public:
    struct Entry
    {
        std::int32_t cookie = 0;
        std::string computer;
        std::string application;
        std::string uid;
        bool operator==(const Entry&) const = default;
    };
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::vector<Entry> clients;
};

/// Create Session.
class CCreateSessionRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::string session;
    std::string password;
};

/// Attach Client.
class CAttachClientRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::string session;
    std::string password;
    std::string computer;
    std::string application;
    std::string uid;
    std::int32_t version = kClientVersion;
};

/// Attach UI.
class CAttachUIRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::string session;
    std::string password;
    std::int32_t version = kClientVersion;
};

/// Get Object, as a command and as a notification: the object's names,
/// whether its children come too, and the frames.
class CGetObjectRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    CNameList names;
    bool includeChildren = false;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
};

/// How Copy Object renames what it copies.
enum CopyDirection : std::uint8_t
{
    kTagWithSource = 0,   // the objects get the source client's tag
    kRemoveTargetTag = 1, // any other value: they lose the target client's tag
};

/// Copy Object: a Get Object for the source, then the Set Object for the
/// target.
class CCopyObjectRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    CGetObjectRequest source;
    CNameList target;
    bool create = false;
    std::uint8_t direction = kTagWithSource;
};

/// Set Object: the objects, the names they go under, and whether they are
/// made (else existing ones are updated).
class CSetObjectNotification : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    CSceneObjectNode node;
    CNameList names;
    bool create = false;
};

/// The Set Object notification of a Copy Object, as a message: the node
/// that the Get Object answer `answer` holds, its names tagged with `uid`
/// (or that tag removed when `removeTag`), then `names` and `create`; the
/// bytes CSetObjectNotification writes for them. Throws ESceneException
/// when the answer holds no node.
std::unique_ptr<CMessageArchive> CopiedSetObject(CMessageArchive& answer, const std::string& uid,
                                                 bool removeTag, const CNameList& names,
                                                 bool create);

/// Set Key Frame Command as a client sends it: the client that is to get
/// the result, the object and the frame.
class CSetKeyFrameRequest : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::string application;
    std::string uid;
    CSceneObjectNode node;
    std::int32_t frame = 0;
};

/// Set Key Frame Command as the server passes it on.
class CSetKeyFrameNotification : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    CSceneObjectNode node;
    std::int32_t frame = 0;
};

/// How a client renders shadow maps.
enum ClientRenderType : std::int32_t
{
    kAllLightsPerRequest = 0, // every light's maps for one Render Shadow
    kOneFacePerRequest = 1,   // one light and one face per request
};

/// The answer to Get Render Type.
class CRenderTypeAnswer : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::int32_t renderType = kAllLightsPerRequest;
};

/// Projection sets as Render Shadow carries them: int32 n, n sets.
class CShadowSetList : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::vector<CShadowProjParamSet> sets;
};
} // namespace comm
