/*
 * Keeps a table of 256 colour entries in which a window, given by a first index and a count, holds
 * the palette's colours. The setters change window or entries and drop the cached Windows palette,
 * so that it can't outlive the colours it was made from. Lookup and comparison work inside the
 * window, while a decode table covers all 256 indices. One shared program palette and its change
 * call-backs live in a function-local static, through which RGB_Color converts to and from
 * indices. Streams carry neither the entry flags nor the first index.
 */
#include "image/GPalette.h"

#include "base/pstream.h"
#include "image/GdiBridge.h"
#include "image/GrphModule.h"
#include "image/ImageExceptions.h"

#include <cstring>

G_IMPLEMENT_RTTI2(GPalette, GStreamable, AbstractImage)
const ::GMetaClass GPalette::gMetaClass_(&g_hGrphModule, GPalette::gTypeInfo_, "GPalette",
                                         &::GDefaultBuilder<GPalette>,
                                         &::GDefaultDestroyer<GPalette>, &GStreamable::gMetaClass_);
const ::GMetaClass* GPalette::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
constexpr uint32_t kPaletteTag = 0x33544C50; // "PLT3"
constexpr uint8_t kPaletteVersion = 2;

struct ProgramPalette
{
    GPalette palette;
    GClassCallBacks callbacks;

    ProgramPalette() : palette(256, 0)
    {
        for (int i = 0; i < 256; ++i)
            palette.set_color(static_cast<unsigned char>(i),
                              RGB_Color(static_cast<unsigned char>(i), 0, 0));
    }
};

// The object is built by the first call, so static initialisers elsewhere can use the program
// palette whatever order they run in.
ProgramPalette& Program()
{
    static ProgramPalette program;
    return program;
}

// Built when the library loads, as the program palette must be there for
// the first drawing.
const bool g_programPaletteReady = (Program(), true);
} // namespace

GPalette::GPalette() = default;

GPalette::GPalette(unsigned short count, unsigned char first)
{
    resize(count, first);
}

GPalette::GPalette(const RGB_Color* colors, unsigned short count, unsigned char first)
{
    set(colors, count, first);
}

GPalette::GPalette(const PALETTEENTRY* entries, unsigned short count, unsigned char first)
{
    set(entries, count, first);
}

GPalette::GPalette(const GPalette& p) : GStreamable(p), AbstractImage()
{
    set(p);
}

GPalette& GPalette::operator=(const GPalette& p)
{
    if (this != &p)
        set(p);
    return *this;
}

GPalette::~GPalette()
{
    drop_handle();
}

// Const because m_handle is a mutable cache. Clearing the pointer keeps a later call or the
// destructor from deleting the same handle twice.
void GPalette::drop_handle() const
{
    GrphDeleteGdiObject(m_handle);
    m_handle = nullptr;
}

void GPalette::set(const RGB_Color* colors, unsigned short count, unsigned char first)
{
    resize_and_fill_borders(count, first);
    if (!colors)
        return;
    // Runs to the clipped m_count, not to count: 256 colours from first 10 give 246, and the last
    // ten are not read. The flags of these entries keep their old values, as only the borders were
    // zeroed.
    for (unsigned i = 0; i < m_count; ++i)
    {
        GPaletteEntry& e = m_entries[(m_first + i) & 0xFF];
        e.peRed = colors[i].red;
        e.peGreen = colors[i].green;
        e.peBlue = colors[i].blue;
    }
}

void GPalette::set(const PALETTEENTRY* entries, unsigned short count, unsigned char first)
{
    resize_and_fill_borders(count, first);
    // With null entries the window is set and the entries inside it keep what they held. Otherwise
    // the flags are copied too, unlike in the RGB_Color form.
    if (entries)
        std::memcpy(&m_entries[m_first], reinterpret_cast<const unsigned char*>(entries),
                    m_count * sizeof(GPaletteEntry));
}

void GPalette::set(const GPalette& p)
{
    if (&p == this)
        return;
    resize_and_fill_borders(p.m_count, p.m_first);
    std::memcpy(&m_entries[m_first], &p.m_entries[m_first], m_count * sizeof(GPaletteEntry));
}

void GPalette::resize(unsigned short count, unsigned char first)
{
    resize_no_fill(count, first);
    std::memset(m_entries, 0, sizeof m_entries);
}

