// Raw mesh blocks ("MDav") as mesh files and per-frame mesh files hold them:
// blocks one after another, each read into a polygon mesh, until the end or
// the first refused block. A refused block must leave its mesh as it was;
// an accepted one must write back and read again to the same bytes, blend
// with itself, give its footprint's triangles and draw.
#include "base/Check.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/terrain/PolyMeshFootprint.h"
#include "scene3d/viewbase/RendererType.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Destroy
{
    void operator()(PolyMesh* m) const { GStreamable::destroy(m); }
};
using Mesh = std::unique_ptr<PolyMesh, Destroy>;

std::string Raw(PolyMesh& mesh)
{
    ompstream os;
    mesh.write_raw_data(os);
    return std::string(os.buffer(), size_t(os.length()));
}

void Draw(PolyMesh& mesh)
{
    PixelMap picture(32, 32);
    GRenderer renderer;
    ProjectorInfo info = renderer.getProjectorInfo();
    info.setResolution(GPoint(32, 32));
    renderer.setProjectorInfo(info);
    renderer.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    for (RendererType type :
         {RendererType::BoundingBoxes, RendererType::Wireframe, RendererType::SoftwareVertex})
        mesh.draw(renderer, type);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    impstream is(data, long(size));
    for (int block = 0; block < 8 && is.good() && is.bytesLeft() > 0; ++block)
    {
        Mesh mesh(new PolyMesh);
        mesh->set_label("before");
        try
        {
            mesh->read_raw_data(is);
        }
        catch (const GException&)
        {
            // A refused block leaves the mesh as it was.
            MRV_CHECK(mesh->get_vertices().isEmpty());
            MRV_CHECK(mesh->get_polygons().isEmpty());
            MRV_CHECK_EQ(std::string(mesh->get_label()), "before");
            return 0;
        }
        const std::string written = Raw(*mesh);
        impstream again(written.data(), long(written.size()));
        Mesh back(new PolyMesh);
        back->read_raw_data(again);
        // An accepted block comes back.
        MRV_CHECK(Raw(*back) == written);
        MRV_CHECK_EQ(again.bytesLeft(), 0);
        back->interpolate(*mesh, *back, 0.5);
        back->set_terrain_modification(PolyMesh::FacesFootprint);
        back->update_fooptrints();
        PolyMeshFootprint* footprint = PolyMeshFootprint::find_or_attach(*back);
        Vector3D a, b, c;
        for (int k = 0, n = footprint->getTrianglesCount(); k < n && k < 64; ++k)
            footprint->getTriangle(k, a, b, c);
        Draw(*back);
    }
    return 0;
}
