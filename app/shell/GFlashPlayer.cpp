/*
 * Shows a splash picture at program start, or a picture found through a library index, in one
 * dialog object whose window is created anew for each use. ShowSplash and ShowLibriary set the
 * mode members and the path first and then call Create, during which DoDataExchange and
 * OnInitDialog read them to choose the controls and size the window. isFlashOCXPresent answers
 * false in every case, so the splash falls back to its bitmap and ShowHelp ends with a warning. A
 * splash can be closed by the timer that StartKillTimer sets.
 */
#include "app/shell/GFlashPlayer.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
/// The splash movie of the movie folder.
constexpr const char* kSplashMovie = "mvsplashdemo.swf";
/// The folder of the splash and help movies beside the program.
constexpr const char* kMovieFolder = "flashhelp";
/// The index of the library movies, and the folder beside the program
/// that holds it when a library's own folder does not.
constexpr const char* kLibraryIndex = "flashmap.idx";
constexpr const char* kLibraryFolder = "LibraryDB";
/// The title of the library player's window.
constexpr const char* kLibraryTitle = "Library Flash Viewer";
/// The longest index line read.
constexpr int kIndexLineLength = 300;
/// The minimise and maximise boxes the help and library players get.
constexpr DWORD kPlayerBoxes = 0x30000;

/// The program's folder, with the separator, double quotes trimmed from
/// the program's path.
GString ProgramFolderOfPlayer()
{
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    while (!text.empty() && text.front() == '"')
        text.erase(text.begin());
    while (!text.empty() && text.back() == '"')
        text.pop_back();
    return GFile(text.c_str()).get_directory();
}

std::string LowerOfPlayer(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void WarnOfPlayer(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    MsgBox::message_box(text.c_str(), 0);
}

bool PlayerFileExists(const GString& path)
{
    // An empty path counts as missing, so callers can pass the result of a failed search.
    return !path.isEmpty() && GFile(path).exists();
}
} // namespace

BEGIN_MESSAGE_MAP(GFlashPlayer, GDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

GFlashPlayer::GFlashPlayer() : GDialog(g_hAppModule, unsigned(IDD_FLASH_PLAYER), nullptr) {}

GFlashPlayer::~GFlashPlayer()
{
    // The window goes here, while the members bound to its controls and this class's overrides
    // still exist; both are gone once the base destructor runs.
    if (GetSafeHwnd())
        DestroyWindow();
}

GString GFlashPlayer::getFullPath(const char* name)
{
    const GString path = ProgramFolderOfPlayer() + kMovieFolder + "/" + name;
    // An empty string stands for a missing movie, and the callers test for that.
    return PlayerFileExists(path) ? path : GString();
}

bool GFlashPlayer::isFlashOCXPresent(bool messages)
{
    // Initialising COM works here; no Flash control of any version can be
    // made, so the player is not installed.
    if (messages)
        WarnOfPlayer(IDS_FLASH_OLD_PLAYER);
    return false;
}

void GFlashPlayer::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The two dialog templates hold different controls, so this condition must match the template
    // given to Create: the picture splash has only the stretcher, the player a still picture and a
    // movie control.
    if (m_isSplash && m_usePicture)
        DDX_Control(dx, IDC_FLASH_SPLASH_PICTURE, m_stretcher);
    else
    {
        DDX_Control(dx, IDC_FLASH_PICTURE, m_picture);
        DDX_Control(dx, IDC_FLASH_MOVIE, m_movie);
    }
}

void GFlashPlayer::ShowSplash(bool forcePicture)
{
    m_moviePath = getFullPath(kSplashMovie);
    // One reason is enough for the picture: no player, the caller's wish, or no movie file.
    m_usePicture = !isFlashOCXPresent(false) || forcePicture || m_moviePath.isEmpty();
    // The mode must be set before Create, since the dialog's initialisation runs inside that call.
    m_isSplash = true;
    m_needShortcuts = true;
    const bool created = m_usePicture ? Create(g_hAppModule, unsigned(IDD_FLASH_SPLASH), nullptr)
                                      : Create(g_hAppModule, unsigned(IDD_FLASH_PLAYER), nullptr);
    if (!created || !GetSafeHwnd())
        return;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CenterWindow();
    // Shown without activation, so the focus stays where it was; UpdateWindow then paints at once
    // instead of waiting for the message loop.
    ShowWindow(SW_SHOWNA);
    UpdateWindow();
}