void GPalette::resize_and_fill_borders(unsigned short count, unsigned char first)
{
    resize_no_fill(count, first);
    // With first 10 and count 20 this clears entries 0 to 9 and the next call 30 to 255. The
    // clipped count keeps the second length from going below zero.
    std::memset(m_entries, 0, m_first * sizeof(GPaletteEntry));
    std::memset(&m_entries[m_first + m_count], 0,
                (256 - m_first - m_count) * sizeof(GPaletteEntry));
}

void GPalette::resize_no_fill(unsigned short count, unsigned char first)
{
    m_count = count + first > 256 ? static_cast<unsigned short>(256 - first) : count;
    m_first = first;
    drop_handle();
}

void GPalette::set_color(unsigned char i, const RGB_Color& c)
{
    m_entries[i].peRed = c.red;
    m_entries[i].peGreen = c.green;
    m_entries[i].peBlue = c.blue;
    drop_handle();
}

const PALETTEENTRY& GPalette::get_entry(unsigned char i) const
{
    return reinterpret_cast<const PALETTEENTRY&>(m_entries[i]);
}

void GPalette::set_entry(unsigned char i, const PALETTEENTRY& e)
{
    std::memcpy(&m_entries[i], reinterpret_cast<const unsigned char*>(&e), sizeof(GPaletteEntry));
    drop_handle();
}

void GPalette::set_palette_entry(unsigned char i, const GPaletteEntry& e)
{
    m_entries[i] = e;
    drop_handle();
}

void GPalette::set_peflags(unsigned char i, unsigned char flags)
{
    m_entries[i].peFlags = flags;
    drop_handle();
}

PALETTEENTRY* GPalette::get_entry_array()
{
    drop_handle(); // the caller may change the entries
    return reinterpret_cast<PALETTEENTRY*>(&m_entries[m_first]);
}

PALETTEENTRY* GPalette::get_full_entry_array()
{
    drop_handle();
    return reinterpret_cast<PALETTEENTRY*>(m_entries);
}

