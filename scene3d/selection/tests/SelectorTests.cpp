// The object selector: items and their colour codes, selections, drawing
// colours by mode, colour-coded picking and the selection filters.
#include "scene3d/tests/SceneTestSupport.h"

#include "render/OpenGLRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <set>

using namespace scenetest;

namespace
{
// A flat rectangle in view-port pixels (the view of PixelAlignedView).
class Tile : public G3D_Object
{
public:
    // The right and bottom edges are exclusive: x0 = 2 and x1 = 7 cover the pixels 2 to 6.
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void draw(GRenderer& r, RendererType) override { gl_draw(r); }
    // Draws one quad at constant depth, and nothing when the renderer is not an OpenGLRenderer. No
    // colour is set here, so the pixels take the colour that is current when the quad is sent.
    void gl_draw(GRenderer& r) override
    {
        auto* gl = static_cast<OpenGLRenderer*>(r.cast_to_(OpenGLRenderer::gTypeInfo_));
        if (!gl)
            return;
        gl->begin(OpenGLRenderer::gQuads);
        gl->putVertex(Vector3D(double(x0), double(y0), 5));
        gl->putVertex(Vector3D(double(x1), double(y0), 5));
        gl->putVertex(Vector3D(double(x1), double(y1), 5));
        gl->putVertex(Vector3D(double(x0), double(y1), 5));
        gl->end();
    }
    G_DECLARE_META()
};

// Tiles belong to the geometry filter; key 0 is the whole tile.
class TileItem : public ObjectSelectorItem
{
public:
    // The code comes from the installed selector, so a test's selector must be installed before an
    // item is made. The grey and yellow are the normal and context colours that the drawing test
    // expects.
    void init_colors() override
    {
        ObjectSelector* s = ObjectSelector::Get();
        add_color_attr(ColorAttr(0, RGB_Color(200, 200, 200), s->get_next_color_code(),
                                 RGB_Color(255, 255, 0)));
    }
    // The base class answers false here and in is_G3D_Item; the tests that ask for visible objects
    // need tiles to answer true to both.
    bool isVisible() override { return true; }
    bool is_G3D_Item() override { return true; }
    bool accept_selectable_group(const GMetaClass* meta) override
    {
        return meta == &SelectableGeometry::gMetaClass_;
    }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(Tile, G3D_Object, &::GDefaultBuilder<Tile>)
G_IMPLEMENT_META(TileItem, ObjectSelectorItem, &g_h3DModule)

namespace
{
// Registered once, during static initialisation, in a registry that does not belong to a single
// selector, so the new selector of each test finds TileItem for a Tile.
const ObjectSelectorItemRegistrator gTileItems(TileItem::gMetaClass_, Tile::gMetaClass_);

constexpr int kSelectorW = 64, kSelectorH = 48;

// A selector of its own for each test, installed while it lives.
struct SelectorFixture : ::testing::Test
{
    SelectorFixture() { ObjectSelector::Install(&selector); }
    ~SelectorFixture() override
    {
        // The selector member is destroyed after this body, so it is uninstalled first and Get
        // never returns a dead selector. The filter list is static and would otherwise carry its
        // active filter into the next test; deleting it is harmless when a test never built one.
        ObjectSelector::Install(nullptr);
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
    }
    ObjectSelector selector;
};

using SceneSelector = SelectorFixture;
} // namespace

TEST_F(SceneSelector, CodesCountUpSkippingUsedOnesAndResetStartsAgain)
{
    // Codes start at 11; selection colours count down from 0xFFFFFD.
    EXPECT_EQ(ColorValue(selector.get_next_color_code()), 11u);
    // The item blocks one value in each direction: 13 for the codes counting up and 0xFFFFFC for
    // the selection colours counting down. The next calls therefore go 12, 14 and 0xFFFFFD,
    // 0xFFFFFB.
    auto* taken = new ObjectSelectorItem;
    taken->add_color_attr(ColorAttr(0, RGB_Color(), ColorFromValue(13), RGB_Color()));
    taken->add_color_attr(ColorAttr(1, RGB_Color(), ColorFromValue(0xFFFFFC), RGB_Color()));
    selector.add_item(taken);
    EXPECT_EQ(ColorValue(selector.get_next_color_code()), 12u);
    EXPECT_EQ(ColorValue(selector.get_next_color_code()), 14u);
    EXPECT_EQ(ColorValue(selector.get_next_selection_color()), 0xFFFFFDu);
    EXPECT_EQ(ColorValue(selector.get_next_selection_color()), 0xFFFFFBu);
    // The search starts after the given colour: 13 is taken, so 14 is the answer. 14 was handed
    // out just above but is still free, because a code counts as used once an item carries it.
    EXPECT_EQ(ColorValue(selector.get_unused_color(ColorFromValue(12))), 14u);
    // The 24-bit counter wraps.
    EXPECT_EQ(ColorValue(ObjectSelector::generate_new_color(ColorFromValue(0xFFFFFF), 2)), 1u);

    ObjectSelectorItem* found = nullptr;
    // 9 is no key of the item, so the 1 expected below must have been written by the call.
    unsigned char key = 9;
    ASSERT_TRUE(selector.get_selector_item(ColorFromValue(0xFFFFFC), found, key));
    EXPECT_EQ(found, taken);
    EXPECT_EQ(key, 1);
    // The void colour never names an item, even when an item has it.
    taken->add_color_attr(ColorAttr(2, RGB_Color(), selector.get_void_color(), RGB_Color()));
    EXPECT_FALSE(selector.get_selector_item(selector.get_void_color(), found, key));
    // The overload without a key makes no exception for the void colour and does find the item.
    EXPECT_TRUE(selector.get_selector_item(selector.get_void_color(), found));

    // Reset frees the item, so taken and found dangle afterwards. The code counter starts again at
    // 11, while the selection colours carry on downwards from 0xFFFFFB to 0xFFFFFA.
    selector.Reset();
    EXPECT_EQ(selector.getCount(), 0);
    EXPECT_FALSE(selector.isColorAlreadyInUse(ColorFromValue(13)));
    EXPECT_EQ(ColorValue(selector.get_next_color_code()), 11u);
    EXPECT_EQ(ColorValue(selector.get_next_selection_color()), 0xFFFFFAu);
}

TEST_F(SceneSelector, ItemsComeFromTheRegistryAndFollowTheirObjects)
{
    EXPECT_EQ(SelectObjectSelectorItemFor(&Tile::gMetaClass_), &TileItem::gMetaClass_);
    // A registration reaches down to descendants, not up: G3D_Object is the base of Tile and gets
    // no item class from it.
    EXPECT_EQ(SelectObjectSelectorItemFor(&G3D_Object::gMetaClass_), nullptr);
    EXPECT_EQ(SelectObjectSelectorItemFor(nullptr), nullptr);

    auto* tile = new Tile;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(tile));
    ASSERT_NE(item, nullptr);
    // Asking again must return the same item, or one object would end up with two colour codes.
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(tile)), item);
    EXPECT_EQ(item->g3D_Object(), tile);
    EXPECT_EQ(selector.getCount(), 1);
    G3D_Object plain;
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(&plain)), nullptr);

    SelectorItemList one;
    one = tile;
    selector.new_selection(one);
    EXPECT_EQ(selector.count_selected(false), 1);

    // The object goes but its item stays until Refresh. get_real_object still returns the old
    // address, which must not be dereferenced and serves below as a lookup key.
    GStreamable::destroy(tile);
    EXPECT_EQ(item->get_object(), nullptr);
    EXPECT_NE(item->get_real_object(), nullptr);
    // A new object at the same address never gets the stale item.
    EXPECT_EQ(selector.get_selitem(item->get_real_object()), nullptr);
    // Refresh frees the item, so the pointer to it must not be used after this. The selection has
    // to drop it too, or it would keep a dangling entry.
    selector.Refresh();
    EXPECT_EQ(selector.getCount(), 0);
    EXPECT_EQ(selector.count_selected(false), 0);
    // The tile's item took the first code of this new selector, 11, which is free again once the
    // item is gone.
    EXPECT_FALSE(selector.isColorAlreadyInUse(ColorFromValue(11)));
}

