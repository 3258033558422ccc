// Icons made transparent from a background colour, tinted disabled copies,
// the icon-name rule, and three-state holders over resources and files.
#include "gui/tests/data/ToolBarTest.h"
#include "gui/toolbars/GIconHolder.h"
#include "platform/fileapi.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
/// A 24-bit bitmap from COLORREFs given row by row, top row first.
HBITMAP MakeBitmap(int width, int height, const std::vector<COLORREF>& pixels)
{
    HBITMAP bitmap = ::CreateBitmap(width, height, 1, 24, nullptr);
    // Rows of a DIB are padded to a multiple of four bytes: width 2 needs 6 bytes and takes 8,
    // width 6 needs 18 and takes 20.
    int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(size_t(stride) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            COLORREF c = pixels[size_t(y * width + x)];
            BYTE* p = &bits[size_t(y * stride + x * 3)];
            // A 24-bit DIB stores blue first, the reverse of the order in RGB().
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height means that the top row comes first, matching the order of `pixels`.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    // The caller owns the bitmap and deletes it. SetDIBits needs it not to be selected into a
    // device context, which is why it was only passed along with one.
    return bitmap;
}

/// The icon drawn over `background`; pixels row by row, top row first.
std::vector<COLORREF> DrawOver(HICON icon, int width, int height, COLORREF background)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP target = ::CreateBitmap(width, height, 1, 32, nullptr);
    // The old object is kept so it can be selected again at the end: a bitmap can't be deleted
    // while it is selected.
    HGDIOBJ old = ::SelectObject(dc, target);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ::SetPixelV(dc, x, y, background);
    ::DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    // The icon was drawn with size 0 and without DI_DEFAULTSIZE, so it has its own size and is not
    // stretched; what lies outside the target is cut off. A caller may therefore ask for 1 by 1 to
    // read just the top left pixel.
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return out;
}

// Differs from the picture colours tested below, so a green pixel in a drawing means a transparent
// one.
const COLORREF kGreen = RGB(0, 200, 0);

TEST(GIconHolderTest, BackgroundWithinTheToleranceBecomesTransparent)
{
    // Each channel may be off by one in either direction: 0xBF, 0xC0, 0xC1 passes. A single
    // channel off by two, as in 0xC0, 0xC0, 0xC2, keeps the whole pixel opaque.
    struct Case
    {
        COLORREF pixel;
        bool transparent;
    } cases[] = {
        {RGB(0xC0, 0xC0, 0xC0), true},  {RGB(0xC1, 0xC1, 0xC1), true},
        {RGB(0xBF, 0xC0, 0xC1), true},  {RGB(0xC2, 0xC2, 0xC2), false},
        {RGB(0xC0, 0xC0, 0xC2), false}, {RGB(10, 20, 30), false},
    };
    std::vector<COLORREF> row;
    for (const Case& c : cases)
        row.push_back(c.pixel);
    // One row with one pixel for each case, so drawn[i] belongs to cases[i].
    const int n = int(row.size());
    HBITMAP bitmap = MakeBitmap(n, 1, row);
    // The last argument says whether the given bitmap may be changed. With false the icon must
    // still come out transparent, and the check after the loop reads the bitmap itself.
    HICON icon = GIconHolder::CreateIcon(bitmap, 0xC0C0C0, false);
    ASSERT_NE(icon, nullptr);
    std::vector<COLORREF> drawn = DrawOver(icon, n, 1, kGreen);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(drawn[size_t(i)], cases[i].transparent ? kGreen : cases[i].pixel) << "case " << i;
    // Without permission the bitmap keeps its pixels.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(0xC0, 0xC0, 0xC0));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DestroyIcon(icon);
    ::DeleteObject(bitmap);
}

TEST(GIconHolderTest, FirstPixelMaskTakesTheBottomLeftColourAndNoColourKeepsAll)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // Top row blue, red; bottom row red, blue: the bottom-left red is the key.
    HBITMAP bitmap = MakeBitmap(2, 2, {blue, red, red, blue});
    HICON icon = GIconHolder::CreateIcon(bitmap, kIconFirstPixel, true);
    ASSERT_NE(icon, nullptr);
    // Both red pixels vanish, not just the one in the corner. Had the top left pixel been the key,
    // blue would have vanished instead.
    EXPECT_EQ(DrawOver(icon, 2, 2, kGreen), (std::vector<COLORREF>{blue, kGreen, kGreen, blue}));
    ::DestroyIcon(icon);
    ::DeleteObject(bitmap);

    bitmap = MakeBitmap(2, 1, {RGB(0xC0, 0xC0, 0xC0), red});
    // The same grey that is transparent under the key 0xC0C0C0 stays visible here, even though
    // changing the bitmap is allowed.
    icon = GIconHolder::CreateIcon(bitmap, kIconNoColor, true);
    EXPECT_EQ(DrawOver(icon, 2, 1, kGreen), (std::vector<COLORREF>{RGB(0xC0, 0xC0, 0xC0), red}));
    ::DestroyIcon(icon);
    ::DeleteObject(bitmap);
    EXPECT_EQ(GIconHolder::CreateIcon(nullptr, 0xC0C0C0, true), nullptr);
}

