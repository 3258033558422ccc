// The stored forms of sources: library items and ".l" files.
#include "plugins/Grammarcore/LSystemItems.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{
std::string Written(GStreamable& item)
{
    ompstream out;
    item.write(out);
    return std::string(out.buffer(), size_t(out.length()));
}

TEST(LsysStoredItems, AnEmptyLObjectWritesThreeZeroBytesAndTwoEmptyStrings)
{
    LObject empty;
    ompstream expected;
    expected.writeByte(0).writeByte(0).writeByte(0);
    expected << GString() << GString();
    const std::string bytes = Written(empty);
    EXPECT_EQ(bytes, std::string(expected.buffer(), size_t(expected.length())));

    LObject back("something");
    impstream in(bytes.data(), long(bytes.size()));
    back.read(in);
    EXPECT_TRUE(back.get_string().isEmpty());
}

TEST(LsysStoredItems, TheSecondSourceOfAnLObjectIsTheOneKept)
{
    LObject item("OBJECT tree");
    const std::string bytes = Written(item);
    LObject back;
    impstream in(bytes.data(), long(bytes.size()));
    back.read(in);
    EXPECT_STREQ(back.get_string().c_str(), "OBJECT tree");
    EXPECT_EQ(in.io()->gtell(), long(bytes.size()));

    // The layouts are not interchangeable: a raw source takes the third
    // version byte for the start of its string, and gives up with the
    // stream's error when that string cannot be there.
    RawLSource raw("kept");
    impstream again(bytes.data(), long(bytes.size()));
    EXPECT_ANY_THROW(raw.read(again));

    // With an empty source it reads an empty string and leaves the rest.
    LObject empty;
    const std::string emptyBytes = Written(empty);
    impstream fromEmpty(emptyBytes.data(), long(emptyBytes.size()));
    raw.read(fromEmpty);
    EXPECT_TRUE(raw.get_string().isEmpty());
    EXPECT_LT(fromEmpty.io()->gtell(), long(emptyBytes.size()));
}

TEST(LsysStoredItems, DotLFilesLoadAndSaveByteForByte)
{
    mrvtest::ScratchFolder folder("grammarcore-l");
    const std::string file = folder.path() + "/tree.l";
    const std::string copy = folder.path() + "/copy.l";
    const std::string command = "printf 'OBJECT tree\\r\\nEND\\r\\n' > '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    GObjectPlace place(file.c_str(), 1);
    std::unique_ptr<GObject> loaded(place.get(false));
    LObject* item = g_cast<LObject>(loaded.get());
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->get_string().c_str(), "OBJECT tree\r\nEND\r\n");
    const GObjectFileFormat* format = GObjectFileFormat::FindFormatFor(copy.c_str());
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(GObjectPlace(copy.c_str(), 1, format).put(item));
    EXPECT_EQ(std::system(("cmp '" + file + "' '" + copy + "'").c_str()), 0);

    // An empty file gives no object; saving anything else fails and keeps
    // the file.
    const std::string empty = folder.path() + "/empty.l";
    std::ofstream(empty).close();
    EXPECT_EQ(GObjectPlace(empty.c_str(), 1).get(false), nullptr);
    RawLSource raw("x");
    EXPECT_EQ(format->write_object(copy.c_str(), &raw), 0);
    EXPECT_EQ(std::system(("cmp '" + file + "' '" + copy + "'").c_str()), 0);
    EXPECT_STREQ(format->read_object_class_name("/x/y.l").c_str(), "LObject");
    EXPECT_STREQ(format->read_object_class_name("/x.l/y").c_str(), "");
}
} // namespace