TEST_F(SceneSelector, ADetachedObjectKeepsItsItemUntilItIsGone)
{
    auto* tile = new Tile;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(tile));
    ASSERT_NE(item, nullptr);
    // Its weak pointers disabled, the object is out of reach but lives.
    tile->enableSmartPointers(false);
    EXPECT_EQ(item->get_object(), nullptr);
    EXPECT_FALSE(item->object_destroyed());
    // The lookup still succeeds although get_object is null, so detaching and attaching an object
    // does not change its colour code.
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(tile)), item);
    selector.Refresh();
    EXPECT_EQ(selector.getCount(), 1);
    tile->enableSmartPointers(true);
    EXPECT_EQ(item->get_object(), tile);
    GStreamable::destroy(tile);
    // The link now counts as expired, unlike in the detached state above, and this is what lets
    // Refresh free the item.
    EXPECT_TRUE(item->object_destroyed());
    selector.Refresh();
    EXPECT_EQ(selector.getCount(), 0);
}

TEST_F(SceneSelector, AnItemIsSelectedOnceHoweverOftenItIsAdded)
{
    Tree<G3D_Group> root;
    auto* tile = new Tile;
    root.insert(tile);
    // The repeats come in two ways: the same tile added twice to one list, and the same list added
    // twice to the selection. The count must stay at 1, and a single removal must bring it to 0.
    SelectorItemList twice;
    twice += tile;
    twice += tile;
    selector.add_selection(twice);
    selector.add_selection(twice);
    EXPECT_EQ(selector.count_selected(false), 1);
    selector.new_selection(twice);
    EXPECT_EQ(selector.count_selected(false), 1);
    selector.remove_from_selection(twice);
    EXPECT_EQ(selector.count_selected(false), 0);
}

