// What the scene exchange shares in its work with Maya: the kinds of
// shapes, matrices and axes, finding and moving nodes, names, namespaces,
// MEL commands and the wait cursor. All of it runs on Maya's main thread.
#pragma once

#include "hostlink/comm/Geometry.h"
#include "hostlink/comm/protocol/NameList.h"
#include "hostlink/maya/MayaTypes.h"
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"
#include "hostsdk/maya/include/MTime.h"

#include <array>
#include <string>
#include <vector>

namespace maya
{
/// "[" and "]" dropped, every other character outside a-z, A-Z and 0-9
/// made "_", and "_" put in front of a first character that is neither
/// "_" nor a letter.
std::string mayaNameFromLink(const std::string& name);
/// Every character outside a-z, A-Z and 0-9 made "_".
std::string linkNameFromMaya(const std::string& name);
/// A MEL string literal of the text, quotes, backslashes and line breaks
/// escaped: nothing in it can end the string or start a command.
std::string melString(const std::string& text);
/// Names a node the plug-in made after the application's name, marks it
/// with "liaisonName" (the application's name, with the digits Maya
/// added), names its shape and, with `select`, selects it; the name it
/// bears. A failed step ends the marking.
std::string nameAndMark(const MObject& node, const std::string& applicationName, bool select);
/// The node's "liaisonName"; false when it has none.
bool readLiaisonName(const MObject& node, std::string& name);

/// The object kind of a shape's path; 0 when it is not exchanged.
int classifyShape(const MDagPath& path);

/// At the top of a transfer the world matrix in the link's axes, else the
/// matrix relative to the parent, unchanged.
comm::uniMatrix3D objectMatrix(const MDagPath& path, bool topLevel);
/// Sets a transform's matrix from the link's, in Maya's axes; nothing when
/// the node is no transform.
void placeTransform(const MObject& transform, const comm::uniMatrix3D& matrix);

/// The transform named by the names from the outermost group down, each
/// cleaned as a Maya name, searched among the descendants of the one
/// before.
bool findByLongName(const comm::CNameList& names, MDagPath& path);
/// The first transform whose cleaned name or "liaisonName" is the name.
bool findByName(const std::string& name, MDagPath& path);
/// Moves the path's transform under the parent, as its last child.
bool reparentUnder(const MDagPath& path, const MDagPath& parent);

/// Maya's current namespace (":" for the root).
std::string currentNamespace();
/// Makes the namespace current, adding it from the root when it does not
/// exist; false when even the root cannot be made current.
bool setNamespace(const std::string& name);

/// Makes the root namespace current while it lives, then the one that was.
class NamespaceGuard
{
public:
    NamespaceGuard();
    ~NamespaceGuard();
    NamespaceGuard(const NamespaceGuard&) = delete;
    NamespaceGuard& operator=(const NamespaceGuard&) = delete;

private:
    std::string m_saved;
};

/// printf into a text that grows as needed.
std::string formatCommand(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Walks the whole frames of Maya's playback range; with `animate` it
/// moves Maya's time to each. Its end puts Maya's time back.
class FrameSampler
{
public:
    explicit FrameSampler(bool animate);
    ~FrameSampler();
    FrameSampler(const FrameSampler&) = delete;
    FrameSampler& operator=(const FrameSampler&) = delete;

    /// The frame lies inside the playback range, both ends included.
    bool valid() const;
    void next();
    /// Takes the frame when it is valid, else keeps the one it has.
    void goTo(int frame);
    int frame() const { return m_frame; }
    MTime time() const;

private:
    void move();

    int m_frame;
    MTime m_saved;
    MTime m_start;
    MTime m_end;
    bool m_animate;
};

using Point3 = std::array<double, 3>;
using Triangle = std::array<int, 3>;

/// Splits a polygon (its vertex ids into `points`) into triangles, each
/// with a copy of the polygon's normal; false for fewer than 3 vertices.
bool triangulatePolygon(const std::vector<Point3>& points, const std::vector<int>& ids,
                        const Point3& normal, std::vector<Triangle>& triangles,
                        std::vector<Point3>& normals);

/// The change between the application's Z-up axes and Maya's Y-up ones,
/// on the right of a row-vector value: (x, y, z) of the link is (x, z, -y)
/// in Maya, and Maya's (x, y, z) is (x, -z, y) on the link. Callers apply
/// it only when Maya is Y-up.
void zUpToYUp(MMatrix& value);
void zUpToYUp(MVector& value);
void yUpToZUp(MMatrix& value);
void yUpToZUp(MPoint& value);
/// Element for element.
comm::uniMatrix3D toLinkMatrix(const MMatrix& value);
MMatrix toMMatrix(const comm::uniMatrix3D& value);

/// "waitCursor -state on;" while it lives, "... off;" at its end.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace maya
