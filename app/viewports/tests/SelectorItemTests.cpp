// The selector items of scene objects and tools: the item of the nearest
// registered class, selection spreading through groups and links, attach
// and detach of sub-trees, sub-tree and dependent items, colours by their
// order of precedence and the palette, the context layer of tools, and the
// call-back of a command done on the object.
#include "app/viewports/SelectorItems.h"

#include "app/AppModule.h"
#include "app/commands/G3DObjectGeneralCommand.h"
#include "image/ColorCollections.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DMeta.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
/// An object class with an item of its own that counts its selections.
class Counted : public G3D_Object
{
    G_DECLARE_META()
};
class CountedItem : public G3DObjectSelectorItem
{
public:
    void set_selection(bool selected) override
    {
        ++calls;
        G3DObjectSelectorItem::set_selection(selected);
    }
    int calls = 0;
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(Counted, G3D_Object, &::GDefaultBuilder<Counted>)
G_IMPLEMENT_META(CountedItem, G3DObjectSelectorItem, &g_hAppModule)

namespace
{
const ObjectSelectorItemRegistrator gCountedItems(CountedItem::gMetaClass_, Counted::gMetaClass_);

using Holder = std::unique_ptr<G3D_Object, GStreamableDestroyer>;

/// A selector of its own; in a scene a group g holding a and a group h
/// holding b.
struct Items : ::testing::Test
{
    Items()
    {
        ObjectSelector::Install(&selector);
        h->insert(b);
        g->insert(h);
        g->insert(a);
        scene.insert(g);
    }
    ~Items() override
    {
        scene.destroy_all();
        ObjectSelector::Install(nullptr);
    }
    G3DObjectSelectorItem* Item(G3D_Object* o)
    {
        return g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(o));
    }
    /// The selected ones of g, a, h, b as letters.
    std::string Selected()
    {
        std::string line;
        const char* names = "gahb";
        G3D_Object* all[] = {g, a, h, b};
        for (int i = 0; i < 4; ++i)
            if (Item(all[i])->isSelected())
                line += names[i];
        return line;
    }

    ObjectSelector selector;
    G3D_Scene scene;
    G3D_Group* g = new G3D_Group;
    G3D_Object* a = new Counted;
    G3D_Group* h = new G3D_Group;
    G3D_Object* b = new Counted;
};
} // namespace

TEST_F(Items, EveryObjectGetsTheItemOfItsNearestRegisteredClass)
{
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(g))->getMetaClass(),
              &G3DObjectSelectorItem::gMetaClass_);
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(a))->getMetaClass(),
              &CountedItem::gMetaClass_);
    G3DObjectSelectorItem* item = Item(a);
    EXPECT_TRUE(item->is_G3D_Item());
    EXPECT_TRUE(item->isEnableDelete() && item->isEnableDuplicate());
    EXPECT_EQ(item->getShiftRestrictions(), 7);
    EXPECT_EQ(item->getScaleRestrictions(), 7);
    EXPECT_EQ(item->getRotateRestrictions(), 7);
}

TEST_F(Items, AGroupSelectsEveryMemberAtEveryDepthOnce)
{
    Item(g)->set_selection(true);
    EXPECT_EQ(Selected(), "gahb");
    auto* counted = static_cast<CountedItem*>(Item(b));
    EXPECT_EQ(counted->calls, 1);
    // Members already in that state are not asked again.
    Item(h)->set_selection(true);
    EXPECT_EQ(counted->calls, 1);
    Item(g)->set_selection(false);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(counted->calls, 2);
}

TEST_F(Items, LinkedItemsSelectEachOtherAndTheCallReturns)
{
    Item(a)->set_link(b, true);
    Item(b)->set_link(a, true);
    Item(a)->set_selection(true);
    EXPECT_EQ(Selected(), "ab");
    Item(b)->set_selection(false);
    EXPECT_EQ(Selected(), "");

    // Removing a link never made changes nothing; links to detached
    // objects (h, and b inside it) are kept but not reported; a link to an
    // object gone is dropped.
    Item(a)->set_link(h, false);
    G3D_Object_List linked;
    Item(a)->get_linked_objects(linked);
    ASSERT_EQ(linked.getCount(), 1);
    EXPECT_EQ(linked.at(0), b);
    EXPECT_TRUE(Item(h)->Detach());
    Item(a)->set_link(h, true);
    linked.remove_all();
    Item(a)->get_linked_objects(linked);
    EXPECT_EQ(linked.getCount(), 0);
    EXPECT_TRUE(Item(h)->Attach());
    linked.remove_all();
    Item(a)->get_linked_objects(linked);
    EXPECT_EQ(linked.getCount(), 2);
    auto* loose = new G3D_Object;
    Item(a)->set_link(loose, true);
    GStreamable::destroy(loose);
    linked.remove_all();
    Item(a)->get_linked_objects(linked);
    EXPECT_EQ(linked.getCount(), 2);
    // Removing takes the first link to the object.
    Item(a)->set_link(b, false);
    linked.remove_all();
    Item(a)->get_linked_objects(linked);
    ASSERT_EQ(linked.getCount(), 1);
    EXPECT_EQ(linked.at(0), h);
}

