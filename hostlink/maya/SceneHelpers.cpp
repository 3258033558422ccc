/*
 * Shared tools for working with Maya: translating names, building MEL commands, marking and
 * finding nodes, stepping through frames, splitting polygons and changing axes. nameAndMark cleans
 * the application's name, lets Maya settle it and stores the application's form in liaisonName,
 * which findByName later matches. FrameSampler and WaitCursor act for as long as they live, their
 * destructors putting back the time and the cursor. Points are row vectors here, so an axis change
 * is multiplied on the right.
 */
#include "hostlink/maya/SceneHelpers.h"

#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MFnTransform.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "platform/opengl.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace maya
{
namespace
{
// ASCII ranges do not depend on the locale. The underscore needs no mention, as both callers
// replace whatever fails with an underscore.
bool IsNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

// Brackets vanish, other foreign characters become underscores and a leading digit gets one in
// front, since a Maya name cannot start with a digit: "Box[1]" gives "Box1", "2nd light" gives
// "_2nd_light". Different names can become equal, and a name of brackets only becomes empty.
std::string mayaNameFromLink(const std::string& name)
{
    std::string cleaned;
    for (unsigned char c : name)
        if (c != '[' && c != ']')
            cleaned += IsNameCharacter(c) ? char(c) : '_';
    if (!cleaned.empty() && cleaned[0] != '_' &&
        !std::isalpha(static_cast<unsigned char>(cleaned[0])))
        cleaned.insert(cleaned.begin(), '_');
    return cleaned;
}

// Not the inverse of mayaNameFromLink: brackets become underscores and a leading digit stays. A
// path separator is replaced too, so "a|b" gives "a_b".
std::string linkNameFromMaya(const std::string& name)
{
    std::string cleaned;
    for (unsigned char c : name)
        cleaned += IsNameCharacter(c) ? char(c) : '_';
    return cleaned;
}

// Escaping keeps the text one MEL string literal; a bare quote would end it early and the rest
// would be read as commands.
std::string melString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string formatCommand(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    // Measuring the length uses up the first argument list, so the writing pass needs its own
    // copy.
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // One byte more for the closing zero. A format error or an empty result leaves just that zero,
    // which returns an empty string.
    std::vector<char> text(length > 0 ? std::size_t(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return text.data();
}

namespace
{
// "Light12" gives "12", "Light" gives an empty string, and a name of digits only comes back whole.
std::string TrailingDigits(const std::string& name)
{
    std::size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    return name.substr(start);
}

std::string WithoutTrailingDigits(const std::string& name)
{
    return name.substr(0, name.size() - TrailingDigits(name).size());
}
} // namespace

// Returns the name the node really got, even when marking it or naming its shape fails midway; an
// empty string is returned for a null node.
std::string nameAndMark(const MObject& node, const std::string& applicationName, bool select)
{
    if (node.isNull())
        return {};
    MFnDagNode dagNode(node);
    const std::string wanted = mayaNameFromLink(applicationName);
    dagNode.setName(wanted.c_str());
    const std::string actual = dagNode.name().str();
    // If Maya changed the name, the marker keeps the application's spelling but takes Maya's
    // digits. "Key light1" is wanted as "Key_light1"; should Maya make that "Key_light2", the
    // marker is "Key light2".
    const std::string marker =
        actual == wanted ? applicationName
                         : WithoutTrailingDigits(applicationName) + TrailingDigits(actual);
    // The node's name is one of Maya's own: name characters only.
    if (!MGlobal::executeCommand(
            formatCommand("addAttr -ln liaisonName -dt \"string\" %s;", actual.c_str()).c_str(),
            true, true))
        return actual;
    if (!MGlobal::executeCommand(formatCommand("setAttr -type \"string\" %s.liaisonName %s;",
                                               actual.c_str(), melString(marker).c_str())
                                     .c_str(),
                                 true, true))
        return actual;
    MDagPath path;
    if (!dagNode.getPath(path) || !path.extendToShape())
        return actual;
    MFnDependencyNode shape(path.node());
    MStatus named;
    // The digits go behind the added word: "Key_light2" gets the shape "Key_lightShape2".
    shape.setName((WithoutTrailingDigits(actual) + "Shape" + TrailingDigits(actual)).c_str(),
                  &named);
    if (named && select)
        MGlobal::selectByName(actual.c_str(), MGlobal::kReplaceList);
    return actual;
}

bool readLiaisonName(const MObject& node, std::string& name)
{
    MString marker;
    // Without the attribute `name` is left untouched, so the caller can fall back on another name.
    if (!MFnDependencyNode(node).stringAttribute("liaisonName", marker))
        return false;
    name = marker.str();
    return true;
}

WaitCursor::WaitCursor()
{
    MGlobal::executeCommand("waitCursor -state on;");
}

WaitCursor::~WaitCursor()
{
    MGlobal::executeCommand("waitCursor -state off;");
}
} // namespace maya

namespace maya
{
FrameSampler::FrameSampler(bool animate)
    : m_saved(MAnimControl::currentTime()), m_start(MAnimControl::minTime()),
      m_end(MAnimControl::maxTime()), m_animate(animate)
{
    const double start = m_start.as(MTime::uiUnit());
    // The cast cuts towards zero and the step below makes it the first whole frame not before the
    // start: 1.5 gives 2, while -1.5 gives -1 without a step.
    m_frame = static_cast<int>(start);
    if (start > m_frame)
        ++m_frame;
    move();
}

FrameSampler::~FrameSampler()
{
    // Done even when m_animate is false, since the sampler's user may have moved the time, as the
    // frame rendering does.
    MAnimControl::setCurrentTime(m_saved);
}

bool FrameSampler::valid() const
{
    const MTime now = time();
    return m_start <= now && now <= m_end;
}

void FrameSampler::next()
{
    ++m_frame;
    move();
}

void FrameSampler::goTo(int frame)
{
    const int previous = m_frame;
    m_frame = frame;
    // valid() judges m_frame, so the new frame is tried first and taken back if it lies outside;
    // Maya's time then stays put.
    if (!valid())
    {
        m_frame = previous;
        return;
    }
    move();
}

MTime FrameSampler::time() const
{
    return MTime(m_frame, MTime::uiUnit());
}

void FrameSampler::move()
{
    // Once next() has passed the end, Maya stays at the last valid frame.
    if (m_animate && valid())
        MAnimControl::setCurrentTime(time());
}

namespace
{
/// The three ids of the triangle being emitted, and where they go.
struct TriangleCollector
{
    std::vector<Triangle>* triangles;
    std::vector<Point3>* normals;
    Point3 normal;
    Triangle ids{};
    int count = 0;
};

void CALLBACK TessBegin(GLenum, void* collector)
{
    static_cast<TriangleCollector*>(collector)->count = 0;
}

void CALLBACK TessVertex(void* vertex, void* data)
{
    auto& collector = *static_cast<TriangleCollector*>(data);
    // The pointer is no address but the point's id, packed in by triangulatePolygon; id 0 arrives
    // as null. It must not be dereferenced.
    collector.ids[collector.count++] = static_cast<int>(reinterpret_cast<std::intptr_t>(vertex));
    if (collector.count == 3)
    {
        collector.triangles->push_back(collector.ids);
        collector.normals->push_back(collector.normal);
        collector.count = 0;
    }
}

// Its presence makes GLU give separate triangles only.
void CALLBACK TessEdgeFlag(GLboolean, void*) {}
} // namespace

// Appends to both lists without clearing them, so a mesh can be gathered polygon by polygon. Each
// failure returns before the first append and leaves the lists as they were.
bool triangulatePolygon(const std::vector<Point3>& points, const std::vector<int>& ids,
                        const Point3& normal, std::vector<Triangle>& triangles,
                        std::vector<Point3>& normals)
{
    if (ids.size() < 3)
        return false;
    for (int id : ids)
        if (id < 0 || std::size_t(id) >= points.size())
            return false;
    if (ids.size() == 3)
    {
        triangles.push_back({ids[0], ids[1], ids[2]});
        normals.push_back(normal);
        return true;
    }
    GLUtesselator* tessellator = gluNewTess();
    if (!tessellator)
        return false;
    TriangleCollector collector{&triangles, &normals, normal};
    using Callback = void(CALLBACK*)();
    // The _DATA call-backs receive the collector given to gluTessBeginPolygon, so no global state
    // is needed.
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(TessBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(TessVertex));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(TessEdgeFlag));
    // Fixes the plane and the winding of the triangles; without it GLU would work out a normal
    // from the points.
    gluTessNormal(tessellator, normal[0], normal[1], normal[2]);
    // GLU reads the coordinates until the polygon ends.
    std::vector<Point3> corners;
    // Reserved in full, because a growing vector would move its elements and leave GLU with
    // dangling pointers to the earlier corners.
    corners.reserve(ids.size());
    gluTessBeginPolygon(tessellator, &collector);
    gluTessBeginContour(tessellator);
    for (int id : ids)
    {
        corners.push_back(points[std::size_t(id)]);
        gluTessVertex(tessellator, corners.back().data(),
                      reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    return true;
}
} // namespace maya

namespace maya
{
namespace
{
// Rows of the two axis changes, each the other's inverse.
constexpr float kLinkToMaya[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
// The link's (1, 2, 3) becomes 1 * row 0 + 2 * row 1 + 3 * row 2 = (1, 3, -2) in Maya, turning
// Z-up into Y-up; this matrix takes (1, 3, -2) back to (1, 2, 3).
constexpr float kMayaToLink[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};

const MMatrix& LinkToMaya()
{
    static const MMatrix matrix(kLinkToMaya);
    return matrix;
}

const MMatrix& MayaToLink()
{
    static const MMatrix matrix(kMayaToLink);
    return matrix;
}
} // namespace

void zUpToYUp(MMatrix& value)
{
    // On the right, the change acts after the object's own transform; on the left it would turn
    // the object within its local axes.
    value *= LinkToMaya();
}

void zUpToYUp(MVector& value)
{
    value *= LinkToMaya();
}

void yUpToZUp(MMatrix& value)
{
    value *= MayaToLink();
}

void yUpToZUp(MPoint& value)
{
    value *= MayaToLink();
}

comm::uniMatrix3D toLinkMatrix(const MMatrix& value)
{
    comm::uniMatrix3D link;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            link[i][j] = value.matrix[i][j];
    return link;
}

MMatrix toMMatrix(const comm::uniMatrix3D& value)
{
    MMatrix maya;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            maya.matrix[i][j] = value[i][j];
    return maya;
}
} // namespace maya

namespace maya
{
int classifyShape(const MDagPath& path)
{
    static const std::map<MFn::Type, int> table = []
    {
        std::map<MFn::Type, int> kinds = {{kCameraType, kCameraKind},
                                          {kPointLightType, kOmniKind},
                                          {kSpotLightType, kSpotKind},
                                          {kDirectionalLightType, kParallelKind},
                                          {kMeshType, kMeshKind}};
        for (MFn::Type box : kBoxTypes)
            kinds[box] = kBoxKind;
        return kinds;
    }();
    MStatus status;
    const MFn::Type type = path.apiType(&status);
    auto found = table.find(type);
    // A failed type query counts as not exchanged, whatever type came back.
    return status && found != table.end() ? found->second : kNotExchanged;
}

comm::uniMatrix3D objectMatrix(const MDagPath& path, bool topLevel)
{
    MMatrix matrix;
    if (topLevel)
    {
        // Only the top matrix changes axes. A descendant's place is its local matrix times the
        // top's, so it inherits the change, and converting it as well would turn it twice.
        matrix = path.inclusiveMatrix();
        if (MGlobal::isYAxisUp())
            yUpToZUp(matrix);
    }
    else
        matrix = MFnTransform(path.transform()).transformation().asMatrix();
    return toLinkMatrix(matrix);
}

void placeTransform(const MObject& transform, const comm::uniMatrix3D& matrix)
{
    MStatus attached;
    MFnTransform node(transform, &attached);
    if (!attached)
        return;
    MMatrix placed = toMMatrix(matrix);
    if (MGlobal::isYAxisUp())
        zUpToYUp(placed);
    // This becomes the transform relative to the node's parent, and so equals the world place only
    // for a node at world level.
    node.set(MTransformationMatrix(placed));
}

// Each name is sought among the descendants, at any depth, of the node found for the name before;
// the search does not return to nodes outside it. `path` is written only on success.
bool findByLongName(const comm::CNameList& names, MDagPath& path)
{
    if (names.names.empty())
        return false;
    std::size_t at = 0;
    std::string wanted = mayaNameFromLink(names.names[0]);
    MStatus made;
    MItDag transforms(MItDag::kDepthFirst, kTransformFilter, &made);
    if (!made)
        return false;
    while (!transforms.isDone())
    {
        MDagPath item;
        if (transforms.getPath(item) && item.partialPathName().str() == wanted)
        {
            if (at + 1 == names.names.size())
            {
                path = item;
                return true;
            }
            wanted = mayaNameFromLink(names.names[++at]);
            // Among the found node's descendants, the node itself first.
            if (!transforms.reset(item.node(), MItDag::kDepthFirst, kTransformFilter))
                return false;
        }
        // After a reset this steps past the found node itself, which therefore cannot match the
        // next name too.
        transforms.next();
    }
    return false;
}

bool findByName(const std::string& name, MDagPath& path)
{
    MStatus made;
    MItDag transforms(MItDag::kDepthFirst, kTransformFilter, &made);
    for (; made && !transforms.isDone(); transforms.next())
    {
        MDagPath item;
        if (!transforms.getPath(item))
            continue;
        std::string marker;
        // The marker finds a node by the application's spelling when Maya's name differs. `name`
        // is compared as given, so one with a blank can match only a marker.
        if (linkNameFromMaya(item.partialPathName().str()) == name ||
            (readLiaisonName(item.node(), marker) && marker == name))
        {
            path = item;
            return true;
        }
    }
    return false;
}

bool reparentUnder(const MDagPath& path, const MDagPath& parent)
{
    MStatus attached;
    MFnDagNode above(parent, &attached);
    MObject moved = path.transform();
    // The false gives up the existing parents, so the node moves instead of becoming an instance
    // under both.
    return attached && above.addChild(moved, MFnDagNode::kNextPos, false);
}

std::string currentNamespace()
{
    MString name;
    MGlobal::executeCommand("namespaceInfo -currentNamespace;", name);
    return name.str();
}

bool setNamespace(const std::string& name)
{
    auto set = [](const std::string& which)
    {
        // The leading colon makes the name absolute: "props" is sent as ":props", whatever
        // namespace is current.
        return bool(MGlobal::executeCommand(
            formatCommand("namespace -set %s;", melString(":" + which).c_str()).c_str()));
    };
    if (set(name))
        return true;
    if (!set(":"))
        return false;
    MGlobal::executeCommand(formatCommand("namespace -add %s;", melString(name).c_str()).c_str());
    set(name);
    return true;
}

// The initialiser reads the current namespace before the body changes it; afterwards the old name
// would be lost to the destructor.
NamespaceGuard::NamespaceGuard() : m_saved(currentNamespace())
{
    setNamespace(":");
}

NamespaceGuard::~NamespaceGuard()
{
    setNamespace(m_saved);
}
} // namespace maya
