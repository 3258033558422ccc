// The child nodes of contents: the placing conditions under a mesh modifier
// of a terrain (the terrain's heights beside them, "Delete" never offered,
// the owner marked changed only by a real change, a wire-frame preview on
// the terrain whose previewer each preview replaces, its edges white only
// where the conditions hold), and the pages of an
// object set, whose values seed the contents again only when they change;
// values outside a page's ranges never reach the object.
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"

#include "app/AppResource.h"
#include "app/browsers/SceneTreeControl.h"
#include "app/object_nodes/nature/ConditionPages.h"
#include "app/object_nodes/nature/ObjectListHandlers.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "base/GObjectPlace.h"
#include "gui/responders/GMover.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/forests/DistribConditions.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "render/OpenGLRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using editorpages::Probe;

namespace
{
// Adds no behaviour of its own: a meta class of its own lets the test register an editor for this
// class alone.
class PlacedModifier : public MeshModifierBehaviour
{
    G_DECLARE_META()
};

class PlacedModifierHandler : public MeshModifierHandler
{
    G_DECLARE_META()
};

/// An object set whose seeding flag a test may clear.
class SeededSet : public RenderableObjectContents
{
public:
    // After this call a set dirty flag can only come from what the test does next, so get_dirty()
    // answers whether that edit asked for a new seeding.
    void seeded() { clear_dirty(); }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(PlacedModifier, MeshModifierBehaviour, nullptr)
G_IMPLEMENT_META(PlacedModifierHandler, MeshModifierHandler, nullptr)
G_IMPLEMENT_META(SeededSet, RenderableObjectContents, nullptr)

namespace
{
// Pairs the handler's meta class with the modifier's. Both meta classes are defined above it,
// since objects of one file are initialised in the order of their definitions.
const GEditorRegistrator gPlacedModifierEditor(&PlacedModifierHandler::gMetaClass_,
                                               &PlacedModifier::gMetaClass_);

// A document with one terrain that carries one modifier, whose placing conditions the tests edit
// through the property page or directly through conditions().
struct PlacingNode : editorpages::EditorPages
{
    PlacingNode()
    {
        terrain->set_option_rebuild_skin(0);
        // A shader is attached only when the terrain has none yet, so there is never a second one
        // from here.
        if (!MeshShader::Of(terrain))
            terrain->attach(new MeshShader);
        doc->insert(terrain);
        terrain->attach_behaviour(modifier);
        // The conditions must count, and 90 is the known starting value that a refused entry has
        // to leave in place.
        modifier->get_conditions().m_Ignore = 0;
        modifier->get_conditions().m_AzimuthRange = 90;
    }
    ~PlacingNode() override
    {
        // The previewer and its window are reached through static functions, not through the
        // fixture, so they would stay for the next test if they were not ended here. The window is
        // null when a test opened no preview.
        PlacingConditionsEditorHandler::ReleasePreviewer();
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        editor.set_new_object(nullptr, false, true);
    }
    GEditorHandler* ShowConditions()
    {
        return Show(*modifier, PlacingConditionsEditorHandler::gMetaClass_);
    }
    // A reference into the modifier: writing through it changes the live conditions without
    // passing the page and its range checks.
    PlacingConditions& conditions() { return modifier->get_conditions(); }

