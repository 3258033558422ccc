/*
 * Saves the main window's layout as a byte stream in the registry and restores it. Save stores
 * what Serialize produces together with its checksum, and Load passes the bytes to Deserialize
 * only when that checksum matches. Writer and reader must agree on the order and width of the
 * fields, so a change to one needs the same change in the other and a new Version. The layout
 * flags live in one shared object that Serialize reads and Deserialize replaces.
 */
#include "app/frame/WindowState.h"

#include "app/frame/MainFrame.h"

#include "base/CRC.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstring>
#include <memory>

namespace
{
const char kWindowStateSection[] = "Layout";
const char kStream[] = "Stream";
const char kStreamCRC[] = "StreamCRC";
const char kMagic[4] = {'L', 'M', 'R', 'V'};

// Writes ten 32-bit values, 40 bytes; the length member is left out and ReadPlacement fills it in.
// Signed conversion keeps negative coordinates, as found on a monitor left of the primary one.
void WritePlacement(opstream& os, const WINDOWPLACEMENT& p)
{
    for (int32_t v :
         {int32_t(p.flags), int32_t(p.showCmd), int32_t(p.ptMinPosition.x),
          int32_t(p.ptMinPosition.y), int32_t(p.ptMaxPosition.x), int32_t(p.ptMaxPosition.y),
          int32_t(p.rcNormalPosition.left), int32_t(p.rcNormalPosition.top),
          int32_t(p.rcNormalPosition.right), int32_t(p.rcNormalPosition.bottom)})
        os.writeDWord(uint32_t(v));
}

WINDOWPLACEMENT ReadPlacement(ipstream& is)
{
    int32_t v[10];
    for (int32_t& x : v)
        x = int32_t(is.readDWord());
    // Checked before the values are used, so that a failed read does not yield a placement.
    is.check();
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    p.flags = UINT(v[0]);
    p.showCmd = UINT(v[1]);
    p.ptMinPosition = POINT{v[2], v[3]};
    p.ptMaxPosition = POINT{v[4], v[5]};
    p.rcNormalPosition = RECT{v[6], v[7], v[8], v[9]};
    return p;
}

/// The material editor's place among the tool windows of the stream.
constexpr int kMaterialEditorSlot = 1;

/// The material editor's window, while there is one.
HWND MaterialEditorWindow()
{
    FrameEditorMaker* maker = CMainFrame::MaterialEditorMaker::Get();
    CWnd* window = maker ? maker->window() : nullptr;
    return window ? window->GetSafeHwnd() : nullptr;
}

/// A tool window that does not exist yet: hidden, nowhere.
WINDOWPLACEMENT HiddenPlacement()
{
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    p.showCmd = 0;
    return p;
}
} // namespace

WindowState::Flags& WindowState::CurrentFlags()
{
    // One instance for the whole program, created on first use with the defaults of Flags; callers
    // may change it through the reference.
    static Flags flags;
    return flags;
}

std::string WindowState::Serialize(CWnd& frame)
{
    // The full stream has 223 bytes: 1 for the version, 4 for the magic, 12 for screen and units,
    // 6 flags and 5 placements of 40.
    ompstream os;
    os.writeByte(Version);
    os.writeBytes(kMagic, 4);
    const SIZE screen = MrvScreenSize();
    os.writeDWord(uint32_t(int32_t(screen.cx)));
    os.writeDWord(uint32_t(int32_t(screen.cy)));
    os.writeDWord(uint32_t(int32_t(::GetDialogBaseUnits())));
    const Flags& f = CurrentFlags();
    for (unsigned char b : {f.animationControls, f.propertiesEditor, f.trackEditor, f.layoutKind,
                            f.creationToolbar, f.library})
        os.writeByte(b);
    WINDOWPLACEMENT main{};
    main.length = sizeof main;
    // Without a window the zeroed placement is written, so the stream keeps its length.
    if (frame.GetSafeHwnd())
        ::GetWindowPlacement(frame.GetSafeHwnd(), &main);
    // With this flag a maximized window that is later minimized comes back maximized.
    if (frame.GetSafeHwnd() && ::IsZoomed(frame.GetSafeHwnd()))
        main.flags |= WPF_RESTORETOMAXIMIZED;
    WritePlacement(os, main);
    // The library window, the material editor, the landscape painter and
    // the curve editor; of these the material editor keeps its place.
    for (int i = 0; i < 4; ++i)
    {
        WINDOWPLACEMENT tool = HiddenPlacement();
        if (HWND editor = i == kMaterialEditorSlot ? MaterialEditorWindow() : nullptr)
            ::GetWindowPlacement(editor, &tool);
        WritePlacement(os, tool);
    }
    return std::string(os.buffer(), size_t(os.length()));
}

