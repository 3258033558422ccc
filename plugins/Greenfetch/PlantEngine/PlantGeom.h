// The plant geometry container: what a plant build makes and what the
// imported plant draws. Components emit meshes (each with its transform and
// parent mesh); `finish` merges equal materials, shares the vertices in one
// array and sorts the triangles into one index list per material; a skeleton
// of joints deforms the vertices. The container reads and writes itself as
// the geometry chunk "VLO1":
//
//   "VLO1" u32 version(1)
//   i32 meshes    { u32 1, i32 n, n x vertex(10 words), i32 t, t x (a b c material),
//                   i32 twoSided, i32 parent, 16 x f32 matrix }
//   i32 joints    { u32 1, 9 x f32, 3 x (16 x f32 + u32 kind), i32 parent,
//                   i32 c, c x i32 child, i32 level, i32 segmentIndex,
//                   i32 segmentCount, f32 start, f32 end }
//   i32 materials { u32 1, u8 twoSided, string name, 10 x f32, 5 x string texture,
//                   4 x f32 }
//
// Reading trusts nothing: counts are checked against the bytes left, vertex,
// material, mesh and joint indices before anything uses them (a parent lies
// below its child, so there are no cycles), and a failure is a
// VerifyException that leaves the container empty.
//
// The build's materials (read once per Python material object) go first into a new `PlantGeom`;
// each component emits under the world matrix of its parents times its own local matrix (the start
// matrix is a quarter turn about z); an instancing key with two uses or more emits once into a
// private geometry and is then copied as a transformed mesh; each mesh records its parent mesh and
// matrix; progress counts 1 to N of N and a cancel raises "Build interrupted!".
//
// `finish` then merges materials equal in all but their names, builds the shared vertex array and
// one index list per material, and the engine remaps its cached materials to their merged places,
// so that a material edit (`paramChanged`) is copied into the built geometry. With a skeleton, the
// components add their joints: the meshed simple primitives bind their vertices to the parent joint
// (rigid) or make a joint of their own and weigh their vertices by v (flexible); Disc and Ball pass
// the skeleton pass on to their children. A rigid simple leaf binds its vertices to the parent
// joint even when there is none; a needle makes a joint only as the root.
//
// `PlantGeom` holds meshes (own vertices until `finish` points them at their slice of the shared
// array; a copy owns its vertices again), objs, joints, materials and the wind's numbers. `deform`
// composes the joints' world matrices in index order (a parent lies below its child), takes one
// compact 3 x 4 transform per joint and runs a vertex loop with no kind branches and no division
// when all are affine; the loop takes no fuzzing coverage (`no_sanitize("coverage")`), so the
// sanitized build measures what runs. A singular general matrix inverts to the general identity (no
// NaN). The built-in sway `animateWind` is kept; the wind modifier will pose the joints itself.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantMatrix.h"
#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"

#include <cstdint>
#include <string>
#include <vector>

class ipstream;
class opstream;
class PlantRecordReader;

struct PlantVertex
{
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    float weight = 0;
    int32_t joint = -1;

    Vec3f position() const { return {x, y, z}; }
    Vec3f normal() const { return {nx, ny, nz}; }
    void setPosition(const Vec3f& p) { x = p.x, y = p.y, z = p.z; }
    void setNormal(const Vec3f& n) { nx = n.x, ny = n.y, nz = n.z; }
};

struct PlantTriangle
{
    uint32_t a = 0, b = 0, c = 0;
    int32_t material = 0;
};

/// A material of a plant: read from the script's PE.Material once per build.
struct PlantMaterial
{
    uint8_t twoSided = 0;
    std::string name;
    float r = 0, g = 0, b = 0;
    float transp = 0, ambient = 0, diffuse = 0, specular = 0, power = 0, bumpAmpl = 0, dispAmpl = 0;
    std::string colorTexture, alphaTexture, blendTexture, bumpTexture, dispTexture;
    float shift_u = 0, shift_v = 0, scale_u = 1, scale_v = 1;

    /// Equal as `finish` merges them: names do not count, and the colour
    /// counts only when neither has a colour texture.
    bool looksLike(const PlantMaterial& other) const;
    bool operator==(const PlantMaterial& other) const;
};

