// Undoable user commands. A command runs once through Do, may consist of
// child commands, reports what it changed through two masks, and goes into
// the undo buffer (or into the command that was executing when it ran).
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