TEST_F(SceneSelector, SelectionsKeepTheOldOneAndCompareAsSets)
{
    Tree<G3D_Group> root;
    std::vector<Tile*> tiles;
    for (int i = 0; i < 3; ++i)
    {
        tiles.push_back(new Tile);
        root.insert(tiles.back());
    }
    SelectorItemList first, second;
    first += tiles[0];
    first += tiles[1];
    second += tiles[1];
    second += tiles[0];
    // The order differs but the items are the same, so the lists are equal. Adding the third tile
    // makes the counts 2 and 3, and they differ.
    EXPECT_TRUE(first == second);
    second += tiles[2];
    EXPECT_TRUE(first != second);

    selector.new_selection(first);
    // With two items selected, the list itself stands for the selection, so the class returned is
    // that of the list and there is no single selected object.
    EXPECT_EQ(selector.get_selected_item(false)->getMetaClass(), &SelectorItemList::gMetaClass_);
    EXPECT_EQ(selector.get_selected_object(false), nullptr);
    // Replacing the selection first saves the one before it, so the old selection now holds the
    // first two tiles.
    selector.new_selection(second);
    SelectorItemList old;
    selector.get_old_selection(old, false);
    EXPECT_TRUE(old == first);
    G3D_Object_List objects;
    EXPECT_TRUE(selector.get_selected_G3D_Object_List(objects, true));
    EXPECT_EQ(objects.getCount(), 3);

    SelectorItemList middle;
    middle += tiles[1];
    // Taking tiles 0 and 1 out of the three leaves tile 2, and a lone object is returned again.
    // The removal also saves the state before it, which is why the old list below has three
    // objects.
    selector.remove_from_selection(first);
    EXPECT_FALSE(first.at(0)->isSelected());
    EXPECT_EQ(selector.get_selected_object(true), tiles[2]);
    G3D_Object_List before;
    EXPECT_TRUE(selector.get_old_selected_items_G3D_Object_List(before, false));
    EXPECT_EQ(before.getCount(), 3);
    // new_selection with the current selection itself keeps it.
    SelectorItemList current;
    selector.get_current_selection(current, false);
    selector.new_selection(current);
    EXPECT_EQ(selector.count_visible_selected(), 1);
    selector.unselect_all();
    EXPECT_EQ(selector.get_selected_item(false), nullptr);
}

