// The landscape's node and its settings page: the grid size chosen among
// 2^n + 1 points per side, the lines detail with its "Auto" switch, the
// commands that need a square grid, and the move of the placement's scale
// into the grid that leaves every vertex and child where it was.
#include "app/handlers/TerrainHandlers.h"
#include "app/object_editors/TerrainPages.h"
#include "app/object_editors/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/MeshShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using editorpages::Probe;
using editorpages::Prompts;

namespace
{
// The level of detail is a static of GRenderer, shared by the whole test program, so the fixture
// saves it, works at full detail and puts it back. Without that, one test's setting would leak
// into the next.
struct TerrainSettings : editorpages::EditorPages
{
    TerrainSettings()
    {
        doc->insert(terrain);
        GRenderer::SetAdaptiveLOD(kTerrainFullDetail);
    }
    ~TerrainSettings() override
    {
        // This destructor body runs before the base fixture is torn down, so the editor is still
        // there to let go of the terrain.
        editor.set_new_object(nullptr, false, true);
        GRenderer::SetAdaptiveLOD(lodBefore);
    }
    GEditorHandler* ShowSettings()
    {
        return Show(*terrain, ZMatrixSettingsEditorHandler::gMetaClass_);
    }
    /// A grid of 33 x 20 points.
    void MakeOblong() { static_cast<ProjectableMesh&>(*terrain).changeNumberPoints(33, 20); }

    /// The mesh step as stored, not thinned for speed.
    static constexpr int kTerrainFullDetail = 101;
    // Member initialisers run before the constructor's body, so this reads the value in force
    // before the constructor sets 101. Moved into the body after that call, it would save 101 and
    // restore nothing.
    const int lodBefore = GRenderer::GetAdaptiveLOD();
    /// 257 x 257 points.
    ZMatrix* terrain = new ZMatrix(8, 0, 0, 1, 1);
};

constexpr unsigned kTerrainSizeButtons[] = {IDC_MR_32,   IDC_MR_64,   IDC_MR_128,
                                            IDC_MR_256,  IDC_MR_512,  IDC_MR_1024,
                                            IDC_MR_2048, IDC_MR_4096, IDC_MR_8192};
} // namespace

TEST_F(TerrainSettings, TheGridSizeIsChosenAmongSquareGridsAndAppliedOnlyWhenItChanges)
{
    ASSERT_NE(ShowSettings(), nullptr);
    ASSERT_NE(dynamic_cast<MeshResolutionPage*>(Page()), nullptr);
    // The grid is made with exponent 8, and 2^8 = 256 intervals need 257 points per side, which is
    // the button that must come up checked.
    EXPECT_EQ(Checked(IDC_MR_256), BST_CHECKED);
    EXPECT_TRUE(Visible(IDC_MR_CONVERT)) << "the landscape's node shows it";
    Click(IDC_MR_1024);
    EXPECT_EQ(terrain->get_nu(), 1025);
    EXPECT_EQ(terrain->get_nv(), 1025);
    // A single height serves as a marker: the second click on the same size has to leave it at 7.
    terrain->set(3, 4, 7.0f);
    // The page is shown again so that its buttons are filled from the resized grid and not left as
    // the click set them.
    ShowSettings();
    EXPECT_EQ(Checked(IDC_MR_1024), BST_CHECKED);
    Click(IDC_MR_1024);
    EXPECT_EQ(terrain->get_nu(), 1025);
    EXPECT_FLOAT_EQ(terrain->get_z(3, 4), 7.0f) << "applying again resizes nothing";
}