bool WindowState::Deserialize(CWnd& frame, const std::string& bytes)
{
    try
    {
        impstream is(bytes.data(), long(bytes.size()));
        if (is.readByte() != Version)
            return false;
        char magic[4] = {0};
        is.readBytes(magic, 4);
        is.check();
        if (std::memcmp(magic, kMagic, 4) != 0)
            return false;
        const int32_t w = int32_t(is.readDWord()), h = int32_t(is.readDWord());
        const int32_t units = int32_t(is.readDWord());
        is.check();
        const SIZE screen = MrvScreenSize();
        // Coordinates saved for another resolution or font scale could put the windows in the
        // wrong place, so the whole stream is refused.
        if (w != screen.cx || h != screen.cy || units != int32_t(::GetDialogBaseUnits()))
            return false;
        Flags f;
        // The same order as in Serialize. A stored 7 becomes 1 in the on/off flags but stays 7 in
        // layoutKind, which holds a kind rather than a switch.
        unsigned char* fields[] = {&f.animationControls, &f.propertiesEditor, &f.trackEditor,
                                   &f.layoutKind,        &f.creationToolbar,  &f.library};
        for (unsigned char* b : fields)
        {
            const unsigned char v = is.readByte();
            *b = b == &f.layoutKind ? v : (v != 0 ? 1 : 0);
        }
        is.check();
        WINDOWPLACEMENT main = ReadPlacement(is);
        WINDOWPLACEMENT tools[4];
        for (WINDOWPLACEMENT& tool : tools)
            tool = ReadPlacement(is);
        is.check();
        // Nothing is applied until the entire stream has been read and checked, so a stream
        // refused above leaves flags and windows untouched.
        CurrentFlags() = f;
        if (frame.GetSafeHwnd())
        {
            CWinApp* app = AfxGetApp();
            // A start command other than 1 or -1, such as a shortcut's "run minimized", takes
            // precedence over the saved show state.
            const int show = app ? app->m_nCmdShow : 1;
            if (show != 1 && show != -1)
                main.showCmd = UINT(show);
            ::SetWindowPlacement(frame.GetSafeHwnd(), &main);
            ::ShowWindow(frame.GetSafeHwnd(), int(main.showCmd));
        }
        // Applied only if the editor exists now and its saved rectangle has a width. An editor
        // that was missing when saving was written as all zeros, and 0 > 0 fails, so its current
        // place is kept.
        if (HWND editor = MaterialEditorWindow();
            editor && tools[kMaterialEditorSlot].length == sizeof(WINDOWPLACEMENT) &&
            tools[kMaterialEditorSlot].rcNormalPosition.right >
                tools[kMaterialEditorSlot].rcNormalPosition.left)
            ::SetWindowPlacement(editor, &tools[kMaterialEditorSlot]);
        return true;
    }
    catch (const GLibraryException&)
    {
        return false;
    }
}

void WindowState::Save(CWnd& frame)
{
    const std::string bytes = Serialize(frame);
    RegistryManager& registry = RegistryManager::get();
    // The checksum is stored as a signed integer and read back as unsigned with the same bits.
    // Load must use the same starting value of 0.
    registry.WriteProfileInt(kWindowStateSection, kStreamCRC,
                             int(g_mem_CRC32(bytes.data(), bytes.size(), 0)));
    registry.WriteProfileBinary(kWindowStateSection, kStream,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                unsigned(bytes.size()));
}

bool WindowState::Load(CWnd& frame)
{
    RegistryManager& registry = RegistryManager::get();
    const unsigned crc = registry.GetProfileInt(kWindowStateSection, kStreamCRC, 0);
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!registry.GetProfileBinary(kWindowStateSection, kStream, data, size) || !data)
        return false;
    // The buffer is handed to the caller, so it is owned here and freed with delete[] on every way
    // out.
    std::unique_ptr<unsigned char[]> owned(data);
    // An empty value or a checksum mismatch skips the restore. The result of Deserialize is
    // dropped, since the return value only reports that the data was there.
    if (size > 0 && g_mem_CRC32(data, size, 0) == crc)
        Deserialize(frame, std::string(reinterpret_cast<const char*>(data), size));
    return true;
}