TEST_F(Items, DetachingASubTreeHidesItWholeAndAttachingBringsItBack)
{
    G3DObjectSelectorItem* group = Item(h);
    G3DObjectSelectorItem* member = Item(b);
    const GPointer toGroup(h), toMember(b);
    ASSERT_TRUE(member->isVisible());
    EXPECT_TRUE(group->Detach());
    EXPECT_FALSE(group->Detach());
    EXPECT_EQ(toGroup.get(), nullptr);
    EXPECT_EQ(toMember.get(), nullptr);
    EXPECT_FALSE(group->isAttached());
    EXPECT_FALSE(member->isAttached());
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->g3D_Object(), nullptr);
    EXPECT_EQ(group->get_pivot_point(), Vector3D(0, 0, 0));
    // The detached objects keep their items.
    selector.Refresh();
    EXPECT_EQ(CreateObjectSelectorItemFor(static_cast<GObject*>(b)), member);
    EXPECT_EQ(selector.getCount(), 2);

    EXPECT_TRUE(group->Attach());
    EXPECT_FALSE(group->Attach());
    EXPECT_EQ(toGroup.get(), h);
    EXPECT_EQ(toMember.get(), b);
    EXPECT_TRUE(member->isAttached());
    EXPECT_TRUE(member->isVisible());

    // Detached and then destroyed, as a dropped deletion does: the items
    // answer false and go with the next refresh.
    EXPECT_TRUE(group->Detach());
    g->remove(h);
    GStreamable::destroy(h);
    EXPECT_FALSE(group->Attach());
    EXPECT_FALSE(member->Attach());
    SelectorItemList list;
    EXPECT_FALSE(group->get_subtree_items(list));
    selector.Refresh();
    EXPECT_EQ(selector.getCount(), 0);
}

