#include "hostlink/maya/SceneExchange.h"

#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MDagPath.h"

#include <map>

namespace maya
{
namespace
{
// Maya's type numbers of this build's version.
#if MAYALINK_API == 700
constexpr MFn::Type kTransformFilter = 110;
constexpr MFn::Type kShapeFilter = 245;
constexpr MFn::Type kCamera = 247, kPointLight = 306, kSpotLight = 307, kDirectionalLight = 305,
                    kMesh = 293, kBox[] = {253, 264, 291};
#else
constexpr MFn::Type kTransformFilter = 109;
constexpr MFn::Type kShapeFilter = 242;
constexpr MFn::Type kCamera = 244, kPointLight = 303, kSpotLight = 304, kDirectionalLight = 302,
                    kMesh = 290, kBox[] = {250, 261, 288};
#endif

enum Kind
{
    kNotExchanged = 0,
    kCameraKind = 3,
    kOmniKind = 4,
    kSpotKind = 5,
    kParallelKind = 6,
    kMeshKind = 7,
    kBoxKind = 8,
    kNullKind = 10,
};

/// The object kind of a shape's path; 0 when it is not exchanged.
int classifyShape(const MDagPath& path)
{
    static const std::map<MFn::Type, int> table = []
    {
        std::map<MFn::Type, int> kinds = {{kCamera, kCameraKind},
                                          {kPointLight, kOmniKind},
                                          {kSpotLight, kSpotKind},
                                          {kDirectionalLight, kParallelKind},
                                          {kMesh, kMeshKind}};
        for (MFn::Type box : kBox)
            kinds[box] = kBoxKind;
        return kinds;
    }();
    MStatus status;
    const MFn::Type type = path.apiType(&status);
    auto found = table.find(type);
    return status && found != table.end() ? found->second : kNotExchanged;
}

/// The name the application knows the node by: its marker, else its
/// cleaned Maya name.
std::string linkName(const MDagPath& path)
{
    std::string marker;
    if (readLiaisonName(path.node(), marker))
        return marker;
    return linkNameFromMaya(path.partialPathName().str());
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

bool walkTransforms(MItDag& transforms, unsigned int threshold, comm::CSceneObjectNode& parent)
{
    if (parent.firstFrame < 0 || parent.lastFrame < 0)
    {
        parent.firstFrame = static_cast<std::int32_t>(MAnimControl::minTime().as(MTime::uiUnit()));
        parent.lastFrame = static_cast<std::int32_t>(MAnimControl::maxTime().as(MTime::uiUnit()));
    }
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
        if (path.extendToShape())
        {
            transforms.next();
            kind = classifyShape(path);
            path.pop(1);
        }
        else
        {
            MItDag shapes;
            if (!shapes.reset(path, MItDag::kDepthFirst, kShapeFilter))
                return false;
            transforms.next();
            MDagPath shape;
            if (shapes.isDone())
                kind = kNotExchanged;
            else if (shapes.depth() < 2)
                kind = shapes.getPath(shape) ? classifyShape(shape) : kNotExchanged;
            else if (anyShapeBelow(shapes, shapes.depth()))
                kind = kNullKind;
        }
        if (kind == kNotExchanged)
            continue; // its descendants stand under the same parent
        comm::CSceneObjectNode node;
        node.desc.SetType(kind);
        node.desc.SetName(linkName(path));
        parent.children.push_back(std::move(node));
        walkTransforms(transforms, depth, parent.children.back());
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
    walkTransforms(transforms, 0, root);
    return true;
}

bool OnGetObject(const comm::CNameList&, comm::CSceneObjectNode&, std::int32_t, std::int32_t)
{
    WaitCursor cursor;
    return false;
}
} // namespace maya