TEST_F(TerrainSettings, AnOblongGridShowsNoSizeAndCanBeNeitherClearedSmoothedNorGivenAreas)
{
    MakeOblong();
    ASSERT_NE(ShowSettings(), nullptr);
    for (unsigned id : kTerrainSizeButtons)
    {
        EXPECT_EQ(Checked(id), BST_UNCHECKED) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // The page is applied while no size button is checked. The edit is accepted, and the missing
    // choice must not be taken for a size, so 33 x 20 has to survive.
    EXPECT_TRUE(Enter(IDC_MESH_LINES_DETAIL, "50"));
    EXPECT_EQ(terrain->get_nu(), 33) << "the grid stays as it was";
    EXPECT_EQ(terrain->get_nv(), 20);

    ZMatrixEditorHandler node;
    node.set_object(terrain);
    for (unsigned id : {ID_ZMATRIX_CLEAR, ID_ZMATRIX_SMOOTH, ID_ZMATRIX_CREATE_AREA})
        EXPECT_FALSE(Probe(node, id).enabled) << id;
    terrain->set(1, 1, 5.0f);
    // Calling the commands directly goes round the disabled menu state, so this checks that they
    // refuse an oblong grid themselves. The height of 5 would change if either one ran.
    node.OnSmooth();
    node.OnClear();
    EXPECT_FLOAT_EQ(terrain->get_z(1, 1), 5.0f);
}

TEST_F(TerrainSettings, TheSkinCommandFollowsTheRebuildOptionAndDoesNothingWithoutItsPlugIn)
{
    // The handler stands alone, outside the editor's tree, and needs only its object to answer
    // whether a command is enabled.
    ZMatrixEditorHandler node;
    node.set_object(terrain);
    EXPECT_TRUE(Probe(node, ID_ZMATRIX_SMOOTH).enabled);
    EXPECT_FALSE(Probe(node, ID_ZMATRIX_CREATE_AREA).enabled) << "no area context registered";
    terrain->set_option_rebuild_skin(0);
    EXPECT_FALSE(Probe(node, ID_ZMATRIX_MAKE_SKIN).enabled);
    terrain->set_option_rebuild_skin(2);
    EXPECT_TRUE(Probe(node, ID_ZMATRIX_MAKE_SKIN).enabled);
    terrain->set(2, 2, 4.0f);
    // The undo steps are counted as well as the height, since a command that does nothing must not
    // leave an empty step behind.
    const int steps = Steps();
    node.OnMakeSkin();
    node.OnCreateArea();
    EXPECT_FLOAT_EQ(terrain->get_z(2, 2), 4.0f);
    EXPECT_EQ(Steps(), steps);

    // With an object that is not a landscape, the commands have to be disabled rather than fail.
    G3D_Object other;
    ZMatrixEditorHandler none;
    none.set_object(&other);
    for (unsigned id : {ID_ZMATRIX_MAKE_SKIN, ID_ZMATRIX_CLEAR, ID_ZMATRIX_SMOOTH})
        EXPECT_FALSE(Probe(none, id).enabled) << id;
}

TEST_F(TerrainSettings, TheLinesDetailSetsAWholeMeshStepUnlessAutoAndRefusesValuesBelowOne)
{
    // "Auto" has to be off first, as the detail edit is disabled while it is on.
    terrain->setAutoDetails(false);
    ASSERT_NE(ShowSettings(), nullptr);
    EXPECT_TRUE(Enabled(IDC_MESH_LINES_DETAIL));
    ASSERT_TRUE(Enter(IDC_MESH_LINES_DETAIL, "30"));
    // The detail is a percentage and the step a whole number: 100 / 30 = 3.33 is stored as 3.
    // Shown again, the page works back from the stored step, so it reads 100 / 3 = 33.33 and not
    // the 30 that was typed.
    EXPECT_EQ(terrain->get_mesh_step(), 3);
    ShowSettings();
    EXPECT_NEAR(Number(IDC_MESH_LINES_DETAIL), 100.0 / 3, 0.01);

    // Values on both sides of the range and one that is no number: each must prompt once, keep the
    // step at 3 and add no undo step.
    for (const char* refused : {"0", "0.5", "101", "x"})
    {
        ShowSettings();
        // The counter is shared and keeps its value between passes, so it is cleared before each
        // entry.
        Prompts() = 0;
        const int steps = Steps();
        EXPECT_FALSE(Enter(IDC_MESH_LINES_DETAIL, refused)) << refused;
        EXPECT_EQ(Prompts(), 1) << refused;
        EXPECT_EQ(terrain->get_mesh_step(), 3) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
    }

    ShowSettings();
    Click(IDC_MR_AUTO);
    EXPECT_TRUE(terrain->isAutoDetails());
    EXPECT_FALSE(Enabled(IDC_MESH_LINES_DETAIL));
    Click(IDC_MR_LOD);
    EXPECT_EQ(terrain->get_enable_lod(), true);
    EXPECT_FALSE(Enabled(IDC_MR_SHIELDING));
    GEditorHandler* node = ShowSettings();
    ASSERT_NE(Page(), nullptr);
    // The edit is disabled here, so the text is put in directly and get_data is called by hand. It
    // must succeed yet ignore the 10, and "Auto" is turned off before the step is read to show
    // that 3 is still stored.
    Control(IDC_MESH_LINES_DETAIL)->SetWindowText("10");
    ASSERT_EQ(node->get_data(*Page()), 1);
    terrain->setAutoDetails(false);
    EXPECT_EQ(terrain->get_mesh_step(), 3) << "with \"Auto\" the step is kept";
}

TEST_F(TerrainSettings, ConvertingScaleToSizeKeepsEveryVertexAndChildWhereItWas)
{
    // Exponent 2 gives 2^2 + 1 = 5 points per side, so indices run from 0 to 4. The heights u * 2
    // + v vary along both axes, which would reveal swapped or skipped points.
    auto* small = new ZMatrix(2, 1, 2, 1, 1);
    doc->insert(small);
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v)
            small->set(u, v, float(u * 2 + v));
    // With the centre away from the origin, a conversion that scaled about the wrong point would
    // show up as a shift of the vertices.
    small->set_center(Vector3D(3, 4, 5));
    // The rightmost factor acts first: a vertex is scaled, then turned about z, then shifted.
    // Three different scale factors make a mix-up of axes visible.
    const Matrix3D placed = Matrix3D::shift(Vector3D(10, -2, 1)) *
                            Matrix3D::rot(Vector3D(0, 0, 1), 0.5) * Matrix3D::scale(2, 3, 0.5);
    small->set_loc_matr(placed);
    auto* child = new G3D_Object;
    small->insert(child);
    child->set_loc_matr(Matrix3D::shift(Vector3D(1, 1, 1)));
    // World places and grid steps are recorded before the conversion, because it changes the
    // matrices and the grid in place.
    const Matrix3D childWorld = placed * child->get_loc_matr();
    const float dx = small->get_dx(), dy = small->get_dy();
    std::vector<Vector3D> before;
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v)
            before.push_back(placed * small->get_vertex(u, v));

    ConvertScaleToSize(*small);

    EXPECT_FLOAT_EQ(small->get_dx(), 2 * dx);
    EXPECT_FLOAT_EQ(small->get_dy(), 3 * dy);
    // Point (4, 2) had the height 4 * 2 + 2 = 10, and the z scale of 0.5 makes it 5.
    EXPECT_FLOAT_EQ(small->get_z(4, 2), 0.5f * 10);
    const Vector3D scale = small->get_loc_matr().get_scale();
    EXPECT_NEAR(scale.x, 1, 1e-9);
    EXPECT_NEAR(scale.y, 1, 1e-9);
    EXPECT_NEAR(scale.z, 1, 1e-9);
    // The loops run in the same order as those that filled the list, so k pairs each vertex with
    // its own earlier place.
    size_t k = 0;
    for (unsigned short u = 0; u < small->get_nu(); ++u)
        for (unsigned short v = 0; v < small->get_nv(); ++v, ++k)
        {
            const Vector3D now = small->get_loc_matr() * small->get_vertex(u, v);
            EXPECT_NEAR((now - before[k]).length(), 0, 1e-4) << u << "," << v;
        }
    const Vector3D origin(0, 0, 0);
    // The parent's matrix has lost its scale, so the child's own matrix has to make up for it if
    // the product is to put the child's origin in the same place.
    const Vector3D childNow = small->get_loc_matr() * child->get_loc_matr() * origin;
    EXPECT_NEAR((childNow - childWorld * origin).length(), 0, 1e-4);
}

TEST_F(TerrainSettings, TheLandscapeShowsItsSettingsAndEveryMeshShader)
{
    terrain->attach(new MeshShader("Rock"));
    // Duplicates are allowed before the second shader is attached, and the count of 2 below
    // confirms that both stayed.
    terrain->get_shaders()->setDuplicates(true);
    terrain->attach(new MeshShader("Grass"));
    editor.set_new_object(terrain, false, true);
    int settings = 0, shaders = 0;
    editor.traverse_handlers_tree(
        [](GEditorHandler& h, void* data)
        {
            // The callback captures nothing and gets its counters through the untyped pointer:
            // entry 0 counts settings nodes, entry 1 shader nodes. The temporary array lives until
            // the traversal call ends.
            auto* counts = static_cast<int**>(data);
            if (h.isKindOf("ZMatrixSettingsEditorHandler"))
                ++*counts[0];
            if (h.isKindOf("MeshShaderEditorHandler"))
                ++*counts[1];
            return true;
        },
        std::array<int*, 2>{&settings, &shaders}.data());
    EXPECT_EQ(terrain->get_shaders()->getCount(), 2);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(shaders, 2);
}
