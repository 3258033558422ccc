/*
 * Runs a tool bar with two edits for the tool-bar image size and buttons that apply it, write
 * lists of the actions or write their icons to a folder. The constructor installs ResizeLoader,
 * which builds the buttons on the first load that finds a window and afterwards only refreshes the
 * title and edits. Commands arrive in OnCommand, where UpdateData moves the size from the edits to
 * m_width and m_height before it is applied or used for icons. Both exports walk the ActionManager
 * from the last action to the first and skip null entries.
 */
#include "app/frame/ResizeToolBar.h"

#include "app/frame/IconFiles.h"
#include "app/frame/ToolBarManager.h"
#include "base/GFile.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GIconHolder.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/Shortcuts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
GResizeToolBar* g_bar = nullptr;

constexpr int kNoImage = -2;
// Used for the edits and for the separators that keep room for them, so the two stay equally wide.
constexpr int kEditWidth = 60;
constexpr int kEditHeight = 20;
constexpr unsigned long kErrorBox = 1;
/// Drop-down arrows and mixed buttons.
constexpr LPARAM kMixedButtons = 9;
constexpr unsigned long kNoMaskColor = 0xFFFFFFFFul;

/// Loads the bar's buttons the first time, then only its title and edits.
class ResizeLoader : public GToolBarLoader
{
public:
    ResizeLoader(GResizeToolBar* bar) : GToolBarLoader(bar), m_bar(bar) {}
    int LoadToolBar(HINSTANCE, const GString& description, unsigned) override
    {
        setToolBarString(description);
        std::string text = description.c_str();
        // The title ends at the first semicolon. Without one, find returns npos and substr takes
        // the whole text.
        std::string title = text.substr(0, text.find(';'));
        if (m_bar->m_hWnd)
            ::SetWindowTextA(m_bar->m_hWnd, title.empty() ? "__Resize__" : title.c_str());
        // A call that comes before the window exists leaves m_made false, so a later one still
        // builds the buttons. Building them twice would append the buttons and strings again.
        if (!m_made && m_bar->m_hWnd)
        {
            m_bar->LoadToolBar();
            m_made = true;
        }
        m_bar->UpdateData(true);
        return 1;
    }
    using GToolBarLoader::LoadToolBar;

private:
    GResizeToolBar* m_bar;
    bool m_made = false;
};

struct Report
{
    const char* file;
    bool (*takes)(AbstractAction*, const std::string& menu, const std::string& counts,
                  bool shortcut);
};

// Each action is offered to all the rows, and several may take it. For a non-empty class name,
// exactly one of the named, noname and no-AI rows does: the menu text differs from the class name,
// equals it, or is empty.
const Report kReports[] = {
    {"!AllActions.txt",
     [](AbstractAction*, const std::string&, const std::string&, bool) { return true; }},
    {"!AllCommands.txt", [](AbstractAction* a, const std::string&, const std::string&, bool)
     { return dynamic_cast<AbstractCommand*>(a) != nullptr; }},
    {"!AllContexts.txt", [](AbstractAction* a, const std::string&, const std::string&, bool)
     { return dynamic_cast<AbstractContext*>(a) != nullptr; }},
    {"!AllCtrlOwners.txt", [](AbstractAction* a, const std::string&, const std::string&, bool)
     { return dynamic_cast<AbstractCtrlOwner*>(a) != nullptr; }},
    {"!NamedActions.txt", [](AbstractAction* a, const std::string& m, const std::string&, bool)
     { return !m.empty() && m != a->getClassName(); }},
    {"!NonameActions.txt", [](AbstractAction* a, const std::string& m, const std::string&, bool)
     { return m == a->getClassName(); }},
    {"!NoAIActions.txt",
     [](AbstractAction*, const std::string& m, const std::string&, bool) { return m.empty(); }},
    {"!NocatActions.txt",
     [](AbstractAction* a, const std::string&, const std::string&, bool)
     {
         const char* c = a->ai_category(nullptr, false);
         return !c || !*c;
     }},
    {"!IconedActions.txt",
     [](AbstractAction*, const std::string&, const std::string& c, bool) { return !c.empty(); }},
    {"!ShortcutActions.txt",
     [](AbstractAction*, const std::string&, const std::string&, bool s) { return s; }},
};

std::string Text(const char* text)
{
    return text ? text : "";
}