struct PlantJoint
{
    Vec3f position, endPoint, segment;
    PlantMatrix world, inverseBind, local;
    int32_t parent = -1;
    std::vector<int32_t> children;
    int32_t level = 0;
    int32_t segmentIndex = 0;
    int32_t segmentCount = 1;
    float start = 0, end = 1;
};

class IPlantMesh
{
public:
    virtual int getVertexCount() = 0;
    virtual const PlantVertex* getVertices() = 0;
    virtual int getTriangleCount() = 0;
    virtual const PlantTriangle* getTriangles() = 0;
    virtual int isTwoSided() = 0;
    virtual int getParent() = 0;
    virtual void getMatrix(PlantMatrix& out) = 0;
    virtual ~IPlantMesh() = default;
};

class IPlantObj
{
public:
    virtual int getIndexCount() = 0;
    virtual const uint32_t* getIndices() = 0;
    virtual int getMaterial() = 0;
    virtual int isTwoSided() = 0;
    virtual ~IPlantObj() = default;
};

class IPlantThumbnail
{
public:
    virtual int height() = 0;
    virtual int width() = 0;
    /// Zero bytes when out of range or empty.
    virtual void getPixel(uint8_t out[4], int column, int row) = 0;
    virtual ~IPlantThumbnail() = default;
    virtual void setPixel(int column, int row, const uint8_t pixel[4]) = 0;
    /// Frees the old pixels; the new ones are zero.
    virtual void setSize(int width, int height) = 0;
    virtual void read(ipstream& in) = 0;
    virtual void write(opstream& out) = 0;
};

class IPlantGeom
{
public:
    virtual int getMeshCount() = 0;
    virtual IPlantMesh* getMesh(int i) = 0;
    virtual int getVertexCount() = 0;
    virtual PlantVertex* getVertices() = 0;
    virtual int getObjCount() = 0;
    virtual IPlantObj* getObj(int i) = 0;
    virtual int getMaterialCount() = 0;
    virtual PlantMaterial* getMaterial(int i) = 0;
    virtual int getJointCount() = 0;
    virtual PlantJoint* getJoint(int i) = 0;
    /// Skins the vertices from `rest` (one position per vertex, else nothing
    /// changes) and reports the new bounds.
    virtual void deform(const std::vector<Vec3f>& rest, Vec3f& min, Vec3f& max) = 0;
    virtual void setJointLocal(const PlantMatrix& local, int joint) = 0;
    virtual void clearVertices() = 0;
    virtual void clearMeshes() = 0;
    virtual const float* boundsMin() = 0;
    virtual const float* boundsMax() = 0;
    virtual void updateBounds() = 0;
    virtual void release() = 0;
    virtual void saveRestPose() = 0;
    virtual void clearRestPose() = 0;
    virtual void animateWind(float time) = 0;
    virtual void setWindDirection(float angle, bool scaled) = 0;
    virtual void setWindStrength(float strength) = 0;
    virtual void setWindPeriod(float period) = 0;
    virtual void setWindMinLevel(int level) = 0;
    virtual void setWindSeed(int seed) = 0;
    virtual void assign(IPlantGeom* other) = 0;
    virtual ~IPlantGeom() = default;
};

class PlantMesh final : public IPlantMesh
{
public:
    explicit PlantMesh(int twoSided = 0) : twoSided(twoSided) {}
    PlantMesh(const PlantMesh& other);
    PlantMesh& operator=(const PlantMesh& other);

    int getVertexCount() override;
    const PlantVertex* getVertices() override;
    int getTriangleCount() override { return int(triangles.size()); }
    const PlantTriangle* getTriangles() override { return triangles.data(); }
    int isTwoSided() override { return twoSided; }
    int getParent() override { return parent; }
    void getMatrix(PlantMatrix& out) override { out = matrix; }

    /// Reads one mesh record; indices are checked by the geometry.
    void read(PlantRecordReader& in);
    void write(opstream& out);
    /// The vertices, own or the shared slice `finish` pointed it at.
    PlantVertex* vertexData() { return external ? external : vertices.data(); }
    size_t vertexCount() const { return external ? externalCount : vertices.size(); }

    std::vector<PlantVertex> vertices;
    std::vector<PlantTriangle> triangles;
    int32_t twoSided = 0;
    size_t externalCount = 0;
    PlantVertex* external = nullptr;
    int32_t parent = -1;
    PlantMatrix matrix;
};

