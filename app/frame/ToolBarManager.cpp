/*
 * Keeps the frame's tool bars in one ordered list, where the first `m_stdCount` entries match the
 * rows of the standard table one for one and user bars follow. A bar is known by the name at the
 * start of its tool-bar string, so creating, resetting and restoring all look it up by that name.
 * Stored layouts from the registry or an initialisation file end in `ApplyStrings`, which only
 * sets strings on existing bars; a reload must follow to rebuild them. `Create` has to run before
 * stored data can be applied, because without an owner frame the strings are read and dropped.
 * `Destroy` undoes it and first takes the command loader back from the properties editor.
 */
#include "app/frame/ToolBarManager.h"
#include "base/Check.h"

#include "app/editor/PropertiesEditor.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/CreationToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/frame/MainToolBars.h"
#include "app/frame/ResizeToolBar.h"
#include "app/frame/ToolBarManagerDlg.h"
#include "base/CRC.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "gui/RegistryManager.h"
#include "platform/menus.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr unsigned kAnySide = CBRS_ALIGN_ANY;
constexpr unsigned kTop = AFX_IDW_DOCKBAR_TOP;
constexpr unsigned kLeft = AFX_IDW_DOCKBAR_LEFT;
/// Positions above this are floating points (x low, y high word).
constexpr unsigned kLastDockBarId = 0xFFFF;
/// Control ids: standard bars 0x1100 | table id, user bars 0x1200 | n.
constexpr unsigned kStdControlIds = 0x1100;
// The number or-ed in is the count of user bars present when the bar is made, so the first user
// bar gets 0x1200 and the next 0x1201.
constexpr unsigned kUserControlIds = 0x1200;
/// Flat, tool tips, list.
constexpr DWORD kBarCtrlStyle = 0x1900;
/// Visible child with gripper, top, bottom border, fly-by, tool tips,
/// dynamic size.
constexpr DWORD kBarStyle = 0x50402834;
/// Where stored user bars float: from 100 in steps of 10, back above 250.
constexpr int kFloatFirst = 100;
// With these limits there are sixteen places, 100, 110 and so on to 250, before the positions
// start over.
constexpr int kFloatStep = 10;
constexpr int kFloatLast = 250;
// Counts the head line too, so `readINI` takes at most 255 bar strings.
constexpr int kMaxLines = 256;

const char* const kSection = "Layout";
const char* const kValue = "ToolBar";
const char* const kValueCRC = "ToolBarCRC";
const char* const kTopic = "Toolbars";

/// The next floating position after `p`.
int NextFloat(int p)
{
    // 240 gives 250, which is still allowed; 250 would give 260, so it returns 100.
    return p + kFloatStep > kFloatLast ? kFloatFirst : p + kFloatStep;
}

GString Title(GToolBar* bar)
{
    // A null bar or one without a loader gives an empty string, which the pop-up menu shows as
    // "Noname".
    return bar && bar->getLoader() ? bar->getLoader()->getToolBarString() : GString();
}

/// Makes the path the current initialisation file for a scope, and the
/// previous one current again at its end.
class CurrentIniFile
{
public:
    explicit CurrentIniFile(const char* path)
    {
        // A null or empty path switches nothing, and the destructor then has nothing to undo;
        // callers use this to work on the file that is already current.
        if (!path || !*path)
            return;
        GInitializationFile* file = GInitializationFile::GetFile();
        // Only the name is kept, not the file pointer, since `SetFile` changes which file
        // `GetFile` returns. When no file was current the name stays empty and the new file
        // remains current after the scope.
        m_previous = file ? file->getName() : GString();
        GInitializationFile::SetFile(path);
        m_switched = true;
    }
    ~CurrentIniFile()
    {
        if (m_switched && !m_previous.isEmpty())
        {
            GInitializationFile::SetFile(m_previous.c_str());
            if (GInitializationFile* file = GInitializationFile::GetFile())
                file->refresh();
        }
    }
    // A copy would switch the file back a second time, at the end of its own scope.
    CurrentIniFile(const CurrentIniFile&) = delete;
    CurrentIniFile& operator=(const CurrentIniFile&) = delete;

private:
    GString m_previous;
    bool m_switched = false;
};
} // namespace

