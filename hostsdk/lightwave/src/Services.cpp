// The stand-in Layout's services over its scene, fetched by name.
#include "hostsdk/lightwave/src/LayoutHost.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lwsim
{
extern LWPanelFuncs g_panelFuncs;

namespace
{
Layout& L()
{
    return *Layout::current();
}

Item* At(LWItemID id)
{
    return L().Find(id);
}

Vector Moved(const Vector& base, const Vector& rate, double time)
{
    return {base[0] + rate[0] * time, base[1] + rate[1] * time, base[2] + rate[2] * time};
}

/// The index after `from` of the next item that `wanted` accepts; 0 when none.
template <class Wanted> LWItemID NextOf(size_t from, Wanted wanted)
{
    for (size_t i = from; i < L().items.size(); ++i)
        if (wanted(L().items[i]))
            return L().items[i].id;
    return 0;
}

size_t After(LWItemID id)
{
    for (size_t i = 0; i < L().items.size(); ++i)
        if (L().items[i].id == id)
            return i + 1;
    return L().items.size();
}

// LW Item Info 3.
LWItemID First(int type, LWItemID)
{
    return NextOf(0, [type](const Item& i) { return i.type == type; });
}
LWItemID Next(LWItemID id)
{
    const Item* item = At(id);
    if (!item)
        return 0;
    const int type = item->type;
    return NextOf(After(id), [type](const Item& i) { return i.type == type; });
}
LWItemID FirstChild(LWItemID parent)
{
    return parent ? NextOf(0, [parent](const Item& i) { return i.parent == parent; }) : 0;
}
LWItemID NextChild(LWItemID parent, LWItemID child)
{
    return NextOf(After(child), [parent](const Item& i) { return i.parent == parent; });
}
LWItemID Parent(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->parent : 0;
}
LWItemID Target(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->target : 0;
}
int Type(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->type : -1;
}
const char* Name(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->name.c_str() : nullptr;
}

Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}
Matrix Identity()
{
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}
Matrix Rotation(const Vector& hpb)
{
    const double sh = std::sin(hpb[0]), ch = std::cos(hpb[0]), sp = std::sin(hpb[1]),
                 cp = std::cos(hpb[1]), sb = std::sin(hpb[2]), cb = std::cos(hpb[2]);
    Matrix m = Identity();
    m[0] = {sb * sp * sh + cb * ch, sb * cp, sb * sp * ch - cb * sh, 0};
    m[1] = {cb * sp * sh - sb * ch, cb * cp, cb * sp * ch + sb * sh, 0};
    m[2] = {cp * sh, -sp, cp * ch, 0};
    return m;
}
/// The motion at the time: the last key at or before it (else the first
/// key) holds its position, rotation and scaling.
Motion MotionAt(const Item& item, double time)
{
    Motion m = item.motion;
    const Key* held = nullptr;
    for (const Key& key : item.keys)
        if (key.time <= time && (!held || key.time > held->time))
            held = &key;
    for (const Key& key : item.keys)
        if (!held || (held->time > time && key.time < held->time))
            held = &key;
    if (held)
    {
        m.position = held->position;
        m.rotation = held->rotation;
        m.scaling = held->scaling;
        m.positionRate = m.rotationRate = Vector{};
    }
    return m;
}

Matrix World(const Item& item, double time)
{
    const Motion motion = MotionAt(item, time);
    Matrix m = Identity();
    m[3] = {-motion.pivot[0], -motion.pivot[1], -motion.pivot[2], 1};
    Matrix s = Identity();
    for (int i = 0; i < 3; ++i)
        s[i][i] = motion.scaling[size_t(i)];
    m = Product(m, s);
    m = Product(m, Rotation(Moved(motion.rotation, motion.rotationRate, time)));
    m = Product(m, Rotation(motion.pivotRotation));
    Matrix t = Identity();
    const Vector p = Moved(motion.position, motion.positionRate, time);
    t[3] = {p[0], p[1], p[2], 1};
    m = Product(m, t);
    if (const Item* parent = At(item.parent))
        m = Product(m, World(*parent, time));
    return m;
}

void Param(LWItemID id, int param, double time, double v[3])
{
    v[0] = v[1] = v[2] = 0;
    const Item* item = At(id);
    if (!item)
        return;
    Vector value{};
    const Motion m = MotionAt(*item, time);
    switch (param)
    {
    case kLWPosition:
        value = Moved(m.position, m.positionRate, time);
        break;
    case kLWRotation:
        value = Moved(m.rotation, m.rotationRate, time);
        break;
    case kLWScaling:
        value = m.scaling;
        break;
    case kLWPivot:
        value = m.pivot;
        break;
    case kLWPivotRotation:
        value = m.pivotRotation;
        break;
    case kLWRight:
    case kLWUp:
    case kLWForward:
    case kLWWorldPosition:
    {
        const Matrix w = World(*item, time);
        const size_t row = param == kLWWorldPosition ? 3 : size_t(param - kLWRight);
        value = {w[row][0], w[row][1], w[row][2]};
        break;
    }
    default:
        break;
    }
    std::memcpy(v, value.data(), sizeof value);
}

const char* Server(LWItemID item, const char* className, int index)
{
    if (item || !className || index < 1)
        return nullptr;
    const auto found = L().sceneServers.find(className);
    if (found == L().sceneServers.end() || size_t(index) > found->second.size())
        return nullptr;
    return found->second[size_t(index - 1)].c_str();
}

LWItemID RenderCameraAt(double)
{
    return L().RenderCamera();
}

const LWItemInfo kItemInfo{First,  Next, FirstChild, NextChild, Parent,
                           Target, Type, Name,       Param,     Server};

// LW Camera Info.
void FovAngles(LWItemID id, double, double* h, double* v)
{
    const Item* item = At(id);
    *h = item ? item->fovHorizontal : 0;
    *v = item ? item->fovVertical : 0;
}
void Resolution(LWItemID id, int* w, int* h)
{
    const Item* item = At(id);
    *w = item ? item->width : 0;
    *h = item ? item->height : 0;
}
double PixelAspect(LWItemID id, double)
{
    const Item* item = At(id);
    return item ? item->pixelAspect : 1.0;
}
double FocalDistance(LWItemID id, double)
{
    const Item* item = At(id);
    return item ? item->focalDistance : 0;
}
double ZoomFactor(LWItemID id, double)
{
    const Item* item = At(id);
    return item ? item->zoomFactor : 0;
}
const LWCameraInfo kCameraInfo{FovAngles, Resolution, PixelAspect, FocalDistance, ZoomFactor};

// LW Light Info 4.
int LightType(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->lightType : -1;
}
int ShadowType(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->shadowType : 0;
}
int Flags(LWItemID id)
{
    const Item* item = At(id);
    return item ? item->flags : 0;
}
void ConeAngles(LWItemID id, double, double* radius, double* edge)
{
    const Item* item = At(id);
    *radius = item ? item->coneRadius : 0;
    *edge = item ? item->coneEdge : 0;
}
double Range(LWItemID id, double)
{
    const Item* item = At(id);
    return item ? item->range : 0;
}
void Color(LWItemID id, double time, double rgb[3])
{
    const Item* item = At(id);
    const Vector c = item ? Moved(item->color, item->colorRate, time) : Vector{};
    std::memcpy(rgb, c.data(), sizeof c);
}
const LWLightInfo kLightInfo{LightType, ShadowType, Flags, ConeAngles, Range, Color};

// LW Object Info 6 and the meshes it hands out.
const Item& Of(LWMeshInfo* mesh)
{
    return *static_cast<const Item*>(mesh->priv);
}
void DestroyMesh(LWMeshInfo* mesh)
{
    --L().meshesOut;
    delete mesh;
}
int NumPoints(LWMeshInfo* mesh)
{
    return int(Of(mesh).points.size());
}
int NumPolygons(LWMeshInfo* mesh)
{
    return int(Of(mesh).polygons.size());
}
int ScanPoints(LWMeshInfo* mesh, LWPointScanFunc scan, void* data)
{
    for (const auto& point : Of(mesh).points)
        if (int stop = scan(data, point.first))
            return stop;
    return 0;
}
int ScanPolys(LWMeshInfo* mesh, LWPolygonScanFunc scan, void* data)
{
    for (const Polygon& polygon : Of(mesh).polygons)
        if (int stop = scan(data, polygon.id))
            return stop;
    return 0;
}
const Polygon* PolygonOf(LWMeshInfo* mesh, LWPolygonID id)
{
    for (const Polygon& polygon : Of(mesh).polygons)
        if (polygon.id == id)
            return &polygon;
    return nullptr;
}
void PointPosition(LWMeshInfo* mesh, LWPointID id, float position[3])
{
    position[0] = position[1] = position[2] = 0;
    for (const auto& point : Of(mesh).points)
        if (point.first == id)
            std::memcpy(position, point.second.data(), sizeof point.second);
}
void FinalPosition(LWMeshInfo* mesh, LWPointID id, float position[3])
{
    PointPosition(mesh, id, position);
    const Matrix m = World(Of(mesh), L().interfaceInfo.currentTime);
    float moved[3];
    for (size_t j = 0; j < 3; ++j)
        moved[j] =
            float(position[0] * m[0][j] + position[1] * m[1][j] + position[2] * m[2][j] + m[3][j]);
    std::memcpy(position, moved, sizeof moved);
}
std::uint32_t PolType(LWMeshInfo* mesh, LWPolygonID id)
{
    const Polygon* polygon = PolygonOf(mesh, id);
    return polygon ? polygon->type : 0;
}
int PolSize(LWMeshInfo* mesh, LWPolygonID id)
{
    const Polygon* polygon = PolygonOf(mesh, id);
    return polygon ? int(polygon->corners.size()) : 0;
}
LWPointID PolVertex(LWMeshInfo* mesh, LWPolygonID id, int corner)
{
    const Polygon* polygon = PolygonOf(mesh, id);
    return polygon && corner >= 0 && size_t(corner) < polygon->corners.size()
               ? polygon->corners[size_t(corner)]
               : 0;
}

const char* FileName(LWItemID id)
{
    const Item* item = At(id);
    return item && item->type == kLWObject ? item->file.c_str() : nullptr;
}
LWMeshInfo* MeshInfo(LWItemID id, int)
{
    const Item* item = At(id);
    if (!item || item->type != kLWObject || !item->hasMesh)
        return nullptr;
    ++L().meshesOut;
    // The final positions are the base ones moved into the world at the
    // current time: the stand-in deforms nothing.
    return new LWMeshInfo{
        const_cast<Item*>(item), DestroyMesh,   NumPoints, NumPolygons, ScanPoints, ScanPolys,
        PointPosition,           FinalPosition, PolType,   PolSize,     PolVertex};
}
int ShadowOpts(LWItemID id)
{
    const Item* item = At(id);
    return item && item->type == kLWObject ? item->shadowOptions : 0;
}
const LWObjectInfo kObjectInfo{FileName, MeshInfo, ShadowOpts};

// Info Messages 2.
void Info(const char* line, const char*)
{
    L().messages.push_back(std::string("info: ") + (line ? line : ""));
}
void Error(const char* line, const char*)
{
    L().messages.push_back(std::string("error: ") + (line ? line : ""));
}
const LWMessageFuncs kMessageFuncs{Info, Error};
} // namespace

