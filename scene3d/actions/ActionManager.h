// The registry of actions: one prototype of every concrete action class,
// each with its block of command identifiers, run and updated by identifier
// or class name.
//
// Every menu item and tool-bar button is an action: `ActionManager::Init` builds one prototype of
// every concrete `AbstractAction` class in the class registry, hands each a block of command
// identifiers from 2025 (`getIDCount`: a control owner takes ten), and runs and updates them by
// identifier (`ProcessCommand`, `UpdateCommand` with the framework's `CCmdUI`; everything is
// disabled while `ViewPortSettings::RenderingRunning`). The system's manager is the one constructed
// last that still lives (`ActionManager::Get`).
//
// A concrete class declares `ACTION_DECLARE_INFO()` / `ACTION_IMPLEMENT_INFO(Class)`, which give it
// class-level texts (from `NamesMapper`, tool tips and status texts with the shortcut appended) and
// an icon list (`ActionIconList` of `GTriIconHolder`s: the files `<class><size>[H|D].bmp` of the
// style path's "ActionIcons" folder and the lines of "ActionIcons.ini"); a subclass without them
// has empty texts and no icons.
//
// The icon files ("ActionIcons.ini", "ActionImageLists.ini" and the tool-bar image path's ".ini",
// the last two making `GToolBarIL` image sets that the manager destroys with itself) report their
// faults, line by line, in a ".log" file beside each (removed when there is none) and in the log.
#pragma once

#include "base/GCollection.h"
#include "scene3d/actions/AbstractAction.h"

#include <vector>

class CCmdUI;
class GToolBarIL;

class ActionManager : public GCollection
{
public:
    ActionManager();
    ~ActionManager() override;
    /// What a manager of one editor's actions is: it leaves the system's
    /// manager as it is and does not own the actions it holds.
    struct EditorManager
    {
    };
    explicit ActionManager(EditorManager);

    /// The manager of the system: the one constructed last that still lives.
    static ActionManager* Get();

    /// collect_actions, update_actions, init_icon_lists.
    virtual void Init();
    virtual void Reset();
    /// One instance of every concrete action class, identifiers from 2025.
    virtual void collect_actions();
    /// Refreshes the tool-tip and status-bar texts with the shortcut.
    virtual void update_action(AbstractAction* action);
    virtual void update_actions();
    /// Reads the icon files of the style path and of the tool-bar images.
    virtual void init_icon_lists();
    /// The file icons of an action class: its name with the sizes 48, 32,
    /// 24, 20 and 16 in the manager's icon folder.
    virtual void init_action_icon_list(AbstractAction* action);
    virtual void activate_action(GString class_name);
    virtual void activate_action(AbstractAction* action);
    virtual void ProcessCommand(unsigned id);
    virtual void UpdateCommand(CCmdUI* ui);
    virtual const char* GetToolTipText(unsigned id);
    virtual const char* GetStatusBarText(unsigned id);
    /// The next identifier; advances by `count` (at least 1).
    virtual unsigned get_next_command_id(int count);
    virtual unsigned get_id_for_action(GString class_name);
    virtual unsigned get_id(GString class_name);
    virtual AbstractAction* get_action(GString class_name);
    virtual AbstractAction* get_action_for_id(unsigned id);
    virtual AbstractAction* get_action_for_meta(const GMetaClass* meta);

    GString get_name_for_id(unsigned id);
    AbstractAction* getActionAt(int index) const;
    int getActionCount() const { return int(getCount()); }
    const GString& getUIPath() const { return m_uiPath; }
    void setUIPath(const char* path) { m_uiPath = path; }
    const GString& getStylePath() const { return m_stylePath; }
    void setStylePath(const char* path) { m_stylePath = path; }
    const GString& getIconFolder() const { return m_iconFolder; }

    /// Actions are not persistent: nothing is streamed for them.
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// Kinds of icon files: single actions, image lists of action groups,
    /// the tool-bar image list.
    enum class IconFile
    {
        actions,
        groups,
        toolbar
    };
    void read_icon_file(const GString& file, const GString& folder, IconFile kind);

    int m_nextId = 2025;
    GString m_uiPath;
    GString m_stylePath;
    GString m_iconFolder;
    bool m_iconsFromFiles = true;
    /// The image lists of the icon files (they register with the tool bars).
    std::vector<GToolBarIL*> m_imageLists;
};