const std::vector<GToolBarManager::StdToolBar>& GToolBarManager::StdToolBars()
{
    // Row order matters: a row's index is also the index of its bar, and the reset functions rely
    // on that. Names before the first semicolon must be unique, because `CreateToolBar` would hand
    // back the earlier bar instead of making a new one. Renaming a row also makes strings stored
    // under the old name find no bar, so they are skipped on loading.
    static const std::vector<StdToolBar> table = {
        {0x30, true, ActionToolBarType, kAnySide, kTop,
         "Main;NewSceneCommand;LoadSceneCommand;SaveSceneCommand;0;UndoCommand;RedoCommand;0;"
         "RefreshViewportCommand;RefreshAllViewportsCommand;0;RenderBoundingBoxCommand;"
         "RenderSkeletonCommand;RenderWireframeCommand;RenderFlatCommand;RenderZBufferCommand;"
         "RenderABufferCommand;RenderAABufferCommand;0;FinalRenderingFrameCommand;0;"
         "StepForwardCommand;StepBackwardCommand;0;ContextHelpCommand;0;SelectionContext;"
         "SelectionFilterCtrlOwner;0;DeleteSelectedCommand;0;DuplicateSelectedCommand;"
         "MoveContext;ScaleContext;RotateContext;0;TrackSpinecraftContext;0;"},
        {0x31, true, CreationToolBarType, kAnySide, kLeft, "Creation;"},
        {0x32, true, ActionToolBarType, kAnySide, kTop, "Object;PEPageHelpCommand;"},
        {0x33, false, ResizeToolBarType, kAnySide, kTop, "UI Manager;"},
        {0x34, false, ActionToolBarType, kAnySide, kTop,
         "Manipulation;SelectionContext;SelectionFilterCtrlOwner;0;DeleteSelectedCommand;0;"
         "DuplicateSelectedCommand;MoveContext;ScaleContext;RotateContext;0;RestrictToXCommand;"
         "RestrictToYCommand;RestrictToZCommand;0;SelectAndManipulateCommand"},
        {0x35, false, ActionToolBarType, kAnySide, kTop,
         "Animation;PrevKeyCommand;AnimateCommand;NextKeyCommand;0;PressKeyFrameCommand;0;"
         "TrackSpinecraftContext;0;FirstFrameCommand;PrevFrameCommand;NextFrameCommand;"
         "LastFrameCommand;"},
        {0x36, false, ActionToolBarType, kAnySide, kTop, "Areas;EnableAreaObjectsCommand;"},
        {0x37, false, ActionToolBarType, kAnySide, kTop,
         "Viewports;UndoWVPCommand;RedoWVPCommand;0;ViewportRotateContext;ViewportShiftContext;"
         "ViewportZoomContext;ViewportSelectZoomContext;ViewportFOVContext;0;"
         "LookAtSelectedCommand;LookAtSelectedAllCommand;LookAtSceneCommand;"
         "LookAtSceneAllCommand;"},
        {0x38, false, ActionToolBarType, kAnySide, kTop,
         "Windows;ShowCreationBarCommand;ShowPropertyEditorCommand;ShowTrackEditorCommand;"
         "ShowAnimBarCommand;ActivateODBCommand;ActivateLandscapePainterCommand;"
         "ActivateCurveEditorCommand;ActivateMaterialEditorCommand;"},
        {0x39, false, ActionToolBarType, kAnySide, kTop,
         "Rendering;PreviewRenderTypeCtrlOwner;0;RenderBoundingBoxCommand;RenderSkeletonCommand;"
         "RenderWireframeCommand;RenderFlatCommand;RenderZBufferCommand;RenderABufferCommand;"
         "RenderAABufferCommand;"},
        {0x41, false, ActionToolBarType, kAnySide, kTop,
         "Viewports Layout;ViewportLoadPictureCommand;0;SetAsTopWVPCommand;"
         "SetAsBottomWVPCommand;0;SetAsFrontWVPCommand;SetAsBackWVPCommand;0;"
         "SetAsLeftWVPCommand;SetAsRightWVPCommand;0;SetAsPerspectiveWVPCommand;0;"
         "UndoWVPCommand;RedoWVPCommand;0;ToggleSingleModeSplitterCommand;DisableWVPCommand;0;"
         "PrevLayoutSplitterCommand;NextLayoutSplitterCommand;"},
    };
    return table;
}

