// The movie player without a Flash control: the splash shows its picture
// without caption, pixel for pixel, and closes on its timer or on a key or
// mouse press; a help movie shows the player's message and no window; a
// library item's index line gives its still picture, read at its own size,
// while a movie line only shows the message. The splash is kept as
// build/screenshots/splash.png.
#include "app/shell/GFlashPlayer.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/shell/CMrv20App.h"
#include "image/PixelMap.h"
#include "platform/messages.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
/// A 24-bit bottom-up BMP file read here: 0xRRGGBB per pixel, top row
/// first.
struct FlashTestPicture
{
    // The sizes are set before the pixel data is checked, so they mean something only when
    // ReadFlashTestBmp has returned true.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

bool ReadFlashTestBmp(const std::string& path, FlashTestPicture* picture)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    // 54 bytes are the 14 of the file header and the 40 of the info header, so the fixed offsets
    // read below lie inside the file. Byte 28 holds the bits per pixel.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24)
        return false;
    // Puts the little-endian bytes together one by one, so `at` needs no alignment.
    auto u32 = [&](size_t at)
    { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    const uint32_t offset = u32(10);
    picture->width = int(u32(18));
    picture->height = int(u32(22));
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels, and (15
    // + 3) & ~3 makes a row of 16.
    const size_t row = (size_t(picture->width) * 3 + 3) & ~size_t(3);
    if (b.size() < offset + row * size_t(picture->height))
        return false;
    picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
        {
            // The file's last row is the picture's top one: with a height of 10, y = 0 reads row
            // 9.
            const unsigned char* p =
                &b[offset + size_t(picture->height - 1 - y) * row + size_t(x) * 3];
            // The bytes lie blue, green, red; they are turned into the same 0xRRGGBB form that
            // DifferingFromPicture builds from the screen.
            picture->pixels[size_t(y) * size_t(picture->width) + size_t(x)] =
                uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    return true;
}

/// Pixels of the window's client area that differ from the picture laid
/// at its top left corner; -1 when the window cannot be taken.
long DifferingFromPicture(HWND window, const FlashTestPicture& picture)
{
    // Paints what is still waiting first, or the capture could show the window before its picture
    // is drawn.
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(window);
    DIBSECTION ds{};
    // The loop below steps through bmBits 4 bytes at a time, so another pixel depth is refused.
    // The callers expect 0, so -1 fails their tests as well.
    if (!shot || !GetObject(shot, sizeof ds, &ds) || ds.dsBm.bmBitsPixel != 32)
        return -1;
    RECT window_rect{}, client{};
    GetWindowRect(window, &window_rect);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The capture starts at the window's corner, frame included, while the picture starts at the
    // client's. A client origin 3 pixels in and 22 down makes picture pixel (0, 0) capture pixel
    // (3, 22).
    const int dx = origin.x - window_rect.left, dy = origin.y - window_rect.top;
    long differing = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const int sx = x + dx, sy = y + dy;
            // A picture pixel beyond the capture counts as differing, so a window that is too
            // small fails the test and nothing is read outside the bitmap.
            if (sx >= ds.dsBm.bmWidth || sy >= ds.dsBm.bmHeight)
            {
                ++differing;
                continue;
            }
            const auto* p = static_cast<const unsigned char*>(ds.dsBm.bmBits) +
                            size_t(sy) * ds.dsBm.bmWidthBytes + size_t(sx) * 4;
            const uint32_t shown = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            differing += shown != picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
        }
    // Only after the loop, since bmBits belongs to the bitmap and goes with it.
    DeleteObject(shot);
    GetClientRect(window, &client);
    // The loop compares just the picture's area; a client larger than the picture would go
    // unnoticed without these two checks.
    EXPECT_EQ(client.right, picture.width) << "the client is the picture's size";
    EXPECT_EQ(client.bottom, picture.height);
    return differing;
}

std::string FlashPlayerMessage(unsigned id)
{
    // Zeroed, so a string that cannot be loaded comes back as an empty text.
    char text[256] = {};
    LoadStringA(g_hAppModule, id, text, sizeof text);
    return text;
}
} // namespace

TEST(FlashPlayer, TheSplashShowsItsPictureAndClosesOnItsTimerOrAPress)
{
    FlashTestPicture splash;
    ASSERT_TRUE(ReadFlashTestBmp(std::string(MRV_APP_RESOURCES) + "/Splash.bmp", &splash));
    // Stands before the player so that it is there for any box the player raises.
    mrvtest::MessageBoxAnswer boxes;
    GFlashPlayer player;
    player.ShowSplash(false);
    ASSERT_NE(player.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(player.isSplash());
    EXPECT_TRUE(player.usesPicture());
    EXPECT_TRUE(boxes.boxes().empty()) << "the splash checks without messages";
    // Kept apart from the player, whose own handle is null once the window closes; IsWindow below
    // still needs the old value.
    const HWND window = player.GetSafeHwnd();
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(DifferingFromPicture(window, splash), 0);
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(window, "splash.png"));

    // Another timer leaves it; the close timer ends it.
    player.StartKillTimer(3000);
    // SendMessageA returns after the message is handled, so the result can be checked at once and
    // the test need not wait out the 3000 milliseconds.
    SendMessageA(window, WM_TIMER, GFlashPlayer::kKillTimer + 1, 0);
    EXPECT_TRUE(IsWindow(window));
    SendMessageA(window, WM_TIMER, GFlashPlayer::kKillTimer, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(player.GetSafeHwnd(), nullptr);

    // The presses that close a splash whose timer runs.
    const struct
    {
        UINT message;
        bool closes;
    } presses[] = {{WM_KEYDOWN, true},       {WM_SYSKEYDOWN, true},    {WM_LBUTTONDOWN, true},
                   {WM_RBUTTONDOWN, true},   {WM_MBUTTONDOWN, true},   {WM_NCLBUTTONDOWN, true},
                   {WM_NCRBUTTONDOWN, true}, {WM_NCMBUTTONDOWN, true}, {WM_KEYUP, false},
                   {WM_MOUSEMOVE, false},    {WM_CHAR, false},         {WM_LBUTTONUP, false}};
    // ClosesSplash judges by the message number alone, so no window is needed here, and the splash
    // above is already gone.
    for (const auto& press : presses)
        EXPECT_EQ(GFlashPlayer::ClosesSplash(press.message), press.closes) << press.message;
}

// Each help command but 15006 asks the player, which shows its message.
TEST(FlashPlayer, AHelpMovieShowsThePlayersMessageAndNoWindow)
{
    mrvtest::MessageBoxAnswer boxes;
    GFlashPlayer player;
    player.ShowHelp(GString("Shortcuts"), GString("mvshortcuts.swf"));
    EXPECT_EQ(player.GetSafeHwnd(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, FlashPlayerMessage(IDS_FLASH_OLD_PLAYER));
    // The wording is pinned too: the comparison before it would also hold if both texts were
    // empty.
    EXPECT_EQ(boxes.boxes()[0].text,
              "You need Flash Player version 6 or higher to see Flash Movies");

    CMrv20App app;
    const struct
    {
        UINT id;
        // A running total that starts from the one box of ShowHelp above: 15005 makes it 2, 15006
        // adds none, and each later command adds one.
        size_t boxes;
    } commands[] = {{15005, 2}, {15006, 2}, {15007, 3}, {15008, 4}, {15009, 5}};
    for (const auto& command : commands)
    {
        app.OnCmdMsg(command.id, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(boxes.boxes().size(), command.boxes) << command.id;
    }
}

TEST(FlashPlayer, ALibraryItemShowsTheStillPictureItsIndexLineNames)
{
    mrvtest::ScratchFolder folder("mrv-flash-");
    const std::string picture = folder.file("Tree.bmp");
    std::filesystem::copy_file(std::string(MRV_APP_RESOURCES) + "/Splash.bmp", picture);
    // Three bytes are enough: the file has to exist, so that Birch differs from Gone, whose file
    // is missing.
    std::ofstream(folder.file("birch.swf")) << "FWS";
    {
        // The inner scope closes the stream, so the lines are on disk before FindLibraryEntry
        // reads them.
        std::ofstream index(folder.file("flashmap.idx"));
        // Oak stands under two libraries, and the first line spells its file "tree.bmp": a search
        // by item alone would return that instead of "Tree.bmp". The library's name is in another
        // case than the one asked for, and Short has no file field.
        index << "{other.lib}{Oak}{tree.bmp}\n"
              << "{Plants.LIB}{Oak}{Tree.bmp}\n"
              << "{plants.lib}{Birch}{birch.swf}{12}\n"
              << "{plants.lib}{Short}\n"
              << "{plants.lib}{Gone}{missing.bmp}\n";
    }
    const std::string index = folder.file("flashmap.idx");
    const struct
    {
        const char* item;
        bool found;
        const char* file;
        // The line's fourth field, as the 12 of Birch, or -1 for a line without one.
        int frame;
    } lines[] = {{"OAK", true, "Tree.bmp", -1},
                 {"birch", true, "birch.swf", 12},
                 {"Short", false, "", -1},
                 {"Pine", false, "", -1}};
    for (const auto& line : lines)
    {
        SCOPED_TRACE(line.item);
        GFlashPlayer::LibraryEntry entry;
        ASSERT_EQ(GFlashPlayer::FindLibraryEntry(index.c_str(), GString("plants.lib"),
                                                 GString(line.item), &entry),
                  line.found);
        // For a line that is not found the entry's contents are not compared, so the empty file
        // and -1 in those rows only fill the table.
        if (!line.found)
            continue;
        EXPECT_EQ(std::string(entry.file.c_str()), line.file);
        EXPECT_EQ(entry.frame, line.frame);
    }

    mrvtest::MessageBoxAnswer boxes;
    GFlashPlayer player;
    // No Plants.lib is written: the path serves to lead to the folder with the index and to give
    // the library's name.
    GString library(folder.file("Plants.lib").c_str()), oak("Oak");
    player.ShowLibriary(library, oak);
    ASSERT_NE(player.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    char title[64] = {};
    player.GetWindowText(title, sizeof title);
    EXPECT_EQ(std::string(title), "Library Flash Viewer");
    // The picture is read at its own size and shown whole.
    ASSERT_NE(player.picture(), nullptr);
    FlashTestPicture shown;
    ASSERT_TRUE(ReadFlashTestBmp(picture, &shown));
    EXPECT_EQ(int(const_cast<PixelMap*>(player.picture())->get_width()), shown.width);
    EXPECT_EQ(int(const_cast<PixelMap*>(player.picture())->get_height()), shown.height);
    // Compared with the copy in the scratch folder, the file that the index line names.
    EXPECT_EQ(DifferingFromPicture(player.GetSafeHwnd(), shown), 0);
    // Closes the picture's window first, so that the null handle checked next tells about the
    // movie line.
    player.DestroyWindow();

    // A movie line needs the player: its message, no window; a missing
    // file shows nothing at all.
    GString birch("Birch"), gone("Gone");
    player.ShowLibriary(library, birch);
    EXPECT_EQ(player.GetSafeHwnd(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, FlashPlayerMessage(IDS_FLASH_OLD_PLAYER));
    // The count stays at 1, the box of Birch: a missing file raises no message of its own.
    player.ShowLibriary(library, gone);
    EXPECT_EQ(player.GetSafeHwnd(), nullptr);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}
