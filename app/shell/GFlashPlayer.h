// The player of the splash, help and library movies: one modeless window
// that would play a Flash movie through the Shockwave Flash control, or
// shows a still picture. There is no Flash control on this platform: the
// check answers "not installed", the splash shows its picture, help movies
// show the player's message, and library items show their still pictures.
//
// `GFlashPlayer`, a modeless `GDialog`, would play Flash movies of the "flashhelp" folder beside
// the program; there is no Flash control here, so its check answers "not installed" (message 64502
// when messages are wanted) and every movie takes the picture fallback.
//
// The splash (dialog 14084, our own bitmap 216, `res/Splash.bmp`) is shown by
// `CMrv20App::InitInstance` after the style is set up, except embedded, automated, unattended,
// headless or for a program a display test drives or whose first picture it reads (`MRV_SCRIPTED`
// or `MRV_CAPTURE`, through `CMrv20App::AllowSplash`), top-most and without caption at the bitmap's
// own size; once the preferences are loaded it closes after 3 s (timer 2000), at the first key or
// mouse press (`GFlashPlayer::ClosesSplash`, checked after the message is handled) or before a
// message box, and at exit. The Help menu's movie commands (15005, 15007 to 15009) ask one help
// player, which shows only the message.
//
// A library item's movie comes from the index "flashmap.idx" beside the library or in "LibraryDB"
// beside the program: lines "{library}{item}{file}[{frame}]" matched in lower case with the fields'
// own case kept (file names are case-sensitive here); a line without a frame shows the file as a
// still picture read at its own size (no Flash control needed), a movie line asks the check. The
// splash is kept as `splash.png`.
#pragma once

#include "base/CallBack.h"
#include "base/GString.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/GDialog.h"

#include <memory>

class PixelMap;

class GFlashPlayer : public GDialog
{
public:
    GFlashPlayer();
    ~GFlashPlayer() override;

    /// The splash: the movie "mvsplashdemo.swf" of the movie folder, or
    /// the splash picture without the control or the movie, or when
    /// `forcePicture`; top-most, centred and painted at once.
    void ShowSplash(bool forcePicture);
    /// Closes the window after `ms` milliseconds (timer kKillTimer).
    void StartKillTimer(UINT ms);
    /// A help movie of the movie folder under `title`; without the control
    /// only the check's message, without the movie message 64503.
    void ShowHelp(const GString& title, const GString& movie);
    /// The movie or picture the index "flashmap.idx" gives the item of the
    /// library; nothing without an index line or its file.
    void ShowLibriary(GString& library, GString& item);
    void SetNeedShortcuts(bool need) { m_needShortcuts = need; }
    /// Whether the message, a key or mouse press, closes a splash whose
    /// close timer runs.
    static bool ClosesSplash(UINT message);

    /// The library's call-back for a clicked object: with the Flash control
    /// the help movie the index next to the library names for it; without
    /// the control (here, always) nothing.
    static void FlashCallBackFunc(GCallBackReason reason, void* info, void* viewer);
    /// Whether the Flash control of version 6 or later is installed; with
    /// `messages` the reason it is not is shown (64501 or 64502).
    static bool isFlashOCXPresent(bool messages);
    /// The file `name` of the folder "flashhelp" beside the program; empty
    /// when there is no such file.
    static GString getFullPath(const char* name);

    /// What an index line gives an item: the file (the line's third field)
    /// and the frame to start at, -1 for a still picture.
    struct LibraryEntry
    {
        GString file;
        int frame = -1;
    };
    /// The first line of the index file that names the library and the
    /// item (both compared in lower case); false when none does.
    static bool FindLibraryEntry(const char* index, const GString& library, const GString& item,
                                 LibraryEntry* entry);

    bool isSplash() const { return m_isSplash; }
    bool usesPicture() const { return m_usePicture; }
    const GString& moviePath() const { return m_moviePath; }
    /// The picture a still picture shows; null before one is read.
    const PixelMap* picture() const { return m_pixels.get(); }

    /// The timer that closes the window.
    static constexpr UINT_PTR kKillTimer = 2000;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    /// Sets up the still picture of the movie path; false when it cannot
    /// be read.
    bool SetUpPicture(CSize& size);
    /// Gives the window minimise and maximise boxes, centres, shows and
    /// paints it.
    void ShowPlayerWindow();

    GBitmapStretcher m_stretcher;
    CStatic m_picture;
    CWnd m_movie;
    long m_totalFrames = 0;
    int m_startFrame = -1;
    GString m_moviePath;
    bool m_isSplash = false;
    bool m_usePicture = false;
    bool m_needShortcuts = false;
    GString m_title;
    UINT_PTR m_killTimer = 0;
    /// The still picture, of the size of the file read.
    std::unique_ptr<PixelMap> m_pixels;
};