const std::vector<GToolBarManager::ButtonSize>& GToolBarManager::ButtonSizes()
{
    // The button size 0 x 0 in these rows is a marker that `setSizes` stores as it is. A row's
    // index is added to `kPopupFirstSize` to form its menu command, so the order here is the order
    // in the menu.
    static const std::vector<ButtonSize> table = {
        {"Small", {16, 15}, {0, 0}}, {"Middle", {20, 20}, {0, 0}},
        {"Large", {24, 24}, {0, 0}}, {"Extra Large", {32, 32}, {0, 0}},
        {"Huge", {48, 48}, {0, 0}},
    };
    return table;
}

int GToolBarManager::NearestButtonSize(int width)
{
    const auto& sizes = ButtonSizes();
    int best = 0;
    // The strict comparison keeps the earlier row on a tie: width 40 is 8 away from both 32 and 48
    // and gives index 3, "Extra Large".
    for (int i = 1; i < int(sizes.size()); ++i)
        if (std::abs(int(sizes[size_t(i)].image.cx) - width) <
            std::abs(int(sizes[size_t(best)].image.cx) - width))
            best = i;
    return best;
}

GToolBarManager& GToolBarManager::Get()
{
    static GToolBarManager manager;
    return manager;
}

GToolBarManager::GToolBarManager() = default;

// Does not go through `Destroy`, so neither the frame nor the editor is touched here. For the
// instance of `Get` this runs at program exit, when both may already be gone.
GToolBarManager::~GToolBarManager()
{
    m_bars.clear();
}

GString GToolBarManager::NameOf(const GString& string)
{
    // "Object;PEPageHelpCommand;" gives "Object". A string without a semicolon is a name as a
    // whole, so callers may pass either a bare name or a full tool-bar string.
    const char* text = string.c_str();
    const char* end = std::strchr(text, ';');
    return end ? GString(std::string(text, size_t(end - text)).c_str()) : string;
}

GToolBar* GToolBarManager::getToolBarAt(int index) const
{
    // Out-of-range indexes give null, which lets `getToolBar` pass on the -1 of a failed search
    // and `ToggleToolBar` ignore a command for a bar that does not exist.
    return index >= 0 && index < getToolBarCount() ? m_bars[size_t(index)].get() : nullptr;
}

int GToolBarManager::FindToolBar(const GString& name) const
{
    const GString wanted = NameOf(name);
    for (int i = 0; i < getToolBarCount(); ++i)
        if (NameOf(Title(m_bars[size_t(i)].get())) == wanted)
            return i;
    return -1;
}

GToolBar* GToolBarManager::getToolBar(const GString& name) const
{
    return getToolBarAt(FindToolBar(name));
}

bool GToolBarManager::Create(CMainFrame* frame)
{
    // Docking needs a real window, so the frame must have been created before this call.
    if (!frame || !frame->m_hWnd)
        return false;
    m_owner = frame;
    frame->EnableDocking(kAnySide);
    m_stdCount = 0;
    // While this is set, `CreateToolBar` takes the control id from the table row at `m_stdCount`.
    // That count therefore has to grow by one per row, and only after the row's bar is finished.
    m_creating = true;
    for (const StdToolBar& row : StdToolBars())
    {
        GToolBar* bar = CreateToolBar(GString(row.string), row.type);
        if (!bar)
        {
            m_creating = false;
            Destroy();
            return false;
        }
        // Replaces the any-side docking that `CreateToolBar` has just enabled with the sides of
        // the row.
        bar->EnableDocking(row.dockSides);
        // A position such as 0x00640064 would float the bar at x 100, y 100. The rows of the
        // present table all name a dock bar, so they take the other branch.
        if (row.position > kLastDockBarId)
            frame->FloatControlBar(bar, CPoint(int(row.position & 0xFFFF), int(row.position >> 16)),
                                   CBRS_ALIGN_TOP);
        else
            frame->DockControlBar(bar, row.position);
        frame->ShowControlBar(bar, row.shown, FALSE);
        ++m_stdCount;
    }
    m_creating = false;
    // The editor puts its commands into the "Object" bar from here on. It holds that bar's loader,
    // which is why `Destroy` has to replace it before the bar goes.
    if (PropertiesEditor* editor = PropertiesEditor::get_editor())
        if (GToolBar* object = getToolBar(GString("Object;")))
            editor->set_command_toolbar(object->getLoader());
    return true;
}

