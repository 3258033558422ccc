// The stand-in Maya's renderer: "render -x <width> -y <height> <camera>"
// casts one ray through the centre of every pixel at the DAG's meshes,
// seen through the camera, and shades every surface the ray meets (front
// to back, until it is covered) through the mesh's shading engine, with a
// secondary sample (ray depth 1) at the first surface. Lights with
// depth-map shadows first render their depth maps (a point light six, one
// per cube direction), which the shadow call-backs see and may change
// before the lambert shaders light the picture with them. A scene without
// lights is shaded flat. The render call-backs get the finished picture.
//
// One ray through the centre of every pixel, rows from the bottom, at the DAG's meshes seen through
// the camera. Every surface the ray meets, front to back until it is covered (four at most), is
// shaded through its mesh's shading engine: the surface shader's plug is evaluated with the
// sample's pixelCenter, pointCamera, normalCamera, rayDepth 0 and objectId (the mesh's number), and
// a plug-in node computes its outputs from its inputs; a secondary sample (rayDepth 1) is shaded at
// the first surface and not added in. A lambert gives its colour flat in a scene without lights,
// else lit by the lights (a tenth ambient, then intensity x |cos| each) and their depth-map
// shadows.
//
// Before the picture, each light with depth-map shadows renders its maps (a spot light one over its
// cone, a directional light one of 20 x 20 units, a point light six of 90 degrees along the cube
// directions), calls the shadow call-backs for each, and shades with what they leave. The render
// call-backs get the picture (blue, green, red, opacity a pixel) at its end; the pictures are kept
// (`pictures`). Its own matrices, `worldToZbuffer` and `zbufferToWorld` are described in
// `MRenderCallback.h`.
#include "hostsdk/maya/include/MDataBlock.h"
#include "hostsdk/maya/include/MPxNode.h"
#include "hostsdk/maya/include/MRenderCallback.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace mayasim
{
namespace
{
constexpr int kMostSurfaces = 4;
constexpr double kCovered = 0.999;
constexpr double kShadowBias = 1e-3;
constexpr double kParallelHalfSide = 10; // a directional light's map covers 20 x 20
constexpr double kAmbient = 0.1;
// The six cube directions of a point light's maps, as view rotations of
// a Y-up scene: up, down, -x, +x, -z, +z.
constexpr double kCube[6][3][3] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};

struct Triangle
{
    MPoint a, b, c;
    MVector normal; // world, of unit length
};

struct Mesh
{
    const Node* shape;
    const Node* engine;
    int id;
    std::vector<Triangle> triangles;
};

/// One depth map of a light, as the call-backs left it.
struct DepthMap
{
    MRenderShadowData data;
    std::vector<float> depths;
};

struct Light
{
    const Node* shape;
    MMatrix world;
    std::vector<DepthMap> maps;
};

struct Scene
{
    std::vector<Mesh> meshes;
    std::vector<Light> lights;
};

const Scene* g_rendering = nullptr;

void Walk(const Node& node, const MMatrix& above,
          const std::function<void(const Node&, const MMatrix&)>& visit)
{
    const MMatrix world = node.kind == NodeKind::kTransform ? node.local * above : above;
    visit(node, world);
    for (const auto& child : node.children)
        Walk(*child, world, visit);
}

bool IsLight(NodeKind kind)
{
    return kind == NodeKind::kPointLight || kind == NodeKind::kSpotLight ||
           kind == NodeKind::kDirectionalLight;
}

const Node* EngineOf(Host& host, const Node& shape)
{
    for (const auto& node : host.graph().children)
        if (node->kind == NodeKind::kShadingEngine &&
            std::any_of(node->members.begin(), node->members.end(),
                        [&](const std::string& name) {
                            return name == shape.name ||
                                   (shape.parent && name == shape.parent->name);
                        }))
            return node.get();
    return nullptr;
}

Scene Collect(Host& host)
{
    Scene scene;
    int id = 0;
    Walk(host.world(), MMatrix(),
         [&](const Node& node, const MMatrix& world)
         {
             if (node.kind == NodeKind::kMesh)
             {
                 Mesh mesh{&node, EngineOf(host, node), id++, {}};
                 for (const std::vector<int>& polygon : node.polygons)
                     for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
                     {
                         Triangle t{node.points.at(std::size_t(polygon[0])) * world,
                                    node.points.at(std::size_t(polygon[k])) * world,
                                    node.points.at(std::size_t(polygon[k + 1])) * world,
                                    {}};
                         t.normal = (t.b - t.a) ^ (t.c - t.a);
                         if (t.normal.length() > 0)
                             t.normal = t.normal * (1 / t.normal.length());
                         mesh.triangles.push_back(t);
                     }
                 scene.meshes.push_back(std::move(mesh));
             }
             else if (IsLight(node.kind))
                 scene.lights.push_back({&node, world, {}});
         });
    return scene;
}

/// The nearest hits of the ray, nearest first: distance along the ray,
/// mesh, triangle.
struct Hit
{
    double t;
    const Mesh* mesh;
    const Triangle* triangle;
};

std::vector<Hit> Cast(const Scene& scene, const MPoint& origin, const MVector& direction)
{
    std::vector<Hit> hits;
    for (const Mesh& mesh : scene.meshes)
        for (const Triangle& tri : mesh.triangles)
        {
            const MVector e1 = tri.b - tri.a, e2 = tri.c - tri.a;
            const MVector p = direction ^ e2;
            const double det = e1 * p;
            if (std::fabs(det) < 1e-12)
                continue;
            const MVector s = origin - tri.a;
            const double u = (s * p) / det;
            const MVector q = s ^ e1;
            const double v = (direction * q) / det;
            const double t = (e2 * q) / det;
            if (u < 0 || v < 0 || u + v > 1 || t <= 1e-9)
                continue;
            hits.push_back({t, &mesh, &tri});
        }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    return hits;
}

MFloatMatrix ToFloat(const MMatrix& m)
{
    MFloatMatrix f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            f.matrix[i][j] = float(m.matrix[i][j]);
    return f;
}

bool Perspective(const MRenderShadowData& data)
{
    return data.lightType != MRenderShadowData::kDirectional;
}

/// A map's view: from the light's world matrix, or a cube direction.
MMatrix CubeView(const MMatrix& world, int face)
{
    MMatrix translate, rotation;
    for (int k = 0; k < 3; ++k)
        translate.matrix[3][k] = -world.matrix[3][k];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation.matrix[i][j] = kCube[face][i][j];
    return translate * rotation;
}

/// Renders one map: every corner (c, r) of the map gets -1/z (or -z) of
/// the nearest surface, 0 for none.
DepthMap RenderMap(const Scene& scene, MRenderShadowData::LightType type, unsigned short res,
                   const MMatrix& view, double scale, const MPoint& position)
{
    DepthMap map;
    map.data.lightType = type;
    map.data.shadowResX = map.data.shadowResY = res;
    map.data.lightPosition = MFloatPoint(float(position.x), float(position.y), float(position.z));
    map.data.viewMatrix = ToFloat(view);
    MMatrix projection;
    projection.matrix[0][0] = projection.matrix[1][1] = scale;
    if (type != MRenderShadowData::kDirectional)
    {
        projection.matrix[2][3] = -1;
        projection.matrix[3][3] = 0;
    }
    map.data.projectionMatrix = ToFloat(projection);
    map.depths.assign(std::size_t(res) * res, 0.0f);
    const MMatrix toWorld = view.inverse();
    for (int r = 0; r < res; ++r)
        for (int c = 0; c < res; ++c)
        {
            const double nx = (c - res / 2.0) / (res / 2.0) / scale;
            const double ny = (r - res / 2.0) / (res / 2.0) / scale;
            MPoint origin, through;
            if (type == MRenderShadowData::kDirectional)
            {
                origin = MPoint(nx, ny, 0) * toWorld;
                through = MPoint(nx, ny, -1) * toWorld;
            }
            else
            {
                origin = MPoint(0, 0, 0) * toWorld;
                through = MPoint(nx, ny, -1) * toWorld;
            }
            const std::vector<Hit> hits = Cast(scene, origin, through - origin);
            if (hits.empty())
                continue;
            const double z = -hits.front().t; // the ray's z step is -1 a unit of t
            map.depths[std::size_t(r) * res + std::size_t(c)] =
                float(type == MRenderShadowData::kDirectional ? -z : -1 / z);
        }
    map.data.depthMaps = map.depths.data();
    return map;
}

/// The light's maps, each shown to the shadow call-backs as it is made.
void RenderMaps(Host& host, Light& light, const Scene& scene)
{
    const LightData& data = light.shape->light;
    const MPoint position(light.world.matrix[3][0], light.world.matrix[3][1],
                          light.world.matrix[3][2]);
    const unsigned short res =
        static_cast<unsigned short>(std::max<short>(data.depthMapResolution, 1));
    MMatrix view = light.world.inverse();
    if (light.shape->kind == NodeKind::kPointLight)
        for (int face = 0; face < 6; ++face)
            light.maps.push_back(RenderMap(scene, MRenderShadowData::kPoint, res,
                                           CubeView(light.world, face), 1, position));
    else if (light.shape->kind == NodeKind::kSpotLight)
        light.maps.push_back(RenderMap(scene, MRenderShadowData::kSpot, res, view,
                                       1 / std::tan(data.coneAngle / 2), position));
    else
        light.maps.push_back(RenderMap(scene, MRenderShadowData::kDirectional, res, view,
                                       1 / kParallelHalfSide, position));
    for (DepthMap& map : light.maps)
    {
        map.data.depthMaps = map.depths.data();
        for (const auto& [priority, callback] : host.renderCallbacks())
            callback->shadowCastCallback(map.data);
    }
}

/// How much of the light reaches the point: 0 in a map's shadow, else 1.
double Lit(const Light& light, const MPoint& world)
{
    for (const DepthMap& map : light.maps)
    {
        MPoint at;
        map.data.worldToZbuffer(world, at);
        const int res = map.data.shadowResX;
        const int c = int(std::floor(at.x + 0.5)), r = int(std::floor(at.y + 0.5));
        const MPoint view = world * map.data.viewMatrix.asMatrix();
        if (c < 0 || r < 0 || c >= res || r >= map.data.shadowResY ||
            (Perspective(map.data) && view.z >= 0))
            continue;
        const float v = map.depths[std::size_t(r) * std::size_t(res) + std::size_t(c)];
        if (v == 0)
            return 1;
        const double nearest = Perspective(map.data) ? -1 / double(v) : -double(v);
        return view.z < nearest - kShadowBias * std::fabs(nearest) - kShadowBias ? 0 : 1;
    }
    return 1;
}

/// A lambert's colour lit by the scene's lights, flat without any.
void Lambert(const Node& node, const ShadingSample& sample, double out[3])
{
    auto value = node.values.find("color");
    const std::array<double, 3> colour =
        value == node.values.end() ? std::array<double, 3>{0.5, 0.5, 0.5} : value->second;
    double light = 1;
    if (g_rendering && !g_rendering->lights.empty())
    {
        light = kAmbient;
        for (const Light& l : g_rendering->lights)
        {
            const MPoint at(l.world.matrix[3][0], l.world.matrix[3][1], l.world.matrix[3][2]);
            MVector towards =
                l.shape->kind == NodeKind::kDirectionalLight
                    ? MVector(l.world.matrix[2][0], l.world.matrix[2][1], l.world.matrix[2][2])
                    : at - sample.pointWorld;
            if (towards.length() > 0)
                towards = towards * (1 / towards.length());
            const double facing = std::fabs(towards * sample.normalWorld);
            light += l.shape->light.intensity * facing * Lit(l, sample.pointWorld);
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = colour[std::size_t(k)] * light;
}

/// The sample's value of one of a shading node's inputs; false for none.
bool SampleInput(const std::string& name, const ShadingSample& sample, double out[3])
{
    if (name == "pointCamera")
        return out[0] = sample.pointCamera.x, out[1] = sample.pointCamera.y,
               out[2] = sample.pointCamera.z, true;
    if (name == "normalCamera")
        return out[0] = sample.normalCamera.x, out[1] = sample.normalCamera.y,
               out[2] = sample.normalCamera.z, true;
    if (name == "pixelCenter")
        return out[0] = sample.pixelX, out[1] = sample.pixelY, true;
    if (name == "rayDepth")
        return out[0] = sample.rayDepth, true;
    if (name == "objectId")
        return out[0] = sample.objectId, true;
    return false;
}

/// A plug-in node's output computed from its inputs.
void Compute(Host& host, Node& node, Attribute* output, const ShadingSample& sample, double out[3])
{
    MDataBlock block;
    for (Attribute* attribute : node.type->attributes)
    {
        if (attribute == output)
            continue;
        BlockValue& value = block.values()[attribute];
        MPlug destination;
        destination.m_node = &node;
        destination.m_attribute = attribute;
        const auto link =
            std::find_if(host.connections().begin(), host.connections().end(),
                         [&](const Connection& c) { return c.destination == destination; });
        if (link != host.connections().end())
            EvaluatePlug(host, link->source, sample, value.values);
        else if (!SampleInput(attribute->longName, sample, value.values))
        {
            auto stored = node.values.find(attribute->longName);
            for (int k = 0; k < 3; ++k)
                value.values[k] = stored != node.values.end() ? stored->second[std::size_t(k)]
                                                              : attribute->defaultValue;
        }
    }
    MPlug plug;
    plug.m_node = &node;
    plug.m_attribute = output;
    for (int k = 0; k < 3; ++k)
        out[k] = 0;
    if (node.user->compute(plug, block))
        for (int k = 0; k < 3; ++k)
            out[k] = block.values()[output].values[k];
}
} // namespace

void EvaluatePlug(Host& host, const MPlug& plug, const ShadingSample& sample, double out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = 0;
    if (plug.isNull())
        return;
    Node& node = *plug.m_node;
    const std::string& name = plug.m_attribute->longName;
    if (node.kind == NodeKind::kLambert && name == "outColor")
        return Lambert(node, sample, out);
    if (node.kind == NodeKind::kLambert && name == "outTransparency")
    {
        auto found = node.values.find("transparency");
        for (int k = 0; k < 3 && found != node.values.end(); ++k)
            out[k] = found->second[std::size_t(k)];
        return;
    }
    if (node.kind == NodeKind::kPluginNode && node.type && node.user)
        return Compute(host, node, plug.m_attribute, sample, out);
    auto stored = node.values.find(name);
    for (int k = 0; k < 3 && stored != node.values.end(); ++k)
        out[k] = stored->second[std::size_t(k)];
}

bool ShadeSample(Host& host, const Node& engine, const ShadingSample& sample, double colour[3],
                 double transparency[3])
{
    MPlug surface;
    surface.m_node = const_cast<Node*>(&engine);
    surface.m_attribute = FindAttribute(engine, "surfaceShader");
    const auto link = std::find_if(host.connections().begin(), host.connections().end(),
                                   [&](const Connection& c) { return c.destination == surface; });
    if (link == host.connections().end())
        return false;
    EvaluatePlug(host, link->source, sample, colour);
    MPlug transparent = link->source;
    transparent.m_attribute = FindAttribute(*link->source.m_node, "outTransparency");
    EvaluatePlug(host, transparent, sample, transparency);
    return true;
}

namespace
{
struct Camera
{
    MMatrix world;
    MMatrix toCamera;
    const CameraData* lens;
};

/// The colour and opacity of one pixel, and the nearest depth.
void ShadePixel(Host& host, const Scene& scene, const Camera& camera, int width, int height,
                int column, int row, unsigned char* rgba)
{
    const double x = column + 0.5, y = row + 0.5;
    const double half = std::tan(camera.lens->horizontalFieldOfView / 2);
    const double nx = (2 * x / width - 1) * half;
    const double ny = (2 * y / height - 1) * half * height / width;
    MPoint origin = MPoint(0, 0, 0) * camera.world;
    MPoint through = MPoint(nx, ny, -1) * camera.world;
    if (camera.lens->ortho)
    {
        origin = MPoint(nx * camera.lens->centerOfInterest, ny * camera.lens->centerOfInterest, 0) *
                 camera.world;
        through = origin + (MPoint(0, 0, -1) * camera.world - MPoint(0, 0, 0) * camera.world);
    }
    const std::vector<Hit> hits = Cast(scene, origin, through - origin);
    double colour[3] = {0, 0, 0}, covered = 0;
    for (std::size_t i = 0; i < hits.size() && i < std::size_t(kMostSurfaces) && covered < kCovered;
         ++i)
    {
        const Hit& hit = hits[i];
        ShadingSample sample;
        sample.pointWorld = origin + (through - origin) * hit.t;
        sample.normalWorld = hit.triangle->normal;
        sample.pointCamera = sample.pointWorld * camera.toCamera;
        sample.normalCamera = hit.triangle->normal * camera.toCamera;
        sample.pixelX = x;
        sample.pixelY = y;
        sample.objectId = hit.mesh->id;
        double c[3] = {0.5, 0.5, 0.5}, t[3] = {0, 0, 0};
        if (hit.mesh->engine)
            ShadeSample(host, *hit.mesh->engine, sample, c, t);
        if (i == 0 && hit.mesh->engine)
        {
            // A reflection's sample, which the stand-in does not add in.
            ShadingSample secondary = sample;
            secondary.rayDepth = 1;
            double sc[3], st[3];
            ShadeSample(host, *hit.mesh->engine, secondary, sc, st);
        }
        const double opacity = 1 - (t[0] + t[1] + t[2]) / 3;
        for (int k = 0; k < 3; ++k)
            colour[k] += (1 - covered) * opacity * c[k];
        covered += (1 - covered) * opacity;
    }
    // Blue, green, red.
    for (int k = 0; k < 3; ++k)
        rgba[2 - k] = static_cast<unsigned char>(std::clamp(colour[k], 0.0, 1.0) * 255 + 0.5);
    rgba[3] = static_cast<unsigned char>(std::clamp(covered, 0.0, 1.0) * 255 + 0.5);
}
} // namespace

bool IsRenderCommand(const std::string& name)
{
    return name == "render";
}

MStatus RunRenderCommand(Host& host, const std::vector<std::string>& words, std::string& error)
{
    int width = 640, height = 480;
    std::string cameraName;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const bool size = (words[i] == "-x" || words[i] == "-y") && i + 1 < words.size();
        if (!size)
        {
            cameraName = words[i];
            continue;
        }
        int& side = words[i] == "-x" ? width : height;
        side = std::atoi(words[++i].c_str());
    }
    Node* transform = host.findNode(cameraName);
    Node* lens = nullptr;
    if (transform)
        for (const auto& child : transform->children)
            if (child->kind == NodeKind::kCamera)
                lens = child.get();
    if (!lens || width < 1 || height < 1 || width > 16384 || height > 16384)
    {
        error = "render: no camera " + cameraName + " or a picture size out of range";
        return MStatus::kFailure;
    }
    Camera camera{MMatrix(), MMatrix(), &lens->camera};
    for (Node* n = transform; n && n->kind == NodeKind::kTransform; n = n->parent)
        camera.world *= n->local;
    camera.toCamera = camera.world.inverse();
    Scene scene = Collect(host);
    g_rendering = &scene;
    for (Light& light : scene.lights)
        if (light.shape->light.depthMapShadows)
            RenderMaps(host, light, scene);
    Host::Picture picture{width, height,
                          std::vector<unsigned char>(std::size_t(width) * height * 4)};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ShadePixel(host, scene, camera, width, height, column, row,
                       &picture.rgba[(std::size_t(row) * width + std::size_t(column)) * 4]);
    g_rendering = nullptr;
    MRenderData data;
    data.xsize = width;
    data.ysize = height;
    data.rgbaArr = picture.rgba.data();
    for (const auto& [priority, callback] : host.renderCallbacks())
        callback->renderCallback(data);
    host.pictures().push_back(std::move(picture));
    return MStatus::kSuccess;
}
} // namespace mayasim

