// Representation pictures of live objects: one entry per object, entries
// of destroyed objects forgotten, copies and moves between objects. (The
// preview's picture is grabbed in PreviewTests.)
#include "app/editor/ObjectRepresentation.h"

#include "base/GObject.h"
#include "image/PixelMap.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
int gLivePictures = 0;

/// A small picture that counts the live ones.
class CountedPicture : public PixelMap
{
public:
    explicit CountedPicture(unsigned char red = 0) : PixelMap(4, 3, AbstractImage::RGB)
    {
        ++gLivePictures;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                set_pixel(x, y, RGB_Color(red, 0, 0));
    }
    ~CountedPicture() override { --gLivePictures; }
};
} // namespace

TEST(Representation, ANewObjectWhereADestroyedOneWasHasNoPicture)
{
    alignas(GText) unsigned char place[sizeof(GText)];
    auto* first = new (place) GText("first");
    set_object_representation(first, new CountedPicture);
    ASSERT_NE(get_object_representation(first), nullptr);
    first->~GText();

    auto* second = new (place) GText("second");
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    const int before = gLivePictures;
    EXPECT_EQ(get_object_representation(second), nullptr);
    // The lookup freed the dead entry and its picture.
    EXPECT_EQ(gLivePictures, before - 1);
    second->~GText();
}

TEST(Representation, SettingTwiceKeepsOneEntryWithTheSecondPicture)
{
    GText object("object");
    const long entries = object_representation_entries();
    const int pictures = gLivePictures;
    auto* a = new CountedPicture(1);
    auto* b = new CountedPicture(2);
    set_object_representation(&object, a);
    set_object_representation(&object, b);
    EXPECT_EQ(object_representation_entries(), entries + 1);
    EXPECT_EQ(get_object_representation(&object), b);
    EXPECT_EQ(gLivePictures, pictures + 1);
    // The same picture again stays.
    set_object_representation(&object, b);
    EXPECT_EQ(get_object_representation(&object), b);
    set_object_representation(&object, nullptr);
    EXPECT_EQ(get_object_representation(&object), nullptr);
    EXPECT_EQ(gLivePictures, pictures);
    // Without an object a picture is dropped.
    set_object_representation(nullptr, new CountedPicture);
    EXPECT_EQ(gLivePictures, pictures);
}

TEST(Representation, CopiesAndMovesBetweenObjects)
{
    GText source("source"), target("target"), empty("empty");
    set_object_representation(&source, new CountedPicture(9));

    copy_object_representation(&source, &target);
    PixelMap* copy = get_object_representation(&target);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, get_object_representation(&source));
    EXPECT_EQ(copy->get_width(), 4);
    EXPECT_EQ(copy->get_pixel(3, 2), RGB_Color(9, 0, 0));

    // Copying from an object without a picture removes the target's.
    copy_object_representation(&empty, &target);
    EXPECT_EQ(get_object_representation(&target), nullptr);

    PixelMap* original = get_object_representation(&source);
    move_object_representation(&source, &target);
    EXPECT_EQ(get_object_representation(&source), nullptr);
    EXPECT_EQ(get_object_representation(&target), original);
    // Onto itself nothing changes.
    move_object_representation(&target, &target);
    copy_object_representation(&target, &target);
    EXPECT_EQ(get_object_representation(&target), original);
    set_object_representation(&target, nullptr);
}