void GToolBarManager::Destroy()
{
    // The editor's commands go back to the frame's top bar while it lives.
    if (PropertiesEditor* editor = PropertiesEditor::get_editor())
    {
        // This must come before the bars are destroyed, or the editor would keep the loader of a
        // bar that no longer exists. Without an owner, or when the top bar has no window, the
        // editor gets null.
        GMainToolBarTop* top = m_owner ? m_owner->GetTopBar() : nullptr;
        editor->set_command_toolbar(top && top->GetSafeHwnd() ? top->getToolBar(2).getActionLoader()
                                                              : nullptr);
    }
    // Windows are closed while their objects still exist; the objects are freed only by the
    // `clear` after the loop.
    for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it)
        if ((*it)->m_hWnd)
            (*it)->DestroyWindow();
    m_bars.clear();
    m_owner = nullptr;
    m_stdCount = 0;
}

GToolBar* GToolBarManager::CreateToolBar(const GString& string, ToolBarType type)
{
    // The lookup uses only the name, so an existing bar is reused whatever `type` says. It gets
    // the current sizes and the new string, and keeps its id and place in the list.
    GToolBar* bar = getToolBar(string);
    if (!bar)
    {
        if (!m_owner)
            return nullptr;
        std::unique_ptr<GToolBar> made;
        switch (type)
        {
        case ActionToolBarType:
            made = std::make_unique<GActionToolBar>();
            break;
        case CreationToolBarType:
            made = std::make_unique<GCreationToolBar>();
            break;
        case ResizeToolBarType:
            made = std::make_unique<GResizeToolBar>();
            break;
        default:
            return nullptr;
        }
        // Sizes are set before the window is made and before `LoadToolBar`, so the bar is loaded
        // with the sizes now in force.
        made->getLoader()->setSizes(m_sizeImage, m_sizeButton);
        // The third standard row has id 0x32, so its bar gets 0x1132. `m_stdCount` is the index of
        // the row being built, as it is raised only after this function returns.
        unsigned id = m_creating ? kStdControlIds | StdToolBars()[size_t(m_stdCount)].id
                                 : kUserControlIds | unsigned(getToolBarCount() - m_stdCount);
        // On failure `made` frees the half-built bar, and nothing has been added to the list yet.
        if (!made->CreateEx(m_owner, kBarCtrlStyle, kBarStyle, CRect(0, 0, 0, 0), id))
            return nullptr;
        made->EnableDocking(kAnySide);
        // The raw pointer is taken before the move, which leaves `made` empty; the list is the
        // owner from then on.
        bar = made.get();
        m_bars.push_back(std::move(made));
    }
    else
        bar->getLoader()->setSizes(m_sizeImage, m_sizeButton);
    bar->getLoader()->LoadToolBar(string);
    return bar;
}

void GToolBarManager::RecalcFrame()
{
    if (m_owner && m_owner->m_hWnd)
        m_owner->RecalcLayout();
}

bool GToolBarManager::DestroyToolBar(int index)
{
    // Standard bars are refused because removing one would shift the rest away from their table
    // rows. Removing a user bar moves the later ones down, so indexes held by a caller are out of
    // date afterwards.
    if (index < m_stdCount || index >= getToolBarCount())
        return false;
    auto it = m_bars.begin() + index;
    if ((*it)->m_hWnd)
        (*it)->DestroyWindow();
    m_bars.erase(it);
    RecalcFrame();
    return true;
}

bool GToolBarManager::ResetToolBar(int index)
{
    if (index < 0 || index >= m_stdCount)
        return false;
    GToolBarLoader* loader = m_bars[size_t(index)]->getLoader();
    // Setting the string alone does not rebuild the buttons; the reload on the next line does, and
    // its result is what the caller gets.
    loader->setToolBarString(GString(StdToolBars()[size_t(index)].string));
    return loader->ReloadToolBar(false) != 0;
}

