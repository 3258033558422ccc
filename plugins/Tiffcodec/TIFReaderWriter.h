// The TIFF codec: reads the first image of a TIFF file (both byte orders,
// any compression libtiff decodes) and windows of it, also when the file
// stands inside a larger stream; writes raw or LZW files, indexed or RGB
// with optional alpha and depth samples. Its options are class-wide.
//
// The TIFF codec `TIFReaderWriter` (string 33, ".tif;.tiff"): reads the first directory of classic
// and BigTIFF files in both byte orders and windows of it; palettes of 1–8 bits as indexed images,
// RGB(A) of 8 or 16 bits as their samples, every other layout libtiff reads as RGB through its RGBA
// interface; writes little-endian files, raw or LZW, indexed or RGB with optional alpha (plain or
// premultiplied) and a `Z_Buffer`'s depth; class-wide options with their stream (versions 0–2) and
// dialog.
//
// Libtiff reads and writes, through client procedures over `ipstream`/`opstream` whose offsets
// count from where the TIFF data begins (so a TIFF inside a larger stream reads), with error and
// warning handlers per handle (errors go to the log and fail the call; warnings are quiet) and a
// cap on any single allocation. Width × height (2^28) is checked before anything is allocated;
// unknown compressions and predictors above 2 are refused. Orientations follow libtiff's RGBA
// interface (5–8 like 1–4, without transposition). The writer keeps what the codec always stored:
// compression 1 or 5, strips of about 8 KB, ExtraSamples 1 (premultiplied) or 2, 16-bit samples
// with the 8-bit value in the high byte beside the depth sample (nearest 65535, background 0), 72
// dpi; tags in ascending order as TIFF 6.0 requires. A write answers false when libtiff or the
// stream failed, so `WriteFile` keeps the old file.
#pragma once

#include "image/ImageReaderWriter.h"

class TIFReaderWriter : public AbstractImageReaderWriter
{
public:
    /// Leaves the class-wide options as they are; the builder passes true.
    explicit TIFReaderWriter(bool);
    TIFReaderWriter(const TIFReaderWriter& other);
    TIFReaderWriter& operator=(const TIFReaderWriter& other);
    ~TIFReaderWriter() override;

    /// The options: two version bytes, then compressed, save alpha, save
    /// depth and save as transparency, a byte each. Reading (versions 0 to
    /// 2) sets them for the whole process; options an older version lacks
    /// keep their values.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    GStreamable* clone(bool deep = true) const override;

    unsigned int can_do() const override;
    void file_name_filter(ImageFileFilter& f) const override;
    /// True for a stream that starts with a TIFF header.
    bool is(ipstream& s) override;
    FileImageInfo* read_info(ipstream& s) override;
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override;
    /// False when the image cannot be written or the library or the stream
    /// failed.
    bool write_image(opstream& s, const AbstractImage& image) override;
    /// The modal option dialog: true after OK, which stores the options.
    bool show_option_dialog() override;
    bool present_option_dialog() override { return true; }

    static bool compressed() { return m_bCompressed; }
    static void compressed(bool on) { m_bCompressed = on; }

    static GRTTIObject* ClassBuilder_();
    static void ClassDestroyer_(GRTTIObject* object);

    G_DECLARE_META()

    static bool m_bCompressed;
    static bool m_bSaveAlpha;
    static bool m_bSaveDepth;
    static bool m_bSaveTrans;
};