    // Handed to the document in the constructor, so the fixture does not delete it. A test that
    // destroys the terrain itself also sets this to null.
    ZMatrix* terrain = new ZMatrix(2, 0, 0, 1, 1); ///< the scene's
    PlacedModifier* modifier = new PlacedModifier;
};

/// The colours of the preview's edges: palette entries 14 (where the
/// conditions hold) and 15 (elsewhere).
const RGB_Color kPreviewHighlight(255, 255, 255);
const RGB_Color kPreviewPlain(0, 128, 0);

/// The wire frame's pixels in a preview view port's first layer (a
/// bottom-up 24-bit picture), with the columns it spans and the rightmost
/// highlighted one.
struct WireFramePixels
{
    int highlighted = 0, plain = 0;
    // The start values lose against any real column: the first pixel found sets both left and
    // right. highlightRight stays -1 as long as no highlighted pixel is found.
    int left = 1 << 30, right = -1, highlightRight = -1;
};

// Walks over each pixel of the layer and sorts it by exact colour. Rows are stored bottom-up,
// which needs no correction here because only columns are recorded.
WireFramePixels CountWireFrame(const OpenGLRenderer& gl)
{
    WireFramePixels out;
    const GLDIBLayer* layer = gl.getLayer(0);
    // Without a layer both counts stay 0, so a caller that expects plain edges fails instead of
    // taking the missing picture for one without highlights.
    if (!layer)
        return out;
    const int w = layer->getWidth(), h = layer->getHeight();
    // Rows of such a picture are padded to whole groups of 4 bytes. A width of 101 gives 2424
    // bits, (2424 + 31) / 32 = 76 groups and 304 bytes, one more than the 303 bytes of its pixels.
    const int stride = ((w * 24 + 31) / 32) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p = layer->getBits() + size_t(y) * size_t(stride) + 3 * size_t(x);
            // The bytes lie in the order blue, green, red, so they are passed in reverse.
            const RGB_Color c(p[2], p[1], p[0]);
            const bool lit = c == kPreviewHighlight, plain = c == kPreviewPlain;
            // The background must not count, or left and right would span the whole picture
            // instead of the wire frame.
            if (!lit && !plain)
                continue;
            out.highlighted += lit;
            out.plain += plain;
            out.left = std::min(out.left, x);
            out.right = std::max(out.right, x);
            if (lit)
                out.highlightRight = std::max(out.highlightRight, x);
        }
    return out;
}

// Shows one node of an object set at a time. The set is a member, so the destructor's body takes
// it out of the editor before it is destroyed.
struct ObjectSetNodes : editorpages::EditorPages
{
    ~ObjectSetNodes() override { editor.set_new_object(nullptr, false, true); }
    GEditorHandler* ShowNode(const GMetaClass& cls)
    {
        GEditorHandler* node = Show(set, cls);
        // Cleared after the page is shown, so that neither an earlier edit nor the showing itself
        // can pass for a change made by the test.
        set.seeded();
        return node;
    }
    SeededSet set;
};
} // namespace

TEST_F(PlacingNode, ShowsTheTerrainsHeightsAndNeverOffersDelete)
{
    GEditorHandler* node = ShowConditions();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(dynamic_cast<PlacingConditionsDialog*>(Page()), nullptr);
    float lowest = 0, highest = 0;
    // The expected values are asked of the terrain itself, so the test holds for whatever heights
    // it was made with.
    terrain->get_heights_range(lowest, highest);
    EXPECT_NEAR(Number(IDC_PC_HIGHEST_TERRAIN), highest, 1e-3);
    EXPECT_NEAR(Number(IDC_PC_LOWEST_TERRAIN), lowest, 1e-3);
    EXPECT_FALSE(Probe(*node, ID_PE_DELETE).enabled);
    EXPECT_EQ(node->check_before_update(nullptr), 1);
}

TEST_F(PlacingNode, OnlyARealChangeMarksTheOwnerAndOutOfRangeValuesAreRefused)
{
    GEditorHandler* node = ShowConditions();
    ASSERT_NE(node, nullptr);
    // The flag is cleared first, so the following read-back of an untouched page is the only thing
    // that could set it.
    modifier->set_changed(false);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_FALSE(modifier->get_changed()) << "OK without changes";

    EXPECT_FALSE(Enter(IDC_PC_AZIMUTH_RANGE, "361"));
    EXPECT_EQ(conditions().m_AzimuthRange, 90.0);
    EXPECT_FALSE(modifier->get_changed());

    // A full circle: the slope's direction no longer counts.
    ASSERT_TRUE(Enter(IDC_PC_AZIMUTH_RANGE, "360"));
    EXPECT_EQ(conditions().m_AzimuthRange, 360.0);
    EXPECT_TRUE(modifier->get_changed());
    // A unit normal tilted by 0.5 radians, about 28.6 degrees, from the vertical towards negative
    // y: roughly (0, -0.479, 0.878).
    const Vector3D steep(0, -std::sin(0.5), std::cos(0.5));
    // The point tested below has height 1 and the slope is about 28.6 degrees, so limits of 10 and
    // 90 let both pass and leave the azimuth range to decide.
    conditions().m_MaxH = 10;
    conditions().m_MaxSlopeAngle = 90;
    // Fields written directly are followed by set_auxiliary() before valid() is asked, here and
    // after the next change.
    conditions().set_auxiliary();
    EXPECT_EQ(conditions().valid(Vector3D(0, 0, 1), steep), 1);
    // Only the azimuth range differs from the accepted case above, so the refusal below is due to
    // the direction alone.
    conditions().m_AzimuthRange = 90;
    conditions().set_auxiliary();
    EXPECT_EQ(conditions().valid(Vector3D(0, 0, 1), steep), 0) << "facing away";
}

TEST_F(PlacingNode, APreviewDrawsTheWireFrameOnTheTerrainAndEachReplacesTheLast)
{
    GEditorHandler* node = ShowConditions();
    ASSERT_NE(node, nullptr);
    Command(*node, ID_PE_SHOW_PREVIEW);
    PlacingConditionsPreviewer* first = PlacingConditionsEditorHandler::CurrentPreviewer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_mesh(), terrain);
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->get_viewport(), nullptr);
    EXPECT_EQ(window->get_viewport()->get_renderer_type(), RendererType::Wireframe);
    // Reads null once its object is gone, which a plain pointer could not show. The second preview
    // command has to end the first previewer, not merely stop using it.
    GPointer firstRef(first);
    Command(*node, ID_PE_SHOW_PREVIEW);
    EXPECT_EQ(firstRef.get(), nullptr) << "released at once";
    PlacingConditionsPreviewer* second = PlacingConditionsEditorHandler::CurrentPreviewer();
    ASSERT_NE(second, nullptr);

    // The terrain destroyed: the preview ends and draws nothing.
    editor.set_new_object(nullptr, false, true);
    // The editor has let go of its object by now. The previewer outlives the terrain here and must
    // answer with no mesh and an empty box.
    GStreamable::destroy(terrain);
    terrain = nullptr;
    EXPECT_EQ(second->get_mesh(), nullptr);
    EXPECT_EQ(second->bounding_box().getX().length(), 0.0);
}

