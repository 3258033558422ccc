// The contents base: its picture and the cache made to size, the changed
// flag, the drop rules of contents kinds; and the object clipboard.
#include "scene3d/areas/Contents.h"

#include "base/GRTTIObject.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/program/TestSupport.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/ObjectClipboard.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Dropped objects: a class and one derived from it.
class Dropped : public GStreamable
{
public:
    G_DECLARE_META()
};
class DroppedChild : public Dropped
{
public:
    G_DECLARE_META()
};
// The base named here sets the distances used below: DroppedChild is one step from Dropped, so a
// rule for Dropped reaches it as well, at distance one instead of zero.
G_IMPLEMENT_META(Dropped, GStreamable, nullptr)
G_IMPLEMENT_META(DroppedChild, Dropped, nullptr)

// Contents kinds: two that take Dropped, one that takes only DroppedChild,
// one without rules of its own under the first, and one that refuses
// DroppedChild under the first.
#define TEST_CONTENTS(Name, Base)                                                                  \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        G_DECLARE_META()                                                                           \
    };                                                                                             \
    G_IMPLEMENT_META(Name, Base, nullptr)
TEST_CONTENTS(TakesDropped, Contents)
TEST_CONTENTS(AlsoTakesDropped, Contents)
TEST_CONTENTS(TakesChild, Contents)
TEST_CONTENTS(Inherits, TakesDropped)
TEST_CONTENTS(RefusesChild, TakesDropped)
TEST_CONTENTS(NoRules, Contents)
#undef TEST_CONTENTS

const AcceptDropTable kTakesDropped[] = {{&Dropped::gMetaClass_, 0}, {nullptr, 0}};
// A row with a null class ends each table. Only the derived class is listed here, and a rule does
// not work upwards: a plain Dropped offered to TakesChild is turned down.
const AcceptDropTable kTakesChild[] = {{&DroppedChild::gMetaClass_, 0}, {nullptr, 0}};
// The 2 makes the kind refuse the class, where the 0 in the other tables accepts it. Dropped has
// no row, so for it the question passes on to the table of the base class TakesDropped, which says
// yes.
const AcceptDropTable kRefusesChild[] = {{&DroppedChild::gMetaClass_, 2}, {nullptr, 0}};
// Nothing reads these objects again: constructing them is what ties a table to a contents class,
// before any test runs. Inherits and NoRules must stay without one, since the tests use them for
// the inherited answer and for the answer when no rule exists at all.
const AcceptDropMeta kRule1(&TakesDropped::gMetaClass_, kTakesDropped);
const AcceptDropMeta kRule2(&AlsoTakesDropped::gMetaClass_, kTakesDropped);
const AcceptDropMeta kRule3(&TakesChild::gMetaClass_, kTakesChild);
const AcceptDropMeta kRule4(&RefusesChild::gMetaClass_, kRefusesChild);

// Keeps the order of the dictionary, so a comparison with this result also checks the order in
// which the kinds were listed.
std::vector<std::string> Names(const GClassDictionary& classes)
{
    std::vector<std::string> names;
    for (int i = 0; i < classes.getCount(); ++i)
        names.push_back(classes.at(i)->getName());
    return names;
}

// Looks for one name and ignores order and further entries, which suits the full list, where only
// some of the kinds are checked.
bool Has(const GClassDictionary& classes, const char* name)
{
    for (int i = 0; i < classes.getCount(); ++i)
        if (std::string(classes.at(i)->getName()) == name)
            return true;
    return false;
}

RGB_Color PixelOf(PixelMap* map, int x, int y)
{
    return map->get_pixel(x, y);
}
} // namespace

