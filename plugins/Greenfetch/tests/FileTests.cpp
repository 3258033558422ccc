// Plant files: every tag and version, read from an independent writer in
// Python and read back by it; the protected script text; inserted parts;
// and damaged files, each refused with the engine left cleared.
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"

#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace planttest;

namespace
{
// This script is the second implementation of the format. Its "write" command fills a folder with
// sample files, and its "read" command prints a plant file as JSON.
const std::string kPythonFiles = std::string(GREENFETCH_TEST_DATA) + "/PlantFiles.py";

std::string runPython(const std::string& args)
{
    std::string output;
    // Any value but 0 serves as a start, so that a program that never ran is not taken for one
    // that succeeded.
    DWORD code = 99;
    EXPECT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(MRV_PYTHON3_EXECUTABLE) + " -I " +
                                        mrvtest::QuoteArgument(kPythonFiles) + " " + args,
                                    &output, &code));
    EXPECT_EQ(code, 0u) << output;
    return output;
}

/// Whether a Python expression over the JSON document d holds.
bool pythonHolds(const std::string& json, const std::string& check)
{
    // The JSON goes through a file because its quotes would not survive on a command line. `check`
    // itself is pasted between double quotes and so must contain none; the caller uses single
    // quotes throughout.
    mrvtest::ScratchFolder folder("greenfetch-json");
    const std::string path = folder.file("d.json");
    mrvtest::WriteText(path, json);
    std::string verdict;
    mrvtest::RunProgram(mrvtest::QuoteArgument(MRV_PYTHON3_EXECUTABLE) +
                            " -I -c \"import json, sys; d = json.load(open(sys.argv[1])); "
                            "print(" +
                            check + ")\" " + mrvtest::QuoteArgument(path),
                        &verdict, nullptr);
    // The expression has to yield the boolean True, not merely something that counts as true. An
    // exception, such as a missing key, prints no "True" and so reads as false.
    return verdict == "True\n";
}

bool loadBytes(const std::string& bytes, int key = kPlantDefaultKey)
{
    return engine().loadFromMemory(bytes.data(), int(bytes.size()), key);
}

std::string savedBytes(int key = kPlantDefaultKey)
{
    // saveToMemory() allocates the block and hands it over; the caller frees it with delete[]. The
    // bytes are copied by length, since a plant file contains zeros.
    char* block = nullptr;
    unsigned length = 0;
    EXPECT_TRUE(engine().saveToMemory(block, length, key));
    std::string out(block, length);
    delete[] block;
    return out;
}

std::string fileBytes(const std::string& path)
{
    const std::vector<unsigned char> b = mrvtest::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

void expectCleared()
{
    // These are the values of an engine that has loaded nothing: both seeds 1, range 0, and
    // neither parameters, parts nor thumbnail. EXPECT is used throughout, so one failing field
    // does not hide the others.
    EXPECT_EQ(engine().getScript(), "");
    EXPECT_EQ(engine().getName(), "");
    EXPECT_EQ(engine().getParams(), nullptr);
    EXPECT_TRUE(engine().parts().empty());
    EXPECT_EQ(engine().getGenerationSeed(), 1);
    EXPECT_EQ(engine().getVariationSeed(), 1);
    EXPECT_EQ(engine().getVariationRange(), 0);
    EXPECT_EQ(engine().getThumbnail(), nullptr);
    EXPECT_EQ(engine().state(), PlantEngine::State_None);
}

void appendU32(std::string& s, uint32_t v)
{
    s.append(reinterpret_cast<const char*>(&v), 4); // little-endian machines only
}

std::string stringField(const std::string& text)
{
    std::string s;
    // A 32-bit length and then the bytes, with no terminator: "name" becomes 4, 0, 0, 0 followed
    // by its four letters.
    appendU32(s, uint32_t(text.size()));
    return s + text;
}

/// A version-2 "PCOB" file whose script was protected with `key`.
std::string versionTwoFile(const std::string& script, int key)
{
    std::string text = script;
    // The passes work in place on a copy, because the checksum and the length below are taken from
    // the plain text. The position pass is applied for any key, the key pass for a key other than
    // 0.
    plantfile::positionPass(text);
    if (key != 0)
        plantfile::keyPass(text, key);
    std::string s = "PCOB";
    appendU32(s, 2);
    appendU32(s, uint32_t(script.size()));
    // The checksum covers the unprotected script. A reader can thus tell a wrong key: the text it
    // recovers gives another sum.
    appendU32(s, plantfile::adler32(script));
    s += text + stringField("name");
    // The range is a float in the file, but 0.0f consists of zero bits, so the integer 0 writes
    // the same four bytes.
    for (uint32_t v : {1u, 1u, 0u, 0xFFFFFFFFu, 0u}) // seeds, range, no parameter, no parts
        appendU32(s, v);
    return s;
}

/// A version-0 file whose parameter record nests `depth` groups.
std::string deeplyNested(int depth)
{
    // Version 0 is the shortest way to a parameter record: the script is a plain string field, and
    // neither seeds nor a name stand between it and the parameters.
    std::string s = "PCOB";
    appendU32(s, 0);
    s += stringField("model = 1\n");
    // Each group announces one child, and the next group follows at once as that child, so a flat
    // loop produces the nesting.
    for (int i = 0; i < depth; ++i)
    {
        appendU32(s, PlantParamKind_Dir);
        s += stringField("g");
        appendU32(s, 1); // one child
    }
    appendU32(s, 0xFFFFFFFFu); // the innermost: no parameter
    appendU32(s, 0);           // no parts
    return s;
}

// The sample files are written once by the Python script and then shared. Tests that damage a file
// work on a copy of its bytes, so their order does not matter.
class PlantFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new mrvtest::ScratchFolder("greenfetch-files");
        runPython("write " + mrvtest::QuoteArgument(s_folder->path()));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    // The engine outlives the test, so a loaded plant has to be removed for the next one.
    void TearDown() override { engine().clear(); }

    static std::string file(const char* name) { return fileBytes(s_folder->file(name)); }
    static mrvtest::ScratchFolder* s_folder;
};