TEST_F(PlacingNode, ThePreviewHighlightsTheEdgesWhereTheConditionsHoldAndNoneElsewhere)
{
    // The terrain's first two rows stand at height 3, the rest at 0; the
    // conditions take heights from 1 to 10 only.
    for (int u = 0; u < 5; ++u)
        for (int v = 0; v < 5; ++v)
            terrain->set(u, v, u < 2 ? 3.0f : 0.0f);
    // Assigns the whole object, so the values set by the fixture's constructor do not carry over
    // into this test.
    conditions() = PlacingConditions(0, 1, 10, 0, 90, 0, 0, 360);
    // With a lowest height of 1 the rows at height 3 lie within 1 to 10. With 100 the lower limit
    // is above the upper one, so no height can fit.
    struct Case
    {
        double lowest;
        bool lit;
    } cases[] = {{1, true}, {100, false}};
    for (const Case& c : cases)
    {
        conditions().m_MinH = c.lowest;
        conditions().set_auxiliary();
        GEditorHandler* node = ShowConditions();
        ASSERT_NE(node, nullptr);
        Command(*node, ID_PE_SHOW_PREVIEW);
        PlacingConditionsPreviewer* previewer = PlacingConditionsEditorHandler::CurrentPreviewer();
        GProjection* window = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = window ? window->get_viewport() : nullptr;
        ASSERT_NE(previewer, nullptr);
        ASSERT_NE(port, nullptr);
        // The camera is aimed at the previewer itself, so the wire frame comes into the picture
        // whatever the view port showed before.
        port->look_at_object(previewer, false, false);
        port->draw_scene(true);
        // The pixels are read only after the rendering has finished; read earlier, the layer might
        // not hold the full picture.
        port->wait_rendering();
        ASSERT_NE(port->opengl_renderer(), nullptr);
        const WireFramePixels seen = CountWireFrame(*port->opengl_renderer());
        // Checked in both cases: without it, an empty picture would also satisfy the expectation
        // of no highlighted pixel.
        EXPECT_GT(seen.plain, 20) << c.lowest << ": the rest of the wire frame";
        if (!c.lit)
        {
            EXPECT_EQ(seen.highlighted, 0) << "the conditions hold nowhere";
            // highlightRight is still -1 here, so the comparison of sides below would say nothing.
            continue;
        }
        EXPECT_GT(seen.highlighted, 20) << "the raised rows";
        // Only the raised side (the lower x) is highlighted.
        EXPECT_LT(seen.highlightRight, (seen.left + seen.right) / 2);
    }
}

