// The class picker over the shader classes with Patterna's names and
// library categories: Patterna's shaders stand under their categories, and
// the dialog is kept as build/screenshots/patterna-categories.png.
#include "plugins/Patterna/PatternaModule.h"

#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
/// Notes the tree and takes a picture of itself once it is up, then ends.
class PictureTakingPicker : public PickClassNamesDialog
{
public:
    using PickClassNamesDialog::PickClassNamesDialog;
    // Filled while the dialog is up, so that the test can examine the text after DoModal has
    // returned.
    std::string tree;
    // Stays null until the capture is made. The test checks it and releases the bitmap with
    // DeleteObject.
    HBITMAP shot = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        BOOL r = PickClassNamesDialog::OnInitDialog();
        // Posted rather than sent, so it is handled by the message loop after this function has
        // returned and the dialog is set up.
        PostMessage(WM_APP + 7);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
        {
            // The order counts: the tree is read and the window shown and painted before the
            // capture, and only then is the cancel posted that ends DoModal.
            tree = Dump(m_tree.GetRootItem());
            ShowWindow(SW_SHOW);
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            MrvPaintPendingWindows();
            shot = MrvCaptureWindow(m_hWnd);
            PostMessage(WM_COMMAND, IDCANCEL);
            return 0;
        }
        return PickClassNamesDialog::WindowProc(message, wParam, lParam);
    }

private:
    /// The tree as "text[children] ...".
    std::string Dump(HTREEITEM first)
    {
        std::string s;
        // Siblings are joined by blanks and children put in brackets, so a root A with children B
        // and C, followed by D, gives "A[B C] D". A null first item gives an empty string.
        for (HTREEITEM i = first; i; i = m_tree.GetNextSiblingItem(i))
        {
            s += (s.empty() ? "" : " ") + std::string(m_tree.GetItemText(i));
            if (HTREEITEM child = m_tree.GetChildItem(i))
                s += "[" + Dump(child) + "]";
        }
        return s;
    }
};

void Keep(HBITMAP dib, const std::string& name)
{
    DIBSECTION ds{};
    // GetObject returns 0 on failure, and the assertion then leaves the function before the bits
    // are touched.
    ASSERT_GT(::GetObject(dib, sizeof ds, &ds), 0);
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    PixelMap picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Rows are stepped by the bitmap's own row width in bytes, and each pixel is read as
            // four bytes in the order blue, green, red, so p[2] is red.
            const BYTE* p = static_cast<const BYTE*>(ds.dsBm.bmBits) +
                            size_t(y) * size_t(ds.dsBm.bmWidthBytes) + size_t(x) * 4;
            picture.set_pixel(x, y, RGB_Color(p[2], p[1], p[0]));
        }
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, name));
}
} // namespace

TEST(PatternaCategories, ThePickerShowsPatternasShadersUnderTheirCategories)
{
    MrvSetHeadless(TRUE);
    // The mapper's names are shared by the whole program. They are cleared before Patterna's are
    // loaded, and again after the dialog closes so that later tests do not see them.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hPatternaModule, 64500);
    GClassDictionary shaders;
    CollectAllDescendantsMetaClasses(Shader::gMetaClass_, shaders);
    PictureTakingPicker picker(shaders, 0, nullptr);
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    NamesMapper::Reset();
    // A missing picture ends the test here, before Keep could be given a null handle.
    ASSERT_NE(picker.shot, nullptr);
    Keep(picker.shot, "patterna-categories");
    ::DeleteObject(picker.shot);

    // Each entry is matched as a piece of the dumped tree, so other categories may stand around
    // it. Within the brackets the names and their order must match exactly, and a further shader
    // in the category would fail the test.
    const std::string expected[] = {
        "Advanced Materials[Compound Material]",
        "Bumping[Planar Cracks Ocean Ripples]",
        "Photometry/Reflection[Phong Photometry RGB Simplified Lambert Photometry]",
        "Utility[Exposure Indicator Location Indicator]",
        "Global Shaders[Postprocess Utility Shaders[Film response emulation] Underwater "
        "Media[Caustics]]",
    };
    for (const std::string& e : expected)
        EXPECT_NE(picker.tree.find(e), std::string::npos) << e << "\nin " << picker.tree;
}