mrvtest::ScratchFolder* PlantFiles::s_folder = nullptr;

TEST_F(PlantFiles, ReadsEveryTagAndVersionOfAnIndependentWriter)
{
    // The scripts were written with carriage return and newline. Reading a "PCOB" or "QXT3" file
    // turns each carriage return into a blank, hence the blank before each newline; "PLNT" keeps
    // the text as it is.
    const std::string blanked = "import PE \nmodel = 1 \n";
    // The rows follow the growth of the format. Version 0 has no seeds and so gives the defaults
    // 1, 1 and 0; version 1 adds seeds and parts, version 2 the name and version 3 the thumbnail.
    // The "QXT3" sample has a thumbnail but no parts.
    struct Case
    {
        const char* file;
        std::string script;
        const char* name;
        int seed, variation;
        float range;
        size_t parts;
        int thumbnailWidth;
    } cases[] = {
        {"v0.msh", blanked, "", 1, 1, 0, 0, 0},
        {"v1.msh", blanked, "", 7, 9, 0.5f, 2, 0},
        {"v2.msh", blanked, "fern", 7, 9, 0.5f, 2, 0},
        {"v3.msh", blanked, "fern", 7, 9, 0.5f, 2, 2},
        {"qxt3.msh", blanked, "fern", 7, 9, 0.5f, 0, 2},
        {"plnt.msh", "import PE\r\nmodel = 1\r\n", "", 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(loadBytes(file(c.file))) << engine().getError()->engineMessage;
        EXPECT_EQ(engine().getScript(), c.script);
        EXPECT_EQ(engine().getName(), c.name);
        EXPECT_EQ(engine().getGenerationSeed(), c.seed);
        EXPECT_EQ(engine().getVariationSeed(), c.variation);
        EXPECT_EQ(engine().getVariationRange(), c.range);
        ASSERT_EQ(engine().parts().size(), c.parts);
        if (c.parts)
        {
            const PlantPart& a = engine().parts().at("a-part");
            EXPECT_EQ(a.generationSeed, 5);
            EXPECT_EQ(a.variationRange, 0.75f);
            // Names of parts came with the plant's name, so in version 1 both are empty.
            EXPECT_EQ(a.name, c.name[0] ? "first" : "");
        }
        // params() may be null, and calling through it would crash before the test could report
        // the missing parameter.
        RCPtr<PlantParam> height =
            engine().params() ? engine().params()->findByName("height") : RCPtr<PlantParam>();
        ASSERT_TRUE(height);
        EXPECT_EQ(static_cast<PlantParamNum*>(height.get())->value, 2.5f);
        IPlantThumbnail* thumb = engine().getThumbnail();
        // No thumbnail counts as width 0, so one comparison covers presence and size.
        ASSERT_EQ(thumb ? thumb->width() : 0, c.thumbnailWidth);
        if (thumb)
        {
            uint8_t pixel[4];
            // The second pixel is the word 0x55667788. Stored with the low byte first it reads 88,
            // 77, 66, 55, so byte 0 is 0x88 and byte 3 is 0x55.
            thumb->getPixel(pixel, 1, 0);
            EXPECT_EQ(pixel[0], 0x88);
            EXPECT_EQ(pixel[3], 0x55);
        }
    }

    ASSERT_TRUE(loadBytes(file("vlo1.msh")));
    // A "VLO1" file is bare geometry without a script. It has a state of its own, in which
    // compile() and build() succeed without running Python.
    EXPECT_EQ(engine().state(), PlantEngine::State_GeometryRead);
    EXPECT_TRUE(engine().compile("plant")); // nothing to do: already built
    EXPECT_TRUE(engine().build(nullptr, true));
    // Taking the geometry moves it out of the engine: the caller must release it, and the second
    // take below finds nothing.
    PlantGeom* geometry = engine().takeGeometry(true);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getVertexCount(), 3);
    EXPECT_EQ(geometry->getMaterial(0)->colorTexture, "leaf.bmp");
    EXPECT_EQ(geometry->getMaterial(0)->g, 0.5f);
    geometry->release();
    EXPECT_EQ(engine().takeGeometry(false), nullptr);
}

