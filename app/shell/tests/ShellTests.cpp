// The shell's pieces inside the test program: the command line's own
// flags, the generated menu ranges, shortened paths, the main window's
// stream in the registry and the project document's layout block.
#include "app/shell/CMRVScene.h"
#include "app/shell/CMrv20App.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ShellCommand.h"
#include "app/shell/WindowState.h"
#include "base/CLog.h"
#include "base/CRC.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Parse(CMRVCommandLineInfo& info, const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i)
    {
        const bool flag = words[i][0] == '-';
        info.ParseParam(words[i].c_str() + (flag ? 1 : 0), flag, i + 1 == words.size());
    }
}
} // namespace

TEST(CommandLine, JobAndUseLogFlags)
{
    const bool logWas = CLog::getEnabled();
    CLog::setEnabled(false);
    const struct
    {
        std::vector<std::string> words;
        int job;
        bool log;
        const char* file;
    } cases[] = {
        {{"-job", "a.job"}, 1, false, "a.job"},
        {{"-JOB", "b.job", "-UseLog"}, 1, true, "b.job"},
        {{"-job"}, 1, false, ""},
        {{"scene.mrv"}, 0, false, "scene.mrv"},
        {{"-jobs", "x"}, 0, false, "x"}, // only the whole word
    };
    for (const auto& c : cases)
    {
        CLog::setEnabled(false);
        CMRVCommandLineInfo info;
        Parse(info, c.words);
        EXPECT_EQ(info.m_nJob, c.job) << c.words[0];
        EXPECT_EQ(CLog::getEnabled(), c.log) << c.words[0];
        EXPECT_STREQ(LPCSTR(info.m_strFileName), c.file) << c.words[0];
    }
    CLog::setEnabled(logWas);
}

TEST(MainFrame, GeneratedRangesShareTheirFirstIdentifier)
{
    const struct
    {
        UINT id, first;
    } cases[] = {{37144, 37144}, {37175, 37144}, {37176, 37176}, {37143, 37143},
                 {37430, 37399}, {37686, 37655}, {37942, 37911}, {38458, 38427},
                 {38974, 38943}, {38975, 38975}, {57600, 57600}};
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::CollapseRange(c.id), c.first) << c.id;
}

TEST(MissingFile, PathsAreShortenedToFortyCharacters)
{
    const struct
    {
        const char* full;
        const char* shown;
    } cases[] = {
        {"/data/short.mrv", "/data/short.mrv"},
        {"/home/ann/projects/valley/textures/rock.jpg", "/home/ann/projects/valley/.../rock.jpg"},
        {"/a-very-long-folder-name-that-never-fits/x.jpg", ".../x.jpg"},
        {"no-folder-but-a-name-longer-than-forty-characters.jpg",
         ".../no-folder-but-a-name-longer-than-forty-characters.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CMrv20App::ShortPath(c.full, 40).c_str(), c.shown) << c.full;
}

// The main window's stream: version 8, "LMRV", its CRC-32 beside it; a
// stream of another screen or with a broken check changes nothing.
TEST(WindowState, StreamBeginsWithVersionAndMagicAndCarriesItsCRC)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 30, 40, 500, 300,
                                nullptr, nullptr));
    RegistryManager::get().Initialize("Velmark", "MorvaneShellTest");
    WindowState::Save(window);
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    std::unique_ptr<unsigned char[]> owned(data);
    ASSERT_GE(size, 5u + 12u + 6u + 5u * 40u);
    EXPECT_EQ(data[0], 8);
    EXPECT_EQ(std::memcmp(data + 1, "LMRV", 4), 0);
    EXPECT_EQ(RegistryManager::get().GetProfileInt("Layout", "StreamCRC", 0),
              g_mem_CRC32(data, size, 0));
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // Read back: the window goes where the stream says.
    ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
    EXPECT_TRUE(WindowState::Deserialize(window, bytes));
    RECT r{};
    ::GetWindowRect(window.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 500);

    // Another screen width, another version, another magic: ignored.
    std::string otherScreen = bytes, otherVersion = bytes, otherMagic = bytes;
    otherScreen[5] = char(otherScreen[5] + 1);
    otherVersion[0] = 7;
    otherMagic[1] = 'X';
    for (const std::string& b : {otherScreen, otherVersion, otherMagic})
    {
        ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
        EXPECT_FALSE(WindowState::Deserialize(window, b));
        ::GetWindowRect(window.GetSafeHwnd(), &r);
        EXPECT_EQ(r.right - r.left, 100);
    }
    // A wrong check value: the load finds the value but applies nothing.
    RegistryManager::get().WriteProfileInt("Layout", "StreamCRC", 12345);
    ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
    EXPECT_TRUE(WindowState::Load(window));
    ::GetWindowRect(window.GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 100);
    RegistryManager::get().WriteProfileString("Layout", nullptr, nullptr);
    EXPECT_FALSE(WindowState::Load(window));
    window.DestroyWindow();
}

// The layout block of a project saved without a main window: version 4, a
// size of 0 x 0, the windows, no terrain, no splitter; read back whole.
TEST(ProjectLayout, BlockWithoutAMainWindowReadsBack)
{
    CMRVScene doc;
    ompstream os;
    doc.save_desktop(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    CMRVScene other;
    impstream is(bytes.data(), long(bytes.size()));
    EXPECT_TRUE(other.loadProjectFromStream(is));
    double x = 0, y = 0;
    EXPECT_FALSE(CMRVScene::ScalingFactors(x, y));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
}
