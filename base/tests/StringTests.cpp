#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GString.h"

#include <gtest/gtest.h>

TEST(GString, FormatsLongTextsAndEditsInPlace)
{
    GString long_text;
    long_text.format("%s-%d", std::string(1000, 'x').c_str(), 42);
    EXPECT_EQ(long_text.length(), 1003u);
    EXPECT_TRUE(long_text.endsWith("-42"));

    GString s("  a,b,,c  ");
    s.trim();
    EXPECT_STREQ(s, "a,b,,c");
    EXPECT_STREQ(s.segmentExcluding(',', 0), "a");
    EXPECT_STREQ(s.segmentExcluding(',', 2), "");
    EXPECT_STREQ(s.segmentExcluding(',', 3), "c");
    EXPECT_STREQ(s.segmentExcluding(',', 4), "");
    EXPECT_EQ(s.replace(",", ";;"), 3);
    EXPECT_STREQ(s, "a;;b;;;;c");
    EXPECT_STREQ(s.extract(3, 100), "b;;;;c");
    EXPECT_STREQ(s.extract(100, 1), "");
    EXPECT_STREQ(GString("a\x03"
                         "b")
                     .translate('\x03', ' '),
                 "a b");
}

TEST(GString, ComparesBytewise)
{
    EXPECT_LT(GString("ABC").compare("abc"), 0);
    EXPECT_EQ(GString("ABC").compareNoCase("abc"), 0);
    EXPECT_GT(GString("\xE4").compare("z"), 0); // bytes above 127 sort after ASCII
    EXPECT_EQ(GString().compare(static_cast<const char*>(nullptr)), 0);
}

TEST(GString, LoadsBaseMessagesAndRegisteredLoaders)
{
    GString s;
    EXPECT_TRUE(s.loadString(BASE_MSG_ZERO_NORMAL));
    EXPECT_FALSE(s.isEmpty());

    GString missing("unchanged");
    EXPECT_FALSE(missing.loadString(60000u));
    EXPECT_STREQ(missing, "unchanged");

    auto loader = [](GCallBackReason, void* info, void*)
    {
        auto& asked = *static_cast<GString::StringAsked*>(info);
        if (asked.id != 60000 || asked.found)
            return;
        *asked.text = "from the loader";
        asked.found = true;
    };
    GString::AddLoadStringFunc(loader, nullptr);
    EXPECT_TRUE(missing.loadString(60000u));
    EXPECT_STREQ(missing, "from the loader");
    GString::RemoveLoadStringFunc(loader, nullptr);
    EXPECT_FALSE(GString().loadString(60000u));
}

TEST(GException, LibraryExceptionsCarryTheirMessageText)
{
    GLibraryException numbered(BASE_MSG_NOT_SQUARE);
    EXPECT_EQ(numbered.getNumber(), 22u);
    EXPECT_STREQ(numbered.what(), GString(22u).c_str());

    TGVector_IndexOutOfRange_Exception range(7, 0, 3);
    EXPECT_EQ(range.getIndex(), 7);
    EXPECT_NE(std::string(range.what()).find("7"), std::string::npos);
}
