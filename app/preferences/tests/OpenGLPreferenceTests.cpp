// The OpenGL options: an empty registry shows the renderer's initial
// switches on the page; OK takes the page's switches, keeps five of them in
// the registry for the next start (lighting and shading last until exit)
// and redraws every view port once; the filter and its row correspond one
// to one, and a filter of no row stays until a row is chosen.
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/preferences/OpenGLPreference.h"
#include "app/preferences/tests/PreferenceRegistry.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "gui/RegistryManager.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// A registry profile of its own and the switches put back afterwards.
struct OpenGLSwitches : ::testing::Test
{
    OpenGLSwitches() { OpenGLRenderer::gl_prop = SOpenGLProperties(); }
    ~OpenGLSwitches() override { OpenGLRenderer::gl_prop = before; }
    static long StoredOpenGL(const char* key)
    {
        return long(int(RegistryManager::get().GetProfileInt("OpenGLOptions", key, -1)));
    }

    mrvtest::ScratchFolder folder{"mrv-opengl-"};
    PreferenceRegistry registry{folder.file("registry.txt"), "OpenGLTests"};
    const SOpenGLProperties before = OpenGLRenderer::gl_prop;
    OpenGLPreference preference;
};

/// What the OpenGL page shows: the check boxes in the order of `kOpenGLChecks`
/// and the text of the selected filter row.
struct OpenGLPageShown
{
    std::vector<bool> checked;
    std::string filter;
};

constexpr int kOpenGLChecks[] = {IDC_OPENGL_LIGHTING,   IDC_OPENGL_SMOOTH,
                                 IDC_OPENGL_BACK_FACES, IDC_OPENGL_HW_DOUBLE_BUFFER,
                                 IDC_OPENGL_FLIPBOARDS, IDC_OPENGL_SAVE_ZBUFFER};

OpenGLPageShown ReadOpenGLPage(HWND page)
{
    OpenGLPageShown shown;
    for (int id : kOpenGLChecks)
        shown.checked.push_back(IsDlgButtonChecked(page, id) == BST_CHECKED);
    const LRESULT row = SendDlgItemMessageA(page, IDC_OPENGL_TEXTURE_FILTER, CB_GETCURSEL, 0, 0);
    char text[64] = {};
    if (row >= 0)
        SendDlgItemMessageA(page, IDC_OPENGL_TEXTURE_FILTER, CB_GETLBTEXT, WPARAM(row),
                            LPARAM(text));
    shown.filter = text;
    return shown;
}
} // namespace

TEST_F(OpenGLSwitches, AnEmptyRegistryShowsTheInitialSwitchesAndOkKeepsFiveForTheNextStart)
{
    preference.load();
    OpenGLPageShown first, second;
    GPreferencesList list(true);
    PreferenceSheetDriver driver({[&](CPropertySheet& sheet)
                                  {
                                      ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "OpenGL"));
                                      HWND page = sheet.GetActivePage()->GetSafeHwnd();
                                      first = ReadOpenGLPage(page);
                                      // Every check box the other way round, and "Bilinear".
                                      for (int id : kOpenGLChecks)
                                          SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0);
                                      SendDlgItemMessageA(page, IDC_OPENGL_TEXTURE_FILTER,
                                                          CB_SETCURSEL, 1, 0);
                                      second = ReadOpenGLPage(page);
                                      PreferenceSheetDriver::Press(sheet, IDOK);
                                  }});
    ASSERT_TRUE(list.show_dialog());
    EXPECT_EQ(first.checked, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(first.filter, "Full");
    EXPECT_EQ(second.checked, (std::vector<bool>{false, false, false, true, true, true}));

    const SOpenGLProperties& prop = OpenGLRenderer::gl_prop;
    EXPECT_FALSE(prop.lighting);
    EXPECT_TRUE(prop.flat_shading);
    EXPECT_EQ(prop.texture_filter, 9985); // GL_LINEAR_MIPMAP_NEAREST
    const struct
    {
        const char* key;
        long stored;
    } cases[] = {
        {"UseHWDoubleBuffer", 1}, {"DrawBackFacesAsPoints", 0}, {"DrawPlantAsFlipboard", 1},
        {"SaveZBuffer", 1},       {"TextureFilter", 9985},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredOpenGL(c.key), c.stored) << c.key;
    EXPECT_EQ(StoredOpenGL("Lighting"), -1);

    // A new start: the stored five come back, lighting and shading do not.
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    preference.load();
    EXPECT_TRUE(prop.lighting);
    EXPECT_FALSE(prop.flat_shading);
    EXPECT_EQ(prop.use_hw_double_buffer, 1);
    EXPECT_EQ(prop.draw_back_faces_as_points, 0);
    EXPECT_TRUE(prop.draw_plant_as_flipboard);
    EXPECT_TRUE(prop.save_zbuffer);
    EXPECT_EQ(prop.texture_filter, 9985);
}