// The result is counted from first: with first 10 and the best match in entry 12 it is 2, and
// nearest_entry adds the 10 back. The strict comparison keeps the earliest of equal distances; -1
// means that no entry was measured yet.
unsigned char GPalette::get_index(RGB_Color c) const
{
    unsigned best = 0;
    long bestDistance = -1;
    for (unsigned i = 0; i < m_count; ++i)
    {
        const GPaletteEntry& e = m_entries[m_first + i];
        const long dr = long(e.peRed) - c.red, dg = long(e.peGreen) - c.green,
                   db = long(e.peBlue) - c.blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance)
        {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return static_cast<unsigned char>(best);
}

void GPalette::make_identity_palette()
{
    resize_no_fill(256, 0);
    int use = 1, numColors = -1;
    GPaletteEntry system[256] = {};
    // Without a system palette the screen is a true-colour one: it reserves
    // no entries.
    if (!g_grphSystemPalette || !g_grphSystemPalette(&use, &numColors, system))
        use = 1, numColors = -1;
    if (use == 2)
    {
        for (int i = 1; i < 255; ++i)
            m_entries[i].peFlags = PC_NoCollapse;
        m_entries[255] = GPaletteEntry{255, 255, 255, 0};
        m_entries[0] = GPaletteEntry{0, 0, 0, 0};
    }
    else
    {
        // The reserved colours are split between both ends: numColors 20 gives half 10, so entries
        // 0 to 9 and 246 to 255 come from the system and the rest only get the flag. With -1 half
        // is 0, and all 256 entries keep their colours.
        int half = numColors / 2;
        if (half < 0)
            half = 0;
        if (half > 128)
            half = 128;
        for (int i = 0; i < 256; ++i)
        {
            if (i < half || i >= 256 - half)
                m_entries[i] =
                    GPaletteEntry{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
            else
                m_entries[i].peFlags = PC_NoCollapse;
        }
    }
    drop_handle();
}

unsigned char GPalette::CompareRGB(const GPalette* a, const GPalette* b)
{
    if (a == b)
        return 1;
    if (!a || !b || a->m_count != b->m_count || a->m_first != b->m_first)
        return 0;
    const unsigned end = std::min(unsigned(a->m_first) + a->m_count, 256u);
    for (unsigned i = a->m_first; i < end; ++i)
    {
        const GPaletteEntry &x = a->m_entries[i], &y = b->m_entries[i];
        if (x.peRed != y.peRed || x.peGreen != y.peGreen || x.peBlue != y.peBlue)
            return 0;
    }
    return 1;
}

void GPalette::ConstructDecodeTable(const GPalette* a, const GPalette* b, unsigned char* table)
{
    if (!a || !b)
    {
        std::memset(table, 0, 256);
        return;
    }
    for (unsigned i = 0; i < 256; ++i)
    {
        const GPaletteEntry &x = a->m_entries[i], &y = b->m_entries[i];
        const bool within = i >= a->m_first && i < unsigned(a->m_first) + a->m_count;
        // Keeping i comes before the search, because the search returns the earliest of equal
        // colours: if entries 3 and 7 of a are both red and entry 7 of b is red, the table gets 7,
        // not 3.
        if (within && x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue)
            table[i] = static_cast<unsigned char>(i);
        else
            table[i] = a->nearest_entry(RGB_Color(y.peRed, y.peGreen, y.peBlue));
    }
}

void GPalette::savePLT(opstream& os) const
{
    os.writeDWord(kPaletteTag);
    os.writeWord(m_count);
    // The first index is not written, so a palette with first 10 comes back with first 0.
    for (unsigned i = 0; i < m_count; ++i)
    {
        const GPaletteEntry& e = m_entries[m_first + i];
        os.writeByte(e.peBlue).writeByte(e.peGreen).writeByte(e.peRed);
    }
}

void GPalette::loadPLT(ipstream& is)
{
    is.readDWord(); // tag, not checked
    const unsigned count = is.readWord();
    const long left = is.bytesLeft();
    if (is.fail() || (left >= 0 && left < long(count) * 3))
        throw InvalidFileFormat_Exception();
    unsigned char colors[256 * 3];
    const unsigned kept = count > 256 ? 256 : count;
    if (is.readBytes(colors, kept * 3) != kept * 3)
        throw InvalidFileFormat_Exception();
    // Surplus colours are read and thrown away so that the stream ends up behind the block: count
    // 300 keeps 256 and skips 44.
    for (unsigned i = kept; i < count; ++i)
    {
        unsigned char skip[3];
        if (is.readBytes(skip, 3) != 3)
            throw InvalidFileFormat_Exception();
    }
    // The palette is touched only from here on, after the last read that can fail, so a short
    // block leaves it as it was.
    resize(static_cast<unsigned short>(kept), 0);
    for (unsigned i = 0; i < kept; ++i)
        m_entries[i] = GPaletteEntry{colors[3 * i + 2], colors[3 * i + 1], colors[3 * i], 0};
}

void GPalette::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidFileFormat_Exception();
    if (version > kPaletteVersion)
        throw OldVersionOfClass_Exception(version, "GPalette");
    loadPLT(is);
    // Version 1 has one more object behind the block. It is read to bring the stream past it and
    // deleted at once.
    if (version == 1)
        delete is.readPointer();
}

void GPalette::write(opstream& os)
{
    os.writeByte(kPaletteVersion);
    savePLT(os);
}

GStreamable* GPalette::clone(bool) const
{
    return new GPalette(*this);
}

void GPalette::start_read(MapFormat, int, int, const GPalette* palette)
{
    if (palette)
        set(*palette);
}

// The reference is to the shared object itself: changes made through it take effect without the
// call-backs, which SetProgramPalette runs.
GPalette& GPalette::GetProgramPalette()
{
    return Program().palette;
}

// The call-backs run last, so they get the finished palette. They also run when p is the program
// palette itself; set then does nothing, but the identity step still applies.
void GPalette::SetProgramPalette(const GPalette& p, unsigned char identity)
{
    GPalette& program = Program().palette;
    program.set(p);
    if (identity)
        program.make_identity_palette();
    Program().callbacks.call(0, &program);
}

void GPalette::SetCallbackOnChangeProgramPalette(GCallBackFunction f, void* data)
{
    Program().callbacks.attach(0, f, data);
}

void GPalette::RemoveCallbackOnChangeProgramPalette(GCallBackFunction f, void* data)
{
    Program().callbacks.detach(0, f, data);
}

// The two members of RGB_Color that need the program palette.
void RGB_Color::index(unsigned char i)
{
    *this = GPalette::GetProgramPalette().get_color(i);
}

unsigned char RGB_Color::index() const
{
    return GPalette::GetProgramPalette().get_index(*this);
}
