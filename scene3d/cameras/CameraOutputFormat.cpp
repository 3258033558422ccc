/*
 * Pairs an image writer with a target file and keeps a streamable collection of such pairs. Each
 * pair owns its writer: copying clones it, while assignment, destruction and reading destroy the
 * one held before. A folder held for the whole process decides how targets are streamed: absolute
 * ones are shortened against it on writing, relative ones completed with it on reading, so the
 * scope object that sets it must live around the whole stream operation. The collection deletes
 * its pairs through freeItem and copies them one by one.
 */
#include "scene3d/cameras/CameraOutputFormat.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "scene3d/module/Scene3DModule.h"

#include <memory>

G_IMPLEMENT_META(CameraOutputFormatList, GCollection, &g_h3DModule)

CameraOutputFormat::CameraOutputFormat(AbstractImageReaderWriter* writer) : m_writer(writer) {}

namespace
{
AbstractImageReaderWriter* CloneWriter(const AbstractImageReaderWriter* w)
{
    if (!w)
        return nullptr;
    GStreamable* c = const_cast<AbstractImageReaderWriter*>(w)->clone(true);
    AbstractImageReaderWriter* typed = g_cast<AbstractImageReaderWriter>(c);
    // A clone of an unexpected type has no other owner, so it is destroyed here and the copy ends
    // up without a writer.
    if (!typed && c)
        GStreamable::destroy(c);
    return typed;
}
} // namespace

CameraOutputFormat::CameraOutputFormat(const CameraOutputFormat& other)
    : m_writer(CloneWriter(other.m_writer)), m_file(other.m_file)
{
}

CameraOutputFormat& CameraOutputFormat::operator=(const CameraOutputFormat& other)
{
    if (this == &other)
        return *this;
    // The clone is made before the old writer is destroyed, so an exception while cloning leaves
    // this object as it was.
    AbstractImageReaderWriter* w = CloneWriter(other.m_writer);
    if (m_writer)
        GStreamable::destroy(m_writer);
    m_writer = w;
    m_file = other.m_file;
    return *this;
}

CameraOutputFormat::~CameraOutputFormat()
{
    if (m_writer)
        GStreamable::destroy(m_writer);
}

void CameraOutputFormat::set_filename(const GFile& f, bool convert)
{
    m_file = f;
    if (convert)
        convert_extension_to_default();
}

GString CameraOutputFormat::default_extension() const
{
    if (!m_writer)
        return GString();
    ImageFileFilter filter;
    m_writer->file_name_filter(filter);
    // The filter's default is treated as a file name, so that just its extension is left.
    return GFile(filter.get_default_extension()).get_extension();
}

GString CameraOutputFormat::display_string() const
{
    if (!m_writer)
        return GString();
    ImageFileFilter filter;
    m_writer->file_name_filter(filter);
    return filter.get_display_string();
}

void CameraOutputFormat::convert_extension_to_default()
{
    const GString ext = default_extension();
    if (!ext.isEmpty() && !m_file.isEmpty())
        m_file.replace_extension(ext.c_str());
}

namespace
{
/// The folder of the project being written or read; empty when none.
GString& ProjectFolderNow()
{
    static GString folder;
    return folder;
}
} // namespace

// Scopes nest: each remembers the folder it replaced and its destructor puts that back, so they
// must end in the reverse order of their creation. Null counts as no folder.
CameraOutputFormat::ProjectFolder::ProjectFolder(const char* folder)
    : m_previous(ProjectFolderNow())
{
    ProjectFolderNow() = folder ? folder : "";
}

CameraOutputFormat::ProjectFolder::~ProjectFolder()
{
    ProjectFolderNow() = m_previous;
}

opstream& operator<<(opstream& os, const CameraOutputFormat& f)
{
    os.writeStreamablePointer(f.m_writer, false);
    // The shortening works on a copy, so the target in memory stays absolute after a save.
    GFile target = f.m_file;
    if (target.is_absolute())
        target.shrink(ProjectFolderNow().c_str());
    os << target;
    return os;
}

ipstream& operator>>(ipstream& is, CameraOutputFormat& f)
{
    if (f.m_writer)
        GStreamable::destroy(f.m_writer);
    f.m_writer = is.readOwnedPointer<AbstractImageReaderWriter>();
    is >> f.m_file;
    if (!f.m_file.isEmpty() && !f.m_file.is_absolute() && !ProjectFolderNow().isEmpty())
        f.m_file.expand(ProjectFolderNow().c_str());
    return is;
}

CameraOutputFormatList::CameraOutputFormatList(const CameraOutputFormatList& other)
    : GCollection(4, 4, true)
{
    *this = other;
}

CameraOutputFormatList& CameraOutputFormatList::operator=(const CameraOutputFormatList& other)
{
    if (this == &other)
        return *this;
    free_all();
    for (long i = 0; i < other.getCount(); ++i)
        insert(new CameraOutputFormat(*other.item(i)));
    return *this;
}

CameraOutputFormatList::~CameraOutputFormatList()
{
    // This must happen here: once the base destructor runs, a virtual call no longer reaches this
    // class's freeItem.
    free_all();
}

void CameraOutputFormatList::freeItem(void* item)
{
    delete static_cast<CameraOutputFormat*>(item);
}

void CameraOutputFormatList::write(opstream& os)
{
    os.writeByte(0);
    GCollection::write(os);
}

void CameraOutputFormatList::read(ipstream& is)
{
    // The leading byte is consumed without a look at its value; skipping this would shift
    // everything read after it.
    is.readByte();
    GCollection::read(is);
}

void CameraOutputFormatList::write_item(opstream& os, void* item)
{
    os.writeByte(0);
    os << *static_cast<CameraOutputFormat*>(item);
}

void* CameraOutputFormatList::read_item(ipstream& is)
{
    is.readByte();
    // The pointer owns the new pair until the stream has been checked, so an exception on the way
    // frees it.
    auto f = std::make_unique<CameraOutputFormat>(nullptr);
    is >> *f;
    is.check();
    return f.release();
}