// Only presses count, in the client area or on the frame. Releases, mouse moves and the wheel
// leave the splash open: WM_KEYDOWN gives true, WM_KEYUP false.
bool GFlashPlayer::ClosesSplash(UINT message)
{
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

void GFlashPlayer::StartKillTimer(UINT ms)
{
    // Without a window there is nothing to close, and no timer is set.
    if (GetSafeHwnd())
        m_killTimer = SetTimer(kKillTimer, ms);
}

void GFlashPlayer::OnTimer(UINT_PTR id)
{
    if (id != kKillTimer)
    {
        Default();
        return;
    }
    // The timer is stopped and its id cleared before the window it belongs to is destroyed. The
    // object itself stays, and its owner frees it.
    KillTimer(kKillTimer);
    m_killTimer = 0;
    DestroyWindow();
}

// Loads the file at m_moviePath into the still-picture control and returns its size. On failure
// m_pixels is left as it was, which ShowLibriary uses to tell whether the picture arrived.
bool GFlashPlayer::SetUpPicture(CSize& size)
{
    // The picture takes the size of the file read.
    auto pixels = std::make_unique<PixelMap>(0, 0, AbstractImage::MapFormat(2));
    try
    {
        pixels->load(m_moviePath.c_str());
    }
    catch (...)
    {
        return false;
    }
    if (pixels->get_width() <= 0 || pixels->get_height() <= 0)
        return false;
    m_pixels = std::move(pixels);
    size = CSize(int(m_pixels->get_width()), int(m_pixels->get_height()));
    m_picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_pixels->get_handle()));
    m_movie.ShowWindow(SW_HIDE);
    m_picture.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    return true;
}