TEST_F(OpenGLSwitches, FilterAndRowCorrespondOneToOneAndAFilterOfNoRowStaysUntilOneIsChosen)
{
    // The OpenGL values of the four mipmap filters, nearest/linear within
    // and between levels.
    const struct
    {
        int filter;
        int row;
    } rows[] = {{0x2700, 0}, {0x2701, 1}, {0x2702, 2}, {0x2703, 3}, {0x2601, -1}, {0, -1}};
    for (const auto& c : rows)
    {
        OpenGLRenderer::gl_prop.texture_filter = c.filter;
        COpenGLOptionsPage page;
        preference.data_to_page(page);
        EXPECT_EQ(page.m_filterRow, c.row) << c.filter;
        preference.data_from_page(page);
        EXPECT_EQ(OpenGLRenderer::gl_prop.texture_filter, c.filter) << "unchanged by its own row";
    }

    // A stored filter of no row is used as read and replaced by a row.
    RegistryManager::get().WriteProfileInt("OpenGLOptions", "TextureFilter", 1234);
    preference.load();
    EXPECT_EQ(OpenGLRenderer::gl_prop.texture_filter, 1234);
    COpenGLOptionsPage page;
    preference.data_to_page(page);
    for (int outside : {-1, 4})
    {
        page.m_filterRow = outside;
        preference.data_from_page(page);
        EXPECT_EQ(OpenGLRenderer::gl_prop.texture_filter, 1234) << outside;
    }
    page.m_filterRow = 0;
    preference.data_from_page(page);
    EXPECT_EQ(OpenGLRenderer::gl_prop.texture_filter, 0x2700);
}

namespace
{
/// Two view ports of a scene drawn as previews.
struct OpenGLViewPorts : commandtest::SceneFixture
{
    OpenGLViewPorts()
    {
        for (int type : {WorldViewPort::WVP_Top, WorldViewPort::WVP_Front})
            if (GProjection* frame = Open(type))
                if (WorldViewPort* port = frame->get_viewport())
                {
                    port->set_renderer_type(RendererType::OpenGL);
                    port->need_redraw_scene(false);
                    ports.push_back(port);
                }
    }
    ~OpenGLViewPorts() override { OpenGLRenderer::gl_prop = before; }
    std::vector<WorldViewPort*> ports;
    const SOpenGLProperties before = OpenGLRenderer::gl_prop;
};
} // namespace

TEST_F(OpenGLViewPorts, TakingThePageRedrawsEveryViewPortOnceEvenWithoutAChange)
{
    ASSERT_EQ(ports.size(), 2u);
    OpenGLPreference preference;
    COpenGLOptionsPage page;
    preference.data_to_page(page);
    for (int round = 0; round < 2; ++round)
    {
        std::vector<int> requests;
        for (WorldViewPort* port : ports)
            requests.push_back(port->redraw_requests());
        preference.data_from_page(page);
        for (size_t i = 0; i < ports.size(); ++i)
            EXPECT_EQ(ports[i]->redraw_requests(), requests[i] + 1) << "port " << i;
        page.m_smooth = 0;
    }
}