bool GToolBarManager::ResetToolBar(const GString& string)
{
    GToolBar* bar = getToolBar(string);
    if (!bar)
        return false;
    bar->getLoader()->setToolBarString(string);
    return bar->getLoader()->ReloadToolBar(false) != 0;
}

void GToolBarManager::ResetToolBars()
{
    // All strings are set first and then a single reload covers every bar, so the frame is laid
    // out once rather than per bar. User bars keep their strings but are reloaded too.
    for (int i = 0; i < m_stdCount; ++i)
        m_bars[size_t(i)]->getLoader()->setToolBarString(GString(StdToolBars()[size_t(i)].string));
    ReloadToolBars(false);
}

void GToolBarManager::ToggleToolBar(int index)
{
    if (GToolBar* bar = getToolBarAt(index))
        ShowToolBar(index, !bar->IsVisible());
}

void GToolBarManager::ShowToolBar(int index, bool show)
{
    GToolBar* bar = getToolBarAt(index);
    // The index must be valid here; `ToggleToolBar` checks it before calling.
    MRV_ENSURE(bar != nullptr);
    if (!m_owner)
        return;
    m_owner->ShowControlBar(bar, show, FALSE);
    // SW_SHOWNA shows the window without activating it, so the focus stays where the user is
    // working.
    if (CWnd* floating = bar->getDockFrame())
        floating->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    UpdateUI();
}

void GToolBarManager::setSizes(SIZE image, SIZE button)
{
    m_sizeImage = image;
    // A zero width clears the height as well, so a pair such as 0 x 24 is never stored.
    m_sizeButton = button.cx == 0 ? SIZE{0, 0} : button;
    // Without an owner the sizes are only remembered; `CreateToolBar` gives them to the bars made
    // later.
    if (!m_owner)
        return;
    for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it)
        (*it)->getLoader()->setSizes(m_sizeImage, m_sizeButton);
    UpdateUI();
    ReloadToolBars(false);
}

void GToolBarManager::ReloadToolBars(bool)
{
    {
        // The inner block ends the lock before `RecalcFrame`, so the layout is calculated after
        // all bars have their new content. Callers such as `Serialize` hold a lock of their own
        // around this and therefore recalculate again once theirs has ended.
        CLayoutLocker lock(m_owner);
        for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it)
            (*it)->getLoader()->ReloadToolBar(false);
    }
    RecalcFrame();
}

void GToolBarManager::UpdateUI()
{
    // Either of the two may not exist at the moment, so each is looked up anew and skipped when
    // null.
    if (GResizeToolBar* resize = GResizeToolBar::Get())
        resize->UpdateData(true);
    if (GToolBarManagerDlg* dialog = GToolBarManagerDlg::Get())
        dialog->UpdateControls();
}

// Needs an owner frame, which both callers check first. Changed bars only have their string set,
// so the caller must reload them; newly made bars are already loaded.
bool GToolBarManager::ApplyStrings(const std::vector<GString>& strings, int storedStdCount,
                                   bool diagonal)
{
    bool changed = false;
    int x = kFloatFirst, y = kFloatFirst;
    for (int i = 0; i < int(strings.size()); ++i)
    {
        const GString& string = strings[size_t(i)];
        // An empty entry is skipped but still counts as a place, so the entries after it keep
        // their index.
        if (string.isEmpty())
            continue;
        int index = FindToolBar(string);
        if (index < 0)
        {
            if (i < storedStdCount)
                continue; // a standard bar of another version
            // `m_creating` is false here, so the bar gets a user id. It is in the list at once, so
            // a later string with the same name updates this bar instead of making a second one.
            GToolBar* bar = CreateToolBar(string, ActionToolBarType);
            if (!bar)
                continue;
            bar->EnableDocking(kAnySide);
            m_owner->FloatControlBar(bar, CPoint(x, diagonal ? x : y), CBRS_ALIGN_TOP);
            x = NextFloat(x);
            y = x;
            continue;
        }
        // Both sides must agree on whether the bar is standard. With 11 standard bars now and 11
        // stored, entry 0 named "Main" updates bar 0, but an entry 12 named "Main" is ignored, so
        // a user entry cannot replace a standard bar's commands.
        if ((index < m_stdCount) == (i < storedStdCount))
        {
            m_bars[size_t(index)]->getLoader()->setToolBarString(string);
            changed = true;
        }
    }
    return changed;
}

