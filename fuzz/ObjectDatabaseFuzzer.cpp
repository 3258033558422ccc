// Object-database files ("*.odb"). The first byte chooses how the rest is
// used. Even: as records, each a slot byte, a 16-bit length and that many
// bytes, stored in a sound resource file as one object record of the class
// the slot names (or as raw movie bytes) under a name and type a database
// reads: mediators of each kind, attributes, pictures, icons, options,
// default data. Odd: as the whole file, with the CRCs of its header slots
// and directories made right so that the directory is read.
//
// The library lies in a folder of its own beside a file no library may
// touch. It is opened read-only and used as a browser would: listed,
// objects, icons, attributes, pictures and the movie (through the
// multimedia procedure) read; with bit 1 of the first byte it is then
// opened for writing, used again, copied, renamed, removed and packed.
// The file beside it must come through unchanged.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"

#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBFilters.h"
#include "gui/objectdb/ODBPlacement.h"

#include "base/CRC.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/mmio.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An object record of any class whose body is the bytes as they came.
class FuzzRecord : public GStreamable
{
public:
    FuzzRecord(const GMetaClass* meta, const uint8_t* data, size_t size)
        : m_meta(meta), m_data(data), m_size(size)
    {
    }
    void write(opstream& os) override { os.writeBytes(m_data, m_size); }
    const GMetaClass* getMetaClass() const override { return m_meta; }
    G_DECLARE_RTTI()

private:
    const GMetaClass* m_meta;
    const uint8_t* m_data;
    size_t m_size;
};
G_IMPLEMENT_RTTI(FuzzRecord, GStreamable)

const char kSentinel[] = "not a library's own";

struct Slot
{
    const GMetaClass* meta; // null: raw bytes
    const char* type;
};

// The slot byte: the low four bits choose the entry, bits 4-5 the object,
// bit 6 the folder.
GResourceFullName SlotName(uint8_t slot, const char* type)
{
    GResourcePath folder;
    if (slot & 0x40)
        folder.append("f");
    const std::string name = "o" + std::to_string((slot >> 4) & 3);
    return GResourceFullName(folder, name.c_str(), type);
}

void StoreRecords(const std::string& file, const uint8_t* data, size_t size)
{
    const GString movie = ODB_MovieAttribute::GetMovieResourceType();
    const GString picture = GString(ODB_PixelMapAttribute::gMetaClass_.getName()) + ".p";
    const Slot slots[] = {
        {&ODB_InternalObject::gMetaClass_, ".ODB mediators"},
        {&ODB_ExternalObject::gMetaClass_, ".ODB mediators"},
        {&ODB_ReferenceToObject::gMetaClass_, ".ODB mediators"},
        {&ODB_TextDescriptionAttribute::gMetaClass_, "ODB_TextDescriptionAttribute"},
        {&ODB_PixelMapAttribute::gMetaClass_, "ODB_PixelMapAttribute"},
        {&ODB_MovieAttribute::gMetaClass_, "ODB_MovieAttribute"},
        {&PixelMap::gMetaClass_, picture.c_str()},
        {&PixelMap::gMetaClass_, ".ODB icon"},
        {nullptr, movie.c_str()},
        {&ODB_Options::gMetaClass_, ".ODB options"},
        {&GText::gMetaClass_, ".ODB default object's resource type"},
        {&ODB_ObjectPlacement::gMetaClass_, ".ODB default object's resource type"},
        {&ODB_FiltersContainer::gMetaClass_, ".ODB default object's resource type"},
        {&ODB_ClassFilter::gMetaClass_, ".ODB default object's resource type"},
        {&ODB_RegularExpressionFilter::gMetaClass_, ".ODB default object's resource type"},
        {&ODB_InternalObject::gMetaClass_, ".ODB mediators"},
    };
    ResourceFile out(file.c_str(), IO_ReadWrite);
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t slotByte = data[at];
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at)
            n = size - at;
        const Slot& slot = slots[slotByte & 15];
        GResourceFullName name = slot.meta == &ODB_Options::gMetaClass_
                                     ? GResourceFullName(GResourcePath(), ".ODB options", slot.type)
                                     : SlotName(slotByte, slot.type);
        if (slot.meta)
        {
            FuzzRecord record(slot.meta, data + at, n);
            out.put(&record, name, false);
        }
        else
        {
            impstream bytes(reinterpret_cast<const char*>(data + at), long(n));
            out.copy_from(name, bytes, long(n), 0);
        }
        at += n;
    }
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Both header slots (at 16 and 48, 32 bytes each) get the CRC of the
// directory they name and their own CRC.
void ResealSlots(std::vector<uint8_t>& bytes)
{
    for (size_t slot : {size_t(16), size_t(48)})
    {
        if (bytes.size() < slot + 32)
            return;
        const uint64_t offset = uint64_t(Get32(bytes, slot + 8)) | uint64_t(Get32(bytes, slot + 12))
                                                                       << 32;
        const uint64_t length =
            uint64_t(Get32(bytes, slot + 16)) | uint64_t(Get32(bytes, slot + 20)) << 32;
        if (offset <= bytes.size() && length <= bytes.size() - offset)
            Put32(bytes, slot + 24, g_mem_CRC32(bytes.data() + offset, size_t(length)));
        Put32(bytes, slot + 28, g_mem_CRC32(bytes.data() + slot, 28));
    }
}