TEST_F(ObjectSetNodes, HeightsAndAnglesSeedAgainOnlyWhenTheyChange)
{
    ASSERT_NE(ShowNode(DistributionEditorHandler::gMetaClass_), nullptr);
    // Enters the field's own text again, so the entry is accepted but the value stays the same.
    ASSERT_TRUE(Enter(IDC_DISTRIB_MAX_Z, Text(IDC_DISTRIB_MAX_Z).c_str()));
    EXPECT_FALSE(set.get_dirty()) << "the same height again";
    ASSERT_TRUE(Enter(IDC_DISTRIB_MAX_Z, "40"));
    EXPECT_EQ(set.parameters().m_max_z, 40.0);
    EXPECT_TRUE(set.get_dirty());

    // Showing the next page also clears the flag that the new height has just set.
    ASSERT_NE(ShowNode(RotationEditorHandler::gMetaClass_), nullptr);
    ASSERT_TRUE(Enter(IDC_ROT_MAX_Y, Text(IDC_ROT_MAX_Y).c_str()));
    EXPECT_FALSE(set.get_dirty()) << "the same angle again";
    // Read before the refused entry, so the comparison needs no knowledge of the default angle.
    // Negative angles are within the range, as the -45 below shows.
    const double kept = set.parameters().m_max_X_angle;
    EXPECT_FALSE(Enter(IDC_ROT_MAX_X, "361"));
    EXPECT_EQ(set.parameters().m_max_X_angle, kept);
    EXPECT_FALSE(set.get_dirty());
    ASSERT_TRUE(Enter(IDC_ROT_MAX_X, "-45"));
    EXPECT_EQ(set.parameters().m_max_X_angle, -45.0);
    EXPECT_TRUE(set.get_dirty());
}

