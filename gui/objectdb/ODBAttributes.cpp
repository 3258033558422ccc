// Text, picture and movie attributes, and the I/O procedure that reads a
// movie from inside a database file.
#include "gui/objectdb/ODBAttributes.h"

#include "gui/GuiModule.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "image/AVIFile.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/mmio.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/fileapi.h"

// --- text ----------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_TextDescriptionAttribute, ODB_ObjectAttribute, &g_hGuiModule)

ODB_TextDescriptionAttribute::ODB_TextDescriptionAttribute(const char* text) : m_text(text) {}

ODB_TextDescriptionAttribute::~ODB_TextDescriptionAttribute() = default;

void ODB_TextDescriptionAttribute::set_text(const char* text)
{
    m_text = text;
    modified();
}

void ODB_TextDescriptionAttribute::write(opstream& os)
{
    os.writeByte(0);
    ODB_ObjectAttribute::write(os);
    os << m_text;
}

void ODB_TextDescriptionAttribute::read(ipstream& is)
{
    is.readByte();
    ODB_ObjectAttribute::read(is);
    is >> m_text;
}

// --- pictures --------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_PixelMapAttribute, ODB_ObjectAttribute, &g_hGuiModule)

namespace
{
GString PicturePrefix()
{
    return GString(ODB_PixelMapAttribute::gMetaClass_.getName()) + ".";
}
} // namespace

ODB_PixelMapAttribute::ODB_PixelMapAttribute() = default;

ODB_PixelMapAttribute::~ODB_PixelMapAttribute() = default;

GResourceFullName ODB_PixelMapAttribute::map_name(const char* name) const
{
    GResourceFullName n;
    get_DB_resname(n);
    n.set_type(PicturePrefix() + name);
    return n;
}

void ODB_PixelMapAttribute::get_names(GStringCollection& names) const
{
    names.empty();
    names.setOwner(true);
    ObjectDatabase* db = get_DB();
    if (!db)
        return;
    GResourceFullName own;
    get_DB_resname(own);
    const GString prefix = PicturePrefix();
    GResourceTypeIterator types(*db, own.get_path(), own.get_name());
    for (types.last(); types; --types)
    {
        const GString& type = *types;
        if (type.length() > prefix.length() &&
            std::strncmp(type.c_str(), prefix.c_str(), prefix.length()) == 0)
            names.append(type.c_str() + prefix.length());
    }
}

PixelMap* ODB_PixelMapAttribute::get_map(const char* name) const
{
    ObjectDatabase* db = get_DB();
    if (!db || !name)
        return nullptr;
    GStreamable* stored = nullptr;
    try
    {
        stored = db->get(map_name(name), false);
    }
    catch (const GException&)
    {
        return nullptr;
    }
    PixelMap* map = g_cast<PixelMap>(stored);
    if (!map && stored)
        GStreamable::destroy(stored);
    return map;
}

void ODB_PixelMapAttribute::add_map(const char* name, PixelMap* picture)
{
    ObjectDatabase* db = get_DB();
    if (!db || !name || !picture)
        return;
    db->put(picture, map_name(name), false);
}

void ODB_PixelMapAttribute::add_map(const char* name, const char* file)
{
    if (!name || !file)
        return;
    if (PixelMap* picture = PixelMapTools::LoadFromFile(file))
    {
        add_map(name, picture);
        GStreamable::destroy(picture);
    }
}

void ODB_PixelMapAttribute::remove_map(const char* name)
{
    if (ObjectDatabase* db = get_DB(); db && name)
        db->remove(map_name(name));
}

void ODB_PixelMapAttribute::write(opstream& os)
{
    os.writeByte(0);
    ODB_ObjectAttribute::write(os);
}

void ODB_PixelMapAttribute::read(ipstream& is)
{
    is.readByte();
    ODB_ObjectAttribute::read(is);
}

// --- movies ----------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_MovieAttribute, ODB_ObjectAttribute, &g_hGuiModule)

ODB_MovieAttribute::ODB_MovieAttribute() = default;

ODB_MovieAttribute::~ODB_MovieAttribute() = default;

GString ODB_MovieAttribute::GetMovieResourceType()
{
    return GString(gMetaClass_.getName()) + ".movie";
}