/// "n.h.d": holders with a normal, a hot and a disabled image; empty when
/// all are 0.
std::string IconCounts(AbstractAction* action)
{
    ActionIconList* list = action->ai_icon_list();
    if (!list)
        return "";
    // Three holders with a normal image, one of them with a hot image too, give "3.1.0". Null
    // holders are passed over.
    int counts[3] = {0, 0, 0};
    for (long i = 0; i < list->getCount(); ++i)
        if (ActionIcon* holder = list->at(i))
            for (int k = 0; k < 3; ++k)
                counts[k] += holder->isImage(k, list->hinstance, list->folder.c_str()) ? 1 : 0;
    if (!counts[0] && !counts[1] && !counts[2])
        return "";
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d.%d", counts[0], counts[1], counts[2]);
    return text;
}

// Also true for a shortcut whose text is empty; ReportLine uses this to print "empty" in place of
// a blank column.
bool HasShortcut(AbstractAction* action)
{
    ShortcutManager* shortcuts = ShortcutManager::Get();
    return shortcuts && shortcuts->getShortcutByName(CString(action->getClassName()));
}

bool FolderExists(const char* folder)
{
    return folder && *folder && GFile(folder).is_directory();
}

std::string InFolder(const char* folder, const std::string& name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

/// Writes or appends: "w" the first time a path is written in the run.
class ReportWriter
{
public:
    // Keeps the pointer and makes no copy, so the folder's text must outlive the writer.
    explicit ReportWriter(const char* folder) : m_folder(folder) {}
    // Paths are stored with a line feed after them, so that one cannot match the beginning of a
    // longer one. A path is noted only after its file has opened, so a write that follows a failed
    // opening still starts the file anew.
    bool write(const std::string& name, const std::string& text)
    {
        std::string path = InFolder(m_folder, name);
        bool first = m_written.find(path + "\n") == std::string::npos;
        std::FILE* file = std::fopen(path.c_str(), first ? "w" : "a");
        if (!file)
            return false;
        if (first)
            m_written += path + "\n";
        bool ok = std::fputs(text.c_str(), file) >= 0;
        std::fclose(file);
        return ok;
    }

private:
    const char* m_folder;
    std::string m_written;
};
} // namespace

IMPLEMENT_DYNAMIC(GResizeToolBar, GToolBar)

GResizeToolBar::GResizeToolBar()
{
    setLoader(new ResizeLoader(this));
    // The bar made last is the one Get returns. The destructor clears the pointer only if it is
    // still its own, so an older bar that goes does not hide a newer one.
    g_bar = this;
}

GResizeToolBar::~GResizeToolBar()
{
    if (g_bar == this)
        g_bar = nullptr;
}

GResizeToolBar* GResizeToolBar::Get()
{
    return g_bar;
}

void GResizeToolBar::CreateEdits()
{
    if (!m_hWnd || m_widthEdit.m_hWnd)
        return;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    m_widthEdit.Create(style, CRect(0, 0, kEditWidth, kEditHeight), this, kWidthEdit);
    m_heightEdit.Create(style, CRect(0, 0, kEditWidth, kEditHeight), this, kHeightEdit);
}

