// Field values read from text, as the reader reads them inside a node,
// and strings written and read back.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Reads single fields without a node around them. A test gives the text that would follow the
// field's name and looks at the value, the result and the reports.
class Fields : public vrmltest::Library
{
protected:
    /// Reads the field from the text after a valid header; the reports, if
    /// any, are in reports().
    bool read(QvField& field, const std::string& text)
    {
        std::istringstream in("#VRML V1.0 ascii\n" + text);
        QvTextInput input(in);
        return field.read(input, "f");
    }
};

TEST_F(Fields, ListsGiveTheElementsTheyHold)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> values;
    };
    // Numbers may be decimal, hexadecimal (0x1F is 31) or octal (017 is 15). One past either end
    // of the 32-bit range is clamped to that end, so 2147483648 reads as 2147483647. The smallest
    // value is spelt as a difference because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"[]", {}},
        {"[ ]", {}},
        {"7", {7}}, // one value without brackets
        {"[1, 2]", {1, 2}},
        {"[1, 2,]", {1, 2}}, // a comma may end the list
        {"[ -3,\n 0x1F, 017, +4 ]", {-3, 31, 15, 4}},
        {"[2147483648, -2147483649]", {2147483647, -2147483647 - 1}},
    };
    for (const Case& c : cases)
    {
        QvMFLong field;
        ASSERT_TRUE(read(field, c.text)) << c.text << "\n" << reports();
        // Even "[]" counts as a value that was set, so an empty list read from a file is not taken
        // for the default.
        EXPECT_FALSE(field.isDefault());
        ASSERT_EQ(field.getNum(), int(c.values.size())) << c.text;
        if (c.values.empty())
        {
            // An empty list has no array at all: its pointer is null, and code that walks the
            // values must go by getNum.
            EXPECT_EQ(field.values(), nullptr);
        }
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(field[int(i)], c.values[i]) << c.text;
    }
}