TEST_F(Items, SubTreesListEachItemAfterItsOwnSubTree)
{
    SelectorItemList list;
    ASSERT_TRUE(Item(g)->get_subtree_items(list));
    // g's children in order, each after its sub-tree.
    std::vector<ObjectSelectorItem*> expected;
    for (long i = 0; i < g->getCount(); ++i)
    {
        if (g->at(i) == h)
            expected.push_back(Item(b));
        expected.push_back(Item(g->at(i)));
    }
    ASSERT_EQ(list.getCount(), long(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.at(long(i)), expected[i]) << i;
    // Nothing below a leaf, nothing twice, no dependents.
    EXPECT_FALSE(Item(a)->get_subtree_items(list));
    EXPECT_FALSE(Item(h)->get_subtree_items(list));
    EXPECT_FALSE(Item(g)->get_dependent_items(list));
    EXPECT_EQ(list.getCount(), 3);
}

TEST(ItemColours, NamedColoursInTheirOrderDownToGreen)
{
    const RGB_Color object(10, 0, 0), item(20, 0, 0), base(30, 0, 0), green(0, 128, 0);
    const RGB_Color selected(40, 0, 0), white(255, 255, 255);
    const struct
    {
        bool forObject, forItem, forBase;
        RGB_Color expected;
    } cases[] = {
        {true, true, true, object},
        {false, true, true, item},
        {false, false, true, base},
        {false, false, false, green},
    };
    for (const auto& c : cases)
    {
        ObjectSelector selector;
        ObjectSelector::Install(&selector);
        NamedColorCollection* named = selector.get_named_color_collection();
        if (c.forObject)
            named->add_entry("Counted", 0, "o", object);
        if (c.forItem)
            named->add_entry("CountedItem", 0, "i", item);
        if (c.forBase)
        {
            named->add_entry("G3DObjectSelectorItem", 0, "b", base);
            named->add_entry("G3DObjectSelectorItem", 100, "s", selected);
        }
        Holder counted(new Counted);
        ObjectSelectorItem* it = CreateObjectSelectorItemFor(static_cast<GObject*>(counted.get()));
        ASSERT_EQ(it->color_attrs().size(), 1u);
        EXPECT_EQ(it->color_attrs()[0].normal, c.expected);
        EXPECT_EQ(it->color_attrs()[0].context, c.forBase ? selected : white);
        // The object gets the colours as its palette entries.
        EXPECT_EQ(counted->get_palette_entry(15), c.expected);
        EXPECT_EQ(counted->get_palette_entry(14), c.forBase ? selected : white);
        counted.reset();
        ObjectSelector::Install(nullptr);
    }

    // A palette entry of the object wins over every named colour.
    ObjectSelector selector;
    ObjectSelector::Install(&selector);
    selector.get_named_color_collection()->add_entry("Counted", 0, "o", object);
    Holder painted(new Counted);
    painted->set_palette_entry(15, RGB_Color(1, 2, 3));
    ObjectSelectorItem* it = CreateObjectSelectorItemFor(static_cast<GObject*>(painted.get()));
    EXPECT_EQ(it->color_attrs()[0].normal, RGB_Color(1, 2, 3));
    painted.reset();
    ObjectSelector::Install(nullptr);
}

TEST_F(Items, AnObjectTakesItsParentsColourExceptFromTheScene)
{
    g->set_palette_entry(15, RGB_Color(200, 10, 10));
    g->set_palette_entry(14, RGB_Color(10, 200, 10));
    a->set_palette_entry(15, RGB_Color(1, 1, 1));
    a->set_use_parent_color(true);
    a->set_use_parent_select_color(true);
    RGB_Color c;
    EXPECT_TRUE(Item(a)->get_color_for_DrawNormal(c, 0));
    EXPECT_EQ(c, RGB_Color(200, 10, 10));
    Item(a)->set_selection(true);
    EXPECT_TRUE(Item(a)->get_color_for_ContextDrawNormal(c, 0));
    EXPECT_EQ(c, RGB_Color(10, 200, 10));
    // No attribute of that key anywhere: void, not drawn.
    EXPECT_FALSE(Item(a)->get_color_for_ContextDrawNormal(c, 5));
    EXPECT_EQ(c, selector.get_void_color());

    // Directly in the scene the object keeps its own colour.
    ASSERT_EQ(G3D_Object::Scene(), &scene);
    auto* loose = new G3D_Object;
    loose->set_palette_entry(15, RGB_Color(7, 7, 7));
    loose->set_use_parent_color(true);
    scene.insert(loose);
    EXPECT_TRUE(Item(loose)->get_color_for_DrawNormal(c, 0));
    EXPECT_EQ(c, RGB_Color(7, 7, 7));
}

TEST(ContextItems, ToolsAreDrawnAndPickedOnTheContextLayerOnly)
{
    ObjectSelector selector;
    ObjectSelector::Install(&selector);
    ContextSelectorItem item;
    const RGB_Color normal(9, 9, 9), code = selector.get_next_color_code(), context(8, 8, 8);
    item.add_color_attr(ColorAttr(0, normal, code, context));
    const struct
    {
        int mode;
        bool drawn;
        RGB_Color colour;
    } cases[] = {
        {ObjectSelector::DrawNormal, false, {}},
        {ObjectSelector::DrawColorCoded, false, {}},
        {ObjectSelector::ContextDrawNormal, true, normal},
        {ObjectSelector::ContextDrawColorCoded, true, code},
    };
    for (const auto& c : cases)
    {
        selector.set_draw_mode(c.mode);
        RGB_Color out;
        EXPECT_EQ(item.get_color(out, 0), c.drawn) << c.mode;
        if (c.drawn)
        {
            EXPECT_EQ(out, c.colour) << c.mode;
        }
    }
    selector.set_draw_mode(0);
    ObjectSelector::Install(nullptr);
}

namespace
{
std::vector<G3D_Object*> gCommanded;
void NoteCommanded(GCallBackReason, void* data, void*)
{
    gCommanded.push_back(*static_cast<G3D_Object**>(data));
}
} // namespace

TEST_F(Items, ACommandOnTheObjectRaisesItsCallBack)
{
    UndoBuffer undo;
    UndoBuffer* before = UndoBuffer::Set(&undo);
    G3D_Object::RegisterCallback(G3D_Object::command_done, &NoteCommanded, nullptr);
    gCommanded.clear();
    auto* command = new G3DObjectGeneralCommand;
    command->set_object(a);
    ASSERT_TRUE(command->Do());
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(gCommanded, std::vector<G3D_Object*>({a, a, a}));
    // Without the command-mask bit the item stays silent.
    Item(a)->command_action_done(0);
    EXPECT_EQ(gCommanded.size(), 3u);
    G3D_Object::UnRegisterCallback(G3D_Object::command_done, &NoteCommanded, nullptr);
    undo.flush();
    UndoBuffer::Set(before);
}

TEST(ItemCopies, ACopyAndItsSourceBothLoseTheirObjectWithIt)
{
    auto* object = new G3D_Object;
    G3DObjectSelectorItem source;
    source.set_object(object);
    source.add_color_attr(ColorAttr(3, RGB_Color(1, 2, 3), RGB_Color(), RGB_Color(4, 5, 6)));
    G3DObjectSelectorItem copy(source);
    G3DObjectSelectorItem assigned;
    assigned = source;
    for (G3DObjectSelectorItem* item : {&source, &copy, &assigned})
    {
        EXPECT_EQ(item->g3D_Object(), object);
        ASSERT_EQ(item->color_attrs().size(), 1u);
        EXPECT_EQ(item->getColorAttr(3)->context, RGB_Color(4, 5, 6));
    }
    // Each copy holds attributes of its own.
    copy.set_attr_colors(0, RGB_Color(9, 9, 9), RGB_Color(8, 8, 8));
    EXPECT_EQ(source.getColorAttr(3)->normal, RGB_Color(1, 2, 3));
    delete object;
    for (G3DObjectSelectorItem* item : {&source, &copy, &assigned})
    {
        EXPECT_EQ(item->get_object(), nullptr);
        EXPECT_EQ(item->g3D_Object(), nullptr);
    }
}
