// Skinning a plant: PlantGeom::deform of 100,000 vertices bound to 8, 64 and
// 512 joints of a branching skeleton, against a plain linear-blend skinning
// loop written here over the same data laid out as structure of arrays. It
// is the same work: both compose the joints' world matrices from the same
// local ones, skin every vertex with world x inverse bind of its joint and
// its joint's parent blended by the same weight, and take the bounds. The
// run ends with vertices per second and the ratio per joint count.
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kVertices = 100000;
const int kJointCounts[] = {8, 64, 512};

/// A plant of kVertices vertices over `joints` joints: each joint's parent
/// is a random earlier one, each vertex bound to a random joint with a
/// random weight; the joints are then turned a little out of their rest.
struct Plant
{
    explicit Plant(int joints)
    {
        std::mt19937 random{unsigned(joints)};
        std::uniform_real_distribution<float> unit(0, 1);
        auto pick = [&]() { return unsigned(random()); };
        geometry.materials.resize(1);
        PlantMesh& mesh = geometry.addMesh(0);
        mesh.vertices.resize(kVertices);
        for (PlantVertex& v : mesh.vertices)
        {
            // Drawn from the last coordinate to the first, one a statement.
            const float z = unit(random), y = unit(random) * 10, x = unit(random);
            v.setPosition(Vec3f(x, y, z));
            v.joint = int32_t(pick() % unsigned(joints));
            v.weight = unit(random);
        }
        geometry.joints.resize(size_t(joints));
        for (int j = 0; j < joints; ++j)
        {
            PlantJoint& joint = geometry.joints[size_t(j)];
            joint.parent = j == 0 ? -1 : int32_t(pick() % unsigned(j));
            joint.local = PlantMatrix::translation(Vec3f(0, unit(random), 0));
            if (joint.parent >= 0)
                geometry.joints[size_t(joint.parent)].children.push_back(j);
        }
        geometry.finish();
        geometry.updateJoints(true);
        geometry.saveRestPose();
        for (PlantJoint& joint : geometry.joints)
        {
            // The angle, then the axis from its last coordinate to its first.
            const float angle = 0.2f * unit(random), z = unit(random), x = unit(random);
            joint.local = PlantMatrix::multiply(
                joint.local, PlantMatrix::rotationAboutAxis(Vec3f(x, 0, z), angle));
        }
        // The anchor's copy: structure of arrays.
        for (const PlantVertex& v : geometry.vertices)
        {
            restX.push_back(v.x);
            restY.push_back(v.y);
            restZ.push_back(v.z);
            joint.push_back(v.joint);
            weight.push_back(v.weight);
        }
        x.resize(restX.size());
        y.resize(restX.size());
        z.resize(restX.size());
    }

    PlantGeom geometry;
    std::vector<float> restX, restY, restZ, weight, x, y, z;
    std::vector<int32_t> joint;
};

Plant& plant(int joints)
{
    static std::vector<std::unique_ptr<Plant>> plants(513);
    if (!plants[size_t(joints)])
        plants[size_t(joints)] = std::make_unique<Plant>(joints);
    return *plants[size_t(joints)];
}

