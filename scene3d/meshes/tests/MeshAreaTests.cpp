// What a mesh does with the areas on it: environment maps that leave it
// out, and the areas projected into a view port.
#include "scene3d/meshes/RenderableMesh.h"

#include "base/GCollection.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/terrain/Area.h"
#include "scene3d/terrain/AreaEditBehaviour.h"
#include "scene3d/terrain/TextureContents.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scenetest;

namespace
{
class AreaMesh : public RenderableMesh
{
public:
    AreaMesh() = default;
    explicit AreaMesh(StreamableInit init) : RenderableMesh(init) {}
    using RenderableMesh::exclude_from_environment;
    G_DECLARE_META()
};

std::vector<GObject*> Excluded(EnvironMapShader& shader)
{
    GCollection c(0, 4, false);
    shader.get_excluded_objects(&c);
    std::vector<GObject*> out;
    for (long i = 0; i < c.getCount(); ++i)
        out.push_back(static_cast<GObject*>(c.at(i)));
    return out;
}
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(AreaMesh, RenderableMesh, &::G3DStreamBuilder<AreaMesh>)

TEST(MeshAreas, EnvironmentMapsOfTheAreasLeaveTheMeshOut)
{
    Tree<AreaMesh> mesh;
    auto* behaviour = new AreaEditBehaviour;
    mesh.attach_behaviour(behaviour);
    // Area 0: a texture whose second and third layers are environment
    // maps (only the first is touched), and plain contents. Area 1: a
    // texture without material and one whose map already excludes an
    // object that is then destroyed.
    auto* first = new EnvironMapShader, *second = new EnvironMapShader,
         *kept = new EnvironMapShader;
    auto* t0 = new TextureContents;
    t0->add_shader(new Shader(0));
    t0->add_shader(first);
    t0->add_shader(second);
    auto* t1 = new TextureContents;
    delete t1->get_material();
    t1->set_material(nullptr);
    auto* t2 = new TextureContents;
    t2->add_shader(kept);
    auto* gone = new Tree<AreaMesh>;
    Tree<AreaMesh> other;
    {
        GCollection c(0, 4, false);
        c.insert(static_cast<GObject*>(&other));
        c.insert(static_cast<GObject*>(gone));
        kept->set_excluded_objects(&c);
    }
    delete gone;
    auto* a0 = new Area, *a1 = new Area;
    a0->add_contents(t0);
    a0->add_contents(new Contents);
    a1->add_contents(t1);
    a1->add_contents(t2);
    behaviour->get_areas()->insert_area(a0);
    behaviour->get_areas()->insert_area(a1);

    GObject* self = &mesh;
    mesh.exclude_from_environment();
    mesh.exclude_from_environment();
    EXPECT_EQ(Excluded(*first), std::vector<GObject*>{self});
    EXPECT_TRUE(Excluded(*second).empty());
    const std::vector<GObject*> both = {static_cast<GObject*>(&other), self};
    EXPECT_EQ(Excluded(*kept), both);

    // Without an area-edit behaviour nothing happens.
    Tree<AreaMesh> bare;
    bare.exclude_from_environment();
}
