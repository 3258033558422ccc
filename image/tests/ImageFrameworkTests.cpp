/*
 * Runs the image framework through small codecs defined here, which cover the cases a real format
 * would rarely show: no description, whole images only, a cancelled dialog, a write that breaks
 * off. The framework is asked for a codec by content or by file name, and the codec then moves
 * pixels through the read and write helpers, which convert formats and cut out parts. Further
 * tests cover saving over existing files, load errors, the library module and the pixel budget.
 * That budget is shared by the whole process, so its test sets it back at the end.
 */
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"

#include "image/BMPReaderWriter.h"
#include "image/TGAReaderWriter.h"

#include "base/ModuleRegistry.h"
#include "base/pstream.h"
#include "image/GrphModule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "image/tests/ImageTestSupport.h"

#include <filesystem>
#include <iterator>

// Codecs of this test program. Their files: a 4-byte signature, width,
// height and format bytes, then the pixels row by row in that format (an
// index file has a 2-colour palette: black and white).
namespace
{
// Consumes four bytes and does not go back, so the stream must stand at the start of the file. The
// length is tested first, which keeps memcmp from comparing bytes that were not read.
bool ReadSignature(ipstream& s, const char* sig)
{
    char b[4];
    return s.readBytes(b, 4) == 4 && std::memcmp(b, sig, 4) == 0;
}

GPalette BlackWhite()
{
    const RGB_Color c[2] = {RGB_Color(0, 0, 0), RGB_Color(255, 255, 255)};
    return GPalette(c, 2, 0);
}

// Counts the option dialogs that TestCodecCancel shows. Its address also serves as a place inside
// the test program's own module in the LibraryModule test.
int g_dialogs = 0;
} // namespace