void Deform(benchmark::State& state)
{
    Plant& p = plant(int(state.range(0)));
    Vec3f min, max;
    for (auto _ : state)
    {
        p.geometry.deform(p.geometry.restPositions, min, max);
        benchmark::DoNotOptimize(min);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(Deform)->Arg(8)->Arg(64)->Arg(512);

/// 3 x 4 row-major product a x b of affine transforms.
void compose(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4 + 0] * b[0 + c] + a[r * 4 + 1] * b[4 + c] +
                             a[r * 4 + 2] * b[8 + c] + (c == 3 ? a[r * 4 + 3] : 0.0f);
}

/// The anchor's matrices, copied once from the plant's joints.
struct AnchorSkeleton
{
    explicit AnchorSkeleton(const std::vector<PlantJoint>& joints)
        : n(joints.size()), local(n * 12), inverseBind(n * 12), world(n * 12), skin(n * 12),
          parent(n)
    {
        for (size_t j = 0; j < n; ++j)
        {
            std::copy(joints[j].local.elements(), joints[j].local.elements() + 12, &local[j * 12]);
            std::copy(joints[j].inverseBind.elements(), joints[j].inverseBind.elements() + 12,
                      &inverseBind[j * 12]);
            parent[j] = joints[j].parent;
        }
    }
    size_t n;
    std::vector<float> local, inverseBind, world, skin;
    std::vector<int32_t> parent;
};

/// Plain linear-blend skinning over the structure of arrays.
void anchorDeform(Plant& p, AnchorSkeleton& s, float (&lo)[3], float (&hi)[3])
{
    for (size_t j = 0; j < s.n; ++j)
    {
        if (s.parent[j] >= 0)
            compose(&s.world[size_t(s.parent[j]) * 12], &s.local[j * 12], &s.world[j * 12]);
        else
            std::copy(&s.local[j * 12], &s.local[j * 12] + 12, &s.world[j * 12]);
        compose(&s.world[j * 12], &s.inverseBind[j * 12], &s.skin[j * 12]);
    }
    for (int a = 0; a < 3; ++a)
        lo[a] = FLT_MAX, hi[a] = -FLT_MAX;
    for (size_t i = 0; i < p.restX.size(); ++i)
    {
        const float rx = p.restX[i], ry = p.restY[i], rz = p.restZ[i];
        const int32_t j = p.joint[i];
        const float* a = &s.skin[size_t(j) * 12];
        float px = a[0] * rx + a[1] * ry + a[2] * rz + a[3];
        float py = a[4] * rx + a[5] * ry + a[6] * rz + a[7];
        float pz = a[8] * rx + a[9] * ry + a[10] * rz + a[11];
        if (s.parent[size_t(j)] >= 0)
        {
            const float* b = &s.skin[size_t(s.parent[size_t(j)]) * 12];
            const float w = p.weight[i];
            px = w * px + (1 - w) * (b[0] * rx + b[1] * ry + b[2] * rz + b[3]);
            py = w * py + (1 - w) * (b[4] * rx + b[5] * ry + b[6] * rz + b[7]);
            pz = w * pz + (1 - w) * (b[8] * rx + b[9] * ry + b[10] * rz + b[11]);
        }
        p.x[i] = px;
        p.y[i] = py;
        p.z[i] = pz;
        lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
        lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
        lo[2] = std::min(lo[2], pz), hi[2] = std::max(hi[2], pz);
    }
}

void LinearBlendAnchor(benchmark::State& state)
{
    Plant& p = plant(int(state.range(0)));
    AnchorSkeleton skeleton(p.geometry.joints);
    float lo[3], hi[3];
    for (auto _ : state)
    {
        anchorDeform(p, skeleton, lo, hi);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(LinearBlendAnchor)->Arg(8)->Arg(64)->Arg(512);

/// Both give the same positions, or the ratio means nothing.
bool sameResult(int joints)
{
    Plant& p = plant(joints);
    Vec3f min, max;
    p.geometry.deform(p.geometry.restPositions, min, max);
    AnchorSkeleton skeleton(p.geometry.joints);
    float lo[3], hi[3];
    anchorDeform(p, skeleton, lo, hi);
    for (size_t i = 0; i < p.x.size(); ++i)
    {
        const PlantVertex& v = p.geometry.vertices[i];
        if (std::fabs(v.x - p.x[i]) > 1e-3f || std::fabs(v.y - p.y[i]) > 1e-3f ||
            std::fabs(v.z - p.z[i]) > 1e-3f)
        {
            std::fprintf(stderr, "deform and the anchor differ at vertex %zu\n", i);
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    for (int joints : kJointCounts)
        if (!sameResult(joints))
            return 1;
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (int joints : kJointCounts)
    {
        const std::string suffix = "/" + std::to_string(joints);
        const double ratio = reporter.ratio("Deform" + suffix, "LinearBlendAnchor" + suffix);
        if (ratio > 0)
            std::printf("deform, %d joints: %.1f million vertices/s, %.2f x the plain "
                        "linear-blend loop\n",
                        joints, reporter.rate("Deform" + suffix) / 1e6, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