TEST(GIconHolderTest, DisabledCopyIsGreyTintedAndKeepsTheMask)
{
    // The first pixel has the key colour and tests the mask; the second tests the tint.
    HBITMAP bitmap = MakeBitmap(2, 1, {RGB(0xC0, 0xC0, 0xC0), RGB(30, 60, 90)});
    HICON icon = GIconHolder::CreateIcon(bitmap, 0xC0C0C0, true);
    ::DeleteObject(bitmap);
    // The bitmap is already deleted at this point, so the drawings below also show that the icon
    // has its own pixels.
    ASSERT_NE(icon, nullptr);

    // Grey (30 + 60 + 90) / 3 = 60; each channel (tint + 60) / 2.
    HICON grey = GIconHolder::CreateIcon(2, icon);
    ASSERT_NE(grey, nullptr);
    // With the default tint the result is (192 + 60) / 2 = 126, which fits the light grey
    // 0xC0C0C0.
    EXPECT_EQ(DrawOver(grey, 2, 1, kGreen), (std::vector<COLORREF>{kGreen, RGB(126, 126, 126)}));
    ::DestroyIcon(grey);

    // A tint with three different channels shows that each is averaged on its own: (0 + 60) / 2 =
    // 30, (100 + 60) / 2 = 80, (200 + 60) / 2 = 130.
    grey = GIconHolder::CreateIcon(2, icon, RGB(0, 100, 200));
    EXPECT_EQ(DrawOver(grey, 2, 1, kGreen), (std::vector<COLORREF>{kGreen, RGB(30, 80, 130)}));
    ::DestroyIcon(grey);

    // The given icon is left alone.
    EXPECT_EQ(DrawOver(icon, 2, 1, kGreen), (std::vector<COLORREF>{kGreen, RGB(30, 60, 90)}));
    // No copy is made for state 1, without a tint colour or without an icon; each gives null.
    EXPECT_EQ(GIconHolder::CreateIcon(1, icon), nullptr);
    EXPECT_EQ(GIconHolder::CreateIcon(2, icon, kIconNoColor), nullptr);
    EXPECT_EQ(GIconHolder::CreateIcon(2, nullptr), nullptr);
    ::DestroyIcon(icon);
}

TEST(GIconHolderTest, IconNamesNeedFiveCharactersEndingInIco)
{
    struct Case
    {
        const char* name;
        unsigned type;
    } cases[] = {{"a.ico", 1}, {"B.ICO", 1}, {"tools.Ico", 1}, {".ico", 0},
                 {"x.ic", 0},  {"a.bmp", 0}, {"", 0},          {nullptr, 0}};
    // Case does not matter, but ".ico" fails for having only four characters. A null name is a
    // valid question with the answer 0; it is replaced in the message because a null char pointer
    // must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(GIconHolder::getIconType(c.name), c.type) << (c.name ? c.name : "(null)");
    HINSTANCE self = ::GetModuleHandleA(nullptr);
    // For resources the kind of the resource decides and no name is involved: 1 for the icon, 0
    // for the bitmap.
    EXPECT_EQ(GIconHolder::getIconType(self, IDI_TEST_ICON), 1u);
    EXPECT_EQ(GIconHolder::getIconType(self, IDB_TEST_BAR16), 0u);
}

TEST(GIconHolderTest, ResourceIconsAndBitmapsLoadWithTheirMasks)
{
    HINSTANCE self = ::GetModuleHandleA(nullptr);
    EXPECT_EQ(GIconHolder::LoadIcon(self, 0u), nullptr);
    // Null although the icon exists, as the next load shows: the last argument alone makes this
    // one fail.
    EXPECT_EQ(GIconHolder::LoadIcon(self, IDI_TEST_ICON, kIconDefaultColor, 7), nullptr);

    HICON icon = GIconHolder::LoadIcon(self, IDI_TEST_ICON);
    ASSERT_NE(icon, nullptr);
    std::vector<COLORREF> drawn = DrawOver(icon, 16, 16, kGreen);
    EXPECT_EQ(drawn[0], kGreen);
    // Pixels are indexed by row times width plus column, so this is row 5, column 5, at index 85.
    EXPECT_EQ(drawn[5 * 16 + 5], RGB(0, 0xA0, 0));
    ::DestroyIcon(icon);

    // The bitmap strip's light grey background is the resource mask colour.
    icon = GIconHolder::LoadIcon(self, IDB_TEST_BAR16);
    ASSERT_NE(icon, nullptr);
    drawn = DrawOver(icon, 32, 15, kGreen);
    EXPECT_EQ(drawn[0], kGreen);
    // The strip is 32 pixels wide, so row 5, column 5 is at index 165 here.
    EXPECT_EQ(drawn[5 * 32 + 5], RGB(255, 0, 0));
    ::DestroyIcon(icon);

    GIconHolder holder;
    EXPECT_EQ(HICON(holder), nullptr);
    icon = GIconHolder::LoadIcon(self, IDI_TEST_ICON);
    holder = icon;
    EXPECT_NE(HICON(holder), nullptr);
    // The holder keeps a copy and not the handle it was given, so the test still owns `icon` and
    // destroys it.
    EXPECT_NE(HICON(holder), icon);
    ::DestroyIcon(icon);
    holder.Free();
    EXPECT_EQ(HICON(holder), nullptr);
}

