/*
 * Checks the resources built into the test program, from lookup by name or number to the parsed
 * form of dialogs, menus, accelerators and pictures. Most tests fetch a resource as raw bytes and
 * then either compare them at fixed offsets or hand them to a parser and check the resulting
 * structure. Parsers are also given shortened data, which they must refuse. The expected values
 * mirror the test resource definitions, so the two have to change together.
 */
#include "platform/module.h"
#include "platform/resources.h"

#include "platform/tests/data/TestResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
HMODULE ResourceSelf()
{
    // A null name means the running program's own module, which is where the test resources are.
    return GetModuleHandleA(nullptr);
}

// Copies the resource, so the result does not depend on any handle. A missing resource gives an
// empty vector, which is why tests check the size before indexing. Name and type may be numbers
// packed into the pointer, so they must not be read as text here.
std::vector<BYTE> Bytes(LPCSTR name, LPCSTR type)
{
    HRSRC r = FindResourceA(ResourceSelf(), name, type);
    if (!r)
        return {};
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(ResourceSelf(), r)));
    return std::vector<BYTE>(p, p + SizeofResource(ResourceSelf(), r));
}

DWORD Dword(const std::vector<BYTE>& b, size_t at)
{
    // Little-endian, and at + 3 must lie within the vector because nothing checks it.
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

TEST(Resources, StringsKeepEscapesAndUtf8)
{
    char buffer[128];
    // The returned length leaves out the NUL: 25 characters, two newlines and 23 characters make
    // 50.
    EXPECT_EQ(LoadStringA(ResourceSelf(), IDS_SERIOUS_ERROR, buffer, sizeof buffer), 50);
    EXPECT_STREQ(buffer, "Serious error took place!\n\nMorvane needs to close.");
    LoadStringA(ResourceSelf(), IDS_QUOTED, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Say \"hello\" to C:\\temp\t(tab)");
    LoadStringA(ResourceSelf(), IDS_UNICODE, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Gr\xC3\xB6\xC3\x9F"
                         "e \xC3\x97 2");
    // A buffer of 8 takes 7 characters and a NUL, and the result is the shortened length.
    EXPECT_EQ(LoadStringA(ResourceSelf(), IDS_SERIOUS_ERROR, buffer, 8), 7);
    EXPECT_STREQ(buffer, "Serious");
    EXPECT_EQ(LoadStringA(ResourceSelf(), 4242, buffer, sizeof buffer), 0);
    // The buffer still held "Serious" before the call, so this shows that an unknown id clears it.
    EXPECT_STREQ(buffer, "");
}

TEST(Resources, LookupByIdNameAndNumberText)
{
    EXPECT_TRUE(FindResourceA(ResourceSelf(), "idd_test_size", RT_RCDATA)); // any case
    // "#10009" is the text form of the number 10009. The same number under RT_MENU finds nothing
    // below, since an id counts only within its type.
    EXPECT_TRUE(FindResourceA(nullptr, "#10009", RT_DIALOG));
    EXPECT_TRUE(FindResourceA(ResourceSelf(), "IDR_MV_3OO1", "mv_3oo"));
    EXPECT_EQ(FindResourceA(ResourceSelf(), MAKEINTRESOURCE(10009), RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(ResourceSelf(), MAKEINTRESOURCE(1), "NOSUCHTYPE"), nullptr);
    EXPECT_EQ(SizeofResource(ResourceSelf(), nullptr), 0u);
    // A function's address stands in for a handle that FindResourceA did not return. LoadResource
    // has to recognise it as foreign and return null.
    EXPECT_EQ(LoadResource(ResourceSelf(), reinterpret_cast<HRSRC>(&ResourceSelf)), nullptr);
    // Custom types carry the file as it is; RCDATA blocks words, longs and texts.
    std::vector<BYTE> sample = Bytes("IDR_MV_3OO1", "MV_3OO");
    // The length is given because the data contains a NUL: five letters and three bytes.
    EXPECT_EQ(std::string(sample.begin(), sample.end()), std::string("MV3OO\0\1\2", 8));
    // The word 1 takes two bytes, the long 2 takes four, and the text adds "ab" without a NUL.
    EXPECT_EQ(Bytes("IDD_TEST_SIZE", RT_RCDATA), (std::vector<BYTE>{1, 0, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(Resources, DialogTemplateFields)
{
    std::vector<BYTE> raw = Bytes(MAKEINTRESOURCE(IDD_EDIT_LINE), RT_DIALOG);
    // 26 bytes is the fixed part of the header, so the direct reads below stay inside the data.
    ASSERT_GT(raw.size(), 26u);
    // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, extended style, style.
    EXPECT_EQ(raw[0] | raw[1] << 8, 1);
    EXPECT_EQ(raw[2] | raw[3] << 8, 0xFFFF);
    const DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    // The style follows two words and two longs: 2 + 2 + 4 + 4 = 12.
    EXPECT_EQ(Dword(raw, 12), style);

    MrvDialogTemplate d;
    ASSERT_TRUE(MrvParseDialogTemplate(raw.data(), DWORD(raw.size()), &d));
    EXPECT_EQ(d.style, style);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, 265, 45}));
    EXPECT_EQ(d.title, "Dialog");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.typeface, "MS Sans Serif");
    ASSERT_EQ(d.items.size(), 3u);
    const MrvDialogItem& edit = d.items[0];
    EXPECT_EQ(edit.id, DWORD(IDC_LINE));
    // The predefined control classes are stored as ordinals instead of names; 0x81 is the edit
    // control.
    EXPECT_EQ(edit.classOrdinal, 0x81);
    EXPECT_EQ(edit.style, DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL));
    EXPECT_EQ((std::vector<int>{edit.x, edit.y, edit.cx, edit.cy}),
              (std::vector<int>{7, 8, 251, 12}));
    EXPECT_EQ(d.items[1].text, "OK");
    EXPECT_EQ(d.items[1].id, DWORD(IDOK));
    EXPECT_EQ(d.items[1].style, DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON));
    EXPECT_EQ(d.items[2].text, "Cancel");
    // The low four bits of a button's style are its kind, so the mask leaves out the window
    // styles.
    EXPECT_EQ(d.items[2].style & 0xF, DWORD(BS_PUSHBUTTON));

    // Damaged templates are refused, never read past their end.
    for (size_t cut : {size_t(10), size_t(40), raw.size() - 6})
        EXPECT_FALSE(MrvParseDialogTemplate(raw.data(), DWORD(cut), &d)) << cut;
}