void GToolBarManager::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        // The loading branch reads these fields in exactly this order, and the bar count tells it
        // how many strings follow. A change of layout needs a new version number and a matching
        // case there.
        archive << int(kArchiveVersion) << int(0) << int(m_stdCount) << int(getToolBarCount())
                << 1.0f << int(m_sizeImage.cx) << int(m_sizeImage.cy) << int(m_sizeButton.cx)
                << int(m_sizeButton.cy);
        for (const auto& bar : m_bars)
            archive << CString(Title(bar.get()).c_str());
        return;
    }
    int version = 0, reserved = 0, storedStd = 0, storedCount = 0;
    float scale = 0;
    archive >> version >> reserved >> storedStd >> storedCount >> scale;
    // Starting from the current sizes is what lets an archive without sizes leave them as they
    // are.
    SIZE image = m_sizeImage, button = m_sizeButton;
    if (version > 1)
    {
        int iw = 0, ih = 0, bw = 0, bh = 0;
        archive >> iw >> ih >> bw >> bh;
        image = SIZE{iw, ih};
        button = SIZE{bw, bh};
    }
    // Everything is read into locals before any bar is touched, so an exception from a cut archive
    // leaves the bars unchanged.
    std::vector<GString> strings;
    for (int i = 0; i < storedCount; ++i)
    {
        CString s;
        archive >> s;
        strings.emplace_back(LPCSTR(s));
    }
    if (!m_owner)
        return;
    {
        CLayoutLocker lock(m_owner);
        ApplyStrings(strings, storedStd, false);
        // Also does the reload that makes the strings set by `ApplyStrings` visible, which is why
        // that function's result is not needed here.
        setSizes(image, button);
    }
    RecalcFrame();
}

void GToolBarManager::SaveToRegistry()
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        Serialize(archive);
    }
    UINT size = UINT(file.GetLength());
    // `Detach` hands the memory over to this function, which therefore frees it at the end, after
    // the registry has been written.
    BYTE* data = file.Detach();
    RegistryManager& registry = RegistryManager::get();
    registry.WriteProfileInt(kSection, kValueCRC, int(g_mem_CRC32(data, size, 0)));
    registry.WriteProfileBinary(kSection, kValue, data, size);
    std::free(data);
}

bool GToolBarManager::LoadFromRegistry()
{
    RegistryManager& registry = RegistryManager::get();
    const unsigned crc = registry.GetProfileInt(kSection, kValueCRC, 0);
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!registry.GetProfileBinary(kSection, kValue, data, size) || !data)
        return false;
    // Takes over the buffer so that every return below frees it. It must outlive `file`, which
    // reads straight from this memory.
    std::unique_ptr<unsigned char[]> owned(data);
    if (size == 0 || g_mem_CRC32(data, size, 0) != crc)
        return false;
    try
    {
        CMemFile file(data, size);
        CArchive archive(&file, CArchive::load);
        Serialize(archive);
    }
    catch (...)
    {
        return false; // a cut or damaged blob changes nothing more
    }
    return true;
}

bool GToolBarManager::writeINI(const char* path)
{
    char head[128];
    std::snprintf(head, sizeof head, "%d;%d;sizeImage(%d,%d);sizeButton(%d,%d)\n", m_stdCount,
                  getToolBarCount(), int(m_sizeImage.cx), int(m_sizeImage.cy), int(m_sizeButton.cx),
                  int(m_sizeButton.cy));
    // The bars are written in list order, standard ones first, which is what allows `readINI` to
    // tell them by place. With default sizes and one user bar the head line is
    // "11;12;sizeImage(20,20);sizeButton(0,0)".
    GString text(head);
    for (const auto& bar : m_bars)
    {
        text += Title(bar.get());
        text += "\n";
    }
    // Stays in scope up to the return, so `update` still works on the file at `path`; the previous
    // file comes back afterwards.
    CurrentIniFile current(path);
    GInitializationFile* file = GInitializationFile::GetFile();
    if (!file)
        return false;
    file->refresh();
    file->setTopic(kTopic, text.c_str());
    return file->update();
}