TEST_F(ObjectSetNodes, SizesSeedAgainOnChangeAndProportionsLeaveOnlyHeightsDistanceAndSeed)
{
    ASSERT_NE(ShowNode(SizeDensityEditorHandler::gMetaClass_), nullptr);
    ASSERT_TRUE(Enter(IDC_SD_MAX_HEIGHT, Text(IDC_SD_MAX_HEIGHT).c_str()));
    EXPECT_FALSE(set.get_dirty()) << "the same size again";
    ASSERT_TRUE(Enter(IDC_SD_MAGIC, "77"));
    EXPECT_TRUE(set.get_dirty()) << "the seed alone";
    EXPECT_EQ(set.get_seed(), 77);
    // The page stays open here, so the flag set by the new seed is cleared by hand before the
    // refused entry is checked.
    set.seeded();
    const double highest = set.parameters().m_max_h;
    EXPECT_FALSE(Enter(IDC_SD_MAX_HEIGHT, "100001"));
    EXPECT_EQ(set.parameters().m_max_h, highest);
    EXPECT_FALSE(set.get_dirty());

    // Written straight into the parameters, so the page is shown again to take the option up.
    // Lengths and widths are then greyed, while the four remaining fields stay open.
    set.parameters().m_aspectCheckBox = 1;
    ASSERT_NE(ShowNode(SizeDensityEditorHandler::gMetaClass_), nullptr);
    for (unsigned id : {IDC_SD_MAX_HEIGHT, IDC_SD_MIN_HEIGHT, IDC_SD_DISTANCE, IDC_SD_MAGIC})
        EXPECT_TRUE(Enabled(id)) << id;
    for (unsigned id : {IDC_SD_MAX_LENGTH, IDC_SD_MIN_LENGTH, IDC_SD_MAX_WIDTH, IDC_SD_MIN_WIDTH})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ObjectSetNodes, WithoutCastShadowItsFlipboardIsGreyedAndKeepsItsValue)
{
    set.allow_shadow(false);
    // Set although shadows are off, so the test can tell a kept value from one that was reset to
    // 0.
    set.set_flipboards_for_shadows(1);
    GEditorHandler* node = ShowNode(CastShadowEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Enabled(IDC_CS_SHADOW_FLIPBOARD));
    EXPECT_EQ(Checked(IDC_CS_SHADOW_FLIPBOARD), 1);
    // The reflections box follows its own option and not the shadow's, so the expected state is
    // taken from the set.
    EXPECT_EQ(Enabled(IDC_CS_REFLECTIONS_FLIPBOARD), set.get_draw_in_reflections() != 0);
    // Reading the page back must not write the greyed box as unchecked, or the 1 would be lost
    // when shadows are turned on again.
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_EQ(set.get_flipboards_for_shadows(), 1);
    EXPECT_EQ(set.cast_shadow(), 0);
}