TEST_F(PlantFiles, AnIndependentReaderReadsOurFiles)
{
    // Starting from a full version-3 file and changing just name and script shows that seeds,
    // parts, parameters and thumbnail are carried over into the saved file.
    ASSERT_TRUE(loadBytes(file("v3.msh")));
    engine().setName("renamed");
    // Eleven bytes, with the accented letter as the single byte 0xE9. That is not valid UTF-8
    // here, so the check fails if the script is converted on its way instead of being stored as
    // bytes.
    engine().setScript("x = 'caf\xe9'\n", 11);
    mrvtest::ScratchFolder out("greenfetch-saved");
    mrvtest::WriteText(out.file("saved.msh"), savedBytes());
    const std::string json = runPython("read " + mrvtest::QuoteArgument(out.file("saved.msh")));
    // `crc` tells whether the checksum agreed, and `rest` counts the bytes left over after the
    // last field, so extra bytes at the end are noticed too.
    EXPECT_TRUE(pythonHolds(
        json, "d['version'] == 3 and d['crc'] and d['script'] == 'x = \\'caf\\xe9\\'\\n' and "
              "d['name'] == 'renamed' and d['seeds'] == [7, 9, 0.5] and "
              "[p['key'] for p in d['parts']] == ['a-part', 'b-part'] and "
              "d['parts'][1]['seeds'] == [3, 4, 0.25] and d['parts'][0]['name'] == 'first' and "
              "d['params']['children'][0] == {'name': 'height', 'value': 2.5} and "
              "d['thumbnail'] == [2, 1, [0x11223344, 0x55667788]] and d['rest'] == 0"))
        << json;
}

