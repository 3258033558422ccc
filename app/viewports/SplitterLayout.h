// One arrangement of the scene window: a name, a layout script that says
// how splitters nest and which of ten windows goes into which cell ("C12
// [C21 W0 W1] W2"), and a parameter script with each window's share of the
// whole area and its kind ("W0=0.5,0.5 W1=0.5,0.5 W2=0.5,1.0"). The frame
// binds windows to the slots, attaches the layout (which builds the tree
// of splitters), has it record the pane sizes and stores it with the
// project.
#pragma once

#include "app/module/Forward.h"
#include "base/GString.h"

#include <cstdint>

class CRect;
class CWnd;
class ipstream;
class opstream;

/// What the parameter script says of one window.
struct LayoutWindowInfo
{
    /// A character code: '!' the slot's default window, 0 not named.
    int32_t kind = 0;
    int32_t defined = 0;
    float width = 0;  ///< fraction of the layout's whole width
    float height = 0; ///< fraction of its whole height
};

/// What the frame wants in a slot and what an attach placed there.
struct LayoutAttachEntry
{
    CWnd* window = nullptr;
    CWnd* pane = nullptr;
    bool placeholder = false;
    int x_share = 0, y_share = 0; ///< the cell's share of gaps and borders
    int min_width = 0, max_width = 0, min_height = 0, max_height = 0; ///< maximum 0: none
    unsigned row_flags = 0, col_flags = 0, pane_flags = 0;
    unsigned border_colour = 0;
};

class SplitterLayout
{
public:
    static constexpr int kSlots = 10;
    /// The id of the first pane, and of windows given back on detach.
    static constexpr unsigned kFirstPaneId = 0xE900;
    /// Kinds of windows.
    static constexpr int32_t kDefaultKind = '!', kViewArea = 'X', kTrackBar = 'T',
                             kPropertiesBar = 'P', kLibrary = 'L', kEmpty = 'E';

    SplitterLayout();
    /// Runs the parameter script once (the window count says whether it
    /// gave anything).
    SplitterLayout(const char* name, const char* layoutScript, const char* paramScript,
                   CWnd* owner);
    SplitterLayout(const SplitterLayout& other) = default;
    SplitterLayout& operator=(const SplitterLayout& other) = default;
    virtual ~SplitterLayout() = default;

    const char* getName() const { return m_name.c_str(); }
    const char* getLayoutScript() const { return m_layoutScript.c_str(); }
    const char* getParamScript() const { return m_paramScript.c_str(); }
    void setLayoutScript(const char* script) { m_layoutScript = GString(script); }
    LayoutWindowInfo& getWinInfo(int index) { return m_windows[Clamp(index)]; }
    LayoutAttachEntry& getAttachEntry(int index) { return m_attach[Clamp(index)]; }
    int getWindowCount() const { return m_windowCount; }
    GMainSplitter* getRootSplitter() const { return m_root; }

    /// Version, name, then kind (from version 2), width, height and
    /// defined of every slot.
    virtual void save(opstream& os);
    /// The stored sizes and kinds; a record that is not a layout of ours
    /// (another version, a fraction outside 0 to 1, an unknown kind) is
    /// refused with the stream error and the layout keeps what it had.
    virtual void load(ipstream& is);

    /// Whether `kind` is one a layout may hold.
    static bool KnownKind(int32_t kind);

protected:
    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const { return m_owner; }
    /// Fills the slots from the parameter script; false at the first entry
    /// it cannot read (the entries before stay).
    bool ExecuteParamScript();
    /// One splitter (and those nested in it) from the script at `cursor`,
    /// which moves on; null when its head is wrong or it cannot be made.
    GMainSplitter* ExecuteLayoutScript(const char*& cursor, int width, int height, int depth,
                                       CWnd* parent, unsigned id);
    /// Builds the tree in `rect` (the parent's client area when null).
    GMainSplitter* AttachLayout(CWnd* parent, CRect* rect, unsigned id);
    /// Gives the slots' windows back to `parent`; the splitters stay.
    void DetachLayout(CWnd* parent);
    /// Records the panes' sizes as fractions of the area.
    void SaveWindowSizes(CRect* rect);
    bool ReplaceWindow(CWnd* oldWindow, CWnd* newWindow);
    bool IsWindowAttached(CWnd* window) const;

    friend class GSplitterFrame;

private:
    static int Clamp(int index) { return index < 0 ? 0 : index >= kSlots ? kSlots - 1 : index; }
    void WindowCell(GMainSplitter* splitter, int row, int col, int slot, int xShare, int yShare,
                    int width, int height);
    static void PlaceEmpty(GMainSplitter* splitter, int row, int col);

    GString m_name;
    GString m_layoutScript;
    GString m_paramScript;
    int32_t m_windowCount = 0;
    LayoutWindowInfo m_windows[kSlots];
    LayoutAttachEntry m_attach[kSlots];
    GMainSplitter* m_root = nullptr;
    CWnd* m_owner = nullptr;
};