TEST(ContentsDrops, KindsTakeTheirNearestRulesAndInheritWhenTheyHaveNone)
{
    const struct
    {
        const GMetaClass* contents;
        const GMetaClass* dropped;
        bool accepts;
    } cases[] = {
        {&TakesDropped::gMetaClass_, &Dropped::gMetaClass_, true},
        {&TakesDropped::gMetaClass_, &DroppedChild::gMetaClass_, true},
        {&TakesChild::gMetaClass_, &Dropped::gMetaClass_, false},
        {&Inherits::gMetaClass_, &DroppedChild::gMetaClass_, true}, // the base's rule
        {&RefusesChild::gMetaClass_, &DroppedChild::gMetaClass_, false},
        {&RefusesChild::gMetaClass_, &Dropped::gMetaClass_, true}, // undecided: the base's
        {&NoRules::gMetaClass_, &Dropped::gMetaClass_, false},
        {&Contents::gMetaClass_, &Dropped::gMetaClass_, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Contents::CanContentsAcceptObject(c.contents, c.dropped, true), c.accepts)
            << c.contents->getName() << " " << c.dropped->getName();
    // The question put to an object must agree with the static one. Inherits has no table, so this
    // yes can only come from TakesDropped.
    Inherits inherits;
    EXPECT_TRUE(inherits.can_accept_drop(&Dropped::gMetaClass_));
}

TEST(ContentsDrops, TheNearestOnlyListKeepsEveryKindAtTheSmallestDistance)
{
    // One dictionary serves all the calls below. Each call has to replace what the former one
    // left, or the exact comparisons and the final count of 0 would fail.
    GClassDictionary classes;
    Contents::GetCanAcceptDrop(&DroppedChild::gMetaClass_, classes, true, false);
    EXPECT_TRUE(Has(classes, "TakesDropped"));
    EXPECT_TRUE(Has(classes, "Inherits"));
    EXPECT_TRUE(Has(classes, "TakesChild"));
    EXPECT_FALSE(Has(classes, "RefusesChild"));
    EXPECT_FALSE(Has(classes, "NoRules"));

    // DroppedChild is one step from both kinds that take Dropped, and no
    // step from TakesChild.
    Contents::GetCanAcceptDrop(&DroppedChild::gMetaClass_, classes, true, true);
    EXPECT_EQ(Names(classes), std::vector<std::string>{"TakesChild"});
    // For Dropped itself both kinds are at distance zero, and a tie keeps them both. Inherits and
    // RefusesChild take Dropped as well, but through their base, and they are not in the nearest
    // list.
    Contents::GetCanAcceptDrop(&Dropped::gMetaClass_, classes, true, true);
    EXPECT_EQ(Names(classes), (std::vector<std::string>{"TakesDropped", "AlsoTakesDropped"}));

    // A null class is a valid question with an empty answer; it also clears the two names left
    // from the call before.
    Contents::GetCanAcceptDrop(nullptr, classes, true, true);
    EXPECT_EQ(classes.getCount(), 0);
}

TEST(ContentsPicture, TheOwnPictureAtItsSizeOtherSizesFromTheCache)
{
    Contents c;
    // Handed over to the contents and not freed here. The pointer serves for identity checks only
    // until set_parameters below drops the picture.
    auto* own = new PixelMap(16, 8, AbstractImage::RGB);
    own->set_pixel(0, 0, RGB_Color(200, 10, 10));
    c.set_representation_map(own);
    EXPECT_EQ(c.get_representation_map(GPoint(16, 8)), own);

    // 32 by 16 is not the own size, so a separate map is made. The checks compare pointers, not
    // pixels, because only the same address on the second request shows that nothing was made
    // again.
    PixelMap* large = c.get_representation_map(GPoint(32, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, own);
    EXPECT_EQ(large->get_width(), 32);
    EXPECT_EQ(large->get_height(), 16);
    EXPECT_EQ(c.get_representation_map(GPoint(32, 16)), large); // cached
    // The own picture at its size again: the cache stays.
    EXPECT_EQ(c.get_representation_map(GPoint(16, 8)), own);
    EXPECT_EQ(c.get_representation_map(GPoint(32, 16)), large);
    // From here on the test leaves the pointer to the 32 by 16 picture alone, since a request for
    // a new size may replace the cached one.
    PixelMap* small = c.get_representation_map(GPoint(4, 2));
    EXPECT_EQ(small->get_width(), 4);
    // A size with a zero side gives null and not an empty map, so callers have to check the
    // result.
    EXPECT_EQ(c.get_representation_map(GPoint(0, 5)), nullptr);

    // A change drops both pictures: the next request makes the default one.
    c.set_parameters();
    EXPECT_EQ(c.was_changed(), 1);
    // The request without a size makes nothing: it returns the own picture, which is null after
    // the change. It is also the only call between the two readings of the flag, 1 before it and 0
    // after it.
    EXPECT_EQ(c.get_representation_map(), nullptr);
    EXPECT_EQ(c.was_changed(), 0);
    PixelMap* remade = c.get_representation_map(GPoint(16, 8));
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(PixelOf(remade, 3, 3), RGB_Color(0, 128, 0));
}

TEST(ContentsPicture, TheDefaultPictureIsTheIconFileMadeToSizeElseGreen)
{
    Contents plain;
    // Green appears only when no icon is found, so this half relies on the bitmap path in force
    // holding no ContentsDefaultIcon.bmp.
    PixelMap* green = plain.get_representation_map(GPoint(5, 3));
    ASSERT_NE(green, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelOf(green, x, y), RGB_Color(0, 128, 0));

    mrvtest::ScratchFolder folder;
    // One colour all over, so that shrinking 8 by 8 to 4 by 4 cannot blend it into another and the
    // pixel can be compared exactly.
    PixelMap icon(8, 8, AbstractImage::RGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            icon.set_pixel(x, y, RGB_Color(30, 60, 90));
    ASSERT_TRUE(
        PixelMapTools::SaveToFile(icon, folder.file("ContentsDefaultIcon.bmp").c_str(), false));
    // The bitmap path is shared by the whole program. It is put back before the assertion on the
    // picture, because a failed ASSERT leaves the test at once and later tests would then look in
    // a folder that is gone.
    const GString before = GBitmapStretcher::getBitmapPath();
    GBitmapStretcher::setBitmapPath((folder.path() + "/").c_str());
    Contents withIcon;
    PixelMap* made = withIcon.get_representation_map(GPoint(4, 4));
    GBitmapStretcher::setBitmapPath(before.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_width(), 4);
    EXPECT_EQ(PixelOf(made, 2, 2), RGB_Color(30, 60, 90));
}

TEST(ObjectClipboard, GroupsPasteInTurnAndSinglePutsReplace)
{
    // These live on the stack, while whatever get returns is deleted by the receiver. The
    // clipboard therefore has to hand out copies, never the objects that were put.
    GText dropped("dropped"), first("first"), second("second");
    Clipboard::put(&dropped); // replaced below, never pasted
    Clipboard::put(nullptr);
    Clipboard::put(&first);
    Clipboard::put(&second);
    EXPECT_FALSE(Clipboard::isEmpty());
    EXPECT_EQ(Clipboard::getCount(), 1);
    // Takes over the pasted object and deletes it on return, after the text has been copied out.
    // An object that is no GText gives "-".
    auto text = [](GStreamable* s)
    {
        std::unique_ptr<GStreamable> owned(s);
        auto* t = g_cast<GText>(s);
        return t ? std::string(t->getText().c_str()) : std::string("-");
    };
    EXPECT_EQ(text(Clipboard::get()), "second");
    EXPECT_EQ(text(Clipboard::get()), "second");

    // A group of two pasted three times: first, second, then first again.
    Clipboard::setGroup();
    // After setGroup the puts add up instead of replacing each other. The count of 2 also shows
    // that the single "second" from before is gone; otherwise it would be 3.
    Clipboard::put(&first);
    Clipboard::put(&second);
    EXPECT_EQ(Clipboard::getCount(), 2);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i)
        texts.push_back(text(Clipboard::get()));
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "first"}));

    // The same object twice in a group: two copies of their own.
    Clipboard::setGroup();
    Clipboard::put(&first);
    Clipboard::put(&first);
    std::unique_ptr<GStreamable> one(Clipboard::get()), two(Clipboard::get());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one.get(), two.get());
    // The helper deletes what it is given, and both objects already belong to a unique_ptr, so it
    // gets a clone; passing the object itself would delete it twice.
    EXPECT_EQ(text(one->clone()), "first");
    EXPECT_EQ(text(two->clone()), "first");
    Clipboard::setGroup();
    Clipboard::put(&first);
    Clipboard::put(&second);
    text(Clipboard::get());

    // No pasting while a rendering runs.
    ViewPortSettings::SequentialRendering(true);
    // One paste has been taken from the new group, so "second" is next. The refused paste must not
    // use up that turn: the get after the rendering still expects "second".
    EXPECT_EQ(Clipboard::get(), nullptr);
    // The switch is static and outlives the test; left on, it would block pasting in whatever runs
    // next.
    ViewPortSettings::SequentialRendering(false);
    EXPECT_EQ(text(Clipboard::get()), "second");
}