Matrix WorldOf(const Item& item, double time)
{
    return World(item, time);
}

void* Layout::Global(const char* name, int)
{
    Layout& layout = L();
    {
        std::lock_guard<std::mutex> lock(layout.m_threadLock);
        layout.m_serviceThreads.insert(std::this_thread::get_id());
    }
    const std::string wanted = name ? name : "";
    layout.sceneInfo.renderCamera = RenderCameraAt;
    if (layout.missing.count(wanted))
        return nullptr;
    const std::pair<const char*, const void*> services[] = {
        {kLWInterfaceInfo, &layout.interfaceInfo},
        {kLWSceneInfo, &layout.sceneInfo},
        {kLWItemInfo, &kItemInfo},
        {kLWItemInfo2, &kItemInfo},
        {kLWCameraInfo, &kCameraInfo},
        {kLWLightInfo, &kLightInfo},
        {kLWObjectInfo, &kObjectInfo},
        {kLWPanelServices, &g_panelFuncs},
        {kLWMessageFuncs, &kMessageFuncs},
    };
    for (const auto& [serviceName, service] : services)
        if (wanted == serviceName)
            return const_cast<void*>(service);
    if (wanted == kLWProductInfo)
        return reinterpret_cast<void*>(std::uintptr_t(layout.product));
    return nullptr;
}
} // namespace lwsim
