/*
 * Finds shaders by label and moves whole tables between memory, streams and material files. save
 * and load only ask for a file name and hand it to save_to and load_from, which do the work and
 * can be called directly. load_from picks the way of loading by whether the table already has
 * entries. Loaded objects stay in an owning pointer until they prove to be shaders, and only then
 * pass to the table. Places may be null, so the loops that use a shader test it first.
 */
#include "scene3d/meshes/MaterialsTable.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/fileapi.h"
#include "scene3d/module/Scene3DModule.h"

#include <memory>

G_IMPLEMENT_META(MaterialsTable, GCollection, &g_h3DModule)

namespace
{
constexpr const char* kMask = "*.shd";
constexpr const char* kFieldLabel = "~N~ame";
// File-box answer of a cancel; message-box answers and styles.
constexpr unsigned long kCancelled = 2;
constexpr unsigned long kYes = 6;
constexpr unsigned long kNo = 7;
constexpr unsigned long kOverwriteStyle = 768;
constexpr unsigned long kReplaceAllStyle = 771;
constexpr unsigned long kNewFileStyle = 1026;
constexpr unsigned long kNotChangedStyle = 1024;
// Resource-file modes.
constexpr int kReadOnly = 1;
constexpr int kReadWrite = 3;
const char* const kLoaded = "Materials were loaded successfully.";
// A stored count above this is refused.
constexpr int32_t kMaxStoredCount = 1 << 20;
} // namespace

long MaterialsTable::instances = 0;

MaterialsTable::MaterialsTable() : TGCollection<Shader>(5, 5, true)
{
    ++instances;
}

// Delegating to the default constructor counts the table in instances once, and the destructor
// takes that one off.
MaterialsTable::MaterialsTable(int n, Shader** shaders) : MaterialsTable()
{
    for (int i = 0; i < n; ++i)
        insert(shaders[i]);
}

MaterialsTable::~MaterialsTable()
{
    --instances;
}

Shader* MaterialsTable::get_by_label(const GString& label) const
{
    const long i = find_by_label(label);
    return i < 0 ? nullptr : at(i);
}

long MaterialsTable::find_by_label(const GString& label) const
{
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->get_label() == label)
            return i;
    return -1;
}

void* MaterialsTable::read_item(ipstream& is)
{
    // The owner deletes the object if the throw below is reached; it lets go only once the cast
    // has succeeded. A null pointer in the stream is no error and stays an empty place.
    GOwned<GStreamable> item(is.readOwnedPointer());
    if (!item)
        return nullptr;
    auto* shader = g_cast<Shader>(item.get());
    if (!shader)
        throw InvalidPStream_Exception("MaterialsTable: an entry is no shader");
    item.release();
    // The Shader pointer itself is returned, not the GStreamable one, because loadAsArray casts
    // the void pointer straight back to Shader and the two addresses may differ.
    return shader;
}

void MaterialsTable::saveAsArray(opstream& os)
{
    // Empty places are counted and written as well, so the count matches the number of pointers
    // that follow.
    os.writeDWord(uint32_t(getCount()));
    for (long i = 0; i < getCount(); ++i)
        os.writeStreamablePointer(at(i), false);
}

void MaterialsTable::loadAsArray(ipstream& is)
{
    // Read as signed, a stored count of 2^31 or more turns negative and is refused along with
    // those above 1048576.
    const int32_t n = int32_t(is.readDWord());
    if (is.fail() || n < 0 || n > kMaxStoredCount)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(uint64_t(n));
    // Entries are appended one by one: if the third one throws, the first two remain in the table.
    for (int32_t i = 0; i < n; ++i)
        insert(static_cast<Shader*>(read_item(is)));
}

void MaterialsTable::save()
{
    GFile file(fpbase::redirected_name(kMask));
    if (MsgBox::file_box(kMask, "Save all materials", kFieldLabel, file) == kCancelled)
        return;
    save_to(file);
}

