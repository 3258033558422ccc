// The undo buffer: the executed commands in order, with the position that
// separates what can be undone from what can be redone.
#pragma once

#include "base/GCollection.h"
#include "scene3d/module/Forward.h"

class UndoBuffer : public GCollection
{
public:
    UndoBuffer();
    ~UndoBuffer() override;

    /// The installed buffer, else the default one (the scene's
    /// G3D_Scene::Undo_Buffer).
    static UndoBuffer* Get();
    static UndoBuffer& Default();
    /// Installs a buffer (null: the scene's again); returns the one before.
    static UndoBuffer* Set(UndoBuffer* buffer);
    /// At most size - 1 commands are kept (25 at load).
    static void SetUndoBufferSize(int size);
    static int GetUndoBufferSize();

    /// Drops the redo tail, appends the command (the buffer owns it) and
    /// drops the oldest commands beyond the size.
    void add_command(AbstractCommand* command);
    bool canUndo() const;
    bool canRedo() const;
    void Undo();
    void Redo();
    GString get_UndoCmdName() const;
    GString get_RedoCmdName() const;
    /// Drops every command.
    void flush();

    /// The command that collects the commands run while it executes; not
    /// owned.
    void set_batch(AbstractCommand* command) { m_batch = command; }
    AbstractCommand* get_batch() const { return m_batch; }
    void flush_batch() { m_batch = nullptr; }

    /// Index of the last command that can be undone, -1 when none.
    int get_current() const { return m_current; }
    AbstractCommand* get_command(int index) const;

    /// An entry's command is condemned, not deleted at once: it may still
    /// be executing.
    void freeItem(void* item) override;
    /// Commands are not streamed.
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    AbstractCommand* m_batch = nullptr;
    int m_current = -1;
};