GResourceFullName ODB_MovieAttribute::get_movie_resource_name() const
{
    GResourceFullName n;
    get_DB_resname(n);
    n.set_type(GetMovieResourceType());
    return n;
}

void ODB_MovieAttribute::set_movie(const char* file)
{
    ObjectDatabase* db = get_DB();
    if (!db)
        return;
    if (!file)
    {
        db->remove(get_movie_resource_name());
        return;
    }
    ifpstream in(file, IO_Read | IO_MustExist);
    if (!in.good())
        return;
    db->copy_from(get_movie_resource_name(), in, -1, 0);
}

bool ODB_MovieAttribute::extract_movie(const char* file)
{
    ObjectDatabase* db = get_DB();
    if (!db || !file || !*file || !db->exist(get_movie_resource_name()))
        return false;
    // Into a file beside the target, which takes its place once whole.
    GFile target(file);
    GString temp = GString(target) + ".??????";
    if (!FileSystem::UniqueName(temp))
        return false;
    bool ok;
    {
        ofpstream out(temp, IO_Write, IO_CreateNew, 0);
        if (!out.good())
            return false;
        ok = db->extract_to(out, get_movie_resource_name(), 0);
    }
    ok = ok && MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        FileSystem::Remove(temp);
    return ok;
}

GString ODB_MovieAttribute::get_movie_name(bool only_if_present) const
{
    ObjectDatabase* db = get_DB();
    if (!db)
        return GString();
    GResourceFullName name = get_movie_resource_name();
    if (only_if_present && !db->exist(name))
        return GString();
    return BuildMovieName(db->get_filename(), name);
}

GInputAVIFile* ODB_MovieAttribute::get_movie() const
{
    GString name = get_movie_name(true);
    if (name.isEmpty())
        return nullptr;
    GInputAVIFile* movie = new GInputAVIFile(name);
    if (!movie->is_opened())
    {
        delete movie;
        return nullptr;
    }
    return movie;
}

GString ODB_MovieAttribute::BuildMovieName(const GFile& database, const GResourceFullName& name)
{
    GString text = database;
    text += '+';
    for (long i = 0; i < name.get_path().getCount(); ++i)
    {
        text += '\1';
        text += name.get_path().at(i);
        text += '\4';
    }
    text += '\2';
    text += name.get_name();
    text += '\4';
    text += '\3';
    text += GetMovieResourceType();
    text += '\4';
    return text;
}

bool ODB_MovieAttribute::ParseMovieName(const char* text, GFile& database, GResourceFullName& name)
{
    if (!text)
        return false;
    // The file name ends at the first "+" that a record follows.
    const char* plus = text;
    while ((plus = std::strchr(plus, '+')) != nullptr && !(plus[1] >= 1 && plus[1] <= 3))
        ++plus;
    if (!plus)
        return false;
    database = GFile(std::string(text, plus));
    name.clear();
    GResourcePath path;
    GString item, type;
    for (const char* p = plus + 1; *p;)
    {
        char tag = *p++;
        const char* end = std::strchr(p, '\4');
        if (!end || tag < 1 || tag > 3)
            return false;
        std::string part(p, end);
        p = end + 1;
        if (tag == 1)
        {
            if (part.empty())
                return false;
            path.append(part.c_str());
        }
        else if (tag == 2)
            item = part.c_str();
        else
            type = part.c_str();
    }
    name = GResourceFullName(path, item, type);
    return true;
}

