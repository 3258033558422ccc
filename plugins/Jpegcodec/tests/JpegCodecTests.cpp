// The codec as the image library sees it: found by class and by content,
// its class-wide options and their stream, and writes that fail cleanly.
#include "JpegTestSupport.h"

#include "base/FileSystem.h"

using namespace jpgtest;

namespace
{
struct QualityGuard
{
    ~QualityGuard()
    {
        // Back to the defaults for the other tests.
        CodecPtr codec = Codec();
        const unsigned char bytes[4] = {0, 0, 75, 1};
        impstream in(bytes, 4);
        codec->read(in);
    }
};

unsigned StoredQuality()
{
    ompstream out;
    Codec()->write(out);
    return out.length() == 4 ? uint8_t(out.buffer()[2]) : 999;
}
} // namespace

TEST(JpegCodec, IsFoundByNameAndContent)
{
    CodecPtr codec = Codec();
    ASSERT_TRUE(codec);
    EXPECT_STREQ(codec->getMetaClass()->getName(), "JPGReaderWriter");
    EXPECT_EQ(codec->can_do(), 7u);
    ImageFileFilter filter;
    codec->file_name_filter(filter);
    EXPECT_EQ(filter, GString("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"));
    CodecPtr upper(AbstractImageReaderWriter::GetWriter(GFile("/x/SHOT.JPEG")),
                   [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
    ASSERT_TRUE(upper);
    EXPECT_STREQ(upper->getMetaClass()->getName(), "JPGReaderWriter");

    const std::string jpeg = Encode(PhotoLike(40, 30));
    ASSERT_FALSE(jpeg.empty());
    impstream in(jpeg.data(), long(jpeg.size()));
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(in, &found));
    CodecPtr reader(found, [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
    ASSERT_TRUE(info);
    ASSERT_TRUE(reader);
    EXPECT_STREQ(reader->getMetaClass()->getName(), "JPGReaderWriter");
    EXPECT_EQ(info->width, 40);
    EXPECT_EQ(info->height, 30);
    EXPECT_EQ(info->format, AbstractImage::RGB);

    // Any stream that starts with SOI passes is; its headers decide the rest.
    const std::string fake = std::string("\xFF\xD8", 2) + "not a JPEG at all";
    impstream f(fake.data(), long(fake.size()));
    EXPECT_TRUE(codec->is(f));
    impstream g(fake.data(), long(fake.size()));
    EXPECT_EQ(codec->read_info(g), nullptr);
    impstream h(jpeg.data() + 1, long(jpeg.size() - 1));
    EXPECT_FALSE(codec->is(h));
}

TEST(JpegCodec, OptionsAreClassWideAndStreamed)
{
    QualityGuard guard;
    using Setter = void (*)(unsigned);
    using Getter = unsigned (*)();
    Setter setQuality = reinterpret_cast<Setter>(PluginSymbol("_ZN15JPGReaderWriter7qualityEj"));
    Getter getQuality = reinterpret_cast<Getter>(PluginSymbol("_ZN15JPGReaderWriter7qualityEv"));
    ASSERT_NE(setQuality, nullptr);
    ASSERT_NE(getQuality, nullptr);
    EXPECT_EQ(getQuality(), 75u);
    setQuality(250);
    EXPECT_EQ(getQuality(), 100u);
    setQuality(0);
    EXPECT_EQ(getQuality(), 0u);
    setQuality(30);
    // Objects built by the framework leave the options alone.
    EXPECT_EQ(StoredQuality(), 30u);
    EXPECT_EQ(getQuality(), 30u);

    // The stream: two version bytes, the quality, the flag; reading sets the
    // options as stored, without the setter's clamp.
    ompstream out;
    Codec()->write(out);
    EXPECT_EQ(std::string(out.buffer(), size_t(out.length())), std::string("\0\0\x1E\x01", 4));
    const unsigned char stored[4] = {7, 9, 200, 5};
    impstream in(stored, 4);
    Codec()->read(in);
    EXPECT_EQ(getQuality(), 200u);
    ompstream again;
    Codec()->write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), std::string("\0\0\xC8\x01", 4));
    const unsigned char standard[4] = {0, 0, 75, 0};
    impstream s(standard, 4);
    Codec()->read(s);
    ompstream third;
    Codec()->write(third);
    EXPECT_EQ(third.buffer()[3], 0);
}

TEST(JpegCodec, FailedWritesAnswerFalseAndKeepTheOldFile)
{
    // Nothing to write.
    PixelMap empty(0, 0, AbstractImage::RGB, nullptr);
    EXPECT_TRUE(Encode(empty).empty());

    // A stream that cannot take the whole file.
    const PixelMap photo = PhotoLike(64, 64);
    std::vector<char> small(100);
    {
        opstream out(new GMemoryIO(small.data(), long(small.size()), IO_Write));
        EXPECT_FALSE(Codec()->write_image(out, photo));
    }

    mrvtest::ScratchFolder folder("mrv-jpeg-");
    const std::string path = folder.file("kept.jpg");
    ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(path.c_str(), photo, false));
    const std::vector<unsigned char> before = mrvtest::ReadBytes(path);
    EXPECT_FALSE(AbstractImageReaderWriter::WriteFile(path.c_str(), empty, false));
    EXPECT_EQ(mrvtest::ReadBytes(path), before);
    PixelMap back(path.c_str(), AbstractImage::RGB);
    EXPECT_EQ(back.get_width(), 64);
}