class PlantObj final : public IPlantObj
{
public:
    int getIndexCount() override { return int(indices.size()); }
    const uint32_t* getIndices() override { return indices.data(); }
    int getMaterial() override { return material; }
    int isTwoSided() override { return twoSided; }

    std::vector<uint32_t> indices;
    int32_t material = 0;
    int32_t twoSided = 0;
};

class PlantThumbnail final : public IPlantThumbnail
{
public:
    int height() override { return m_height; }
    int width() override { return m_width; }
    void getPixel(uint8_t out[4], int column, int row) override;
    void setPixel(int column, int row, const uint8_t pixel[4]) override;
    void setSize(int width, int height) override;
    /// Reads a thumbnail block; a size the bytes left cannot hold is refused
    /// before the pixels are allocated.
    void read(ipstream& in) override;
    void write(opstream& out) override;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

class PlantGeom final : public IPlantGeom
{
public:
    PlantGeom();

    int getMeshCount() override { return int(meshes.size()); }
    IPlantMesh* getMesh(int i) override;
    int getVertexCount() override { return int(vertices.size()); }
    PlantVertex* getVertices() override { return vertices.data(); }
    int getObjCount() override { return int(objs.size()); }
    IPlantObj* getObj(int i) override;
    int getMaterialCount() override { return int(materials.size()); }
    PlantMaterial* getMaterial(int i) override;
    int getJointCount() override { return int(joints.size()); }
    PlantJoint* getJoint(int i) override;
    void deform(const std::vector<Vec3f>& rest, Vec3f& min, Vec3f& max) override;
    void setJointLocal(const PlantMatrix& local, int joint) override;
    void clearVertices() override;
    void clearMeshes() override;
    const float* boundsMin() override { return m_boundsMin; }
    const float* boundsMax() override { return m_boundsMax; }
    void updateBounds() override;
    void release() override { delete this; }
    void saveRestPose() override;
    void clearRestPose() override;
    void animateWind(float time) override;
    void setWindDirection(float angle, bool scaled) override;
    void setWindStrength(float strength) override;
    void setWindPeriod(float period) override;
    void setWindMinLevel(int level) override { windMinLevel = level; }
    void setWindSeed(int seed) override { windSeed = seed; }
    void assign(IPlantGeom* other) override;

    /// Reads a geometry chunk ("VLO1" first when `checkTag`); answers false
    /// for another tag. Damage raises a VerifyException and leaves the
    /// geometry empty.
    bool read(ipstream& in, bool checkTag);
    bool write(opstream& out, bool writeTag);
    void readJoint(PlantRecordReader& in, PlantJoint& joint);
    void writeJoint(opstream& out, const PlantJoint& joint);
    void readMaterial(PlantRecordReader& in, PlantMaterial& material);
    void writeMaterial(opstream& out, const PlantMaterial& material);

    PlantMesh& addMesh(int twoSided);
    /// Merges equal materials, shares the vertices and builds the objs;
    /// answers where each material of the list went.
    std::vector<int32_t> finish();
    /// Appends the one mesh of `other` transformed by M; -1 when it has none.
    int instance(const PlantGeom& other, const PlantMatrix& M);
    void transformMesh(PlantMesh& mesh, const PlantMatrix& M, bool withNormals);
    void updateJoints(bool withInverse);
    float updateSize(bool force);
    /// Empties everything a chunk fills.
    void clear();

    std::vector<PlantVertex> vertices;
    std::vector<PlantObj> objs;
    std::vector<PlantMesh> meshes;
    std::vector<PlantJoint> joints;
    std::vector<PlantMaterial> materials;
    float size = -1;
    std::vector<Vec3f> restPositions;
    std::vector<PlantMatrix> restLocals;
    Vec3f windDirection{0, 1, 0};
    int32_t windSeed = 15021991;
    int32_t windMinLevel = 0;
    PlantRandom windRandom{1};
    float windBase = 0;
    float windFrequency[5] = {};
    float windAmplitude[5] = {};

private:
    /// Refuses indices that `finish`, `deform` or `updateJoints` would
    /// follow out of range.
    void checkIndices(PlantRecordReader& in) const;

    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
};