class TestCodecA : public AbstractImageReaderWriter
{
public:
    // The bits used here are 1 for reading, 2 for writing and 4 for reading parts.
    unsigned int can_do() const override { return 7; }
    void file_name_filter(ImageFileFilter& f) const override
    {
        // Descriptions and pattern lists alternate, separated by bars, and patterns within a list
        // by semicolons. A file named x.tb3 is thus matched by the second pair.
        f = "Test A (*.ta)|*.ta|Second (*.tb2)|*.tb2;*.tb3|";
    }
    bool is(ipstream& s) override { return ReadSignature(s, "TSTA"); }
    FileImageInfo* read_info(ipstream& s) override
    {
        if (!ReadSignature(s, "TSTA"))
            return nullptr;
        // Separate declarators are evaluated from left to right, so the bytes are taken in file
        // order. They could not be moved into the constructor call, whose arguments have no fixed
        // order.
        const int w = s.readByte(), h = s.readByte(), f = s.readByte();
        const GPalette bw = BlackWhite();
        return new FileImageInfo(w, h, f, f == 1 ? &bw : nullptr);
    }
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override
    {
        // read_part starts at the signature again and does not rely on an earlier read_info or is
        // having passed the header.
        if (!ReadSignature(s, "TSTA"))
            return false;
        const int w = s.readByte(), h = s.readByte(), f = s.readByte();
        const GPalette bw = BlackWhite();
        // The helper knows the file's format and size as well as the wanted part, so the loop
        // below can hand over full lines and leave cutting and conversion to it.
        ImageReadHelper helper(&image, f, w, h, f == 1 ? &bw : nullptr, origin, size);
        std::vector<unsigned char> line(size_t(w) * AbstractImage::BytesPerPixel(f));
        for (int y = 0; y < h; ++y)
        {
            // All rows are read, also those outside the part, because the pixels follow one
            // another without an index.
            s.readBytes(line.data(), line.size());
            helper.set_line(0, y, w, line.data());
        }
        return !s.fail();
    }
    bool write_image(opstream& s, const AbstractImage& image) override
    {
        const int w = image.get_width(), h = image.get_height();
        // Asks for RGB lines whatever format the image has; this must agree with the format byte 2
        // written next. Size bytes hold at most 255.
        ImageWriteHelper helper(&image, AbstractImage::RGB, w, h, nullptr);
        s.writeBytes("TSTA", 4).writeByte(uint8_t(w)).writeByte(uint8_t(h)).writeByte(2);
        std::vector<unsigned char> line(size_t(w) * 3);
        for (int y = 0; y < h; ++y)
        {
            helper.get_line(0, y, w, line.data());
            s.writeBytes(line.data(), line.size());
        }
        return true;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestCodecA, AbstractImageReaderWriter, nullptr)

// Reads the same files as TestCodecA but cannot describe them.
class TestCodecNoInfo : public TestCodecA
{
public:
    // 7 without the write bit. The inherited filter still names *.ta, so this bit is what keeps
    // the class from being picked as the writer for such files.
    unsigned int can_do() const override { return 5; }
    // is() still accepts the file, so the framework meets a codec that recognises the data and yet
    // returns nothing.
    FileImageInfo* read_info(ipstream&) override { return nullptr; }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestCodecNoInfo, TestCodecA, nullptr)

// Reads whole images only.
class TestCodecWholeOnly : public AbstractImageReaderWriter
{
public:
    unsigned int can_do() const override { return 1; }
    bool is(ipstream& s) override { return ReadSignature(s, "TSTW"); }
    bool read_image(ipstream&, AbstractImage& image) override
    {
        // The stream is not used: the picture is a fixed 1 x 1 pixel. Lines are in blue, green,
        // red order, so the bytes 1, 2, 3 become RGB_Color(3, 2, 1).
        ImageReadHelper helper(&image, AbstractImage::RGB, 1, 1, nullptr);
        unsigned char px[3] = {1, 2, 3};
        helper.set_line(0, 0, 1, px);
        return true;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestCodecWholeOnly, AbstractImageReaderWriter, nullptr)

// A writer whose option dialog is always cancelled.
class TestCodecCancel : public AbstractImageReaderWriter
{
public:
    unsigned int can_do() const override { return 2; }
    void file_name_filter(ImageFileFilter& f) const override { f = "Cancel|*.tc|"; }
    bool show_option_dialog() override
    {
        ++g_dialogs;
        return false;
    }
    bool present_option_dialog() override { return true; }
    // Would leave seven bytes in the stream if it were called, which is how the test sees whether
    // a cancelled dialog stopped the write.
    bool write_image(opstream& s, const AbstractImage&) override
    {
        s.writeBytes("written", 7);
        return true;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestCodecCancel, AbstractImageReaderWriter, nullptr)

// A writer that fails half-way.
class TestCodecFail : public AbstractImageReaderWriter
{
public:
    unsigned int can_do() const override { return 2; }
    void file_name_filter(ImageFileFilter& f) const override { f = "Fail|*.tf|"; }
    bool write_image(opstream& s, const AbstractImage&) override
    {
        // Output is already in the stream when failure is reported, so a save that wrote straight
        // into the target file would have damaged it.
        s.writeBytes("partial", 7);
        return false;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestCodecFail, AbstractImageReaderWriter, nullptr)

namespace
{
// Matches what TestCodecA reads: one byte each for width, height and format, then the pixels
// without padding. The caller must supply w * h times the bytes per pixel.
std::string TestFile(int w, int h, int format, const std::vector<unsigned char>& pixels)
{
    std::string s = "TSTA";
    s += char(w);
    s += char(h);
    s += char(format);
    s.append(pixels.begin(), pixels.end());
    return s;
}

using mrvtest::ReadText;

// Codecs are released through GStreamable::destroy instead of delete. unique_ptr does not call the
// deleter for null, so a failed lookup can be wrapped as well.
struct CodecDeleter
{
    void operator()(AbstractImageReaderWriter* c) const { GStreamable::destroy(c); }
};
typedef std::unique_ptr<AbstractImageReaderWriter, CodecDeleter> Codec;
} // namespace

TEST(ImageFramework, FindsCodecsByClassContentAndName)
{
    ImageReaderWriterList all;
    EXPECT_GE(AbstractImageReaderWriter::GetAllInfo(all, 0, 0), 6);
    ImageReaderWriterList writers;
    // Asks for codecs that have bit 2 but not bit 8, hence the mask 10 and the expected value 2
    // below.
    AbstractImageReaderWriter::GetAllInfo(writers, 2, 8);
    for (long i = 0; i < writers.getCount(); ++i)
        EXPECT_EQ(writers.at(i)->can_do() & 10u, 2u);

    // The extension matches in spite of its upper case.
    Codec a(AbstractImageReaderWriter::GetWriter(GFile("dir/IMAGE.TA")));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->getClassName(), "TestCodecA");
    Codec second(AbstractImageReaderWriter::GetWriter(GFile("x.tb3")));
    ASSERT_TRUE(second);
    EXPECT_STREQ(second->getClassName(), "TestCodecA");
    EXPECT_FALSE(Codec(AbstractImageReaderWriter::GetPartWriter(GFile("x.ta"))));
    EXPECT_FALSE(Codec(AbstractImageReaderWriter::GetWriter(GFile("x.unknown"))));
    Codec bmp(AbstractImageReaderWriter::GetWriter(GFile("IMG0001.BMP")));
    ASSERT_TRUE(bmp);
    EXPECT_STREQ(bmp->getClassName(), "BMPReaderWriter");