/// A BMP file of one colour.
void WriteBmp(const std::string& path, int width, int height, COLORREF color)
{
    int stride = (width * 3 + 3) & ~3;
    // 54 bytes are the 14-byte file header and the 40-byte info header. A 4 by 4 picture has rows
    // of 12 bytes and makes a file of 54 + 48 = 102 bytes.
    std::vector<BYTE> data(54 + size_t(stride * height));
    // Writes the low byte first, as the BMP format wants it. Going byte by byte also allows
    // offsets such as 2 and 10, which are not multiples of four.
    auto put32 = [&](size_t at, unsigned v)
    {
        for (int k = 0; k < 4; ++k)
            data[at + size_t(k)] = BYTE(v >> (8 * k));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, unsigned(data.size()));
    // Where the pixels start, followed by the size of the info header at offset 14.
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(width));
    // A positive height means that the bottom row comes first, which makes no difference with a
    // single colour.
    put32(22, unsigned(height));
    // Planes and bits per pixel are 16-bit fields; their high bytes are already zero from the
    // vector.
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* p = &data[54 + size_t(y * stride + x * 3)];
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failure leaves only this helper; the calling test goes on and fails at its own checks.
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

TEST(GTriImageHolderTest, FileMissingInTheFolderLoadsUnderItsPlainName)
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps test programs that run at the same time apart.
    std::string folder = std::string(temp) + "mrv_icons_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    // This file lies beside the folder and not in it, so the holder can find it only by trying the
    // name without the folder.
    std::string plain = folder + "_plain.bmp";
    WriteBmp(plain, 4, 4, RGB(200, 10, 10));
    WriteBmp(folder + "/inside.bmp", 4, 4, RGB(10, 10, 200));

    // One way of lookup for each state: 0 by its plain name, 1 inside the folder, 2 nowhere.
    GTriIconHolder holder(4, 4, folder.c_str(), plain.c_str(), "inside.bmp", "absent.bmp");
    EXPECT_FALSE(holder.isEmpty());
    EXPECT_TRUE(holder.isImage(0, nullptr, nullptr));
    EXPECT_TRUE(holder.isImage(1, nullptr, nullptr));
    EXPECT_FALSE(holder.isImage(2, nullptr, nullptr));
    HICON normal = holder.getIcon(0);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(DrawOver(normal, 1, 1, kGreen)[0], RGB(200, 10, 10));
    EXPECT_EQ(DrawOver(holder.getIcon(1), 1, 1, kGreen)[0], RGB(10, 10, 200));
    EXPECT_EQ(holder.getIcon(2), nullptr);
    EXPECT_EQ(holder.getIcon(0), normal); // kept

    // A copy holds copies of the loaded pictures.
    GTriIconHolder copy(holder);
    EXPECT_NE(copy.getHandle(0), nullptr);
    // Different handles mean that each holder can free its own picture without taking the other's
    // away.
    EXPECT_NE(copy.getHandle(0), holder.getHandle(0));
    EXPECT_TRUE(copy.isFileBased());

    std::filesystem::remove(plain);
    std::filesystem::remove_all(folder);
}

TEST(GTriImageHolderTest, ResourceHoldersUseTheirOwnOrTheGivenModule)
{
    HINSTANCE self = ::GetModuleHandleA(nullptr);
    // Only state 0 has a picture: state 1 has no id, and state 2 has an id without a resource
    // behind it.
    GTriIconHolder holder(16, 15, IDB_TEST_BAR16, 0, 4242);
    EXPECT_FALSE(holder.isEmpty());
    EXPECT_TRUE(holder.isImage(0, self, nullptr));
    EXPECT_FALSE(holder.isImage(1, self, nullptr));
    EXPECT_FALSE(holder.isImage(2, self, nullptr));
    EXPECT_NE(holder.getIcon(0, self), nullptr);
    EXPECT_EQ(holder.getIcon(1, self), nullptr);

    // The module given at construction is used when the later calls pass none.
    GTriIconHolder own(16, 16, self, IDI_TEST_ICON);
    EXPECT_TRUE(own.isImage(0, nullptr, nullptr));
    EXPECT_NE(own.getIcon(0), nullptr);

    // A holder of size 0 counts as empty in spite of its id, and so does one that has a size but
    // no ids.
    EXPECT_TRUE(GTriIconHolder(0, 0, 1u).isEmpty());
    EXPECT_TRUE(GTriIconHolder(16).isEmpty());
}
} // namespace