namespace
{
// An open movie: its own read-only client of the database file.
struct OpenMovie
{
    ResourceFile* file;
    GResourceFullName name;
    long length;
};

LRESULT MovieOpen(MMIOINFO* info, const char* text)
{
    if (info->dwFlags & (MMIO_WRITE | MMIO_READWRITE | MMIO_DELETE | MMIO_CREATE))
        return MMIOERR_CANNOTOPEN;
    GFile database;
    GResourceFullName name;
    if (!ODB_MovieAttribute::ParseMovieName(text, database, name))
        return MMIOERR_CANNOTOPEN;
    auto* file = new ResourceFile(database, IO_Read);
    if (!file->is_open())
    {
        delete file;
        return MMIOERR_CANNOTOPEN;
    }
    ResourceBlock block = file->get_resource_block(name);
    if (!block.present)
    {
        delete file;
        return MMIOERR_CANNOTOPEN;
    }
    if (info->dwFlags & (MMIO_PARSE | MMIO_EXIST | MMIO_GETTEMP))
    {
        delete file;
        return (info->dwFlags & (MMIO_PARSE | MMIO_EXIST)) ? 0 : MMIOERR_CANNOTOPEN;
    }
    info->adwInfo[0] = reinterpret_cast<DWORD_PTR>(new OpenMovie{file, name, block.length});
    info->lDiskOffset = 0;
    return 0;
}

LRESULT MovieRead(MMIOINFO* info, OpenMovie* movie, char* buffer, LONG count)
{
    long position = info->lDiskOffset;
    if (!movie || position < 0 || position >= movie->length || count <= 0)
        return 0;
    long n = std::min<long>(count, movie->length - position);
    ResourceFileServer* server = movie->file->get_server();
    GSingleLock lock(server->getLock());
    // Looked up again: a pack by another client moves the bytes.
    ResourceBlock block = movie->file->get_resource_block(movie->name);
    if (!block.present || block.length != movie->length)
        return -1;
    ipstream* stream = server->stream();
    stream->clear();
    stream->seekg(block.start + position);
    if (stream->fail())
        return -1;
    size_t got = stream->readBytes(buffer, size_t(n));
    if (stream->bad() || (got < size_t(n) && stream->fail()))
        return -1;
    info->lDiskOffset = LONG(position + long(got));
    return LRESULT(got);
}

LRESULT CALLBACK MovieIOProc(LPSTR raw, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* info = reinterpret_cast<MMIOINFO*>(raw);
    auto* movie = reinterpret_cast<OpenMovie*>(info->adwInfo[0]);
    switch (message)
    {
    case MMIOM_OPEN:
        return MovieOpen(info, reinterpret_cast<const char*>(lParam1));
    case MMIOM_READ:
        return MovieRead(info, movie, reinterpret_cast<char*>(lParam1), LONG(lParam2));
    case MMIOM_SEEK:
    {
        if (!movie)
            return 0;
        long long offset = LONG(lParam1);
        long long at = lParam2 == SEEK_CUR   ? info->lDiskOffset + offset
                       : lParam2 == SEEK_END ? movie->length + offset
                                             : offset;
        if ((unsigned long long)at > (unsigned long long)movie->length)
            return -1;
        info->lDiskOffset = LONG(at);
        return LRESULT(at);
    }
    case MMIOM_CLOSE:
        if (movie)
        {
            delete movie->file;
            delete movie;
        }
        info->adwInfo[0] = 0;
        return 0;
    default:
        return 0;
    }
}

struct InstalledCodes
{
    std::mutex lock;
    std::vector<FOURCC> codes;
    static InstalledCodes& Get()
    {
        static InstalledCodes* codes = new InstalledCodes; // used until the library unloads
        return *codes;
    }
};

void RemoveIOProcs()
{
    InstalledCodes& c = InstalledCodes::Get();
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto it = c.codes.rbegin(); it != c.codes.rend(); ++it)
        mmioInstallIOProcA(*it, MovieIOProc, MMIO_REMOVEPROC);
    c.codes.clear();
}

void RegisterOwnExtension()
{
    ODB_MovieAttribute::RegisterIOProc("odb");
}

const GModuleCtor registerOdb(&RegisterOwnExtension);
const GModuleDtor removeProcs(&RemoveIOProcs);
} // namespace

void ODB_MovieAttribute::RegisterIOProc(const char* extension)
{
    if (!extension || !*extension)
        return;
    FOURCC code = mmioStringToFOURCCA(extension, MMIO_TOUPPER);
    InstalledCodes& c = InstalledCodes::Get();
    std::lock_guard<std::mutex> guard(c.lock);
    if (mmioInstallIOProcA(code, nullptr, MMIO_FINDPROC) == MovieIOProc)
        return;
    if (mmioInstallIOProcA(code, MovieIOProc, MMIO_INSTALLPROC))
        c.codes.push_back(code);
}

void ODB_MovieAttribute::write(opstream& os)
{
    os.writeByte(0);
    ODB_ObjectAttribute::write(os);
}

void ODB_MovieAttribute::read(ipstream& is)
{
    is.readByte();
    ODB_ObjectAttribute::read(is);
}