    const std::string file = TestFile(1, 1, 2, {1, 2, 3});
    impstream s(file.data(), long(file.size()));
    s.readByte(); // a reader starts where the stream stands
    s.seekg(0);
    Codec reader(AbstractImageReaderWriter::GetReader(s));
    ASSERT_TRUE(reader);
    // Looking for a reader has to leave the stream where it was, so that the reader can start from
    // the signature.
    EXPECT_EQ(s.tellg(), 0);

    // A whole-image reader is used by Read but never found as a reader.
    const std::string whole = "TSTW";
    impstream w(whole.data(), 4);
    EXPECT_FALSE(Codec(AbstractImageReaderWriter::GetReader(w)));
    PixelMap map(0, 0, 2, nullptr);
    EXPECT_TRUE(AbstractImageReaderWriter::Read(w, map));
    EXPECT_EQ(map.get_pixel(0, 0), RGB_Color(3, 2, 1));
    EXPECT_FALSE(PixelMap::IsReadableFile(w));

    const std::string junk = "nothing here";
    impstream j(junk.data(), long(junk.size()));
    EXPECT_FALSE(AbstractImageReaderWriter::Read(j, map));
    EXPECT_FALSE(Codec(AbstractImageReaderWriter::GetReader(j)));
}

TEST(ImageFramework, ReadInfoPassesOverCodecsWithoutInformation)
{
    const std::string file = TestFile(3, 2, 1, std::vector<unsigned char>(6, 1));
    impstream s(file.data(), long(file.size()));
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(s, &found));
    // The codec reported through found belongs to the caller, and Codec releases it even if an
    // assertion below ends the test.
    Codec codec(found);
    ASSERT_TRUE(info);
    ASSERT_TRUE(codec);
    // TestCodecNoInfo accepts this file too but returns no description, so the search has to go on
    // to the class that does.
    EXPECT_STREQ(codec->getClassName(), "TestCodecA");
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->palette.getCount(), 2);
    EXPECT_EQ(info->meta, nullptr);
    EXPECT_EQ(s.tellg(), 0);
    info->empty();
    EXPECT_EQ(info->width, 0);
    EXPECT_EQ(info->palette.getCount(), 0);
}

TEST(ImageFramework, FilterTexts)
{
    ImageFileFilter f("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|");
    EXPECT_EQ(f.get_display_string(), GString("JPEG (*.jpg;*.jpeg)"));
    EXPECT_EQ(f.get_patterns(), GString("*.jpg;*.jpeg"));
    EXPECT_EQ(f.get_default_extension(), GString("*.jpg"));
    TGVector<GString> v;
    f.get_extensions(v);
    ASSERT_EQ(v.getCount(), 2);
    EXPECT_EQ(v[1], GString("*.jpeg"));

    EXPECT_TRUE(AbstractImageReaderWriter::CompareExtensions(GFile("IMG0001.TIF"), "TIFF|*.tif|"));
    EXPECT_TRUE(AbstractImageReaderWriter::CompareExtensions(GFile("a/b.Tiff"), "T|*.tif;*.tiff|"));
    EXPECT_TRUE(
        AbstractImageReaderWriter::CompareExtensions(GFile("x.two"), "One|*.one|Two|*.two|"));
    // Descriptions are never matched as patterns.
    EXPECT_FALSE(
        AbstractImageReaderWriter::CompareExtensions(GFile("Two"), "One|*.one|Two|*.two|"));
    // Without a bar there is no pattern part, so the text counts as a description and matches
    // nothing.
    EXPECT_FALSE(AbstractImageReaderWriter::CompareExtensions(GFile("x.one"), "*.one"));
    EXPECT_FALSE(AbstractImageReaderWriter::CompareExtensions(GFile("x.one"), ""));
}

TEST(ImageFramework, ReadHelperPartsAndConversions)
{
    // A 20 x 30 RGB file whose pixel (x, y) is (x, y, 7).
    std::vector<unsigned char> px;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            px.insert(px.end(), {7, static_cast<unsigned char>(y), static_cast<unsigned char>(x)});
    const std::string file = TestFile(20, 30, 2, px);

    PixelMap part(0, 0, 3, nullptr);
    impstream s(file.data(), long(file.size()));
    // The part covers columns 10 to 14 and rows 20 to 24, so its pixel (4, 4) is (14, 24) of the
    // file. Alpha comes out as 0, since the file has none.
    ASSERT_TRUE(AbstractImageReaderWriter::ReadPart(s, part, GPoint(10, 20), GPoint(5, 5)));
    EXPECT_EQ(part.get_width(), 5);
    EXPECT_EQ(part.get_height(), 5);
    EXPECT_EQ(part.get_format(), 3); // the map keeps its format
    EXPECT_EQ(part.get_rgba(0, 0), RGBA_Color(10, 20, 7, 0));
    EXPECT_EQ(part.get_rgba(4, 4), RGBA_Color(14, 24, 7, 0));

    PixelMap whole(0, 0, 2, nullptr);
    s.seekg(0);
    // A size that is not positive asks for the whole picture, and the origin (3, 3) is then
    // ignored: the map comes out 20 wide, with the file's last pixel at (19, 29).
    ASSERT_TRUE(AbstractImageReaderWriter::ReadPart(s, whole, GPoint(3, 3), GPoint(-1, 0)));
    EXPECT_EQ(whole.get_width(), 20);
    EXPECT_EQ(whole.get_pixel(19, 29), RGB_Color(19, 29, 7));

    // An index file: into RGB through its palette, into an index map as it is,
    // into an index map of another palette through the decode table.
    const std::string index = TestFile(2, 1, 1, {0, 1});
    impstream i1(index.data(), long(index.size()));
    PixelMap rgb(0, 0, 2, nullptr);
    ASSERT_TRUE(AbstractImageReaderWriter::Read(i1, rgb));
    EXPECT_EQ(rgb.get_pixel(1, 0), RGB_Color(255, 255, 255));

    i1.seekg(0);
    PixelMap idx(0, 0, 1, nullptr);
    ASSERT_TRUE(AbstractImageReaderWriter::Read(i1, idx));
    ASSERT_TRUE(idx.get_palette());
    EXPECT_EQ(idx.get_palette()->getCount(), 2);
    EXPECT_EQ(idx.get_index(1, 0), 1);

    // An index map in memory takes over the file's palette too.
    i1.seekg(0);
    PixelMap mem(0, 0, AbstractImage::Index | AbstractImage::InMemory, nullptr);
    ASSERT_TRUE(AbstractImageReaderWriter::Read(i1, mem));
    ASSERT_TRUE(mem.get_palette());
    EXPECT_EQ(mem.get_pixel(1, 0), RGB_Color(255, 255, 255));

    GPalette other(3, 0);
    other.set_color(0, RGB_Color(250, 250, 250));
    other.set_color(1, RGB_Color(10, 0, 0));
    other.set_color(2, RGB_Color(0, 0, 0));
    const GPalette bw = BlackWhite();
    {
        // Lines in the file's palette are remapped to an image's own palette.
        ImageDecodingHelper d;
        ASSERT_TRUE(d.prepare_convert(1, &bw, 1, &other));
        // 9 is not an index of either palette, so an output byte that convert skipped would be
        // noticed.
        unsigned char in[2] = {0, 1}, out[2] = {9, 9};
        d.convert(2, in, out);
        EXPECT_EQ(out[0], 2); // black
        EXPECT_EQ(out[1], 0); // white is nearest to (250, 250, 250)
    }
}

TEST(ImageFramework, WriteHelperConvertsAndCancelledDialogsWriteNothing)
{
    PixelMap map(2, 1, 3, nullptr);
    map.set_pixel(0, 0, RGBA_Color(1, 2, 3, 4));
    map.set_pixel(1, 0, RGBA_Color(5, 6, 7, 8));
    ompstream out;
    ASSERT_TRUE(AbstractImageReaderWriter::Write(out, map, GFile("pic.ta"), true));
    // 4 signature bytes, 3 header bytes and 2 pixels of 3 bytes make 13. The alpha values 4 and 8
    // are dropped.
    EXPECT_EQ(std::string(out.buffer(), size_t(out.length())),
              std::string("TSTA\x02\x01\x02\x03\x02\x01\x07\x06\x05", 13));

    ompstream none;
    const int before = g_dialogs;
    EXPECT_FALSE(AbstractImageReaderWriter::Write(none, map, GFile("pic.tc"), true));
    EXPECT_EQ(g_dialogs, before + 1);
    EXPECT_EQ(none.length(), 0);
    EXPECT_FALSE(AbstractImageReaderWriter::Write(none, map, GFile("pic.none"), false));
}

TEST(ImageFramework, SavingNeverDestroysAnExistingFile)
{
    imgtest::TempDir folder("mrv_save_");
    const std::string& dir = folder.path();
    ASSERT_FALSE(dir.empty());
    PixelMap map(3, 2, 2, nullptr);
    map.full_fill(RGB_Color(9, 8, 7));

    // No codec, a cancelled option dialog, a codec that fails.
    for (const char* name : {"old.none", "old.tc", "old.tf"})
    {
        const std::string path = dir + "/" + name;
        // The unnamed stream is destroyed at the end of the statement, so the file is closed
        // before the save begins.
        std::ofstream(path, std::ios::binary) << "precious";
        EXPECT_FALSE(AbstractImageReaderWriter::WriteFile(path.c_str(), map, true)) << name;
        EXPECT_EQ(ReadText(path), "precious") << name;
    }
    // PixelMap::save has to keep the old file in the same way as WriteFile.
    EXPECT_FALSE(map.save((dir + "/old.tf").c_str()));
    EXPECT_EQ(ReadText(dir + "/old.tf"), "precious");
    const std::string bmp = dir + "/old.bmp";
    std::ofstream(bmp, std::ios::binary) << "precious";
    EXPECT_TRUE(map.save(bmp.c_str()));
    PixelMap back(bmp.c_str(), 2);
    EXPECT_EQ(back.get_pixel(2, 1), RGB_Color(9, 8, 7));
    // No temporary file is left behind.
    auto entries = std::filesystem::directory_iterator(dir);
    // The four are old.none, old.tc, old.tf and old.bmp; a leftover temporary file would make
    // five.
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 4);
}