TEST_F(Fields, AFieldReadWithFewerElementsThanItHeldShrinks)
{
    QvMFVec3f field;
    // Four elements are held before the read and two come from the text; elements 2 and 3 must not
    // remain behind them.
    field.setValues({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    ASSERT_TRUE(read(field, "[ 5 6 7, 8 9 10 ]"));
    ASSERT_EQ(field.getNum(), 2);
    EXPECT_EQ(field[1], (QvVec3f{8, 9, 10}));
}

TEST_F(Fields, MalformedValuesFailWithTheirReport)
{
    struct Case
    {
        QvField* field;
        const char* text;
        const char* report;
    };
    // One field of each type serves all its cases in turn, so a failed read must leave it fit for
    // the next one.
    QvMFLong list;
    QvSFBool flag;
    QvSFFloat real;
    QvSFLong integer;
    QvSFImage image;
    QvMFString strings;
    // A number of 32 digits fails, whereas the 2147483648 of the list test is clamped. The string
    // stands outside the table because the table keeps only its pointer.
    const std::string longNumber(32, '1');
    // Values are counted from one in the reports: in "[1, x]" the x is value 2. When a separator
    // is missing, as in "[1 2]", the report names the value just read, value 1.
    const Case cases[] = {
        {&list, "[1 2]", "Expected ',' or ']' but got '2' while reading value 1"},
        {&list, "[1, x]", "Couldn't read value 2 of field"},
        {&list, "[1,", "Couldn't read value 2 of field"},
        {&flag, "true", "Unknown value (\"true\") for QvSFBool (must be TRUE or FALSE)"},
        {&flag, "2", "Illegal value for QvSFBool: 2 (must be 0 or 1)"},
        {&real, "1e39", "Couldn't read value for field \"f\""}, // no float holds it
        {&real, ".", "Couldn't read value for field \"f\""},
        {&integer, longNumber.c_str(), "Couldn't read value for field \"f\""},
        {&image, "-2 1 3 0xFF0000 0x00FF00",
         "Illegal size for QvSFImage: -2 x 1 with 3 components"},
        {&image, "2 -1 3", "Illegal size for QvSFImage: 2 x -1 with 3 components"},
        {&image, "1 1 -3 0", "Illegal size for QvSFImage: 1 x 1 with -3 components"},
        {&image, "40000 1 1 0", "Illegal size for QvSFImage: 40000 x 1 with 1 components"},
        {&image, "1 1 5 0", "Illegal size for QvSFImage: 1 x 1 with 5 components"},
        // More pixels than the text holds fail at the first missing one,
        // without making room for all of them first.
        {&image, "32767 32767 4 0xFF 0xFF", "Couldn't read value for field \"f\""},
        {&strings, "[\"open", "Couldn't read value 1 of field"},
    };
    for (const Case& c : cases)
    {
        // The result alone would not tell one failure from another, so the report's text is
        // compared as well.
        EXPECT_FALSE(read(*c.field, c.text)) << c.text;
        const std::string report = reports();
        EXPECT_NE(report.find(std::string("VRML read error: ") + c.report), std::string::npos)
            << c.text << "\n"
            << report;
        EXPECT_NE(report.find("\tOccurred at line   2"), std::string::npos) << report;
    }
}

TEST_F(Fields, BitMasksOrTheirNamesAndEnumerationsTakeOne)
{
    QvCylinder cylinder;
    struct Case
    {
        const char* text;
        bool read;
        int32_t value;
    };
    // SIDES is 1, TOP is 2 and BOTTOM is 4. Names are joined by OR, so (SIDES | BOTTOM) gives 5
    // and a repeated TOP adds nothing: 2 | 1 | 2 is 3. Empty brackets give 0, and a single name
    // needs no brackets.
    const Case cases[] = {
        {"(SIDES | BOTTOM)", true, 5},
        {"( TOP|SIDES|TOP )", true, 3},
        {"()", true, 0},
        {"TOP", true, 2},
        {"ALL", true, 7},
        {"(SIDES | LID)", false, 0},
        {"(SIDES BOTTOM)", false, 0},
        {"(SIDES", false, 0},
        {"sides", false, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(read(cylinder.parts, c.text), c.read) << c.text;
        // The value is compared only after a successful read; what a failed read leaves in the
        // field is not fixed by this test.
        if (c.read)
        {
            EXPECT_EQ(cylinder.parts.value, c.value) << c.text;
        }
    }
    // The reports are looked at after the loop, as a single text in which the three bracketed
    // failures must each have left their message.
    const std::string report = reports();
    EXPECT_NE(report.find("Unknown QvSFBitMask bit mask value \"LID\""), std::string::npos);
    EXPECT_NE(report.find("Expected '|' or ')', got 'B' in QvSFBitMask value"), std::string::npos);
    EXPECT_NE(report.find("EOF reached before ')' in QvSFBitMask value"), std::string::npos);

    // The same name means another value in another class's table.
    QvCone cone;
    ASSERT_TRUE(read(cone.parts, "BOTTOM"));
    EXPECT_EQ(cone.parts.value, QvCone::BOTTOM);
    QvShapeHints hints;
    ASSERT_TRUE(read(hints.vertexOrdering, "COUNTERCLOCKWISE"));
    EXPECT_EQ(hints.vertexOrdering.value, QvShapeHints::COUNTERCLOCKWISE);
    // SOLID is a name of the same class, but for its shape type: the names belong to a single
    // field, not to the class as a whole.
    EXPECT_FALSE(read(hints.vertexOrdering, "SOLID"));
    EXPECT_NE(reports().find("Unknown QvSFEnum enumeration value \"SOLID\""), std::string::npos);
}

TEST_F(Fields, BooleansAreTheWordsInCapitalsOrZeroAndOne)
{
    QvSFBool flag;
    // The value is held as an integer, so the words and the digits must end in the same 0 or 1.
    const std::pair<const char*, int32_t> accepted[] = {
        {"TRUE", 1}, {"FALSE", 0}, {"1", 1}, {"0", 0}};
    for (const auto& [text, value] : accepted)
    {
        ASSERT_TRUE(read(flag, text)) << text;
        EXPECT_EQ(flag.value, value) << text;
    }
    EXPECT_FALSE(read(flag, "False"));
}

TEST_F(Fields, AnImageHoldsEachPixelsBytesMostSignificantFirst)
{
    QvSFImage image;
    // Width, height and component count come first, then one number a pixel. With three components
    // 0xFF0000 gives the bytes FF 00 00.
    ASSERT_TRUE(read(image, "2 1 3 0xFF0000 0x00FF00"));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.components, 3);
    EXPECT_EQ(image.bytes, (std::vector<unsigned char>{0xFF, 0, 0, 0, 0xFF, 0}));
    // 4660 is 0x1234 in decimal, so both pixels give the same two bytes. The image held six bytes
    // from the read before and must now hold just four.
    ASSERT_TRUE(read(image, "1 2 2 0x1234 4660"));
    EXPECT_EQ(image.bytes, (std::vector<unsigned char>{0x12, 0x34, 0x12, 0x34}));
    // A size of zero is a valid picture without bytes, unlike the negative sizes, which fail.
    ASSERT_TRUE(read(image, "0 0 0"));
    EXPECT_TRUE(image.bytes.empty());
}

TEST_F(Fields, StringsAreQuotedOrRunToWhiteSpace)
{
    struct Case
    {
        const char* text;
        const char* value;
    };
    // Only a backslash before a quote or another backslash is taken away. A quoted string may run
    // over a line end, which is kept, while a bare word stops at the first blank and leaves the
    // rest unread.
    const Case cases[] = {
        {"\"two words\"", "two words"},
        {"bare-word next", "bare-word"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"\"C:\\\\dir\\\\\"", "C:\\dir\\"},
        {"\"a\\nb\"", "a\\nb"}, // another backslash stays
        {"\"two\nlines\"", "two\nlines"},
    };
    for (const Case& c : cases)
    {
        QvSFString field;
        ASSERT_TRUE(read(field, c.text)) << c.text;
        EXPECT_EQ(field.value, c.value) << c.text;
    }
}

TEST_F(Fields, AStringWrittenReadsBackAsItWasAndWritesAgainTheSame)
{
    // Carriage returns before a line feed in a string are written as the
    // line end a text read makes of them; a lone carriage return stays.
    struct Case
    {
        const char* value;
        const char* back;
    };
    const Case cases[] = {
        {"say \"hi\" \\ there", "say \"hi\" \\ there"},
        {"\r\r\n", "\n"},
        {"two\r\nlines\r", "two\nlines\r"},
    };
    for (const Case& c : cases)
    {
        QvSFString field;
        field.value = c.value;
        std::ostringstream first;
        field.write(first, "f");
        const std::string text = first.str();
        // The field writes its name ahead of the value, but read expects the value alone, so the
        // text is cut behind the first 'f'. That works as long as nothing before the name holds
        // this letter.
        const size_t name = text.find('f');
        ASSERT_NE(name, std::string::npos) << text;
        QvSFString back;
        ASSERT_TRUE(read(back, text.substr(name + 1))) << text;
        EXPECT_EQ(back.value, c.back) << text;
        // The line ends are settled by the first write: "\r\r\n" comes back as "\n", and writing
        // that again must give the same text.
        std::ostringstream again;
        back.write(again, "f");
        EXPECT_EQ(again.str(), text);
    }
}

TEST_F(Fields, TypesAreMadeByTheirNames)
{
    const char* const names[] = {"SFBitMask", "SFBool",  "SFColor",  "SFEnum",     "SFFloat",
                                 "SFImage",   "SFLong",  "SFMatrix", "SFRotation", "SFString",
                                 "SFVec2f",   "SFVec3f", "MFColor",  "MFFloat",    "MFLong",
                                 "MFString",  "MFVec2f", "MFVec3f"};
    for (const char* name : names)
    {
        // The field is made for the caller, who owns it; the pointer deletes it after each name.
        std::unique_ptr<QvField> field(QvField::createByTypeName(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_STREQ(field->getTypeName(), name);
        EXPECT_TRUE(field->isDefault());
    }
    // An unknown type gives null rather than a field, and the names are compared with their case,
    // so "sffloat" is unknown too.
    EXPECT_EQ(QvField::createByTypeName("SFNode"), nullptr);
    EXPECT_EQ(QvField::createByTypeName("sffloat"), nullptr);
}
} // namespace
