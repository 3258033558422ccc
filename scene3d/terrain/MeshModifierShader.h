// MeshModifierShader: carries the fine detail of mesh modifiers into
// rendering. For every patched cell of its terrain it keeps a detail patch,
// a small height matrix at the finer resolution; a triangle covering one
// half of a patched cell is replaced by the patch's fine triangles.
//
// `MeshModifierShader` keeps one detail patch ((f + 2)² heights) per patched cell in a sorted key
// vector and replaces a triangle covering one half of a patched cell by its f² fine triangles,
// normals blended towards neighbours without a patch; without mesh modifier behaviours it counts as
// displacing when it holds patches of a factor above 1.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

#include <memory>
#include <utility>
#include <vector>

class BitMatrix;
class FMatrix;
class GRect;

class MeshModifierShader : public Shader
{
public:
    MeshModifierShader();
    ~MeshModifierShader() override;
    MeshModifierShader(const MeshModifierShader&) = delete;

    void attaching_to_object(G3D_Object* object, bool attach) override;
    /// True when patches of a factor above 1 are held for the terrain.
    bool displacement_shaders_exist() const override;
    bool subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                           GRenderer& renderer, GBox& box) override;

    /// The first sub-shader of this class in the terrain's material, or null.
    static MeshModifierShader* Of(const ZMatrix* terrain);

    ZMatrix* get_terrain() const { return m_terrain; }
    /// The patch of cell (i, j), or null.
    FMatrix* get_fmatrix(int i, int j) const;
    /// Takes the patch. With replace it goes to its sorted place (a patch
    /// under the key is deleted); without, it is appended, and the
    /// collection must be sorted before patches are looked up.
    void set_fmatrix(int i, int j, FMatrix* patch, bool replace);
    /// Deletes every patch and makes room for n.
    void allocate_fmatrices_collection(int n);
    /// One patch of factor f for every marked grid point of the rectangle
    /// (x0, y0, w, h) of the refined matrix; appended unsorted.
    void fill_fmatrices_collection(const FMatrix& refined, unsigned short f, const GRect& rect,
                                   const BitMatrix& bits);
    void sort_fmatrices_collection();
    /// The neighbours without a patch: 1 (i - 1, j), 2 (i, j + 1),
    /// 4 (i + 1, j), 8 (i, j - 1).
    int get_patch_type(int i, int j) const;
    int patch_count() const { return int(m_patches.size()); }

    G_DECLARE_META()

private:
    void set_slp(int a, int b, double x, double y, double s, double t, double dxf, double dyf,
                 double ds, double dt, const FMatrix& patch, SurfaceLocalParameters& sample) const;
    int key(int i, int j) const { return i + (m_patch_nu - 1) * j; }

    std::vector<std::pair<int, std::unique_ptr<FMatrix>>> m_patches;
    ZMatrix* m_terrain = nullptr;
    int m_patch_nu = 0;
};
