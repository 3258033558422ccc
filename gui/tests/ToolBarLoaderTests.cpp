// Tool-bar loader: splitting and editing descriptions, the choice among
// registered image sets and the resource bitmap, image lists of the bar's
// size, dropped hot lists and the pool of button texts.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/ToolBarTest.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// `max` must not exceed 256, the size of the pointer array.
std::vector<std::string> Split(const char* text, char separator, int max = 256)
{
    // splitString writes into its text, so it gets a copy with the terminator included. The pieces
    // point into that copy and are turned into strings before it goes away.
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    char* pieces[256];
    int n = GToolBarLoader::splitString(copy.data(), separator, pieces, max);
    return std::vector<std::string>(pieces, pieces + n);
}

TEST(GToolBarLoaderText, SplittingCutsInPlaceAtEachSeparator)
{
    struct Case
    {
        const char* text;
        int max;
        // Two separators in a row give an empty piece, but one at the very end adds none. When
        // `max` is reached the last piece keeps the rest uncut: "a;b;c" with 2 gives "a" and
        // "b;c".
        std::vector<std::string> pieces;
    } cases[] = {
        {"T;A;B", 256, {"T", "A", "B"}},
        {"a;;b", 256, {"a", "", "b"}},
        {"a;b;", 256, {"a", "b"}},
        {";a", 256, {"", "a"}},
        {"", 256, {}},
        {"a;b;c", 2, {"a", "b;c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, ';', c.max), c.pieces) << c.text;

    // In this form the separators are used up in order, one cut each: "=" ends the name, "," the
    // value, and the second comma stays in the last piece. The line break ends the text, so "next"
    // is not seen.
    char line[] = "name=value,rest,more\r\nnext";
    char* pieces[8];
    ASSERT_EQ(GToolBarLoader::splitString(line, "=,", pieces, 8), 3);
    EXPECT_STREQ(pieces[0], "name");
    EXPECT_STREQ(pieces[1], "value");
    EXPECT_STREQ(pieces[2], "rest,more");
    // A line break in front leaves nothing to split.
    char empty[] = "\nx=1";
    EXPECT_EQ(GToolBarLoader::splitString(empty, "=", pieces, 8), 0);
}

TEST(GToolBarLoaderText, DescriptionItemsAreEditedAndRebuilt)
{
    struct Case
    {
        const char* name;
        void (*edit)(GToolBarLoader&);
        // The leading "T" is not an item, so item 0 is "A". The rebuilt text closes each piece
        // with a separator, which is why even a refused edit turns "T;A;B" into "T;A;B;".
        // Inserting at 2, the number of items, appends; 3 is refused.
        const char* result;
    } cases[] = {
        {"insert at 0", [](GToolBarLoader& l) { l.insertStringItem(0, "new", false); },
         "T;new;A;B;"},
        {"insert at the end", [](GToolBarLoader& l) { l.insertStringItem(2, "new", false); },
         "T;A;B;new;"},
        {"insert past the end", [](GToolBarLoader& l) { l.insertStringItem(3, "new", false); },
         "T;A;B;"},
        {"replace", [](GToolBarLoader& l) { l.insertStringItem(1, "new", true); }, "T;A;new;"},
        {"remove", [](GToolBarLoader& l) { l.removeStringItem(0); }, "T;B;"},
        {"remove out of range", [](GToolBarLoader& l) { l.removeStringItem(5); }, "T;A;B;"},
        {"move forward", [](GToolBarLoader& l) { l.moveStringItem(0, 1); }, "T;B;A;"},
        {"move back", [](GToolBarLoader& l) { l.moveStringItem(1, 0); }, "T;B;A;"},
    };
    for (const Case& c : cases)
    {
        // Editing the description needs no bar, so the loader gets a null one.
        GToolBarLoader loader(static_cast<CToolBarCtrl*>(nullptr));
        loader.setToolBarString("T;A;B");
        c.edit(loader);
        EXPECT_STREQ(loader.getToolBarString(), c.result) << c.name;
    }

    GToolBarLoader loader(static_cast<CToolBarCtrl*>(nullptr));
    loader.setToolBarString("T;A;;12");
    // The items are "A", an empty one and "12": three with false, while true counts just one of
    // them.
    EXPECT_EQ(loader.getStringCount(true), 1);
    EXPECT_EQ(loader.getStringCount(false), 3);
    EXPECT_STREQ(loader.getStringItem(0), "A");
    EXPECT_STREQ(loader.getStringItem(2), "12");
    // An index outside the items, on either side, gives an empty text and not null.
    EXPECT_STREQ(loader.getStringItem(3), "");
    EXPECT_STREQ(loader.getStringItem(-1), "");
    loader.setToolBarString("");
    EXPECT_EQ(loader.getStringCount(false), 0);
}

TEST(GToolBarLoaderText, PoolFindsTextsAndIndices)
{
    GStringPool pool;
    pool.add("Open", 3);
    pool.add("", 0);
    // The caller chooses the index. Lookup by text minds upper and lower case and answers -1 for
    // an unknown text; lookup by index answers null.
    EXPECT_EQ(pool.getIndexByString("Open"), 3);
    EXPECT_EQ(pool.getIndexByString("open"), -1);
    EXPECT_STREQ(pool.getStringByIndex(3), "Open");
    EXPECT_EQ(pool.getStringByIndex(7), nullptr);
}

/// A BMP file of `count` images of `width` x `height`, image i filled with colors[i].
void WriteStrip(const std::string& path, int width, int height, const std::vector<COLORREF>& colors)
{
    int total = width * int(colors.size());
    // BMP rows are padded to a multiple of four bytes: two images 17 wide make 34 pixels, 102
    // bytes, padded to 104.
    int stride = (total * 3 + 3) & ~3;
    // 54 bytes are the 14 of the file header and the 40 of the info header. The vector starts
    // zeroed, so header fields not set below, among them the compression, and the row padding stay
    // 0.
    std::vector<unsigned char> data(54 + size_t(stride * height));
    // BMP numbers are stored with the lowest byte first.
    auto put32 = [&](size_t at, unsigned v)
    {
        for (int k = 0; k < 4; ++k)
            data[at + size_t(k)] = (unsigned char)(v >> (8 * k));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, unsigned(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(total));
    // A positive height means that rows are stored from the bottom up, which does not matter here
    // because all rows are alike.
    put32(22, unsigned(height));
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < total; ++x)
        {
            // The images lie side by side: with a width of 16, x = 20 falls in image 1.
            COLORREF c = colors[size_t(x / width)];
            unsigned char* p = &data[54 + size_t(y * stride + x * 3)];
            // Pixels are stored as blue, green, red.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    // On failure this leaves only WriteStrip; the calling test goes on.
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

/// The colour of image `index` of the list at (x, y), drawn over green.
COLORREF ImagePixel(HIMAGELIST list, int index, int x, int y)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The depth is given outright because a new memory DC holds a one-bit bitmap, and one made
    // compatible with it could not keep colours.
    HBITMAP target = ::CreateBitmap(cx, cy, 1, 32, nullptr);
    // The old bitmap is kept to be selected again at the end, since a bitmap still selected into a
    // DC cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc, target);
    // The ground is painted first, so a transparent pixel reads as RGB(0, 200, 0).
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
            ::SetPixelV(dc, i, j, RGB(0, 200, 0));
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return c;
}

class ToolBarLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("mrv_toolbar_" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        // Image sets name their files without a folder; this is where the loader looks for them.
        GToolBarLoader::setImagePath(folder_.c_str());
        ASSERT_TRUE(
            parent_.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
        ASSERT_TRUE(bar_.Create(&parent_, CRect(0, 0, 300, 30), 1000));
    }
    void TearDown() override
    {
        // Some tests have already called Destroy on their sets, so it has to bear a second call;
        // the objects themselves are deleted only here.
        for (GToolBarIL* set : sets_)
        {
            set->Destroy();
            delete set;
        }
        bar_.DestroyWindow();
        parent_.DestroyWindow();
        // The path is held by the class and would otherwise outlast the fixture.
        GToolBarLoader::setImagePath("");
        std::filesystem::remove_all(folder_);
    }
    /// A private file-based set registered under `name`.
    GToolBarIL* Register(const char* name, int width, int height, const char* normal,
                         const char* hot = nullptr)
    {
        auto* set = new GToolBarIL(nullptr, GString(name),
                                   GToolBarImages(width, height, normal, hot), true, 0);
        // The fixture keeps the set so that TearDown can delete it.
        sets_.push_back(set);
        return set;
    }
    std::string File(const char* name) const { return (folder_ / name).string(); }
    // The message picks the normal or the hot list; the answer is null when the bar has none.
    HIMAGELIST List(UINT message) const
    {
        return reinterpret_cast<HIMAGELIST>(::SendMessageA(bar_.m_hWnd, message, 0, 0));
    }
    TBBUTTON Button(int index) const
    {
        TBBUTTON b{};
        ::SendMessageA(bar_.m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b));
        return b;
    }

    std::filesystem::path folder_;
    CWnd parent_;
    GToolBarCtrl bar_;
    std::vector<GToolBarIL*> sets_;
    HINSTANCE self_ = ::GetModuleHandleA(nullptr);
};

TEST_F(ToolBarLoaderTest, RegisteredFileSetBeatsTheResourceBitmapAndIsScaled)
{
    // Twice the bar's image size, in colours other than the red of the resource bitmap, so the
    // pixels below tell which source was used.
    WriteStrip(File("e32.bmp"), 32, 30, {RGB(0, 0, 255), RGB(255, 255, 0)});
    Register("E", 32, 30, "e32.bmp");
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);

    // The separator counts as a button but uses up no image, so the second command has image 1.
    ASSERT_EQ(::SendMessageA(bar_.m_hWnd, TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_EQ(Button(0).idCommand, ID_TEST_CMD_A);
    EXPECT_EQ(Button(0).iBitmap, 0);
    EXPECT_TRUE(Button(1).fsStyle & TBSTYLE_SEP);
    EXPECT_EQ(Button(2).idCommand, ID_TEST_CMD_B);
    EXPECT_EQ(Button(2).iBitmap, 1);

    HIMAGELIST normal = List(TB_GETIMAGELIST);
    ASSERT_NE(normal, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(normal, &cx, &cy);
    // The 32 x 30 images have been brought down to the bar's 16 x 15.
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 15);
    EXPECT_EQ(ImageList_GetImageCount(normal), 2);
    EXPECT_EQ(ImagePixel(normal, 0, 8, 7), RGB(0, 0, 255));
    EXPECT_EQ(ImagePixel(normal, 1, 8, 7), RGB(255, 255, 0));
    char title[64] = {};
    ::GetWindowTextA(bar_.m_hWnd, title, sizeof title);
    // The window text is the first piece of the description.
    EXPECT_STREQ(title, "E");
    EXPECT_EQ(bar_->getResourceId(), unsigned(IDR_TEST_BAR));

    // Unloading empties the bar and forgets the description.
    bar_->UnloadToolBar();
    EXPECT_EQ(::SendMessageA(bar_.m_hWnd, TB_BUTTONCOUNT, 0, 0), 0);
    EXPECT_EQ(List(TB_GETIMAGELIST), nullptr);
    EXPECT_TRUE(bar_->getToolBarString().isEmpty());
}

TEST_F(ToolBarLoaderTest, NearestWidthWinsAndTheLargerOnATie)
{
    struct Case
    {
        // The bar wants a width of 16. 14 and 18 are both 2 away, so the larger wins; 14 beats 24
        // by 2 to 8; 17 beats 12 by 1 to 4. The `a` images are red, the `b` images blue.
        int a, b;
        COLORREF expected;
    } cases[] = {
        {14, 18, RGB(0, 0, 255)}, // equal distance: the larger
        {14, 24, RGB(255, 0, 0)}, // nearer
        {12, 17, RGB(0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        std::string a = "a" + std::to_string(c.a) + ".bmp", b = "b" + std::to_string(c.b) + ".bmp";
        WriteStrip(File(a.c_str()), c.a, c.a, {RGB(255, 0, 0), RGB(255, 0, 0)});
        WriteStrip(File(b.c_str()), c.b, c.b, {RGB(0, 0, 255), RGB(0, 0, 255)});
        // Only the part before the first separator names a set, so "W;ignored", "W" and the "W;x"
        // asked for all match.
        GToolBarIL* first = Register("W;ignored", c.a, c.a, a.c_str());
        GToolBarIL* second = Register("W", c.b, c.b, b.c_str());
        ASSERT_EQ(bar_->LoadToolBar(self_, GString("W;x"), IDR_TEST_BAR), 1);
        EXPECT_EQ(ImagePixel(List(TB_GETIMAGELIST), 0, 8, 7), c.expected) << c.a << " " << c.b;
        bar_->UnloadToolBar();
        // Both sets have to go before the next row, or they would compete with its widths.
        first->Destroy();
        second->Destroy();
    }
}

TEST_F(ToolBarLoaderTest, MissingFilesFallBackToTheResourceBitmap)
{
    // The set matches by name and size, but its file is never written.
    Register("E", 16, 15, "absent.bmp");
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    HIMAGELIST normal = List(TB_GETIMAGELIST);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(ImagePixel(normal, 0, 8, 7), RGB(255, 0, 0));
    // The corner shows the ground painted by ImagePixel.
    EXPECT_EQ(ImagePixel(normal, 0, 0, 0), RGB(0, 200, 0)); // the grey background is clear

    // Missing resources and bars without buttons load nothing.
    EXPECT_EQ(bar_->LoadToolBar(self_, GString("E"), 4242), 0);
    // A failed load leaves the buttons of the earlier one in place.
    EXPECT_EQ(::SendMessageA(bar_.m_hWnd, TB_BUTTONCOUNT, 0, 0), 3);
    GToolBarLoader unbound(static_cast<CToolBarCtrl*>(nullptr));
    EXPECT_EQ(unbound.LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 0);
    // A number in place of the text names a string resource that holds the description.
    EXPECT_EQ(bar_->LoadToolBar(self_, 4243u, IDR_TEST_BAR), 0); // no such string
}

TEST_F(ToolBarLoaderTest, HotListsOfAnotherImageCountAreDropped)
{
    WriteStrip(File("n.bmp"), 16, 15, {RGB(255, 0, 0), RGB(0, 0, 255)});
    // One hot image against two normal ones.
    WriteStrip(File("h1.bmp"), 16, 15, {RGB(255, 255, 0)});
    WriteStrip(File("h2.bmp"), 16, 15, {RGB(255, 255, 0), RGB(0, 255, 255)});
    GToolBarIL* few = Register("E", 16, 15, "n.bmp", "h1.bmp");
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    // Only the hot list is dropped; the normal one is still used.
    EXPECT_NE(List(TB_GETIMAGELIST), nullptr);
    EXPECT_EQ(List(TB_GETHOTIMAGELIST), nullptr);
    // This set has to go first, because the next one has the same name and size.
    few->Destroy();

    Register("E", 16, 15, "n.bmp", "h2.bmp");
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    ASSERT_NE(List(TB_GETHOTIMAGELIST), nullptr);
    EXPECT_EQ(ImagePixel(List(TB_GETHOTIMAGELIST), 1, 8, 7), RGB(0, 255, 255));

    // An images-only reload keeps the buttons and the description.
    ASSERT_EQ(bar_->ReloadToolBar(true), 1);
    EXPECT_EQ(::SendMessageA(bar_.m_hWnd, TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_STREQ(bar_->getToolBarString(), "E");
    EXPECT_NE(List(TB_GETHOTIMAGELIST), nullptr);
}

/// Buttons with texts from the description's items.
class TextLoader : public GToolBarLoader
{
public:
    using GToolBarLoader::GToolBarLoader;

protected:
    // The button's iString is an index into `texts` at this stage; the loader later turns it into
    // an index of the bar's own string list.
    int BuildToolBar(unsigned* ids, int idCount, char** items, int itemCount,
                     GToolBarImages* images, TGVector<TBBUTTON>& buttons, TGVector<GString>& texts,
                     CImageList* lists[3]) override
    {
        // The base call comes first because it fills `buttons`, which the loop below needs.
        int result = GToolBarLoader::BuildToolBar(ids, idCount, items, itemCount, images, buttons,
                                                  texts, lists);
        // Ends at the shorter of the two lists. Separators are buttons too and take an item like
        // the others.
        for (int i = 0; i < itemCount && i < buttons.count(); ++i)
        {
            // The count is read before the append, so it is the index of the text added next.
            buttons[i].iString = texts.count();
            texts.append(GString(items[i]));
        }
        return result;
    }
};

TEST_F(ToolBarLoaderTest, ButtonTextsArePooledAcrossReloads)
{
    // The fixture's bar is replaced by one with the list style, which the mixed-buttons extended
    // style checked below depends on.
    bar_.DestroyWindow();
    ASSERT_TRUE(bar_.Create(&parent_, CRect(0, 0, 300, 30), 1000,
                            GToolBarCtrl::kDefaultStyle | TBSTYLE_LIST));
    auto* loader = new TextLoader(static_cast<CToolBarCtrl*>(&bar_));
    // The using declaration only opens access to the name. The member pointer still has the type
    // of GToolBarCtrl, so it can be applied to the plain bar.
    struct Access : GToolBarCtrl
    {
        using GToolBarCtrl::setLoader;
    };
    // Through a member pointer named in Access: the bar is no Access.
    (bar_.*&Access::setLoader)(loader);
    // The three items go to command A, the separator and command B, in that order.
    ASSERT_EQ(loader->LoadToolBar(self_, GString("E;Go;Go;Stop"), IDR_TEST_BAR), 1);
    // The empty text, then "Go" once and "Stop".
    EXPECT_EQ(loader->getStringPool().getCount(), 3);
    // Equal texts share one entry of the bar's string list.
    EXPECT_EQ(Button(0).iString, Button(1).iString);
    EXPECT_STREQ(loader->getStringPool().getStringByIndex(int(Button(0).iString)), "Go");
    EXPECT_EQ(::SendMessageA(bar_.m_hWnd, TB_GETEXTENDEDSTYLE, 0, 0),
              TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);

    // TB_ADDSTRING reads a list of strings closed by an extra terminator, hence the explicit one
    // besides that of the literal.
    char probe[] = "probe\0";
    // The answer is the index of the new string, which is the number of strings there were before.
    // The two probes differ by 1 when only the first probe was added in between.
    LRESULT before = ::SendMessageA(bar_.m_hWnd, TB_ADDSTRINGA, 0, LPARAM(probe));
    ASSERT_EQ(loader->ReloadToolBar(false), 1);
    LRESULT after = ::SendMessageA(bar_.m_hWnd, TB_ADDSTRINGA, 0, LPARAM(probe));
    EXPECT_EQ(after, before + 1); // the reload added no text
}
} // namespace