TEST_F(PlantFiles, SaveLoadSaveIsByteIdentical)
{
    // ("PLNT" is left out: its script keeps carriage returns, which any
    // "PCOB" reading turns into blanks.)
    for (const char* name : {"v1.msh", "v3.msh", "qxt3.msh"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(loadBytes(file(name)));
        // The first save is the reference and not the sample itself, because saving writes version
        // 3 whatever was read: the bytes of "v1.msh" could not come back.
        const std::string first = savedBytes();
        ASSERT_TRUE(loadBytes(first));
        EXPECT_EQ(savedBytes(), first);
    }
}

TEST_F(PlantFiles, AFreshEngineWritesAnEmptyVersionThreeFile)
{
    engine().clear();
    // The tag and twelve words, 52 bytes in all. The last three are the thumbnail block: its
    // version 1, then width and height 0. It is written even when there is no thumbnail.
    std::string want = "PCOB";
    for (uint32_t v : {3u, 0u, 1u /* Adler-32 of nothing */, 0u /* name */, 1u, 1u, 0u,
                       0xFFFFFFFFu /* no parameter */, 0u /* parts */, 1u, 0u, 0u /* 0 x 0 */})
        appendU32(want, v);
    EXPECT_EQ(savedBytes(), want);
    EXPECT_TRUE(loadBytes(want));
}

TEST_F(PlantFiles, RefusedFilesLeaveTheEngineCleared)
{
    std::string badVersion = file("v3.msh");
    // The version follows the four-byte tag with its low byte first, so changing byte 4 alone
    // turns 3 into 4.
    badVersion[4] = 4;
    std::string badTag = file("v3.msh");
    badTag[0] = 'X';
    struct Case
    {
        const char* what;
        std::string bytes;
        int key;
        const char* message;
        int line; // 0: a check of the parameter records
    } cases[] = {
        {"version 4", badVersion, kPlantDefaultKey, "Bad plant file version", 701},
        {"an unknown tag", badTag, kPlantDefaultKey, "Bad plant file format", 764},
        {"the built-in key read with key 0", file("v3.msh"), 0, "Bad CRC", 704},
        {"another key", versionTwoFile("model = 1\n", 12345), kPlantDefaultKey, "Bad CRC", 704},
        {"parameter groups 70 deep", deeplyNested(70), kPlantDefaultKey,
         "Parameter groups nest too deep", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A good plant is loaded before each bad one. Otherwise the engine would be empty anyway,
        // and expectCleared() would prove nothing.
        ASSERT_TRUE(loadBytes(file("v3.msh")));
        EXPECT_FALSE(loadBytes(c.bytes, c.key));
        expectCleared();
        EXPECT_EQ(engine().getError()->engineMessage, c.message);
        EXPECT_EQ(engine().getError()->engineFile,
                  c.line ? "PlantEngine/PlantEngineImpl" : "PlantEngine/PlantParamImpl");
        if (c.line)
            EXPECT_EQ(engine().getError()->engineLine, c.line);
    }

    // A text protected without the key pass is accepted with the built-in
    // key: the first comparison already matches.
    ASSERT_TRUE(loadBytes(versionTwoFile("model = 1\n", 0), kPlantDefaultKey));
    // The text comes out right only if the reader compares the checksum before it undoes the key
    // pass, and stops there when it agrees.
    EXPECT_EQ(engine().getScript(), "model = 1\n");
    EXPECT_EQ(engine().getName(), "name");
}

/// The legacy block of "QXT2" and "PROT" files, version 3, with one record
/// whose class name has `classNameLength` bytes.
std::string legacyBlock(uint16_t classNameLength)
{
    // The block has no overall length, so a reader has to walk through it field by field. One
    // field of the wrong size here would shift all that follows and make even the valid files
    // fail.
    std::string s;
    auto u16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    auto shortString = [&](const std::string& t)
    {
        // One length byte and then the text, which is enough for the short names used below.
        s += char(uint8_t(t.size()));
        s += t;
    };
    // A length byte of 255 announces a 16-bit length behind it. For 300 the bytes are FF, 2C, 01
    // and then the text, so this takes the reader through its longer branch.
    auto wideShortString = [&]()
    {
        s += char(uint8_t(255));
        u16(300);
        s.append(300, 'w');
    };
    appendU32(s, 3); // version
    appendU32(s, 1); // one class mark and record
    u16(0xFFFF);     // named class mark
    u16(0);
    u16(classNameLength);
    s.append(classNameLength, 'C');
    appendU32(s, 1); // record kind 1
    appendU32(s, 0);
    shortString("a");
    wideShortString();
    shortString("b");
    shortString("c");
    appendU32(s, 0);
    appendU32(s, 0);
    appendU32(s, 1); // one sub-record
    // A mark other than 0xFFFF carries no name, so the sub-record starts directly behind it.
    u16(5);          // a plain class mark
    for (int i = 0; i < 5; ++i)
        shortString("s");
    for (int i = 0; i < 7; ++i)
        appendU32(s, 0);
    u16(0); // array block of 2 x 3 bytes
    appendU32(s, 2);
    u16(0);
    appendU32(s, 0);
    appendU32(s, 0);
    appendU32(s, 3);
    // The payload is the product of the two dimensions above, 2 times 3.
    s.append(6, 'x');
    shortString("d");
    appendU32(s, 0);
    appendU32(s, 0);
    appendU32(s, 1); // one set of four short strings
    for (int i = 0; i < 4; ++i)
        shortString("q");
    appendU32(s, 0); // word pair
    appendU32(s, 0);
    appendU32(s, 1); // a table block of one entry with one item
    shortString("t");
    appendU32(s, 1);
    // An item has two halves of the same layout, each a short string and four words.
    for (int half = 0; half < 2; ++half)
    {
        shortString("i");
        for (int i = 0; i < 4; ++i)
            appendU32(s, 0);
    }
    for (int t = 0; t < 4; ++t)
        appendU32(s, 0); // four empty table blocks
    return s;
}

TEST_F(PlantFiles, LegacyBlocksAreSkipped)
{
    // Without its tag the sample begins at the version number, which is where the content behind a
    // legacy block begins.
    const std::string content = file("v3.msh").substr(4);
    std::string word;
    appendU32(word, 0);
    // The two sides of the limit: a class name of 63 bytes is skipped, one of 64 is refused.
    for (uint16_t nameLength : {uint16_t(63), uint16_t(64)})
    {
        SCOPED_TRACE(nameLength);
        // "QXT2" has two more words in front of the block than "PROT"; behind it both have one
        // word and then the ordinary content.
        const std::string qxt2 = "QXT2" + word + word + legacyBlock(nameLength) + word + content;
        const std::string prot = "PROT" + legacyBlock(nameLength) + word + content;
        for (const std::string* bytes : {&qxt2, &prot})
        {
            const bool read = loadBytes(*bytes);
            EXPECT_EQ(read, nameLength < 64);
            // The last good file left the name "fern", so an empty name after a refusal shows that
            // the engine was cleared.
            EXPECT_EQ(engine().getName(), read ? "fern" : "");
        }
    }
}

TEST_F(PlantFiles, EveryCutFileIsRefused)
{
    std::string word;
    appendU32(word, 0);
    ASSERT_TRUE(loadBytes(file("v3.msh")));
    const std::string ours = savedBytes();
    // Version 3 is represented by a file the engine saved itself, and the last entry joins a
    // legacy block to version-1 content, so cuts also fall inside the block.
    const std::string files[] = {
        file("v0.msh"),   file("v1.msh"),
        file("v2.msh"),   ours,
        file("qxt3.msh"), file("plnt.msh"),
        file("vlo1.msh"), "PROT" + legacyBlock(10) + word + file("v1.msh").substr(4)};
    for (const std::string& whole : files)
    {
        SCOPED_TRACE(whole.substr(0, 4));
        // The whole file must load first; this shows that the refusals below come from the cut and
        // from nothing else.
        ASSERT_TRUE(loadBytes(whole));
        // Tries each shorter length, from no bytes at all to one byte missing. A prefix that
        // loaded would mean that some trailing field is not required.
        for (size_t n = 0; n < whole.size(); ++n)
        {
            ASSERT_FALSE(loadBytes(whole.substr(0, n))) << n << " bytes";
            EXPECT_TRUE(engine().getScript().empty());
            EXPECT_EQ(engine().state(), PlantEngine::State_None);
        }
    }
}

TEST_F(PlantFiles, InsertedPartsStandInFrontWithKeysOfTheirOwn)
{
    engine().clear();
    engine().setScript("base\n", 5);
    const std::string inserted = file("v0.msh");
    for (int i = 0; i < 2; ++i)
    {
        // A new stream for each round, because the first insertion has read the other one to its
        // end.
        impstream in(inserted.data(), long(inserted.size()));
        ASSERT_TRUE(engine().insertPart(in));
    }
    ASSERT_EQ(engine().parts().size(), 2u);
    // The container goes by its own order, which says nothing about which part came first; that is
    // worked out from the script further down.
    const std::string first = engine().parts().begin()->first;
    const std::string second = std::next(engine().parts().begin())->first;
    // The same file was inserted twice, so the keys cannot derive from its content alone.
    EXPECT_NE(first, second);
    const std::string block = "##### insert begin #####\nimport PE \nmodel = 1 \n"
                              "\nPE.insertPart(model, '";
    const std::string script = engine().getScript();
    // The quotes belong to the search, so that a key is found as a whole argument and not as a
    // piece of other text.
    const size_t firstAt = script.find("'" + first + "'"),
                 secondAt = script.find("'" + second + "'");
    ASSERT_NE(firstAt, std::string::npos);
    ASSERT_NE(secondAt, std::string::npos);
    // The part inserted second stands in front: find which key came last.
    const std::string newest = firstAt < secondAt ? first : second;
    const std::string oldest = newest == first ? second : first;
    // An insertion goes in front of everything present, so the order is newest, oldest, then the
    // original "base" line. Each block binds its copy of the script to its part through the key.
    EXPECT_EQ(script, block + newest + "')\n##### insert end #####\n\n" + block + oldest +
                          "')\n##### insert end #####\n\nbase\n");
    EXPECT_EQ(engine().parts().at(first).params->findByName("height")->name, "height");

    // A damaged file changes neither script nor parts.
    impstream cut(inserted.data(), long(inserted.size() - 3));
    // Three bytes short, the file fails near its end, after script and parameters have been read.
    // The engine must therefore change nothing until the whole part has been read.
    EXPECT_FALSE(engine().insertPart(cut));
    EXPECT_EQ(engine().getScript(), script);
    EXPECT_EQ(engine().parts().size(), 2u);
}
} // namespace
