// The codec as the image library sees it: found by class and by content,
// its class-wide options and their stream, and writes that fail cleanly.
#include "plugins/Jpegcodec/tests/JpegTestSupport.h"

#include "base/FileSystem.h"
#include "platform/commctrl.h"
#include "platform/program/DialogUser.h"
#include "platform/windows.h"

#include <functional>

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

/// Runs the codec's option dialog with `user` acting in it.
bool RunOptionDialog(const std::function<void(HWND)>& user, const std::function<bool()>& run)
{
    const mrvtest::DialogRun done = mrvtest::ActInDialog(user, run);
    EXPECT_TRUE(done.opened) << "the dialog never opened";
    return done.result;
}

std::string Text(HWND dialog, int id)
{
    char text[32] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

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

TEST(JpegCodec, OptionDialogEditsQualityAndHuffmanTables)
{
    QualityGuard guard;
    const unsigned char start[4] = {0, 0, 30, 0}; // quality 30, standard tables
    impstream in(start, 4);
    Codec()->read(in);
    EXPECT_TRUE(Codec()->present_option_dialog());

    std::string shownText;
    int shownPos = -1, keyedPos = -1;
    std::string keyedText;
    bool standard = false;
    static const char tooHigh[] = "150", typed[] = "85";
    bool ok = RunOptionDialog(
        [&](HWND dialog)
        {
            HWND bar = GetDlgItem(dialog, 1000);
            shownText = Text(dialog, 1001);
            shownPos = int(SendMessage(bar, TBM_GETPOS, 0, 0));
            standard = IsDlgButtonChecked(dialog, 1004) == BST_CHECKED;
            // Two steps right on the bar show in the edit box.
            SendMessage(bar, WM_KEYDOWN, VK_RIGHT, 0);
            SendMessage(bar, WM_KEYDOWN, VK_RIGHT, 0);
            SendMessage(bar, WM_KEYUP, VK_RIGHT, 0);
            keyedPos = int(SendMessage(bar, TBM_GETPOS, 0, 0));
            keyedText = Text(dialog, 1001);
            // Out of range: OK is refused with the range message and the
            // dialog stays; then a number in range moves the bar and OK ends.
            SetDlgItemTextA(dialog, 1001, tooHigh);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
            PostMessage(GetDlgItem(dialog, 1001), WM_SETTEXT, 0, LPARAM(typed));
            PostMessage(GetDlgItem(dialog, 1005), BM_CLICK, 0, 0);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return Codec()->show_option_dialog(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownText, "30");
    EXPECT_EQ(shownPos, 30);
    EXPECT_TRUE(standard);
    EXPECT_EQ(keyedPos, 32);
    EXPECT_EQ(keyedText, "32");
    EXPECT_EQ(StoredQuality(), 85u);
    ompstream out;
    Codec()->write(out);
    EXPECT_EQ(out.buffer()[3], 1); // optimised tables chosen

    // Cancel changes nothing and abandons a write that asked for options.
    mrvtest::ScratchFolder folder("mrv-jpeg-");
    const std::string path = folder.file("asked.jpg");
    const PixelMap photo = PhotoLike(32, 32);
    ok = RunOptionDialog(
        [](HWND dialog)
        {
            SendMessage(GetDlgItem(dialog, 1000), WM_KEYDOWN, VK_HOME, 0);
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { return AbstractImageReaderWriter::WriteFile(path.c_str(), photo, true); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(GFile(path.c_str()).exists());
    EXPECT_EQ(StoredQuality(), 85u);
}
