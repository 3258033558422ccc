/*
 * Stores the archive's records as a version byte followed by their data, copies raw bytes between
 * files and archive entries, and hands out numbered entry names. Both arrays go through the same
 * pair of templates, so their layouts change together. A placement compares its own address with
 * the two ends of a copy to tell whether bytes go in or out. A folder's list of used names decides
 * both which number comes next and which entries a purge spares, so the names to keep must be
 * taken before purging.
 */
#include "plugins/Archive/ArchivePlaces.h"

#include "base/pstream.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchiveModule.h"

#include <algorithm>

G_IMPLEMENT_META(ArchiveExportImportModule::GObjectPlaceArray, GStreamable, &g_hArchiveModule)
G_IMPLEMENT_META(ArchiveExportImportModule::PixelMapLocationArray, GStreamable, &g_hArchiveModule)
G_IMPLEMENT_META(ArchiveExportImportModule::ArchiveObjectPlacement, ResourceObjectPlacement,
                 &g_hArchiveModule)

namespace ArchiveExportImportModule
{
namespace
{
constexpr uint8_t kVersion = 0;
/// Raw bytes go into the archive's entry as they are.
constexpr int kRawCopy = 2;

template <class T> void WriteAll(opstream& os, const std::vector<T>& items)
{
    os.writeByte(kVersion);
    os.writeDWord(uint32_t(items.size()));
    for (const T& item : items)
        os.writeStreamable(&item);
}

template <class T> void ReadAll(ipstream& is, std::vector<T>& items)
{
    // The version is read to step past it and is not compared; the count follows directly.
    is.readByte();
    const uint32_t count = is.readDWord();
    // The count comes from the stream and decides how much memory is taken, so both checks stand
    // before the resize.
    is.check();
    // Each element takes at least a byte.
    is.checkCount(count, 1);
    items.clear();
    items.resize(count);
    for (T& item : items)
        is.readStreamable(&item);
    is.check();
}
} // namespace

void GObjectPlaceArray::write(opstream& os)
{
    WriteAll(os, places);
}

void GObjectPlaceArray::read(ipstream& is)
{
    ReadAll(is, places);
}

GStreamable* GObjectPlaceArray::clone(bool) const
{
    auto* copy = new GObjectPlaceArray;
    copy->places = places;
    return copy;
}

void PixelMapLocationArray::write(opstream& os)
{
    WriteAll(os, locations);
}

void PixelMapLocationArray::read(ipstream& is)
{
    ReadAll(is, locations);
}

GStreamable* PixelMapLocationArray::clone(bool) const
{
    auto* copy = new PixelMapLocationArray;
    copy->locations = locations;
    return copy;
}

// --- a file inside an archive ---------------------------------------------------------

bool ArchiveObjectPlacement::copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to,
                                                 bool& ok)
{
    auto* fileFrom = g_cast<GObjectFilePlacement>(&from);
    auto* fileTo = g_cast<GObjectFilePlacement>(&to);
    // Success is told by ok alone, since the function returns true on every path. Starting from
    // false, a file that cannot be opened or created counts as a failed copy.
    ok = false;
    if (&to == this && fileFrom)
    {
        // The name is noted before the file is opened, so it is set even when the copy fails.
        source_file = fileFrom->get_filename();
        ifpstream in(source_file.c_str(), IO_Read | IO_MustExist);
        if (in.good())
        {
            ResourceFile archive(m_filename.c_str(), IO_ReadWrite);
            ok = archive.is_writable() && archive.copy_from(m_name, in, -1, kRawCopy) &&
                 archive.error() == 0;
        }
        return true;
    }
    if (&from == this && fileTo)
    {
        // The copy is a new file: one already there, or a link, is left
        // as it is.
        if (std::unique_ptr<GFileIO> file = CreateNewFile(fileTo->get_filename().c_str()))
        {
            ResourceFile archive(m_filename.c_str(), IO_Read);
            // release() empties the unique_ptr, so the plain pointer is kept for the flush below;
            // it may be used only while the stream lives.
            GFileIO* io = file.get();
            // The stream closes the file.
            opstream out(file.release());
            ok = archive.is_open() && archive.extract_to(out, m_name, 1) && io->flush() &&
                 out.good();
        }
        return true;
    }
    ResourceObjectPlacement::copy_object_from_to(from, to, ok);
    return true;
}

GStreamable* ArchiveObjectPlacement::clone(bool) const
{
    return new ArchiveObjectPlacement(*this);
}

void ArchiveObjectPlacement::write(opstream& os)
{
    os.writeByte(kVersion);
    ResourceObjectPlacement::write(os);
    os << source_file;
}

void ArchiveObjectPlacement::read(ipstream& is)
{
    // Reads in the order write() uses: version, resource placement, source file.
    is.readByte();
    ResourceObjectPlacement::read(is);
    is >> source_file;
    is.check();
}

// --- the numbered folders -------------------------------------------------------------

ArchiveFolder::ArchiveFolder(const char* folder, const char* type)
    : m_name(GResourcePath((std::string(folder) + "/").c_str()), "", type)
{
}

// The binary search relies on reserve() keeping the names sorted. The order is by bytes, so "10"
// stands before "2".
bool ArchiveFolder::in_use(const char* name) const
{
    return std::binary_search(m_used.begin(), m_used.end(), std::string(name));
}

void ArchiveFolder::reserve(const char* name)
{
    const std::string n = name;
    const auto at = std::lower_bound(m_used.begin(), m_used.end(), n);
    if (at == m_used.end() || *at != n)
        m_used.insert(at, n);
}

// The counter only rises, so a name is not offered twice. With "1" reserved beforehand, three
// calls give "0", "2" and "3". The reference returned is to the one name member, which the next
// call overwrites, so a caller that needs the name longer must copy it.
const GResourceFullName& ArchiveFolder::next()
{
    std::string candidate;
    do
        candidate = std::to_string(m_counter++);
    while (in_use(candidate.c_str()));
    reserve(candidate.c_str());
    m_name.set_name(candidate.c_str());
    return m_name;
}

void ArchiveFolder::purge(ResourceFile& file,
                          void (*remove)(ResourceFile& file, const GResourceFullName& name))
{
    // Entries of another path or type are not visited. The stale names are collected first and
    // removed afterwards, so that nothing is deleted under the running iterator. If no name is in
    // use, every entry visited goes.
    GResourceIterator entries(file, m_name.get_path(), m_name.get_type().c_str());
    std::vector<GResourceFullName> stale;
    for (entries.last(); entries; --entries)
        if (!in_use(entries->get_name().c_str()))
            stale.push_back(*entries);
    for (const GResourceFullName& name : stale)
        remove(file, name);
}
} // namespace ArchiveExportImportModule