TEST(Resources, DialogExControlsAndInitData)
{
    std::vector<BYTE> raw = Bytes(MAKEINTRESOURCE(IDD_RENDER), RT_DIALOG);
    MrvDialogTemplate d;
    ASSERT_TRUE(MrvParseDialogTemplate(raw.data(), DWORD(raw.size()), &d));
    EXPECT_EQ(d.helpId, 777u);
    EXPECT_EQ(d.exStyle, DWORD(WS_EX_CONTROLPARENT));
    EXPECT_EQ(d.weight, 400);
    EXPECT_EQ(d.charset, 1);
    ASSERT_EQ(d.items.size(), 6u);
    EXPECT_EQ(d.items[0].id, DWORD(IDC_STATIC));
    EXPECT_EQ(d.items[0].style, DWORD(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER));
    EXPECT_EQ(d.items[0].text, "Rendering Parameters");
    // NOT removes a default style.
    EXPECT_EQ(d.items[1].style, DWORD(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL));
    EXPECT_EQ(d.items[1].classOrdinal, 0x85);
    EXPECT_EQ(d.items[2].className, "SysTreeView32");
    // A class without an ordinal is kept by name, and the ordinal stays 0.
    EXPECT_EQ(d.items[2].classOrdinal, 0);
    EXPECT_EQ(d.items[2].style, DWORD(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                      WS_BORDER | WS_TABSTOP));
    EXPECT_EQ(d.items[2].exStyle, DWORD(WS_EX_CLIENTEDGE));
    EXPECT_EQ(d.items[4].classOrdinal, 0x80); // "Button" becomes the ordinal
    EXPECT_EQ(d.items[4].style & 0xF, DWORD(BS_AUTOCHECKBOX));
    // The text field of an icon control can hold a resource number in place of characters.
    EXPECT_EQ(d.items[5].textOrdinal, IDI_DOT);
    EXPECT_EQ(d.items[5].style, DWORD(WS_CHILD | WS_VISIBLE | SS_ICON));

    // The start-up data shares the dialog's number but is stored under its own type.
    std::vector<BYTE> init = Bytes(MAKEINTRESOURCE(IDD_RENDER), RT_DLGINIT);
    std::vector<MrvDialogInitEntry> entries;
    ASSERT_TRUE(MrvParseDialogInit(init.data(), DWORD(init.size()), &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].control, IDC_TYPE);
    EXPECT_EQ(entries[0].message, 0x0143); // CB_ADDSTRING
    EXPECT_EQ(entries[1].text, "Wireframe");
    EXPECT_EQ(entries[2].message, 0x0180); // LB_ADDSTRING for the list box
    EXPECT_FALSE(MrvParseDialogInit(init.data(), DWORD(init.size() - 3), &entries));
}