TEST_F(ObjectSetNodes, KeepOffObjectsMarkedInAnotherOrderReplaceTheListAndSeedAgain)
{
    auto* first = new G3D_Object;
    first->set_label("First");
    auto* second = new G3D_Object;
    second->set_label("Second");
    doc->insert(first);
    doc->insert(second);
    DistribConditions& keepOff = set.parameters().m_distrib;
    // The document gets First and then Second, the list Second and then First: the same objects,
    // differing only in order.
    G3D_Object_List reversed;
    reversed.insert(second);
    reversed.insert(first);
    keepOff.set_objects(reversed);
    GEditorHandler* node = ShowNode(DistribCondEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    // Nothing is edited on the page: reading it back already replaces the list by the objects
    // marked in the tree, which counts as a change.
    ASSERT_EQ(node->get_data(*Page()), 1);
    G3D_Object_List kept;
    keepOff.get_objects(kept);
    ASSERT_EQ(kept.getCount(), 2);
    EXPECT_EQ(kept.at(0), first) << "the tree's order";
    EXPECT_TRUE(set.get_dirty());
    // The conditions still name the set as their contents after the list is replaced.
    EXPECT_EQ(keepOff.get_own_contents(), &set);

    set.seeded();
    const double radius = keepOff.get_radius();
    EXPECT_FALSE(Enter(IDC_DC_RADIUS, "10001"));
    EXPECT_EQ(double(keepOff.get_radius()), radius);
    EXPECT_FALSE(set.get_dirty());

    // Ignoring all, any point qualifies whatever the list.
    keepOff.set_ignore_all(true);
    EXPECT_TRUE(keepOff.valid_cond(Vector3D(0, 0, 0)));
}

TEST_F(ObjectSetNodes, ObjectContentsWithoutSamplesHaveNoMaterialNodeAndNoPreview)
{
    GEditorHandler* node = ShowNode(RenderableObjectContentsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Node(MaterialEditorHandler::gMetaClass_), nullptr);
    // The other child nodes do not depend on samples, so each of them must be there even though
    // the material node is not.
    for (const GMetaClass* child :
         {&SizeDensityEditorHandler::gMetaClass_, &RotationEditorHandler::gMetaClass_,
          &DistributionEditorHandler::gMetaClass_, &PlacingConditionsEditorHandler::gMetaClass_,
          &DistribCondEditorHandler::gMetaClass_, &CastShadowEditorHandler::gMetaClass_,
          &ObjectListEditorHandler::gMetaClass_})
        EXPECT_NE(Node(*child), nullptr) << child->getName();
    node = Node(RenderableObjectContentsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Probe(*node, ID_PE_SHOW_PREVIEW).enabled);
    auto* objects = dynamic_cast<RenderableObjectContentsEditorHandler*>(node);
    ASSERT_NE(objects, nullptr);
    // Number 0 is accepted even with no samples, so a valid number does not promise an object:
    // get_preview_object() can still return null.
    objects->set_preview_object_number(0);
    EXPECT_EQ(objects->get_preview_object_number(), 0);
    EXPECT_EQ(objects->get_preview_object(), nullptr);
}

TEST_F(ObjectSetNodes, AFloraDroppedOnAFloraReplacesItInOneStepKeepingNameAndLabel)
{
    auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        outline->add_point_data(p);
    auto* old = new FloraContents("Old grass");
    // Name and material label differ from those of the dropped flora, so the checks below can tell
    // what was kept from what was taken over.
    old->set_name("Meadow");
    old->get_material()->set_label("Old grass");
    Area area(old, outline);
    editor.set_new_object(&area, false, true);
    GEditorHandler* node = Node(FloraContentsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    FloraContents dropped("Clover");
    // The single layer marks the dropped material: finding it in the new contents shows that the
    // layers came from there.
    dropped.get_material()->insert(new Shader(Shader::BumpingShader, "Bump"));
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&dropped));
    // The count is taken just before the drop, so that the whole replacement can be checked to add
    // exactly one step.
    const int steps = undo.getCount();
    ASSERT_EQ(node->catchdrop(&mover), 1);
    ASSERT_EQ(area.get_contents_count(), 1);
    auto* now = g_cast<FloraContents>(area.get_contents(0));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_STREQ(now->get_name().c_str(), "Meadow");
    EXPECT_STREQ(now->get_material()->get_label().c_str(), "Old grass");
    EXPECT_EQ(now->get_material()->getCount(), 1) << "the dropped flora's layers";
    EXPECT_EQ(undo.getCount(), steps + 1);
    undo.Undo();
    // Undo brings back the very same object and not a copy, so the replaced flora has to stay
    // alive while the undo step exists.
    EXPECT_EQ(area.get_contents(0), old);
    // The area is local to this test and ends before the fixture's destructor runs, so the editor
    // must let go of it here.
    editor.set_new_object(nullptr, false, true);
}

TEST_F(ObjectSetNodes, AnObjectDroppedOnAContentsNodeGoesIntoTheAreaAboveIt)
{
    auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        outline->add_point_data(p);
    // One texture contents is the starting state, so a count of 2 after the drop means a second
    // contents was added beside it.
    Area area(new TextureContents("Stones"), outline);
    editor.set_new_object(&area, false, true);
    GEditorHandler* node = Node(ContentsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    Shader bump(Shader::BumpingShader, "Bump");
    GMover mover;
    auto* dragged = new StreamableDraggedObject(&bump);
    dragged->set_object_place(new GObjectPlace("/tmp/library.mvl", 1, nullptr));
    mover.add_dragged_object(dragged);
    // A texture never takes a second object: new contents of the nearest
    // class, through the area node, in one step with the object.
    const int steps = undo.getCount();
    ASSERT_EQ(node->catchdrop(&mover), 1);
    EXPECT_EQ(area.get_contents_count(), 2);
    EXPECT_EQ(undo.getCount(), steps + 1);
    // get_current() falls below 0 when no step is left to undo. Undoing everything must take away
    // the added contents and leave the first one.
    while (undo.get_current() >= 0)
        undo.Undo();
    EXPECT_EQ(area.get_contents_count(), 1);
    editor.set_new_object(nullptr, false, true);
}
