// Undoable user commands. A command runs once through Do, may consist of
// child commands, reports what it changed through two masks, and goes into
// the undo buffer (or into the command that was executing when it ran).
//
// `AbstractCommand::Do` runs a command's children and its own work; it becomes a child of the
// command that is executing at the time (the undo buffer's batch) or an entry of the undo buffer
// (`UndoBuffer::Get`: the installed one, else `G3D_Scene::Undo_Buffer`; at most size − 1 entries,
// released entries condemned), and a failure at the top rolls back and condemns it; commands run by
// class (`Execute`, `activate`) are only command classes, and a nested one that is neither stored
// nor kept is condemned (`AbstractCommand::Run`, also for commands that a command makes and runs
// itself).
//
// The text and icon stores behind the frame macros also serve a class whose four name texts are one
// string of its module and whose icon list starts with a bitmap of it (the resource variant,
// `APP_ACTION_IMPLEMENT_RESOURCE`).
//
// Shortcuts are classes made by `ACTION_SHORTCUT(ActionClass, key, modifiers, module)` (or
// `ACTION_SHORTCUT_NAMED` for a bound name with a namespace); the application's 78 defaults are in
// `app/preferences/DefaultShortcuts.cpp`, in the order they register and match, including two whose
// classes no module of ours registers (a press is taken all the same) and eight without a key; a
// view port and the property editor offer their key presses to them first, so they win over the
// frame's accelerators.
//
// Their text form (one "ActionClass Ctrl+Alt+Shift+Key" line each, also the registry values of
// section "Shortcuts" and the topic "Shortcut" of an initialisation file) is read by the longest
// key name, so names with blanks or "+" ("Page Up", "Num +") and the key "Alt" come back. Control
// owners create controls on bars (a separator carrying the owner's identifier is their place), keep
// the window objects, and get their messages from the frame's `OnCommand` and `OnNotify` through
// `AbstractCtrlOwner::ProcessCmdMsg`; the tool-bar control passes its child controls' commands on
// to its parent as the system's does.
//
// The shortcut page types its hot key into `CHotKeyEdit`, an edit of its own (no hot-key control of
// the system is used): it asks for every key (`DLGC_WANTALLKEYS`), turns each key press into the
// text of the key with the modifiers held (`ShortcutManager::getOnKeyHotKeyString`), swallows the
// characters, and lets its change notification reach the page only when it set the text itself;
// losing the focus posts the page an `EN_UPDATE` that shows who holds the typed key. The page with
// Ctrl+K typed and the Units page are kept as `shortcuts-page.png` and `units-page.png`.
#pragma once

#include "base/GCollection.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/module/Forward.h"

class AbstractCommand : public AbstractAction
{
public:
    /// The second argument of action_done.
    enum ActionType
    {
        Undone = 0,
        Redone = 1,
        Executed = 2
    };
    /// Bit of a child's mask: the parent's UpdateUI asks this child too.
    static constexpr unsigned long kUpdateChildUI = 0x10000000ul;

    explicit AbstractCommand(UndoBuffer* buffer = nullptr);
    ~AbstractCommand() override;
    AbstractCommand(const AbstractCommand&) = delete;
    AbstractCommand& operator=(const AbstractCommand&) = delete;

    /// Runs a fresh instance of the class; the prototype never runs itself.
    bool activate() override;
    bool isEnable() override;
    unsigned long GetHelpID() const override;

    /// Runs the children inserted so far, then execute_command; stores the
    /// command, or rolls it back and condemns it when it failed at the top.
    /// When a step throws, what ran is taken back and the exception goes
    /// on: a command inside another that does not hold it is condemned, one
    /// at the top is left to its caller.
    virtual bool Do();
    virtual bool Undo();
    virtual bool Redo();
    virtual bool UpdateUI();
    /// Data the command keeps for undoing; owned data is released with
    /// std::free (allocate it with std::malloc).
    virtual void SetUndoData(void* data, bool owned);
    /// One parameter before the command runs; the base refuses it.
    virtual bool SetAbstractInfo(unsigned long info);
    virtual void SetEnableUndo(bool enable);
    virtual bool isEnableUndo();
    /// The command's own work.
    virtual bool execute_command();
    virtual void store_in_buffer();
    /// Refreshes the user interface after the top-level do, undo and redo.
    virtual bool update_ui() = 0;
    /// The undo buffer's entry points: false when already done (redo) or
    /// not done (undo).
    virtual bool redo();
    virtual bool undo();
    virtual bool undo_child();
    virtual bool redo_child();
    virtual void set_mask(unsigned long bits);
    virtual unsigned long add_mask(unsigned long bits, bool on);
    virtual unsigned long get_mask();
    virtual void set_cmd_mask(unsigned long bits);
    virtual unsigned long add_cmd_mask(unsigned long bits, bool on);
    virtual unsigned long get_cmd_mask();
    virtual void action_done(unsigned long cmd_mask, ActionType type);

    UndoBuffer* getUndoBuffer() const;
    void setUndoBuffer(UndoBuffer* buffer) { undo_buffer = buffer; }
    void EnableOverrideMask(bool on) { override_mask = on; }
    bool needToOverrideMask() const { return override_mask; }
    AbstractCommand* getParent() const { return parent; }
    bool isDone() const { return done; }

    /// Index of the new child; -1 when it is a child already.
    int insert(AbstractCommand* command);
    void at_insert(int index, AbstractCommand* command);
    void at_put(int index, AbstractCommand* command);
    /// Removes a child without destroying it.
    void remove(AbstractCommand* command);
    AbstractCommand* at(int index) const;
    AbstractCommand& operator[](int index) const { return *at(index); }
    int getCount() const;

    /// Builds a command of that class (only classes derived from
    /// AbstractCommand), sets its undo switch and runs it.
    static bool Execute(const GString& class_name, bool enable_undo);
    static bool Execute(const GMetaClass& meta, bool enable_undo);
    /// The same with one parameter; a refused parameter destroys the command.
    static bool Execute(const GString& class_name, unsigned long info, bool enable_undo);
    static bool Execute(const GMetaClass& meta, unsigned long info, bool enable_undo);

    /// Runs a command made by the caller. One run inside another command
    /// that neither keeps it (it failed) nor stores it (undo off) is
    /// condemned, so that no command is left without an owner.
    static bool Run(AbstractCommand* command);

    static const GHelpObject m_helpObject;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()

protected:
    TGCollection<AbstractCommand>* children;
    unsigned long mask = 0;
    unsigned long cmd_mask = 0;
    bool override_mask = false;
    UndoBuffer* undo_buffer;
    AbstractCommand* parent = nullptr;
    bool enable_undo = true;
    bool owns_undo_data = false;
    void* undo_data = nullptr;
    bool done = false;

private:
    static AbstractCommand* Build(const GMetaClass& meta);
};