TEST(Resources, MenuTree)
{
    std::vector<BYTE> raw = Bytes(MAKEINTRESOURCE(IDR_CONTEXT), RT_MENU);
    std::vector<MrvMenuItem> items;
    ASSERT_TRUE(MrvParseMenuTemplate(raw.data(), DWORD(raw.size()), &items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "Context");
    EXPECT_EQ(items[0].flags, MF_POPUP);
    const auto& c = items[0].children;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].id, ID_SELECT);
    EXPECT_EQ(c[0].flags, MF_CHECKED);
    EXPECT_EQ(c[1].text, "&Move\tM");
    EXPECT_EQ(c[2].flags, MF_SEPARATOR);
    ASSERT_EQ(c[3].children.size(), 1u);
    EXPECT_EQ(c[3].children[0].id, ID_DELETE);
    EXPECT_EQ(c[3].children[0].flags, MF_GRAYED);
    // This comes last because items is passed in again and c refers into it.
    EXPECT_FALSE(MrvParseMenuTemplate(raw.data(), DWORD(raw.size() - 2), &items));
}

TEST(Resources, AcceleratorsAndToolBar)
{
    HACCEL a = LoadAcceleratorsA(ResourceSelf(), MAKEINTRESOURCE(IDR_SHORTCUTS));
    ASSERT_TRUE(a);
    // A null buffer with a count of 0 asks for the number of entries.
    ASSERT_EQ(CopyAcceleratorTableA(a, nullptr, 0), 4);
    ACCEL e[4];
    ASSERT_EQ(CopyAcceleratorTableA(a, e, 4), 4);
    EXPECT_EQ(e[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(e[0].key, 'T');
    EXPECT_EQ(e[0].cmd, ID_TRANSLATE);
    // Without FVIRTKEY the key is a character code, so case matters and 'a' stays lower case
    // below.
    EXPECT_EQ(e[1].fVirt, 0);
    EXPECT_EQ(e[1].key, 5); // Ctrl+E as the character it types
    EXPECT_EQ(e[2].fVirt, FVIRTKEY);
    EXPECT_EQ(e[2].key, VK_F7);
    EXPECT_EQ(e[3].key, 'a');
    EXPECT_TRUE(DestroyAcceleratorTable(a));
    // The first call ended the handle, so the second must report failure.
    EXPECT_FALSE(DestroyAcceleratorTable(a));

    std::vector<BYTE> tb = Bytes(MAKEINTRESOURCE(IDR_TOOLS), RT_TOOLBAR);
    std::vector<WORD> words;
    for (size_t i = 0; i + 1 < tb.size(); i += 2)
        words.push_back(WORD(tb[i] | tb[i + 1] << 8));
    // In order: version, button width 16, height 15, the number of items, and then the command
    // ids, where 0 is a separator.
    EXPECT_EQ(words, (std::vector<WORD>{1, 16, 15, 3, ID_SELECT, 0, ID_MOVE}));
}

TEST(Resources, PicturesFromTextFiles)
{
    // 3 x 2 bitmap, 24 bits, bottom-up rows of 12 bytes (9 padded to 12).
    std::vector<BYTE> bmp = Bytes(MAKEINTRESOURCE(IDB_TINY), RT_BITMAP);
    // A 40-byte header and two rows of 12 bytes; a bitmap resource has no file header.
    ASSERT_EQ(bmp.size(), 40u + 24u);
    EXPECT_EQ(Dword(bmp, 4), 3u);
    EXPECT_EQ(Dword(bmp, 8), 2u);
    EXPECT_EQ(bmp[14], 24);
    const BYTE* bottom = bmp.data() + 40; // "wks": white, black, grey
    const BYTE* top = bottom + 12;        // "rgb"
    EXPECT_EQ(std::vector<BYTE>(bottom, bottom + 9),
              (std::vector<BYTE>{255, 255, 255, 0, 0, 0, 128, 128, 128}));
    // Pixels are stored blue, green, red, so the red one reads 0, 0, 255.
    EXPECT_EQ(std::vector<BYTE>(top, top + 9),
              (std::vector<BYTE>{0, 0, 255, 0, 255, 0, 255, 0, 0}));

    // Icon group: one 4 x 4 image of 32 bits.
    std::vector<BYTE> group = Bytes(MAKEINTRESOURCE(IDI_DOT), RT_GROUP_ICON);
    // A 6-byte header and one 14-byte entry. The entry's last word, at offset 6 + 12 = 18, is the
    // id under which the image itself is stored.
    ASSERT_EQ(group.size(), 6u + 14u);
    EXPECT_EQ(group[2], 1); // icons
    EXPECT_EQ(group[6], 4);
    EXPECT_EQ(group[7], 4);
    WORD iconId = WORD(group[18] | group[19] << 8);
    std::vector<BYTE> icon = Bytes(MAKEINTRESOURCE(iconId), RT_ICON);
    // The header is followed by 4 x 4 pixels of 4 bytes, and then by a mask of four rows, each
    // padded to 4 bytes.
    ASSERT_EQ(icon.size(), 40u + 64u + 16u);
    EXPECT_EQ(Dword(icon, 8), 8u); // height counts colour and mask
    // Bottom row ".oo.": corners transparent in the AND mask.
    EXPECT_EQ(icon[40 + 64], 0x90);
    // Four bytes past the header is the second pixel of the bottom row, the first "o", in the
    // order blue, green, red, alpha.
    EXPECT_EQ(std::vector<BYTE>(icon.begin() + 44, icon.begin() + 48),
              (std::vector<BYTE>{0x00, 0x80, 0xFF, 255}));

    std::vector<BYTE> cursors = Bytes(MAKEINTRESOURCE(IDC_TEST_CROSS), RT_GROUP_CURSOR);
    ASSERT_EQ(cursors.size(), 6u + 14u);
    EXPECT_EQ(cursors[2], 2);
    WORD cursorId = WORD(cursors[18] | cursors[19] << 8);
    std::vector<BYTE> cursor = Bytes(MAKEINTRESOURCE(cursorId), RT_CURSOR);
    ASSERT_GE(cursor.size(), 4u);
    // Cursor data starts with two words for the hot spot, which icon data does not have.
    EXPECT_EQ(cursor[0], 1); // hot spot x
    EXPECT_EQ(cursor[2], 2); // hot spot y
}
} // namespace
