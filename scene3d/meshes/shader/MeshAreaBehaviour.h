// MeshAreaBehaviour: the area-edit behaviour of a mesh. Its chart is the
// mesh's parametric extent, and a point of the mesh's plane lies in the
// chart where it lies over the grid.
//
// `MeshAreaBehaviour` (in `meshes/`, since it reads the grid) gives the chart of a parametric mesh,
// chart coordinates of a grid point and a `MeshAreaPreviewer`, which draws the mesh's wire frame
// blue where its contents applies (a texture contents only where it wins among all the areas, by
// the `TextureDomainSelector`) and dark red elsewhere. The area map is saved and loaded through the
// picture dialogs ("Save area map", "Load area map"): the file chosen becomes the map file, and
// Cancel or a file no reader takes changes nothing.
//
// `preview` shows the previewer in a frame of a scene document of its own (321 x 241, looking down
// the diagonal), brought to the top while it lives and made anew once closed; the behaviour closes
// it when it goes, and gives up a previewer the window's scene took down (a weak pointer).
// `MeshAreaBehaviour::render_mesh` draws the top view of a projectable mesh, nu x nv pixels, in a
// frame of the scene's document with the map type's renderer, no axes and the scene's cameras
// hidden, waiting on the rendering's event; its camera follows the mesh's global matrix (the scene
// keeps its placement). Both frames come from the view ports through `areas/AreaPreviewWindows.h`,
// a hook installed by `viewports/AreaPreviewFrames.cpp`.
#pragma once

#include "scene3d/areas/AreaEditBehaviour.h"

class MeshAreaBehaviour : public AreaEditBehaviour
{
public:
    MeshAreaBehaviour() = default;
    /// Takes the collection (owned from then on).
    MeshAreaBehaviour(AreaCollection* areas, unsigned char constructFlag)
        : AreaEditBehaviour(areas, constructFlag)
    {
    }
    ~MeshAreaBehaviour() override;

    /// The chart of a parametric mesh: from its parameters at node (0, 0)
    /// to those at its last node; the unit square otherwise.
    void adjust_chart() override;
    /// Over a projectable mesh: (x - X[0]) / (X[nu - 1] - X[0]), likewise
    /// v along y; (0, 0) otherwise.
    void transform_to_local(const Vector3D& point, float& u, float& v) override;

    /// A wire-frame previewer of a parametric mesh owner over the areas.
    AreaPreviewer* make_preview_object(Polyangle* region, Contents* contents) override;
    /// The top view of a projectable mesh owner, nu x nv pixels, drawn by
    /// the scene's view ports in the map type's renderer type (1 to 5; the
    /// height map keeps the view port's own), looking down from twice the
    /// top of its heights with the mesh's depth as the view's height; the
    /// caller owns it. Null without such an owner or a window.
    PixelMap* render_mesh(MapType type);

    G_DECLARE_META()
};