// Returning FALSE here does not cancel the creation; it only tells Windows that the focus was
// handled. Callers must therefore check for themselves whether the content was set up.
BOOL GFlashPlayer::OnInitDialog()
{
    if (m_isSplash && m_usePicture)
        m_stretcher.setHandle(::LoadBitmapA(g_hAppModule, MAKEINTRESOURCE(IDB_FLASH_SPLASH)));
    if (!GDialog::OnInitDialog())
        return FALSE;
    if (m_isSplash)
    {
        // The frame styles change before the window is measured below, because the border widths
        // enter the final size.
        ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
        ModifyStyleEx(WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
    }
    else
        SetWindowText(m_title.c_str());
    CSize size;
    if (!m_usePicture)
        // A movie needs the Flash control, which never exists here.
        return FALSE;
    if (m_isSplash)
    {
        // The picture at its own size: the stretcher scales its window for
        // the dialog font but shows the bitmap as it is, which would leave
        // an empty strip.
        CRect shown;
        m_stretcher.GetWindowRect(&shown);
        size = CSize(shown.Width(), shown.Height());
        BITMAP bitmap{};
        if (HBITMAP handle = m_stretcher.GetBitmap();
            handle && ::GetObject(handle, sizeof bitmap, &bitmap))
            size = CSize(bitmap.bmWidth, bitmap.bmHeight);
        m_stretcher.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    else if (!SetUpPicture(size))
        return FALSE;
    // The client area becomes exactly the content's size.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Window minus client is the width of the borders. With a window 206 wide, a client area of
    // 200 and a picture of 320, the new width is 206 - 200 + 320 = 326.
    SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + size.cx,
                 window.Height() - client.Height() + size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void GFlashPlayer::ShowPlayerWindow()
{
    ModifyStyle(0, kPlayerBoxes);
    CenterWindow();
    ShowWindow(SW_SHOW);
    UpdateWindow();
}

void GFlashPlayer::ShowHelp(const GString& title, const GString& movie)
{
    // Asked with messages on, so the user sees the warning; no member has been changed at this
    // point.
    if (!isFlashOCXPresent(true))
        return;
    m_usePicture = false;
    m_title = title;
    m_moviePath = getFullPath(movie.c_str());
    if (m_moviePath.isEmpty())
    {
        WarnOfPlayer(IDS_FLASH_NO_MOVIE);
        return;
    }
    if (!GetSafeHwnd() && !Create(g_hAppModule, unsigned(IDD_FLASH_PLAYER), nullptr))
        return;
    ShowPlayerWindow();
}

// Looks for the first line that starts with the library and item names in braces, ignoring letter
// case. The entry is written only when true is returned.
bool GFlashPlayer::FindLibraryEntry(const char* index, const GString& library, const GString& item,
                                    LibraryEntry* entry)
{
    FILE* file = std::fopen(index, "r");
    if (!file)
        return false;
    const std::string lib = LowerOfPlayer(library.c_str()), name = LowerOfPlayer(item.c_str());
    const std::string key = "{" + lib + "}{" + name + "}";
    // A longer line arrives in pieces, and each piece is then matched as a line of its own.
    char buffer[kIndexLineLength + 1];
    bool found = false;
    while (!found && std::fgets(buffer, sizeof buffer, file))
    {
        // Matched in lower case; the fields keep their case, since file
        // names here are case-sensitive.
        const std::string line = buffer;
        // A quick filter: the key may also stand further along the line, so the first two fields
        // are compared exactly below.
        if (LowerOfPlayer(line).find(key) == std::string::npos)
            continue;
        std::vector<std::string> fields;
        std::string field;
        for (char c : line)
            if (c == '{' || c == '}')
            {
                // Empty fields are dropped, so "{Trees}{}{Oak}" gives two fields, not three.
                if (!field.empty())
                    fields.push_back(field);
                field.clear();
            }
            else if (c != '\n' && c != '\r')
                field += c;
        if (!field.empty())
            fields.push_back(field);
        if (fields.size() < 3 || LowerOfPlayer(fields[0]) != lib ||
            LowerOfPlayer(fields[1]) != name)
            continue;
        entry->file = fields[2].c_str();
        char* end = nullptr;
        const long frame = fields.size() > 3 ? std::strtol(fields[3].c_str(), &end, 10) : -1;
        // The frame counts only if the whole field is a number: "{Trees}{Oak}{oak.swf}{12}" gives
        // 12, while "12a" or a missing fourth field gives -1, which marks a still picture.
        entry->frame = fields.size() > 3 && end && *end == 0 ? int(frame) : -1;
        found = true;
    }
    std::fclose(file);
    return found;
}

void GFlashPlayer::FlashCallBackFunc(GCallBackReason reason, void* info, void* viewer)
{
    auto* notice = static_cast<LibraryViewerNotice*>(info);
    auto* library = static_cast<GObjectLibraryViewer*>(viewer);
    if (reason != GObjectLibraryViewer::Reason_ItemClicked || !notice || !library ||
        !isFlashOCXPresent(false))
        return;
    auto* mediator = static_cast<ODB_Mediator*>(notice->subject);
    GString file = library->get_filename();
    GString item = mediator ? mediator->get_DB_key() : GString();
    static GFlashPlayer* player = nullptr;
    if (!player)
        player = new GFlashPlayer;
    player->ShowLibriary(file, item);
}

void GFlashPlayer::ShowLibriary(GString& library, GString& item)
{
    const GFile libraryFile(library);
    const GString libraryName = libraryFile.get_name();
    GString folder = libraryFile.get_directory();
    GString index = folder + kLibraryIndex;
    // The library's own folder comes first. The program's folder is tried only when that index
    // file is missing, not when the index lacks the item.
    if (!PlayerFileExists(index))
    {
        folder = ProgramFolderOfPlayer() + kLibraryFolder + "/";
        index = folder + kLibraryIndex;
        if (!PlayerFileExists(index))
            return;
    }
    // Emptied first, so that a picture present after Create can only be the one loaded for this
    // entry.
    m_pixels.reset();
    LibraryEntry entry;
    if (!FindLibraryEntry(index.c_str(), libraryName, item, &entry))
        return;
    // The file name is taken relative to the folder whose index was used.
    const GString path = folder + entry.file;
    if (!PlayerFileExists(path))
        return;
    // A still picture needs no Flash control; a movie does.
    if (entry.frame >= 0 && !isFlashOCXPresent(true))
        return;
    m_title = kLibraryTitle;
    m_moviePath = path;
    m_isSplash = false;
    m_usePicture = entry.frame < 0;
    m_startFrame = entry.frame;
    // An open window is replaced, because the picture is loaded and the size set only while a
    // dialog is being created.
    if (GetSafeHwnd())
        DestroyWindow();
    if (!Create(g_hAppModule, unsigned(IDD_FLASH_PLAYER), nullptr) || !GetSafeHwnd())
        return;
    if (!m_pixels)
    {
        // The picture could not be read: the window is not set up.
        DestroyWindow();
        return;
    }
    ShowPlayerWindow();
}
