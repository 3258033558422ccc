// A tree of object descriptions, as objects travel between the clients of
// the socket link with their hierarchy, and the tagging of their names
// with the client that owns them.
//
// Wire forms:
//   node         int32 first frame, int32 last frame, description, int32 m,
//                m nodes (at most kMostNodeDepth deep)
//   object list  int32 type of the root, string name of the root, int32 m,
//                m nodes (the root's own parameters are not sent)
//
// Tags: objects of the client with identifier U reach other clients named
// "[U] name"; a name that begins with "[" is not tagged again, and objects
// that go back to U lose the tag.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"

#include <string>
#include <vector>

namespace comm
{
/// How deep object nodes may nest in a message.
constexpr int kMostNodeDepth = 64;

class CSceneObjectNode : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    /// Throws ESceneException for nodes nested deeper than kMostNodeDepth.
    void Read(CMessageArchive& archive) override;
    /// The bytes of the node and all below it: a message of it goes out
    /// chunk by chunk as it is written.
    std::int64_t WireSize() const override;

    /// The frames over which the animated parameters are given.
    std::int32_t firstFrame = 1;
    std::int32_t lastFrame = 100;
    SceneObjectDesc desc;
    std::vector<CSceneObjectNode> children;

private:
    void ReadAt(CMessageArchive& archive, int depth);
    friend class CObjectList;
};

/// The answer to Get Object List: a root, of which only the type, the name
/// and the children travel.
class CObjectList : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

    CSceneObjectNode root;
};

/// "[uid] name", or the name itself when it begins with "[".
std::string TaggedName(const std::string& name, const std::string& uid);
/// The name without the tag of `uid` and the blank after it; other names
/// stay as they are.
std::string UntaggedName(const std::string& name, const std::string& uid);
/// Tags the node and all nodes below it.
void AddTag(CSceneObjectNode& node, const std::string& uid);
void RemoveTag(CSceneObjectNode& node, const std::string& uid);

/// Copies the node that `from` holds next into `to`, each name tagged with
/// `uid` (its tag removed when `remove`), the same bytes as reading the
/// node, tagging it and writing it would give, without making the node:
/// item by item, where the items are as reading and writing them again
/// leaves them (the block's names in order, each once; the keys' frames
/// in order, each once; no text with a zero byte; lengths and matrices
/// not converted, no unit support being installed). False, with both
/// archives part way, for a node that is not so or not whole: the caller
/// then reads it and writes it.
bool CopyNodeRetagged(CMessageArchive& from, CMessageArchive& to, const std::string& uid,
                      bool remove);
} // namespace comm