using mayasim::Host;

MStatus MRenderCallback::addCallback(MRenderCallback* callback, int priority)
{
    Host* host = Host::current();
    if (!host || !callback)
        return MStatus::kFailure;
    auto& callbacks = host->renderCallbacks();
    const auto at = std::find_if(callbacks.begin(), callbacks.end(),
                                 [&](const auto& entry) { return entry.first > priority; });
    callbacks.insert(at, {priority, callback});
    return MStatus::kSuccess;
}

MStatus MRenderCallback::removeCallback(MRenderCallback* callback)
{
    Host* host = Host::current();
    if (!host)
        return MStatus::kFailure;
    auto& callbacks = host->renderCallbacks();
    const auto before = callbacks.size();
    std::erase_if(callbacks, [&](const auto& entry) { return entry.second == callback; });
    return callbacks.size() < before ? MStatus::kSuccess : MStatus::kFailure;
}

void MRenderShadowData::worldToZbuffer(const MPoint& world, MPoint& zbuffer) const
{
    const MPoint view = world * viewMatrix.asMatrix();
    const double s = projectionMatrix.matrix[0][0];
    const bool perspective = lightType != kDirectional;
    const double w = perspective ? -view.z : 1;
    const double half = shadowResX / 2.0, halfY = shadowResY / 2.0;
    // The depth: -1/z of a perspective map, 1/z of a parallel one.
    const double depth = view.z == 0 ? 0 : perspective ? -1 / view.z : 1 / view.z;
    zbuffer = MPoint(view.x * s / w * half + half, view.y * s / w * halfY + halfY, depth);
}

void MRenderShadowData::zbufferToWorld(const MPoint& zbuffer, MPoint& world) const
{
    const double s = projectionMatrix.matrix[0][0];
    const bool perspective = lightType != kDirectional;
    const double z = zbuffer.z == 0 ? 0 : perspective ? -1 / zbuffer.z : 1 / zbuffer.z;
    const double w = perspective ? -z : 1;
    const double half = shadowResX / 2.0, halfY = shadowResY / 2.0;
    const MPoint view((zbuffer.x - half) / half / s * w, (zbuffer.y - halfY) / halfY / s * w, z);
    world = view * viewMatrix.asMatrix().inverse();
}
