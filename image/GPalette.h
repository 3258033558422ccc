// GPalette: the colour table of index images (up to 256 entries with a
// first index and a count), nearest-colour lookup, translation tables, the
// palette block file form, and the program palette.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "image/AbstractImage.h"
#include "image/Colors.h"

typedef struct tagPALETTEENTRY PALETTEENTRY;

/// One palette entry in the Windows PALETTEENTRY layout.
struct GPaletteEntry
{
    unsigned char peRed;
    unsigned char peGreen;
    unsigned char peBlue;
    unsigned char peFlags;
};

class GPalette : public GStreamable, public AbstractImage
{
public:
    /// Flag of entries that must not be mapped onto another system entry.
    static constexpr unsigned char PC_NoCollapse = 4;

    GPalette();
    GPalette(unsigned short count, unsigned char first);
    GPalette(const RGB_Color* colors, unsigned short count, unsigned char first);
    GPalette(const PALETTEENTRY* entries, unsigned short count, unsigned char first);
    GPalette(const GPalette& p);
    GPalette& operator=(const GPalette& p);
    ~GPalette() override;

    void set(unsigned short count, unsigned char first) { resize(count, first); }
    void set(const RGB_Color* colors, unsigned short count, unsigned char first);
    void set(const PALETTEENTRY* entries, unsigned short count, unsigned char first);
    void set(const GPalette& p);

    /// resize_no_fill, then every entry zero.
    void resize(unsigned short count, unsigned char first);
    /// resize_no_fill, then the entries outside the colours zero.
    void resize_and_fill_borders(unsigned short count, unsigned char first);
    /// Count clipped to 256 - first; entries kept.
    void resize_no_fill(unsigned short count, unsigned char first);

    unsigned short getCount() const { return m_count; }
    unsigned char getFirst() const { return m_first; }

    RGB_Color get_color(unsigned char i) const
    {
        return RGB_Color(m_entries[i].peRed, m_entries[i].peGreen, m_entries[i].peBlue);
    }
    RGB_Color operator[](unsigned char i) const { return get_color(i); }
    /// Red, green, blue of entry i; its flags stay.
    void set_color(unsigned char i, const RGB_Color& c);
    const PALETTEENTRY& get_entry(unsigned char i) const;
    void set_entry(unsigned char i, const PALETTEENTRY& e);
    const GPaletteEntry& get_palette_entry(unsigned char i) const { return m_entries[i]; }
    void set_palette_entry(unsigned char i, const GPaletteEntry& e);
    unsigned char get_peflags(unsigned char i) const { return m_entries[i].peFlags; }
    void set_peflags(unsigned char i, unsigned char flags);
    /// Entry `first`, entry 0.
    PALETTEENTRY* get_entry_array();
    PALETTEENTRY* get_full_entry_array();

    /// A new Windows palette of the colours; the caller owns it.
    HPALETTE create_HPALETTE() const;
    /// The cached Windows palette, made on first use.
    HPALETTE get_HPALETTE() const;
    /// The colour nearest to c (least squared distance, the first of equal
    /// ones) counted from `first`, as GetNearestPaletteIndex gives it; 0
    /// for a palette without colours.
    unsigned char get_index(RGB_Color c) const;
    /// The table index of the colour nearest to c (first + get_index).
    unsigned char nearest_entry(const RGB_Color& c) const
    {
        return static_cast<unsigned char>(m_first + get_index(c));
    }

    /// 256 entries from 0 aligned with the screen's system palette.
    void make_identity_palette();

    /// 1 when both are the same object or have the same count, first and
    /// colours (flags aside); 0 otherwise or when either is null.
    static unsigned char CompareRGB(const GPalette* a, const GPalette* b);
    /// table[i]: the index in a for entry i of b (i itself where both have
    /// the same colour and i lies within a's colours).
    static void ConstructDecodeTable(const GPalette* a, const GPalette* b, unsigned char* table);

    /// Palette block: tag "PLT3", 16-bit count, the colours (blue, green,
    /// red) from `first` on. loadPLT puts them from index 0; a count above
    /// 256 keeps the first 256 colours. Throws InvalidFileFormat_Exception
    /// when the block is cut short (the palette is then unchanged).
    void savePLT(opstream& os) const;
    void loadPLT(ipstream& is);

    static GPalette& GetProgramPalette();
    static HPALETTE GetProgramHPALETTE();
    /// Sets the program palette (made an identity palette when asked) and
    /// calls the change call-backs with reason 0 and the palette.
    static void SetProgramPalette(const GPalette& p, unsigned char identity);
    static void SetCallbackOnChangeProgramPalette(GCallBackFunction f, void* data);
    static void RemoveCallbackOnChangeProgramPalette(GCallBackFunction f, void* data);

    // GStreamable: version byte 2, then the palette block.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    GStreamable* clone(bool deep = true) const override;

    // AbstractImage: a palette takes the palette of an image and no pixels.
    void start_read(MapFormat format, int width, int height, const GPalette* palette) override;
    int get_width() const override { return 0; }
    int get_height() const override { return 0; }
    MapFormat get_format() const override { return None; }
    const GPalette* get_palette() const override { return this; }
    void set_color_line(int, int, int, unsigned char*) override {}
    void get_color_line(int, int, int, unsigned char*) const override {}

    G_DECLARE_META()

private:
    void drop_handle() const;

    unsigned char m_first = 0;
    unsigned short m_count = 0;
    GPaletteEntry m_entries[256] = {};
    mutable HPALETTE m_handle = nullptr;
};
