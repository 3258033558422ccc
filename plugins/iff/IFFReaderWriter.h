// The IFF codec: reads Amiga ILBM bitmaps and Maya `CIMG` pictures (with
// their depth into a Z_Buffer) and windows of them; writes either form,
// raw or run-length coded. Its options are class-wide.
//
// The IFF codec `IFFReaderWriter` (string 43, "*.iff"): our own chunk reader and writer with a
// registry of chunk handlers, ByteRun1 and Maya run-length coding; Amiga ILBM bitmaps (1–8 planes
// indexed, 24 planes RGB) and Maya `CIMG` tiled pictures whose depth goes to and from a `Z_Buffer`;
// class-wide options (form, compression) with their stream and dialog.
//
// Chunks are read inside their group's unread count, with fields read only while the chunk has
// them; groups nest at most 16 deep; header sizes and tile corners are checked against the picture
// (x2 ≥ x1, inside) and the pixel budget (2^28) before anything is allocated. The Maya header byte
// 128 repeats the next byte once. `CIMG` depth is written as −1/(z + near) and read as −1/v − near,
// so depth survives a round trip.
//
// The tiles are the hot path: their buffers live in the `IffContext` from tile to tile, depths go
// between the column-major `Z_Buffer` and bands of 64 lines (lines a cache line more than a power
// of two apart) four by four through SSE2 turns, the double-precision depth conversion is built for
// AVX2 and the baseline (`target_clones`), the run-length coder finds runs and literals sixteen
// bytes at a time and the decoder writes packets with short exact stores; colour lines are made in
// an RGB or RGBA image's own layout and handed in through `ImageReadHelper::set_image_line`. What
// the read still spends beyond its anchor is the emptying of the depths when the read starts, that
// conversion and the column-major store.
#pragma once

#include "image/ImageReaderWriter.h"

class IFFReaderWriter : public AbstractImageReaderWriter
{
public:
    /// Leaves the class-wide options as they are; the builder passes true,
    /// true.
    IFFReaderWriter(bool, bool);
    IFFReaderWriter(const IFFReaderWriter& other);
    IFFReaderWriter& operator=(const IFFReaderWriter& other);
    ~IFFReaderWriter() override;

    /// The options: two version bytes, then the Maya form and compression
    /// as four bytes each. Reading sets them for the whole process; a
    /// version-0 stream leaves them.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    GStreamable* clone(bool deep = true) const override;

    unsigned int can_do() const override;
    void file_name_filter(ImageFileFilter& f) const override;
    /// True for a FORM, FOR4 or FOR8 group of an ILBM or CIMG picture.
    bool is(ipstream& s) override;
    FileImageInfo* read_info(ipstream& s) override;
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override;
    /// CIMG (with depth from a Z_Buffer) or ILBM; false when the image
    /// cannot be written or the stream failed.
    bool write_image(opstream& s, const AbstractImage& image) override;
    bool show_option_dialog() override;
    bool present_option_dialog() override { return true; }

    static bool MayaExtention() { return m_MayaExtention; }
    static void MayaExtention(bool on) { m_MayaExtention = on; }
    static bool Compress() { return m_Compress; }
    static void Compress(bool on) { m_Compress = on; }

    static GRTTIObject* ClassBuilder_();
    static void ClassDestroyer_(GRTTIObject* object);

    G_DECLARE_META()

private:
    static bool m_MayaExtention;
    static bool m_Compress;
};