bool MaterialsTable::save_to(const GFile& file)
{
    const GString path = file;
    if (file.exists())
    {
        const GString question = GString("File ") + path + "\n already exists. Overwrite?";
        if (MsgBox::message_box(question, kOverwriteStyle) != kYes)
            return false;
    }
    // The materials go to a file of their own first; only a complete one
    // replaces the user's file.
    const GString temporary = path + ".new";
    // Removes what an interrupted save may have left, so the new file does not start with old
    // materials in it.
    DeleteFileA(temporary);
    bool written = false;
    try
    {
        ResourceFile out(temporary, kReadWrite);
        if (out.is_open())
        {
            out.set_type(MaterialType);
            // From here on, written means that nothing has failed yet: the loop stops at the first
            // put that fails, and the flush must succeed too.
            written = true;
            for (long i = 0; i < getCount() && written; ++i)
                if (Shader* s = at(i))
                    written = out.put(s, s->get_label());
            written = written && out.flush();
            // Closed before the move below, as Windows does not normally rename a file that is
            // still open.
            out.close();
        }
    }
    catch (const GException&)
    {
        written = false;
    }
    // The move is tried only after a complete write. If either fails, the new file is deleted and
    // the user's file is as it was.
    if (!written || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

void MaterialsTable::load(bool must_exist)
{
    GFile file(fpbase::redirected_name(kMask));
    if (MsgBox::file_box(kMask, "Load materials", kFieldLabel, file) == kCancelled)
        return;
    load_from(file, must_exist);
}

void MaterialsTable::load_from(const GFile& file, bool must_exist)
{
    const GString path = file;
    ResourceFile in;
    // With must_exist the validity test is skipped and opening alone decides; otherwise a file
    // that fails the test is never opened. Both failures end in a message and leave the table
    // unchanged.
    const bool usable = (must_exist || ResourceFile::IsValidToRead(path)) &&
                        in.open(path, must_exist ? kReadWrite : kReadOnly);
    if (!usable)
    {
        if (must_exist)
            MsgBox::message_box("Invalid resource file.", MsgBox::ErrorFlags);
        else
            MsgBox::message_box("New file assumed.", kNewFileStyle);
        return;
    }
    in.set_type(MaterialType);
    // A table with entries takes only the labels it already has, and other materials in the file
    // are ignored. load_and_replace_all is not reached from here; it has to be called directly.
    if (getCount() > 0)
        load_and_replace_same_name(in);
    else
        load_and_add_to_list(in);
}

void MaterialsTable::load_and_replace_same_name(ResourceFile& file)
{
    GString misses;
    // Walks the table, not the file, so each material keeps its position. With "wood" and "glass"
    // in the table and "wood" and "steel" in the file, "wood" is replaced, "glass" is listed as a
    // miss and "steel" is not loaded.
    for (long i = 0; i < getCount(); ++i)
    {
        Shader* old = at(i);
        if (!old)
            continue;
        GOwned<GStreamable> loaded(file.exist(old->get_label()) ? file.get(old->get_label())
                                                                : nullptr);
        auto* shader = g_cast<Shader>(loaded.get());
        if (!shader)
        {
            // Reached when the file has no such label and also when the object under it is no
            // shader; the old material stays in both cases.
            misses = misses + old->get_label() + "\n";
            continue;
        }
        loaded.release();
        // The new shader takes the place before the old one is freed, so the table does not hold a
        // pointer to a freed shader in between.
        at_put(i, shader);
        freeItem(old);
    }
    if (misses.isEmpty())
        MsgBox::PutInfo("%s", kLoaded);
    else
        MsgBox::message_box(GString("Materials\n") + misses + "\nwere not changed.",
                            kNotChangedStyle);
}

void MaterialsTable::load_and_replace_all(ResourceFile& file)
{
    GResourceIterator items(file, file.get_current_directory(), MaterialType);
    // The question comes only when the file has fewer entries: 3 against 5 asks, 5 against 5
    // replaces at once.
    if (items.getCount() < getCount() &&
        MsgBox::message_box("Resource contains less materials then original list.\nReplace "
                            "anyway?",
                            kReplaceAllStyle) == kNo)
        return;
    // Emptied first because the loading step only appends; the old materials would otherwise stay
    // in front and be found first by label.
    free_all();
    load_and_add_to_list(file);
}

void MaterialsTable::load_and_add_to_list(ResourceFile& file)
{
    // Labels are not compared with those in the table, so a repeated label gives a second entry
    // that find_by_label passes over.
    for (GResourceIterator it(file, file.get_current_directory(), MaterialType); it; ++it)
    {
        GOwned<GStreamable> loaded(file.get(*it));
        if (!loaded)
            continue;
        // An object of another class cannot be a material: it is left out.
        if (auto* shader = g_cast<Shader>(loaded.get()))
        {
            loaded.release();
            insert(shader);
        }
    }
}