TEST_F(SceneSelector, DrawingColoursFollowModeSelectionAndEraseMode)
{
    Tile tile;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(&tile));
    ASSERT_NE(item, nullptr);
    const RGB_Color code = item->getColorAttr(0)->code;
    const RGB_Color bg = ViewPortSettings::BackgroundColor();
    // A colour that no case expects, so an output left unwritten in a drawn case would show up as
    // a mismatch.
    const RGB_Color none(7, 7, 7);
    struct Case
    {
        // Modes 0 and 1 draw the unselected objects, in the normal or the code colour, and modes 2
        // and 3 the selected ones, in the context or the code colour. Erase mode turns the colour
        // into the background in mode 0 and the void colour in mode 1. Mode 4 does not exist and
        // draws nothing.
        int mode;
        bool selected, erase;
        bool drawn;
        RGB_Color colour;
    } cases[] = {
        {0, false, false, true, RGB_Color(200, 200, 200)},
        {0, true, false, false, none},
        {0, true, true, true, bg},
        {1, false, false, true, code},
        {1, true, false, false, none},
        {1, false, true, true, RGB_Color(1, 0, 0)},
        {2, false, false, false, none},
        {2, true, false, true, RGB_Color(255, 255, 0)},
        {3, false, false, false, none},
        {3, true, false, true, code},
        {4, false, false, false, none},
    };
    for (const Case& c : cases)
    {
        selector.set_draw_mode(c.mode);
        selector.set_erase_mode(c.erase);
        // The flag is set on the item directly, without going through the selector's lists, since
        // the colour depends on the item's own flag.
        item->set_selection(c.selected);
        RGB_Color out = none;
        EXPECT_EQ(selector.get_color(out, &tile), c.drawn) << c.mode << c.selected << c.erase;
        if (c.drawn)
        {
            EXPECT_EQ(out, c.colour) << c.mode << c.selected << c.erase;
        }
    }
    // A key the item has no colours for is never drawn.
    selector.set_draw_mode(0);
    selector.set_erase_mode(false);
    item->set_selection(false);
    RGB_Color out;
    // A refused call still writes to its output: the void colour is expected there.
    EXPECT_FALSE(selector.get_color(out, &tile, 5));
    EXPECT_EQ(out, selector.get_void_color());
}

TEST_F(SceneSelector, FiltersStartWithAllAndLockAndOnlyOneIsActive)
{
    selector.Init();
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    ASSERT_NE(filters, nullptr);
    // Nine are the two fixed filters plus the seven group classes declared in SelectionFilters.h.
    // The test allows more, because any other registered group class is collected too.
    ASSERT_GE(filters->getCount(), 9);
    EXPECT_EQ(filters->at(0)->getMetaClass(), &SelectableAll::gMetaClass_);
    EXPECT_EQ(filters->at(1)->getMetaClass(), &SelectionLock::gMetaClass_);
    EXPECT_EQ(filters->GetActiveFilter(), 0);
    // Inserting a class twice would fail, so this shows that SelectableAll and SelectionLock are
    // not collected a second time.
    std::set<const GMetaClass*> classes;
    for (long i = 0; i < filters->getCount(); ++i)
        EXPECT_TRUE(classes.insert(filters->at(i)->getMetaClass()).second);

    Tile tile;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(&tile));
    EXPECT_TRUE(filters->canSelect(item));
    const long redraws = ViewPortSettings::RedrawRequests();
    filters->SetActiveFilter(&SelectableCameras::gMetaClass_);
    EXPECT_GT(ViewPortSettings::RedrawRequests(), redraws);
    EXPECT_FALSE(filters->canSelect(item));
    filters->SetActiveFilter(&SelectableGeometry::gMetaClass_);
    EXPECT_TRUE(filters->canSelect(item));
    // A class that is no filter leaves none active; an index outside too.
    filters->SetActiveFilter(&Tile::gMetaClass_);
    EXPECT_EQ(filters->GetActiveFilter(), -1);
    EXPECT_FALSE(filters->canSelect(item));
    // The count is one past the last index, the smallest index that is out of range on that side.
    filters->SetActiveFilter(long(filters->getCount()));
    EXPECT_EQ(filters->GetActiveFilter(), -1);

    // The lock selects nothing and switches clicking off until another
    // filter is chosen.
    filters->SetActiveFilter(&SelectionLock::gMetaClass_);
    EXPECT_EQ(filters->GetActiveFilter(), 1);
    EXPECT_FALSE(filters->canSelect(item));
    // The lock has cleared bit 0, which takes the mode from its initial 3 to 2.
    EXPECT_EQ(selector.getSelectionMode() & 1u, 0u);
    // The filter matters in the colour-coded pass, where a refused object is left out and so
    // cannot be picked. In normal drawing the same tile still appears.
    selector.set_draw_mode(1);
    RGB_Color out;
    EXPECT_FALSE(selector.get_color(out, &tile));
    selector.set_draw_mode(0);
    EXPECT_TRUE(selector.get_color(out, &tile));
    // The suffix is needed: a plain 0 converts equally well to a null class pointer and to long,
    // so the call would be ambiguous. Leaving the lock sets bit 0 again.
    filters->SetActiveFilter(0L);
    EXPECT_EQ(selector.getSelectionMode() & 1u, 1u);
}