void PlayMovie(const GString& name)
{
    if (name.isEmpty())
        return;
    std::string text = name.str();
    text.resize(text.size() + 300, '\0');
    HMMIO h = mmioOpenA(text.data(), nullptr, MMIO_READ);
    if (!h)
        return;
    char buffer[64];
    mmioRead(h, buffer, sizeof buffer);
    mmioSeek(h, -8, SEEK_END);
    mmioRead(h, buffer, sizeof buffer);
    mmioSeek(h, 3, SEEK_SET);
    mmioRead(h, buffer, 5);
    mmioClose(h, 0);
}

void UseAttributes(ODB_Mediator& m)
{
    ODB_AttributesArray attributes;
    m.get_attributes(attributes);
    for (long i = 0; i < attributes.getCount(); ++i)
    {
        ODB_ObjectAttribute* a = attributes.at(i);
        if (auto* text = g_cast<ODB_TextDescriptionAttribute>(a))
            (void)text->get_text().length();
        if (auto* pictures = g_cast<ODB_PixelMapAttribute>(a))
        {
            GStringCollection names;
            pictures->get_names(names);
            for (long k = 0; k < names.getCount(); ++k)
                if (PixelMap* p = pictures->get_map(names.at(k)->c_str()))
                    GStreamable::destroy(p);
        }
        if (auto* movie = g_cast<ODB_MovieAttribute>(a))
            PlayMovie(movie->get_movie_name(true));
    }
}

void UseLibrary(const std::string& file, const std::string& copy, int mode)
{
    ObjectDatabase db(file.c_str(), mode);
    if (!db.is_open())
        return;
    db.get_default_mediator();
    ODB_MediatorsArray all;
    db.get_contents(GResourcePath(), all, true);
    std::vector<GResourceFullName> names;
    for (long i = 0; i < all.getCount(); ++i)
        names.push_back(all.at(i).get_DB_resname());
    for (const GResourceFullName& n : names)
    {
        try
        {
            GStreamable* object = db.get_object(n);
            if (auto* filter = g_cast<ODB_ContentsFilter>(object))
            {
                ODB_MediatorsArray some(all);
                some.apply_filter(*filter);
            }
            if (object)
                GStreamable::destroy(object);
        }
        catch (const GException&)
        {
        }
        ODB_Mediator* m = db.get_mediator(n);
        if (!m)
            continue;
        m->get_icon();
        m->unload_icon();
        UseAttributes(*m);
        ODB_ObjectPlacement place(file.c_str(), n);
        place.get_object_class_id();
    }
    if (!db.is_writable())
        return;
    {
        ObjectDatabase target(copy.c_str(), IO_ReadWrite);
        db.copy_to(target);
    }
    if (!names.empty())
        db.rename_object(names.front(), GResourceFullName(GResourcePath("r"), "renamed",
                                                          ObjectDatabase::MediatorResourceType));
    for (size_t i = 1; i < names.size(); ++i)
        db.remove_object(names[i]);
    db.pack();
    db.empty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::ClearScratch();
    const std::string scratch = fuzz::ScratchFolder();
    const std::string folder = scratch + "/lib";
    const std::string file = folder + "/fuzz.odb";
    const std::string sentinel = scratch + "/outside.lob";
    std::filesystem::create_directories(folder);
    fuzz::WriteWholeFile(sentinel, reinterpret_cast<const uint8_t*>(kSentinel), sizeof kSentinel);

    if (data[0] & 1)
    {
        std::vector<uint8_t> bytes(data + 1, data + size);
        ResealSlots(bytes);
        fuzz::WriteWholeFile(file, bytes.data(), bytes.size());
    }
    else
        StoreRecords(file, data + 1, size - 1);

    UseLibrary(file, folder + "/copy.odb", IO_Read);
    if (data[0] & 2)
        UseLibrary(file, folder + "/copy.odb", IO_ReadWrite);

    // Nothing outside the library's folder is touched.
    std::ifstream in(sentinel, std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file outside the library stays as it was.
    MRV_CHECK(left == std::string(kSentinel, sizeof kSentinel));
    return 0;
}