TEST(ImageFramework, LoadErrors)
{
    EXPECT_THROW(PixelMap("/nonexistent/file.bmp", 2), FileIsAbsent_Exception);
    imgtest::TempDir folder("mrv_load_");
    ASSERT_FALSE(folder.path().empty());
    const std::string file = folder.file("junk.cel");
    std::ofstream(file, std::ios::binary) << "not an image";
    const char* path = file.c_str();
    try
    {
        PixelMap m(path, 2);
        // Reached only if the constructor did not throw; FAIL then ends the test.
        FAIL();
    }
    catch (const InvalidFileFormat_Exception& e)
    {
        // The message has to differ from that of a default-made exception, so it must say
        // something about this failure.
        EXPECT_STRNE(e.what(), InvalidFileFormat_Exception().what());
    }
}

TEST(ImageFramework, LibraryModule)
{
    ASSERT_TRUE(g_hGrphModule);
    EXPECT_EQ(PixelMap::gMetaClass_.getModule(), g_hGrphModule);
    // The address of a variable of this program leads to the program's module, which must not be
    // the library's.
    EXPECT_NE(g_hGrphModule, MrvModuleOfAddress(&g_dialogs));
    EXPECT_TRUE(GModuleRegistry::IsAttached(g_hGrphModule));
    EXPECT_EQ(GMetaClass::FindByName("BMPReaderWriter")->getModule(), g_hGrphModule);
}

