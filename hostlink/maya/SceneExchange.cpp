#include "hostlink/maya/SceneExchange.h"

#include "hostlink/maya/SceneHelpers.h"
#include "hostlink/maya/SceneReaders.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MGlobal.h"

namespace maya
{
namespace
{
constexpr const char* kNotCopied = "This object can not be copied!";

/// The name the application knows the node by: its marker, else its
/// cleaned Maya name.
std::string linkName(const MDagPath& path)
{
    std::string marker;
    if (readLiaisonName(path.node(), marker))
        return marker;
    return linkNameFromMaya(path.partialPathName().str());
}

/// A negative frame makes both the playback range, in whole frames.
void PlaybackFrames(std::int32_t& first, std::int32_t& last)
{
    if (first >= 0 && last >= 0)
        return;
    first = static_cast<std::int32_t>(MAnimControl::minTime().as(MTime::uiUnit()));
    last = static_cast<std::int32_t>(MAnimControl::maxTime().as(MTime::uiUnit()));
}

bool anyShapeBelow(MItDag& shapes, unsigned int depth)
{
    shapes.next();
    for (; !shapes.isDone() && shapes.depth() >= depth; shapes.next())
    {
        MDagPath path;
        if (shapes.getPath(path) && classifyShape(path) != kNotExchanged)
            return true;
    }
    return false;
}

/// The kind of a transform without one shape of its own: that of the
/// shape right below it, or a group (10) over exchangeable shapes; 0 when
/// neither. False when the shapes cannot be walked.
bool KindBelow(const MDagPath& path, int& kind, bool& group)
{
    MItDag shapes;
    if (!shapes.reset(path, MItDag::kDepthFirst, kShapeFilter))
        return false;
    MDagPath shape;
    kind = kNotExchanged;
    group = false;
    if (shapes.isDone())
        return true;
    if (shapes.depth() < 2)
        kind = shapes.getPath(shape) ? classifyShape(shape) : kNotExchanged;
    else if (anyShapeBelow(shapes, shapes.depth()))
    {
        kind = kNullKind;
        group = true;
    }
    return true;
}

/// Collects the transforms below `threshold` as the parent's children;
/// with `define`, each with its full description and local matrix.
bool walkTransforms(MItDag& transforms, unsigned int threshold, bool define,
                    comm::CSceneObjectNode& parent)
{
    PlaybackFrames(parent.firstFrame, parent.lastFrame);
    while (!transforms.isDone() && transforms.depth() > threshold)
    {
        const unsigned int depth = transforms.depth();
        MDagPath path;
        if (!transforms.getPath(path))
        {
            transforms.next();
            continue;
        }
        int kind = kNotExchanged;
        bool group = false;
        if (path.extendToShape())
        {
            transforms.next();
            kind = classifyShape(path);
            path.pop(1);
        }
        else
        {
            transforms.next();
            if (!KindBelow(path, kind, group))
                return false;
        }
        if (kind == kNotExchanged)
            continue; // its descendants stand under the same parent
        comm::CSceneObjectNode node;
        node.desc.SetType(kind);
        if (define)
        {
            Description desc = defineObject(kind, path, false, group);
            if (!desc)
                return false; // the children so far stay
            node.desc = std::move(*desc);
        }
        node.desc.SetName(linkName(path));
        parent.children.push_back(std::move(node));
        walkTransforms(transforms, depth, define, parent.children.back());
    }
    return true;
}
} // namespace

bool OnGetObjectList(comm::CSceneObjectNode& root)
{
    WaitCursor cursor;
    MStatus status;
    MItDag transforms(MItDag::kDepthFirst, kTransformFilter, &status);
    if (!status)
        return false;
    walkTransforms(transforms, 0, false, root);
    return true;
}

bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                 std::int32_t firstFrame, std::int32_t lastFrame)
{
    WaitCursor cursor;
    MDagPath path;
    return findByLongName(names, path) && describeObject(path, node, firstFrame, lastFrame);
}

bool describeObject(MDagPath path, comm::CSceneObjectNode& node, std::int32_t firstFrame,
                    std::int32_t lastFrame)
{
    MStatus status;
    const MObject transform = path.transform(&status);
    MItDag transforms;
    if (!status || !transforms.reset(transform, MItDag::kDepthFirst, kTransformFilter))
        return false;
    const unsigned int top = transforms.depth();
    PlaybackFrames(firstFrame, lastFrame);
    node.firstFrame = firstFrame;
    node.lastFrame = lastFrame;
    int kind = kNotExchanged;
    bool group = false;
    if (path.extendToShape())
    {
        kind = classifyShape(path);
        path.pop(1);
        transforms.next();
    }
    else
    {
        transforms.next();
        if (!KindBelow(path, kind, group))
            return false;
        if (kind != kNullKind)
            kind = kNotExchanged; // the shape right below is no object of its own
    }
    Description desc =
        kind == kNotExchanged ? Description() : defineObject(kind, path, true, group);
    if (!desc)
    {
        MGlobal::displayInfo(kNotCopied);
        return false;
    }
    // A failed reader never leaves half a node: the node takes it whole.
    node.desc = std::move(*desc);
    node.desc.SetName(linkName(path));
    walkTransforms(transforms, top, true, node);
    return true;
}
} // namespace maya