// Appends to the control, so it must run once for a window, which ResizeLoader sees to. The edits
// are placed last because their positions come from the finished buttons.
void GResizeToolBar::LoadToolBar()
{
    CreateEdits();
    CToolBarCtrl& ctrl = GetToolBarCtrl();
    ctrl.SendMessage(kToolBarBeforeLoad);
    GToolBarManager& manager = GToolBarManager::Get();
    SIZE image = manager.getImageSize();
    SIZE button = manager.getButtonSize();
    // A button width of 0 from the manager selects the image size plus 8 each way: images of 16 by
    // 16 get buttons of 24 by 24.
    if (button.cx == 0)
        button = SIZE{image.cx + 8, image.cy + 8};
    ctrl.SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    ctrl.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
    ctrl.SendMessage(TB_SETEXTENDEDSTYLE, 0, kMixedButtons);
    ctrl.SendMessage(TB_SETIMAGELIST, 0, 0);
    ctrl.SendMessage(TB_SETHOTIMAGELIST, 0, 0);
    ctrl.SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0);
    int strings[4];
    const char* texts[] = {"", "Apply", "Save Action List...", "Save Action Icons..."};
    for (int i = 0; i < 4; ++i)
    {
        // TB_ADDSTRING reads a list of strings that ends with an extra null. The zeroed buffer
        // supplies it after the text.
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, "%s", texts[i]);
        strings[i] = int(ctrl.SendMessage(TB_ADDSTRINGA, 0, LPARAM(buffer)));
    }
    auto entry = [](int image, int id, BYTE state, BYTE style, int text)
    {
        TBBUTTON b{};
        b.iBitmap = image;
        b.idCommand = id;
        b.fsState = state;
        b.fsStyle = style;
        b.iString = text;
        return b;
    };
    // For a separator iBitmap is the width in pixels, so entries 0 and 2 hold the places of the
    // edits. The GetItemRect calls below rely on those two indexes, so an entry put before them
    // shifts both.
    TBBUTTON buttons[] = {
        entry(kEditWidth, kWidthEdit, TBSTATE_ENABLED, TBSTYLE_SEP, -1),
        entry(0, 0, 0, TBSTYLE_SEP, -1),
        entry(kEditWidth, kHeightEdit, TBSTATE_ENABLED, TBSTYLE_SEP, -1),
        entry(0, 0, 0, TBSTYLE_SEP, -1),
        entry(kNoImage, kApply, TBSTATE_ENABLED, BTNS_SHOWTEXT, strings[1]),
        entry(0, 0, 0, TBSTYLE_SEP, -1),
        entry(kNoImage, kSaveActionList, TBSTATE_ENABLED, BTNS_SHOWTEXT, strings[2]),
        entry(kNoImage, kSaveActionIcons, TBSTATE_ENABLED, BTNS_SHOWTEXT, strings[3]),
    };
    ctrl.SendMessage(TB_ADDBUTTONS, WPARAM(std::size(buttons)), LPARAM(buttons));
    ctrl.SendMessage(TB_AUTOSIZE);
    RECT r{};
    ctrl.GetItemRect(0, &r);
    m_widthEdit.SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ctrl.GetItemRect(2, &r);
    m_heightEdit.SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ctrl.SendMessage(kToolBarLoaded);
}

// With `fromManager` the manager's image size goes to the fields and edits; otherwise the edits go
// to the fields. False means that the windows are missing or the typed size was refused.
bool GResizeToolBar::UpdateData(bool fromManager)
{
    if (!m_hWnd || !m_widthEdit.m_hWnd)
        return false;
    if (fromManager)
    {
        SIZE size = GToolBarManager::Get().getImageSize();
        m_width = int(size.cx);
        m_height = int(size.cy);
        char text[32];
        std::snprintf(text, sizeof text, "%d", m_width);
        m_widthEdit.SetWindowText(text);
        std::snprintf(text, sizeof text, "%d", m_height);
        m_heightEdit.SetWindowText(text);
        return true;
    }
    char text[32] = {};
    m_widthEdit.GetWindowText(text, sizeof text);
    // Empty or non-numeric text gives 0 and is refused below, while "24px" counts as 24.
    int width = std::atoi(text);
    m_heightEdit.GetWindowText(text, sizeof text);
    int height = std::atoi(text);
    // Both values are checked before either is stored, so a refused size leaves m_width and
    // m_height as they were.
    if (width <= 0 || height <= 0)
    {
        MsgBox::message_box("Invalid Size", kErrorBox);
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

BOOL GResizeToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case kApply:
        if (UpdateData(false))
            GToolBarManager::Get().setSizes(SIZE{m_width, m_height}, SIZE{0, 0});
        return TRUE;
    case kSaveActionList:
    case kSaveActionIcons:
    {
        GDirectoryDialog dialog("", 0, this);
        bool icons = LOWORD(wParam) == kSaveActionIcons;
        // A bad size ends the command before the user is asked for a folder. The action list needs
        // no size.
        if (icons && !UpdateData(false))
            return TRUE;
        if (dialog.DoModal() != IDOK)
            return TRUE;
        CString folder = dialog.GetPathName();
        if (icons)
            SaveActionIcons(folder, m_width, m_height, true);
        else
            SaveActionList(folder);
        return TRUE;
    }
    default:
        return GToolBar::OnCommand(wParam, lParam);
    }
}

