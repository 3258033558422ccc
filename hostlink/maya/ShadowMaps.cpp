/*
 * Carries depth maps between Maya's renderer and the application's projection sets, in both
 * directions. For capture, OnRenderShadow renders frame by frame and ShadowRenderCallback turns
 * each map into sets; for merging, ShadowMerging keeps ShadowRenderCallback_ registered, which
 * writes nearer application depths into Maya's maps. Both sides first switch the lights' shadows
 * through LightShadowSettings and fill a queue of light indices, which the call-backs consume in
 * the order the maps arrive. A point light arrives as several maps, which CubeShadowCollector
 * groups by light position under one queue entry. Application depths are negative in front of the
 * light, so the larger value is the nearer one.
 */
#include "hostlink/maya/ShadowMaps.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/maya/MayaTypes.h"
#include "hostlink/maya/RenderFrames.h"
#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MFnLight.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace maya
{
namespace
{
// Marks a pixel without a depth. The searches for the nearest depth start from it and compare with
// >, so it has to lie below every real depth.
constexpr float kNothing = comm::kNoDepth;
// The spot light's focus: its cone in degrees, with this constant.
constexpr double kHalfTurn = 3.14159;
constexpr const char* kSizeError = "Error : shadow map size and shadow buffer size are different !";
constexpr const char* kSizeCaption = "Error Shadow Map Size";

// Rows of the axis changes and of the six cube faces of a Y-up scene.
constexpr double kZToY[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
// Points are row vectors multiplied from the left, so the leftmost matrix of a product acts first.
// (x, y, z) becomes (x, z, -y) through kZToY and (x, -z, y) through kYToZ; each undoes the other.
constexpr double kYToZ[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
constexpr double kFaces[6][4][4] = {
    {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
    {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}},
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
    {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}},
};
// The cube projection: the other axes by main axis, the signs by cube
// face (+x, -x, +y, -y, +z, -z) and the application's face of each.
constexpr int kOtherAxes[3][2] = {{2, 1}, {0, 2}, {0, 1}};
constexpr int kSigns[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kApplicationFace[6] = {2, 3, 1, 0, 4, 5};

MMatrix Rows(const double rows[4][4])
{
    MMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.matrix[i][j] = rows[i][j];
    return m;
}

// Fills the bottom row because points are row vectors, and leaves the rest to the identity that a
// default MMatrix holds.
MMatrix Translation(double x, double y, double z)
{
    MMatrix t;
    t.matrix[3][0] = x;
    t.matrix[3][1] = y;
    t.matrix[3][2] = z;
    return t;
}

/// From depth-map space (homogeneous, before S is undone) back to the
/// world: a perspective projection that keeps no depth has no inverse,
/// so its scale is undone by hand and the depth kept.
MPoint FromMapSpace(const MPoint& q, const MMatrix& first, const MMatrix& second,
                    const MMatrix& scale)
{
    const MPoint p = q * scale.inverse();
    // With both entries of the last row zero, w comes from z alone and z is not mapped separately,
    // so the matrix cannot be inverted. x and y are then divided by their own scales, and p.z is
    // taken as the view depth.
    const bool singular = second.matrix[3][3] == 0 && second.matrix[3][2] == 0;
    MPoint view;
    if (singular)
        view = MPoint(p.x / second.matrix[0][0], p.y / second.matrix[1][1], p.z, 1);
    else
    {
        view = p * second.inverse();
        view = MPoint(view.x / view.w, view.y / view.w, view.z / view.w, 1);
    }
    return view * first.inverse();
}

/// S of a map of the size: (-1, 1) to pixels.
MMatrix PixelScale(double resX, double resY)
{
    // For a width of 512, x = -1 lands on 0 and x = 1 on 512. The offsets sit in the last row, so
    // they are multiplied by w and the matrix also works on homogeneous points.
    MMatrix s;
    s.matrix[0][0] = resX * 0.5;
    s.matrix[1][1] = resY * 0.5;
    s.matrix[3][0] = resX * 0.5;
    s.matrix[3][1] = resY * 0.5;
    return s;
}

comm::uniMatrix3D ToLink(const MMatrix& m)
{
    return toLinkMatrix(m);
}

// The point is taken by value because the axis change works in place; the caller's copy stays as
// it was.
comm::uniVector3D LinkVector(MPoint p)
{
    if (MGlobal::isYAxisUp())
        yUpToZUp(p);
    comm::uniVector3D v;
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    return v;
}

MPoint ToWorld(const MRenderShadowData& data, double column, double row, double depth)
{
    MPoint world;
    data.zbufferToWorld(MPoint(column, row, depth), world);
    return world;
}

MPoint ToMap(const MRenderShadowData& data, const MPoint& world)
{
    MPoint at;
    data.worldToZbuffer(world, at);
    return at;
}

// Row-major: in a map 512 wide, column 3 of row 2 is element 1027. The reference writes straight
// into Maya's map even though data is const. Nothing is checked, so depthMaps must not be null and
// the pixel must lie inside the map.
float& MapAt(const MRenderShadowData& data, int column, int row)
{
    return data.depthMaps[std::size_t(row) * data.shadowResX + std::size_t(column)];
}

/// The projection matrix of a spot or directional set.
MMatrix SetMatrix(const MRenderShadowData& data)
{
    MMatrix c = data.viewMatrix.asMatrix() * data.projectionMatrix.asMatrix();
    // A directional light is measured at its own position. A spot light's view has no width there,
    // so its reference moves one unit forward.
    const MPoint position(data.lightPosition.x, data.lightPosition.y, data.lightPosition.z);
    MPoint reference = position;
    if (data.lightType == MRenderShadowData::kSpot)
    {
        // (0, 0, -1) as a normal through the inverse of the first matrix.
        const MMatrix normal = data.viewMatrix.asMatrix();
        const MVector forward(-normal.matrix[0][2], -normal.matrix[1][2], -normal.matrix[2][2]);
        reference = position + forward;
    }
    // The map's extent in world units is measured by sending its corner pixels back to the world
    // at the reference's depth, so no field of view or film size is needed.
    const double d = ToMap(data, reference).z;
    const double resX = data.shadowResX, resY = data.shadowResY;
    const MPoint origin = ToWorld(data, 0, 0, d);
    const double a = (ToWorld(data, resX - 1, 0, d) - origin).length();
    const double b = (ToWorld(data, 0, resY - 1, d) - origin).length();
    MMatrix t;
    t.matrix[3][0] = a * 0.5;
    t.matrix[3][1] = b * -0.5;
    c = t * c;
    MMatrix s;
    // Pixels per world unit: 512 columns over a measured width of 2 give 256. A width or height of
    // zero gives a scale of 0 instead of a division by zero.
    s.matrix[0][0] = a != 0 ? resX / a : 0;
    s.matrix[1][1] = b != 0 ? -resY / b : 0;
    c = s * c;
    if (MGlobal::isYAxisUp())
        c = Rows(kZToY) * c;
    return c;
}

/// The map's depths into the buffer, its rows turned over: -1/v of a
/// spot light's map, -v of a directional one's, nothing for 0.
void CaptureDepths(const MRenderShadowData& data, comm::CShadowBuffer& buffer)
{
    // The buffer must already have the map's size. Row 0 of a map 512 high goes to row 511, and a
    // spot light's 0.25 becomes -4. Zero means that Maya has no depth there and is tested first,
    // which also keeps it out of the division.
    const int resX = data.shadowResX, resY = data.shadowResY;
    const bool reciprocal = data.lightType != MRenderShadowData::kDirectional;
    for (int i = 0; i < resY; ++i)
        for (int j = 0; j < resX; ++j)
        {
            const float v = MapAt(data, j, i);
            buffer.At(j, resY - 1 - i) = v == 0 ? kNothing : reciprocal ? -1 / v : -v;
        }
}

void SpotCapture(const MRenderShadowData& data, comm::CShadowBuffer& buffer)
{
    if (data.depthMaps)
        CaptureDepths(data, buffer);
}

void DirectionalCapture(const MRenderShadowData& data, comm::CShadowProjParamSet& set)
{
    // Without depths the three reference points stay unset as well; the caller still files the
    // set.
    if (!data.depthMaps)
        return;
    CaptureDepths(data, set.map);
    const int resX = data.shadowResX, resY = data.shadowResY;
    const double z =
        ToMap(data, MPoint(data.lightPosition.x, data.lightPosition.y, data.lightPosition.z)).z;
    // The three points lie in the plane at the light's depth: the map's centre, the middle of the
    // edge at Maya's row 0 and the middle of the far column edge. For a 512 x 512 map these are
    // the pixels (256, 256), (256, 0) and (512, 256).
    set.first = LinkVector(ToWorld(data, resX / 2.0, resY / 2.0, z));
    set.second = LinkVector(ToWorld(data, resX / 2.0, 0, z));
    set.third = LinkVector(ToWorld(data, resX, resY / 2.0, z));
}

void SpotMerge(const MRenderShadowData& data, const comm::CShadowBuffer& buffer)
{
    // Turns the rows back as CaptureDepths turned them. Pixels are matched one to one without a
    // bounds test, so the buffer must cover the whole map.
    const int h = buffer.Height();
    for (int i = 0; i < data.shadowResY; ++i)
        for (int j = 0; j < data.shadowResX; ++j)
        {
            const float b = buffer.At(j, h - 1 - i);
            if (b == kNothing)
                continue;
            float& v = MapAt(data, j, i);
            const float m = v == 0 ? kNothing : -1 / v;
            // Only a nearer depth wins: v = 0.1 stands for -10, so a buffer value of -4 replaces
            // it with 0.25. Where Maya has no depth, any depth of the buffer is taken.
            if (b > m)
                v = -1 / b;
        }
}

void DirectionalMerge(const MRenderShadowData& data, const comm::CShadowProjParamSet& set)
{
    // The set's projection expects Z-up points, so in a Y-up scene the axis change goes in front.
    // After that, c takes Maya's world to the buffer's pixels and its inverse leads back.
    MMatrix c = toMMatrix(set.projection);
    if (MGlobal::isYAxisUp())
        c = Rows(kYToZ) * c;
    const MMatrix back = c.inverse();
    const comm::CShadowBuffer& buffer = set.map;
    for (int i = 0; i < data.shadowResY; ++i)
        for (int j = 0; j < data.shadowResX; ++j)
        {
            float& v = MapAt(data, j, i);
            // The pixel's own depth is needed to find its world point, so a pixel without one
            // cannot be matched to the buffer and stays empty.
            if (v == 0)
                continue;
            MPoint q = ToWorld(data, j, i, -1 / v) * c;
            // The small offset keeps rounding errors from dropping a pixel: 4.9999 gives 5, not 4.
            const int x = int(std::floor(q.x + 0.001)), y = int(std::floor(q.y + 0.001));
            if (x < 0 || y < 0 || x >= buffer.Width() || y >= buffer.Height() ||
                buffer.At(x, y) == kNothing)
                continue;
            // Keeps the place in the buffer but takes the application's depth, then goes back
            // through the world into Maya's map. 1 / depth reverses the -1 / v passed to ToWorld
            // above, so an unchanged depth would give t = -v, equal to m.
            q.z = buffer.At(x, y);
            const double depth = ToMap(data, q * back).z;
            const double t = depth == 0 ? kNothing : 1 / depth;
            const double m = v == 0 ? kNothing : -v;
            if (t > m)
                v = float(-t);
        }
}

// Exact equality, so all maps of one light must report the very same coordinates. Two lights at
// one point count as the same light.
bool SamePosition(const MFloatPoint& a, const MFloatPoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// ---- the light settings -------------------------------------------------------------

bool LightShadowSettings::Collect()
{
    MStatus made;
    MItDag lights(MItDag::kDepthFirst, kNonExtendedLightFilter, &made);
    if (!made)
        return false;
    for (; !lights.isDone(); lights.next())
    {
        MDagPath path;
        if (lights.getPath(path))
            m_lights.push_back(path);
    }
    // One entry for each light at the same index; SaveAndDisable and Release rely on the two lists
    // matching. Collect appends to m_lights, so call it once per object.
    m_saved.assign(m_lights.size(), Saved());
    return true;
}

void LightShadowSettings::SaveAndDisable()
{
    // Set before the first change, so that Release puts back whatever was switched, even if the
    // loop is left early. This has to run before Enable, or the settings made for the frame would
    // be saved as the user's.
    m_taken = true;
    for (std::size_t i = 0; i < m_lights.size(); ++i)
    {
        MStatus attached;
        MFnNonExtendedLight light(m_lights[i], &attached);
        if (!attached)
            continue;
        Saved& saved = m_saved[i];
        saved.depthMap = light.useDepthMapShadows();
        if (saved.depthMap)
            light.setUseDepthMapShadows(false);
        saved.rayTrace = light.useRayTraceShadows();
        light.setUseRayTraceShadows(false);
        if (m_lights[i].apiType() == kSpotLightType)
        {
            MFnDependencyNode node(m_lights[i].node());
            double value = 0;
            // An attribute that cannot be read falls back to no auto focus and a focus of 90
            // degrees.
            saved.autoFocus =
                node.findPlug("useDmapAutoFocus").getValue(value) ? value != 0 : false;
            saved.focus = node.findPlug("dmapFocus").getValue(value) ? float(value) : 90.0f;
        }
        saved.resolution = light.depthMapResolution();
    }
}

int LightShadowSettings::Enable(const std::vector<std::string>& names, short resolution)
{
    int count = 0;
    for (const std::string& name : names)
    {
        MDagPath path;
        // The names are those of transforms, while the type test and the spot attributes below
        // need the shape. A name without a light is skipped and not counted.
        if (!findByName(name, path) || !path.extendToShape())
            continue;
        MStatus attached;
        MFnNonExtendedLight light(path, &attached);
        if (!attached)
            continue;
        light.setUseDepthMapShadows(true);
        if (path.apiType() == kSpotLightType)
        {
            MFnDependencyNode node(path.node());
            // With auto focus on, Maya would fit the map itself and ignore dmapFocus. The cone
            // angle is in radians, so 0.698 gives about 40 degrees.
            node.findPlug("useDmapAutoFocus").setValue(0);
            node.findPlug("dmapFocus").setValue(MFnSpotLight(path).coneAngle() * 180 / kHalfTurn);
        }
        light.setDepthMapResolution(resolution);
        ++count;
    }
    return count;
}

int LightShadowSettings::Order(const std::vector<std::string>& names,
                               std::deque<std::int32_t>& queue) const
{
    int count = 0;
    // Walks the lights in DAG order, not in the order of the names: names {b, a} with a first in
    // the DAG give the queue 1, 0. A repeated name yields its first index. Entries are appended,
    // so the caller clears the queue first.
    for (const MDagPath& light : m_lights)
    {
        MDagPath transform = light;
        transform.pop(1);
        const auto found = std::find(names.begin(), names.end(), transform.partialPathName().str());
        if (found == names.end())
            continue;
        queue.push_back(std::int32_t(found - names.begin()));
        ++count;
    }
    return count;
}

void LightShadowSettings::Release()
{
    // Makes a second call, or the destructor after an explicit call, do nothing. Without
    // SaveAndDisable there is nothing saved, and writing the defaults back would change the scene.
    if (!m_taken)
        return;
    m_taken = false;
    for (std::size_t i = 0; i < m_lights.size(); ++i)
    {
        MStatus attached;
        MFnNonExtendedLight light(m_lights[i], &attached);
        if (!attached)
            continue;
        const Saved& saved = m_saved[i];
        light.setUseDepthMapShadows(saved.depthMap);
        light.setUseRayTraceShadows(saved.rayTrace);
        if (m_lights[i].apiType() == kSpotLightType)
        {
            MFnDependencyNode node(m_lights[i].node());
            node.findPlug("useDmapAutoFocus").setValue(saved.autoFocus ? 1 : 0);
            node.findPlug("dmapFocus").setValue(saved.focus);
        }
        light.setDepthMapResolution(saved.resolution);
    }
}

namespace
{
/// Cuts everything up to the end of the first occurrence of the prefix.
std::string AfterPrefix(std::string name, const std::string& prefix)
{
    // Cuts at the first occurrence anywhere in the name, not only at its start; a name without the
    // prefix comes back whole.
    const std::size_t at = name.find(prefix);
    return at == std::string::npos ? name : name.substr(at + prefix.size());
}
} // namespace

std::vector<std::string> NamesFromShadowInfos(const std::vector<comm::CShadowInfo>& infos,
                                              const std::string& session)
{
    std::vector<std::string> names;
    for (const comm::CShadowInfo& info : infos)
    {
        std::string name = info.name;
        // With session S1, "[S1] S1_key" becomes "S1_key" and then "key".
        if (!session.empty())
            name = AfterPrefix(AfterPrefix(name, "[" + session + "] "), session + "_");
        // One name for each info, in the same order, with none left out: the position found by
        // Order is later used as an index into the infos.
        names.push_back(mayaNameFromLink(name));
    }
    return names;
}

std::vector<std::string> NamesFromDescriptions(const std::vector<comm::SceneObjectDesc>& lights,
                                               const std::string& session)
{
    std::vector<std::string> names;
    const std::string prefix = "[" + session + "] ";
    for (const comm::SceneObjectDesc& light : lights)
    {
        std::string name = light.Name();
        // Cuts the bracketed prefix only at the very start of the name, and leaves a following
        // session_ part in place, unlike NamesFromShadowInfos.
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        names.push_back(mayaNameFromLink(name));
    }
    return names;
}

// ---- the cube collector --------------------------------------------------------------

CubeShadowCollector::CubeShadowCollector()
{
    Reset();
}

// Has to run between two lights, because AddDirection multiplies the light's position and the
// projection into these matrices and would otherwise build on the previous light's. The buffers
// are left alone; the next first direction replaces them.
void CubeShadowCollector::Reset()
{
    for (int k = 0; k < 6; ++k)
    {
        m_faces[k] = Rows(kFaces[k]);
        if (!MGlobal::isYAxisUp())
            m_faces[k] = Rows(kZToY) * m_faces[k];
        m_views[k] = m_faces[k];
    }
    m_count = 0;
}

void CubeShadowCollector::AddDirection(const MRenderShadowData& data)
{
    const MFloatPoint& l = data.lightPosition;
    // The first map of a light fixes the position, the size and the matrices for all six faces.
    // Later maps only add depths.
    if (m_count == 0)
    {
        m_width = data.shadowResX;
        m_height = data.shadowResY;
        MMatrix p; // (x, y, z, -z)
        p.matrix[2][3] = -1;
        p.matrix[3][3] = 0;
        MMatrix v;
        v.matrix[0][0] = m_width * 0.5;
        v.matrix[1][1] = m_height * -0.5;
        v.matrix[3][0] = m_width * 0.5;
        v.matrix[3][1] = m_height * 0.5;
        for (int k = 0; k < 6; ++k)
        {
            m_views[k] = Translation(-l.x, -l.y, -l.z) * m_faces[k];
            // From here on the face matrix leads from the world to face pixels in homogeneous
            // form, with w = -z and the camera depth kept in z. A point straight ahead at depth -1
            // lands in the middle of the face.
            m_faces[k] = m_views[k] * (p * v);
            m_buffers[k] = comm::CShadowBuffer(m_width, m_height);
            for (int j = 0; j < m_height; ++j)
                for (int i = 0; i < m_width; ++i)
                    m_buffers[k].At(i, j) = kNothing;
        }
        m_position = l;
    }
    const MMatrix first = data.viewMatrix.asMatrix(), second = data.projectionMatrix.asMatrix();
    const MMatrix scale = PixelScale(data.shadowResX, data.shadowResY);
    const MMatrix c = first * second * scale;
    if (data.depthMaps)
        for (int p = 0; p < 6; ++p)
        {
            // Every map is tried against all six faces, so Maya's directions need not match the
            // application's in order or axes. Working from the face pixel back to the map leaves
            // no holes in the face.
            const MMatrix toWorld = m_views[p].inverse();
            for (int j = 0; j < m_height; ++j)
                for (int k = 0; k < m_width; ++k)
                {
                    // The face pixel as the camera-space point at depth -1.
                    const MPoint camera((k - m_width / 2.0) * 2 / m_width,
                                        -(j - m_height / 2.0) * 2 / m_height, -1);
                    const MPoint q = camera * toWorld * c;
                    const double x = q.x / q.w, y = q.y / q.w;
                    // Written as a negated range so that a NaN from a division by w = 0 is
                    // rejected too.
                    if (!(x >= 0 && x < data.shadowResX && y >= 0 && y < data.shadowResY) ||
                        q.z > 0)
                        continue;
                    const float v = MapAt(data, int(std::floor(x)), int(std::floor(y)));
                    if (v == 0)
                        continue;
                    // v = 0.25 gives z = -4 and the homogeneous point (4x, 4y, -4, 4): x and y are
                    // multiplied by w again, as FromMapSpace expects them.
                    const double z = -1 / double(v);
                    const MPoint r =
                        FromMapSpace(MPoint(-z * x, -z * y, z, -z), first, second, scale) *
                        m_faces[p];
                    // The point found only has to fall inside the face and in front of it; its
                    // depth is stored at the face pixel the search began with.
                    const auto rx = std::int64_t(r.x / r.w), ry = std::int64_t(r.y / r.w);
                    if (rx < 0 || ry < 0 || rx >= m_width || ry >= m_height || r.z > 0)
                        continue;
                    // Maps can overlap on a face, so the nearest depth is kept whatever the order
                    // in which they come.
                    float& stored = m_buffers[p].At(k, j);
                    if (r.z != kNothing && r.z > stored)
                        stored = float(r.z);
                }
        }
    // Counts maps without depths as well, so that the sixth call still completes the light.
    ++m_count;
}

void CubeShadowCollector::GetDirections(std::vector<comm::CShadowProjParamSet>& output,
                                        std::int32_t light)
{
    for (int i = 0; i < 6; ++i)
    {
        comm::CShadowProjParamSet set;
        // The application's side is Z-up. In a Z-up scene Reset has already put the axis change
        // into the face, so it is added only for Y-up.
        const MMatrix m = MGlobal::isYAxisUp() ? Rows(kZToY) * m_faces[i] : m_faces[i];
        set.projection = ToLink(m);
        set.map = m_buffers[i];
        set.value = light;
        output.push_back(std::move(set));
    }
    Reset();
}

void CubeShadowCollector::Load(const MFloatPoint& position,
                               const std::vector<comm::CShadowProjParamSet>& sets)
{
    for (auto& list : m_lists)
        list.clear();
    // Sets come in groups of six in face order, as GetDirections writes them: sets 0, 6 and 12 all
    // belong to face 0.
    for (std::size_t n = 0; n < sets.size(); ++n)
        m_lists[n % 6].push_back(sets[n]);
    // Six sets give 6 and eight give 2; any set at all gives a count above zero, which NewLight
    // needs to recognise the light.
    m_count = sets.empty() ? 0 : short((sets.size() - 1) % 6 + 1);
    m_position = position;
}

bool CubeShadowCollector::NewLight(const MFloatPoint& position) const
{
    return !(m_count > 0 && SamePosition(position, m_position));
}

void CubeShadowCollector::Merge(const MRenderShadowData& data) const
{
    if (!data.depthMaps)
        return;
    const int width = data.shadowResX, height = data.shadowResY;
    const MPoint light(data.lightPosition.x, data.lightPosition.y, data.lightPosition.z);
    static const double kAxes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                       {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (int f = 0; f < 6; ++f)
    {
        if (m_lists[f].empty())
            continue;
        for (int j = 0; j < height; ++j)
            for (int k = 0; k < width; ++k)
            {
                float& v = MapAt(data, k, j);
                if (v == 0)
                    continue;
                const MVector d = ToWorld(data, k, j, v) - light;
                const double dv[3] = {d.x, d.y, d.z};
                int cube = 0;
                double best = 1e300;
                for (int c = 0; c < 6; ++c)
                {
                    // The closest unit axis is the one along the largest component: (4, 1, -2)
                    // picks +x, cube face 0, which is the application's face 2. On a tie the
                    // earlier axis stays.
                    const double distance =
                        (d - MVector(kAxes[c][0], kAxes[c][1], kAxes[c][2])).length();
                    if (distance < best)
                    {
                        best = distance;
                        cube = c;
                    }
                }
                if (kApplicationFace[cube] != f)
                    continue;
                const int a = cube / 2, a1 = kOtherAxes[a][0], a2 = kOtherAxes[a][1];
                const int s1 = kSigns[cube][0], s2 = kSigns[cube][1];
                // For (4, 1, -2) and a 512 x 512 map, both signs are -1: u = 511 - 256 * 1.5 = 127
                // and t = 511 - 256 * 0.75 = 319, with zc = -4. The size is that of Maya's map, so
                // the faces are expected at the same resolution.
                const double u =
                    (s1 != 1 ? width - 1 : 0) + s1 * 0.5 * width * (1 - dv[a1] / dv[a]);
                const double t =
                    (s2 != 1 ? height - 1 : 0) + s2 * 0.5 * height * (1 - dv[a2] / dv[a]);
                const double zc = -std::fabs(dv[a]);
                const int x = int(std::floor(u + 0.001)), y = int(std::floor(t + 0.001));
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                float nearest = kNothing;
                for (const comm::CShadowProjParamSet& set : m_lists[f])
                    if (x < set.map.Width() && y < set.map.Height())
                        nearest = std::max(nearest, set.map.At(x, y));
                // Moves Maya's depth by the distance between the two surfaces along the cube axis:
                // v = 0.1 is -10, and with zc = -8 and nearest = -5 it becomes -7, so v is about
                // 0.143.
                if (nearest > kNothing && nearest > zc)
                    v = float(-1 / (-1 / double(v) - (zc - nearest)));
            }
    }
}

// ---- the call-backs --------------------------------------------------------------------

void ShadowRenderCallback::Flush()
{
    if (queue.empty())
    {
        m_collector.Reset(); // a map without a light to file it under
        return;
    }
    // One queue entry serves all the maps of a point light, so it is taken here and not as each
    // map arrives.
    m_collector.GetDirections(m_output, queue.front());
    queue.pop_front();
}

bool ShadowRenderCallback::shadowCastCallback(const MRenderShadowData& data)
{
    if (data.lightType == MRenderShadowData::kPoint)
    {
        // Nothing announces a point light's last map, so a full set of six or a new position
        // closes the light before. The count also separates two lights at the same position.
        if (m_collector.Count() == 6 ||
            (m_collector.Count() > 0 && m_collector.NewLight(data.lightPosition)))
            Flush();
        m_collector.AddDirection(data);
        return true;
    }
    // A point light still being collected owns the front of the queue; it must be filed before
    // this light takes its own entry.
    if (m_collector.Count() > 0)
        Flush();
    if (queue.empty())
        return true;
    const std::int32_t light = queue.front();
    queue.pop_front();
    comm::CShadowProjParamSet set;
    set.value = light;
    set.map = comm::CShadowBuffer(data.shadowResX, data.shadowResY);
    set.projection = ToLink(SetMatrix(data));
    if (data.lightType == MRenderShadowData::kDirectional)
        DirectionalCapture(data, set);
    else
        SpotCapture(data, set.map);
    m_output.push_back(std::move(set));
    return true;
}

bool ShadowRenderCallback::renderCallback(const MRenderData&)
{
    // The last light of a frame may be a point light with no further map to close it. It is filed
    // here, before the queue is cleared for the next frame.
    if (m_collector.Count() > 0)
        Flush();
    return false;
}

bool ShadowRenderCallback_::shadowCastCallback(const MRenderShadowData& data)
{
    const bool point = data.lightType == MRenderShadowData::kPoint;
    // Further maps of the loaded light are merged without touching the queue, which holds a single
    // entry for it.
    if (point && !m_collector.NewLight(data.lightPosition))
    {
        m_collector.Merge(data);
        return false;
    }
    if (queue.empty())
        return false;
    const std::int32_t i = queue.front();
    queue.pop_front();
    if (i < 0 || std::size_t(i) >= m_vSI->size() || (*m_vSI)[std::size_t(i)].sets.empty())
        return false;
    const std::vector<comm::CShadowProjParamSet>& sets = (*m_vSI)[std::size_t(i)].sets;
    if (point)
    {
        m_collector.Load(data.lightPosition, sets);
        m_collector.Merge(data);
        return false;
    }
    if (sets.front().map.Width() != data.shadowResX || sets.front().map.Height() != data.shadowResY)
    {
        MessageBoxA(nullptr, kSizeError, kSizeCaption, MB_ICONERROR);
        return false;
    }
    // Several sets may belong to one light; each replaces a depth only with a nearer one, so they
    // add up in the same map.
    for (const comm::CShadowProjParamSet& set : sets)
        if (data.lightType == MRenderShadowData::kDirectional)
            DirectionalMerge(data, set);
        else if (data.depthMaps)
            SpotMerge(data, set.map);
    return false;
}

// ---- the requests ----------------------------------------------------------------------

ShadowMerging::ShadowMerging(const comm::CClientRenderParams& params, const std::string& session)
    : m_names(NamesFromShadowInfos(params.shadowInfos, session)),
      m_resolution(short(Resolution(params.viewport, "XShadowRes"))), m_callback(params.shadowInfos)
{
    // Maya keeps the member's address, so this object must stay in place until the destructor
    // removes it. The call-back also points at params.shadowInfos, which must outlive it.
    MRenderCallback::addCallback(&m_callback, 0);
}

ShadowMerging::~ShadowMerging()
{
    MRenderCallback::removeCallback(&m_callback);
}

std::unique_ptr<LightShadowSettings> ShadowMerging::PrepareFrame()
{
    auto lights = std::make_unique<LightShadowSettings>();
    if (!lights->Collect())
        return nullptr;
    // The order matters: save and switch off all lights, switch on the named ones, then queue
    // their indices. Entries left from the last frame would shift every later light, hence the
    // clear. The caller must hold the result until the frame is rendered, as its end restores the
    // lights.
    lights->SaveAndDisable();
    lights->Enable(m_names, m_resolution);
    m_callback.queue.clear();
    lights->Order(m_names, m_callback.queue);
    return lights;
}

bool OnRenderShadow(const comm::CClientRenderParams& params,
                    std::vector<comm::CShadowProjParamSet>& output, const std::string& session)
{
    try
    {
        const std::int32_t xres = Resolution(params.viewport, "XRes");
        const std::int32_t yres = Resolution(params.viewport, "YRes");
        const short shadowRes = short(Resolution(params.viewport, "XShadowRes"));
        TemporaryCamera camera(params.viewport);
        FrameSampler sampler(false);
        ShadowRenderCallback callback(output);
        // Declared after the call-back and so destroyed before it, also when an exception leaves
        // the block.
        RegisteredCallback registered(&callback);
        const std::vector<std::string> names = NamesFromDescriptions(params.lights, session);
        // No buffer gains frames here.
        ForPlaybackFrames(PlaybackSpan(params, INT32_MAX),
                          [&](std::int32_t f)
                          {
                              MAnimControl::setCurrentTime(MTime(f, MTime::uiUnit()));
                              camera.SetFrame(params.viewport, f);
                              // Lives for one frame, so the lights are restored before the time
                              // moves on. A frame whose lights cannot be walked is left out
                              // without an error.
                              LightShadowSettings lights;
                              if (!lights.Collect())
                                  return;
                              lights.SaveAndDisable();
                              lights.Enable(names, shadowRes);
                              callback.queue.clear();
                              lights.Order(names, callback.queue);
                              camera.Render(xres, yres);
                          });
        return true;
    }
    catch (const std::exception& error)
    {
        // Sets captured before the exception remain in the output.
        MGlobal::displayError(error.what());
        return false;
    }
}
} // namespace maya