bool GToolBarManager::readINI(const char* path)
{
    GString text;
    {
        // A path that does not exist falls back to the current initialisation file. The block ends
        // before the bars are changed, so the previous file is current again by then.
        const bool exists = path && *path && GFile(path).exists();
        CurrentIniFile current(exists ? path : nullptr);
        GInitializationFile* file = GInitializationFile::GetFile();
        if (!file)
            return false;
        file->refresh();
        file->getTopic(kTopic, text);
    }
    std::vector<GString> lines;
    const char* p = text.c_str();
    while (*p && int(lines.size()) < kMaxLines)
    {
        const char* end = std::strchr(p, '\n');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        lines.emplace_back(std::string(p, n).c_str());
        // Steps over the line feed only if there was one, so a last line without it ends exactly
        // on the terminating null.
        p += n + (end ? 1 : 0);
    }
    // If the head line cannot be parsed, `storedStd` stays 0. Every line then counts as a user
    // entry, and the standard bars keep their strings.
    int storedStd = 0, storedCount = 0, iw = -1, ih = -1, bw = -1, bh = -1;
    if (!lines.empty())
        std::sscanf(lines[0].c_str(), "%d;%d;sizeImage(%d,%d);sizeButton(%d,%d)", &storedStd,
                    &storedCount, &iw, &ih, &bw, &bh);
    if (!m_owner)
        return false;
    std::vector<GString> strings;
    // Lines keep their places: a line's place tells a standard bar.
    for (size_t i = 1; i < lines.size(); ++i)
        strings.push_back(lines[i]);
    bool changed = false;
    {
        CLayoutLocker lock(m_owner);
        changed = ApplyStrings(strings, storedStd, true);
        // The sizes of the first line are read, not applied.
        if (changed)
            ReloadToolBars(false);
    }
    RecalcFrame();
    return true;
}

void GToolBarManager::CallPopUpMenu(CWnd* owner, CPoint point)
{
    CMenu menu;
    const bool made = menu.CreatePopupMenu();
    MRV_ENSURE(made);
    for (int i = 0; i < getToolBarCount(); ++i)
    {
        // Separates standard bars from user bars, and appears only when there is at least one user
        // bar.
        if (i == m_stdCount && i > 0)
            menu.AppendMenu(MF_SEPARATOR);
        GString name = NameOf(Title(m_bars[size_t(i)].get()));
        UINT flags = MF_STRING | (m_bars[size_t(i)]->IsVisible() ? MF_CHECKED : 0);
        menu.AppendMenu(flags, kPopupFirstBar + unsigned(i),
                        name.isEmpty() ? "Noname" : name.c_str());
    }
    menu.AppendMenu(MF_SEPARATOR);
    const int nearest = NearestButtonSize(int(m_sizeImage.cx));
    for (int i = 0; i < int(ButtonSizes().size()); ++i)
        menu.AppendMenu(MF_STRING | (i == nearest ? MF_CHECKED : 0), kPopupFirstSize + unsigned(i),
                        ButtonSizes()[size_t(i)].name);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kPopupEdit, "Edit Toolbars...");
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it to `owner`. A
    // menu closed without a choice returns 0, which `RunPopUpCommand` ignores.
    unsigned command = unsigned(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                    point.x, point.y, owner));
    if (command == kPopupEdit)
    {
        // Posted rather than sent, so the dialog opens from the message loop after this function
        // has returned.
        if (m_owner)
            m_owner->PostMessage(WM_COMMAND, kCustomizeCommand, 0);
        return;
    }
    RunPopUpCommand(command);
}

void GToolBarManager::RunPopUpCommand(unsigned command)
{
    // Bars are tested first because their range is open at the top: 1026 toggles bar 2, and a
    // number past the last bar does nothing. The sizes take 2 to 6, so 3 selects "Middle".
    if (command >= kPopupFirstBar)
        ToggleToolBar(int(command - kPopupFirstBar));
    else if (command >= kPopupFirstSize && command < kPopupFirstSize + ButtonSizes().size())
    {
        const ButtonSize& row = ButtonSizes()[command - kPopupFirstSize];
        setSizes(row.image, row.button);
    }
}