GString GResizeToolBar::ReportLine(AbstractAction* action)
{
    std::string name = action->getClassName();
    std::string menu = Text(action->ai_menuitem(nullptr, false));
    std::string counts = IconCounts(action);
    std::string shortcut;
    if (ShortcutManager* shortcuts = ShortcutManager::Get())
    {
        shortcut = shortcuts->getShortcutText(name.c_str()).c_str();
        if (shortcut.empty() && HasShortcut(action))
            shortcut = "empty";
    }
    std::string category = Text(action->ai_category(nullptr, false));
    char line[512];
    // The precisions cut the columns as well as pad them, so a class name over 32 characters is
    // shortened at the front. The last column gives it again without a column limit.
    std::snprintf(line, sizeof line, "%-32.32s | %-32.32s | %5.5s | %-16.16s | %-24.24s | %s\n",
                  name.c_str(), menu.c_str(), counts.c_str(), shortcut.c_str(), category.c_str(),
                  name.c_str());
    return GString(line);
}

// Returns -1 if the folder does not exist, 0 without an ActionManager, and otherwise the number of
// actions listed, not of files. Category files grow action by action, while the lines for kReports
// are gathered first.
int GResizeToolBar::SaveActionList(const char* folder)
{
    if (!FolderExists(folder))
        return -1;
    ActionManager* actions = ActionManager::Get();
    if (!actions)
        return 0;
    ReportWriter writer(folder);
    std::string texts[std::size(kReports)];
    int reported = 0;
    for (int i = actions->getActionCount() - 1; i >= 0; --i)
    {
        AbstractAction* action = actions->getActionAt(i);
        if (!action)
            continue;
        std::string line = ReportLine(action).c_str();
        std::string menu = Text(action->ai_menuitem(nullptr, false));
        std::string counts = IconCounts(action);
        bool shortcut = HasShortcut(action);
        for (size_t r = 0; r < std::size(kReports); ++r)
            if (kReports[r].takes(action, menu, counts, shortcut))
                texts[r] += line;
        std::string category = Text(action->ai_category(nullptr, false));
        if (!category.empty())
            writer.write(category + ".txt", line);
        ++reported;
    }
    // Runs for empty texts too, so a report that took no action replaces the file of an earlier
    // run with an empty one.
    for (size_t r = 0; r < std::size(kReports); ++r)
        writer.write(kReports[r].file, texts[r]);
    return reported;
}

// Returns the number of files written, up to three for an action, or -1 if the folder does not
// exist.
int GResizeToolBar::SaveActionIcons(const char* folder, int width, int height, bool exact)
{
    if (!FolderExists(folder))
        return -1;
    ActionManager* actions = ActionManager::Get();
    if (!actions)
        return 0;
    // One of the two mask colours being kNoMaskColor is enough to make all the files bitmaps.
    const bool bitmaps = GIconHolder::getMaskColor(true) == kNoMaskColor ||
                         GIconHolder::getMaskColor(false) == kNoMaskColor;
    const char* extension = bitmaps ? ".bmp" : ".ico";
    int written = 0;
    for (int i = actions->getActionCount() - 1; i >= 0; --i)
    {
        AbstractAction* action = actions->getActionAt(i);
        if (!action)
            continue;
        char base[300];
        std::snprintf(base, sizeof base, "%s%d", action->getClassName(), width);
        std::string name = base;
        // Windows allows no colon in a file name. At width 24, "Tool::Pick" becomes "Tool_Pick24",
        // followed by H for the hot and D for the disabled icon. The height does not appear in the
        // name.
        for (size_t at; (at = name.find("::")) != std::string::npos;)
            name.replace(at, 2, "_");
        HICON icons[3];
        for (int kind = 0; kind < 3; ++kind)
            icons[kind] = action->ai_icon(width, height, kind, exact);
        const char* suffixes[] = {"", "H", "D"};
        for (int kind = 0; kind < 3; ++kind)
        {
            // A hot icon with the same handle as the normal one gets no file of its own. The
            // disabled icon is not compared.
            if (!icons[kind] || (kind == 1 && icons[1] == icons[0]))
                continue;
            std::string path = InFolder(folder, name + suffixes[kind] + extension);
            bool ok = bitmaps ? WriteIconAsBitmap(icons[kind], path.c_str())
                              : WriteIconAsIcon(icons[kind], path.c_str());
            written += ok ? 1 : 0;
        }
    }
    return written;
}
