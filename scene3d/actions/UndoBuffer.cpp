/*
 * Keeps executed commands in a collection, with m_current marking the last one that can be undone;
 * entries behind it form the redo tail. Adding a command cuts that tail, appends the new entry and
 * trims from the front, while undo and redo call one command and move the index by one. The
 * installed buffer pointer and the size limit are shared by the whole program, not held per
 * buffer.
 */
#include "scene3d/actions/UndoBuffer.h"

#include "base/Check.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/module/Scene3DModule.h"

#include <cstdint>

G_IMPLEMENT_META(UndoBuffer, GCollection, &g_h3DModule)

namespace
{
struct UndoEntry
{
    AbstractCommand* command;
    int32_t reserved;
};

UndoBuffer* gInstalled = nullptr;
int gSize = 25;
} // namespace

UndoBuffer::UndoBuffer() : GCollection(25, 5, true) {}

UndoBuffer::~UndoBuffer()
{
    if (gInstalled == this)
        gInstalled = nullptr;
    // Has to run here: once the base destructor starts, virtual calls no longer reach this class's
    // freeItem.
    shut_down();
}

UndoBuffer& UndoBuffer::Default()
{
    static UndoBuffer buffer;
    return buffer;
}

UndoBuffer* UndoBuffer::Get()
{
    return gInstalled ? gInstalled : &Default();
}

UndoBuffer* UndoBuffer::Set(UndoBuffer* buffer)
{
    UndoBuffer* previous = gInstalled;
    gInstalled = buffer;
    return previous;
}

void UndoBuffer::SetUndoBufferSize(int size)
{
    gSize = size;
}

int UndoBuffer::GetUndoBufferSize()
{
    return gSize;
}

AbstractCommand* UndoBuffer::get_command(int index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    auto* entry = static_cast<UndoEntry*>(at(index));
    return entry ? entry->command : nullptr;
}

void UndoBuffer::add_command(AbstractCommand* command)
{
    // Frees from the back so the remaining indexes stay valid: with 5 entries and m_current 1, it
    // frees 4, 3 and 2.
    for (long i = getCount() - 1; i > m_current; --i)
        at_free(i);
    insert(new UndoEntry{command, 0});
    // A smaller size set meanwhile takes effect at once.
    while (getCount() > 0 && getCount() > long(gSize) - 1)
        at_free(0);
    // Recomputed from the count because trimming shifts the indexes. At size 25 the 25th command
    // pushes out entry 0 and m_current stays 23; at size 1 the new command itself goes and
    // m_current becomes -1.
    m_current = int(getCount()) - 1;
}

bool UndoBuffer::canUndo() const
{
    return !isEmpty() && m_current != -1;
}

bool UndoBuffer::canRedo() const
{
    return !isEmpty() && getCount() != m_current + 1;
}

void UndoBuffer::Undo()
{
    if (!canUndo())
        return;
    if (AbstractCommand* command = get_command(m_current))
        command->undo();
    --m_current;
    // Undoing never adds or drops an entry.
    MRV_CHECK_GE(m_current, -1);
}

void UndoBuffer::Redo()
{
    if (!canRedo())
        return;
    if (AbstractCommand* command = get_command(m_current + 1))
        command->redo();
    ++m_current;
    MRV_CHECK_LT(m_current, getCount());
}

GString UndoBuffer::get_UndoCmdName() const
{
    AbstractCommand* command = canUndo() ? get_command(m_current) : nullptr;
    return command ? command->get_name(0) : GString();
}

GString UndoBuffer::get_RedoCmdName() const
{
    AbstractCommand* command = canRedo() ? get_command(m_current + 1) : nullptr;
    return command ? command->get_name(0) : GString();
}

void UndoBuffer::flush()
{
    free_all();
    m_current = -1;
}

void UndoBuffer::freeItem(void* item)
{
    auto* entry = static_cast<UndoEntry*>(item);
    if (!entry)
        return;
    if (entry->command)
        entry->command->condemn();
    delete entry;
}

void UndoBuffer::write_item(opstream&, void*) {}

void* UndoBuffer::read_item(ipstream&)
{
    return nullptr;
}

void UndoBuffer::read(ipstream& is)
{
    GCollection::read(is);
    pack();
    m_current = int(getCount()) - 1;
}