TEST_F(SceneSelector, ColourCodedPickingMapsEveryPixelBackToItsObject)
{
    // These settings are static and shared, so they start from their defaults. Lighting must be
    // off because a shaded pixel would no longer hold the exact code of its item.
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer::gl_prop.lighting = false;
    Tree<G3D_Group> root;
    std::vector<Tile*> tiles;
    for (int i = 0; i < 50; ++i)
    {
        auto* t = new Tile;
        // Ten columns 6 pixels apart and five rows 9 apart, with tiles of 5 by 8, leave a gap of
        // one pixel between neighbours. The last tile, i = 49, spans x 56 to 61 and y 38 to 46,
        // inside the 64 by 48 picture.
        t->x0 = 2 + (i % 10) * 6;
        t->y0 = 2 + (i / 10) * 9;
        t->x1 = t->x0 + 5;
        t->y1 = t->y0 + 8;
        tiles.push_back(t);
        root.insert(t);
    }
    // Black has the value 0, which is no item's code here, since codes count up from 11.
    OpenGLRenderer r(100.0, RGB_Color(0, 0, 0));
    r.setProjectorInfo(rendertest::PixelAlignedView(kSelectorW, kSelectorH));
    r.SetWindow(nullptr);
    r.need_recalculate_list(false);
    r.pre_render(0);
    // A texture would change the pixel colours just as lighting would.
    r.enable(OpenGLRenderer::gTexture2D, false);
    // The mode has to be set before the tiles are drawn, so that their pixels receive the codes;
    // it is put back once the picture is complete.
    selector.set_draw_mode(ObjectSelector::DrawColorCoded);
    for (Tile* t : tiles)
        t->hw_draw(r, RendererType::Wireframe);
    selector.set_draw_mode(ObjectSelector::DrawNormal);

    int hit = 0, miss = 0;
    std::set<const Tile*> seen;
    // The expected tile is worked out from the coordinates alone, independently of the colours,
    // and compared with what the pixel's colour leads to.
    for (int y = 0; y < kSelectorH; ++y)
        for (int x = 0; x < kSelectorW; ++x)
        {
            ObjectSelectorItem* item = nullptr;
            unsigned char key = 0;
            const bool found = selector.get_selector_item(r.getOldColor(x, y), item, key);
            const Tile* expected = nullptr;
            for (const Tile* t : tiles)
                if (x >= t->x0 && x < t->x1 && y >= t->y0 && y < t->y1)
                    expected = t;
            if (!expected)
            {
                // A pixel in a gap or on the border must lead to no item, so a blended or spilled
                // edge colour would fail here if it matched a code.
                EXPECT_FALSE(found) << x << "," << y;
                ++miss;
                continue;
            }
            // Stops the test on failure, because the next line dereferences the item, which may
            // still be null.
            ASSERT_TRUE(found) << x << "," << y;
            EXPECT_EQ(item->get_object(), static_cast<const GObject*>(expected)) << x << "," << y;
            seen.insert(expected);
            ++hit;
        }
    // That is 2000 of the 3072 pixels. The set below adds that the hits are spread over all fifty
    // tiles.
    EXPECT_EQ(hit, 50 * 5 * 8);
    EXPECT_GT(miss, 0);
    EXPECT_EQ(seen.size(), 50u);
    r.post_render();
    r.FinishDrawing(nullptr);
}
