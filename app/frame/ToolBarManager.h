// The tool-bar manager: every dockable tool bar of the main frame, eleven
// standard bars built from a fixed table and the user's own, in five
// button sizes; stored in the registry's "Layout" blob and in the
// "Toolbars" topic of initialisation files; and its pop-up menu.
//
// `GToolBarManager` owns the eleven standard bars of its table (ids 0x1130 to 0x1139 and 0x1141;
// "Main", "Creation" and "Object" shown) and the user's bars (ids 0x1200 on), in five sizes (images
// 16 x 15 to 48 x 48, buttons 8 larger); it keeps them in the registry ("Layout": "ToolBar" with
// "ToolBarCRC", version 2 with the sizes; version 1 keeps the current ones) with the frame's window
// state, and in the "Toolbars" topic of an initialisation file, where a line's place among the bars
// tells a standard one (every stored standard bar takes its string; existing user bars are updated,
// missing ones made floating from (100, 100)).
#pragma once

#include "app/module/Forward.h"
#include "base/GString.h"
#include "platform/mfc/afxgeometry.h"
#include "platform/windef.h"

#include <memory>
#include <vector>

class CArchive;
class CWnd;
class GToolBar;

enum ToolBarType
{
    ActionToolBarType = 0,
    CreationToolBarType = 1,
    ResizeToolBarType = 2,
};

class GToolBarManager
{
public:
    /// A standard bar: control id, shown at start, type, docking sides,
    /// position (a dock bar's id up to 0xFFFF, else x low and y high) and
    /// its tool-bar string (also its reset value).
    struct StdToolBar
    {
        unsigned id;
        bool shown;
        ToolBarType type;
        unsigned dockSides;
        unsigned position;
        const char* string;
    };
    /// A row of the sizes of the pop-up menu and the dialog's slider.
    struct ButtonSize
    {
        const char* name;
        SIZE image;
        SIZE button;
    };
    static const std::vector<StdToolBar>& StdToolBars();
    static const std::vector<ButtonSize>& ButtonSizes();
    /// The row whose image width is nearest `width` (the first of equals).
    static int NearestButtonSize(int width);

    /// Archive version written.
    static constexpr int kArchiveVersion = 2;
    /// First command of the bars in the pop-up menu, then the sizes and
    /// "Edit Toolbars...".
    static constexpr unsigned kPopupFirstBar = 1024;
    static constexpr unsigned kPopupEdit = 1;
    static constexpr unsigned kPopupFirstSize = 2;
    /// The main frame's command that opens the tool-bar dialog.
    static constexpr unsigned kCustomizeCommand = 37043;

    static GToolBarManager& Get();
    GToolBarManager();
    ~GToolBarManager();
    GToolBarManager(const GToolBarManager&) = delete;
    GToolBarManager& operator=(const GToolBarManager&) = delete;

    /// Builds the standard bars on `frame`; false (nothing kept) when one
    /// cannot be made.
    bool Create(CMainFrame* frame);
    void Destroy();

    /// The first bar whose name (item 0) equals the name of `name`; -1.
    int FindToolBar(const GString& name) const;
    GToolBar* getToolBar(const GString& name) const;
    /// The bar of that name loaded with `string`, made of `type` when none
    /// exists; null when it cannot be made.
    GToolBar* CreateToolBar(const GString& string, ToolBarType type);
    /// User bars only.
    bool DestroyToolBar(int index);
    /// Standard bars only: their table string again.
    bool ResetToolBar(int index);
    /// The bar named like `string` takes the whole string.
    bool ResetToolBar(const GString& string);
    void ResetToolBars();
    void ToggleToolBar(int index);
    void ShowToolBar(int index, bool show);
    /// A button width of 0 stores 0 x 0 (images + 8); reloads every bar.
    void setSizes(SIZE image, SIZE button);
    void ReloadToolBars(bool resize);
    void UpdateUI();

    /// Topic "Toolbars" of `path` (null: the current initialisation file).
    bool writeINI(const char* path);
    bool readINI(const char* path);
    void Serialize(CArchive& archive);
    /// The archive in the registry ("Layout": "ToolBar", "ToolBarCRC"); a
    /// value whose CRC does not match is not read.
    void SaveToRegistry();
    bool LoadFromRegistry();

    /// The menu of bars and sizes at `point` (screen coordinates).
    void CallPopUpMenu(CWnd* owner, CPoint point);
    /// Runs a command of that menu.
    void RunPopUpCommand(unsigned command);

    SIZE getImageSize() const { return m_sizeImage; }
    SIZE getButtonSize() const { return m_sizeButton; }
    CMainFrame* getOwner() const { return m_owner; }
    int getToolBarCount() const { return int(m_bars.size()); }
    int getStdToolBarCount() const { return m_stdCount; }
    GToolBar* getToolBarAt(int index) const;
    /// Item 0 of the bar's string.
    static GString NameOf(const GString& string);

private:
    /// Takes every stored string: the bar of its name takes it (a standard
    /// one only from a standard row), a missing user bar is made floating
    /// at the next of `positions`. True when an existing bar changed.
    bool ApplyStrings(const std::vector<GString>& strings, int storedStdCount, bool diagonal);
    void RecalcFrame();

    std::vector<std::unique_ptr<GToolBar>> m_bars;
    int m_stdCount = 0;
    bool m_creating = false;
    CMainFrame* m_owner = nullptr;
    SIZE m_sizeImage{20, 20};
    SIZE m_sizeButton{0, 0};
};