// A picture over the pixel budget is refused, with its size and the budget
// in the reason, before its pixels are allocated; within the budget it is
// read.
TEST(PixelBudget, LargerPicturesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<AbstractImageReaderWriter> codec;
    };
    Case cases[2];
    cases[0] = {"BMP", std::make_unique<BMPReaderWriter>()};
    cases[1] = {"TGA", std::make_unique<TGAReaderWriter>()};
    const uint64_t before = AbstractImageReaderWriter::GetPixelBudget();
    EXPECT_GT(before, 0u);
    // 100 x 100 is exactly 10000 pixels and still fits, so the limit is inclusive; 200 x 60 is
    // 12000 and is refused.
    AbstractImageReaderWriter::SetPixelBudget(10000);
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [w, h, fits] : {std::tuple{100, 100, true}, std::tuple{200, 60, false}})
        {
            ompstream out;
            // Writing is not held to the budget, so the file that is too large can be made while
            // the low limit is in force.
            ASSERT_TRUE(c.codec->write_image(out, PixelMap(w, h, AbstractImage::RGB)));
            const std::string bytes(out.buffer(), size_t(out.length()));
            impstream in(bytes.data(), long(bytes.size()));
            PixelMap read(0, 0, AbstractImage::RGB);
            if (fits)
            {
                read.load(in);
                EXPECT_EQ(read.get_width(), w);
                continue;
            }
            try
            {
                read.load(in);
                // Without this line a picture wrongly accepted would pass unnoticed, as the checks
                // of the message sit in the catch block.
                ADD_FAILURE() << "a picture of 200 x 60 pixels was read";
            }
            catch (const PictureTooLarge_Exception& e)
            {
                EXPECT_NE(std::string(e.what()).find("200 x 60 pixels"), std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("10000"), std::string::npos) << e.what();
            }
            // The refusal must come before allocation, so the map is still without pixels.
            EXPECT_FALSE(read.has_pixels());
        }
    }
    // Zero goes back to the default.
    AbstractImageReaderWriter::SetPixelBudget(0);
    EXPECT_EQ(AbstractImageReaderWriter::GetPixelBudget(), before);

    // A setting below 0 is refused and names itself; the default stands.
    const struct
    {
        // The setting counts millions of pixels: 250 gives 250000000, and 2147483647 gives a
        // product that needs 64 bits. 0 is accepted and yields 0, the value that SetPixelBudget
        // takes as the default.
        long long megapixels;
        uint64_t pixels;
        bool refused;
    } settings[] = {
        {0, 0, false}, {250, 250000000u, false}, {2147483647, 2147483647000000u, false},
        {-1, 0, true}, {-2147483648LL, 0, true},
    };
    for (const auto& setting : settings)
    {
        SCOPED_TRACE(setting.megapixels);
        GString refusal;
        EXPECT_EQ(AbstractImageReaderWriter::BudgetOfSetting(setting.megapixels, &refusal),
                  setting.pixels);
        // A refused setting also yields 0, so the text is what tells it apart from a plain 0.
        EXPECT_EQ(refusal.length() > 0, setting.refused);
        if (setting.refused)
            EXPECT_NE(std::string(refusal.c_str())
                          .find("PictureBudgetMegapixels in [Images] is " +
                                std::to_string(setting.megapixels)),
                      std::string::npos)
                << refusal.c_str();
    }
}
