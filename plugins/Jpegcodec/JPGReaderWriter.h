// The JPEG codec: reads baseline, extended, progressive and arithmetic-coded
// JPEG files (grey, YCbCr, RGB and YIQ) and windows of them, also when they
// stand inside a larger stream; writes baseline JFIF files (YCbCr, 4:2:0).
// Its options (quality, optimised Huffman tables) are class-wide.
//
// The JPEG codec `JPGReaderWriter`, found by the image library's codec framework (by content, and
// by the pattern ".jpg;.jpeg" of its string 36): reads grey, YCbCr, RGB and YIQ files, baseline,
// extended, progressive and arithmetic-coded, and windows of them (`jpeg_crop_scanline`,
// `jpeg_skip_scanlines`); writes baseline JFIF 1.01, 4:2:0; class-wide quality and Huffman choice
// with their option stream and dialog.
//
// Libjpeg-turbo decodes and encodes, through source and destination managers over
// `ipstream`/`opstream` and an error manager that long-jumps back (library messages go to the log).
// What is accepted is the codec's own rule, applied through the library's marker processors and
// header fields: JFIF 1.00–1.02 (thumbnail size checked) or `JFXX` in `APP0`, an Adobe `APP14`
// whose transform tells RGB from YCbCr, both only before the frame header; the colour space from
// those and the component identifiers (1, 4, 5 is YIQ, 'R', 'G', 'B' is RGB); grey and
// three-component 8-bit frames only. Pixels follow the accurate integer transform with replicated
// chroma (as `djpeg -dct int -nosmooth`).
//
// Pixel count (2^28), the coefficient store of progressive and multi-scan files (1 GiB) and the
// number of scans (1000) are checked before the library allocates. After an image the stream is
// stepped back over what was read past the end marker, so JPEG pixels inside a `PixelMap` record
// (marker 1) read on. The option dialog (template 101, a `GDialog` on the plug-in's module) binds
// the track bar and the edit box to the quality; while typing, only a number in range moves the
// bar, and "OK" checks the rest with the range message.
#pragma once

#include "image/ImageReaderWriter.h"

class JPGReaderWriter : public AbstractImageReaderWriter
{
public:
    /// Leaves the class-wide options as they are; the builder passes 75
    /// and true.
    JPGReaderWriter(unsigned quality, bool optimize);
    JPGReaderWriter(const JPGReaderWriter& other);
    JPGReaderWriter& operator=(const JPGReaderWriter& other);
    ~JPGReaderWriter() override;

    /// The options: two version bytes, the quality's low byte, the flag.
    /// Reading sets them for the whole process.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    GStreamable* clone(bool deep = true) const override;

    unsigned int can_do() const override;
    void file_name_filter(ImageFileFilter& f) const override;
    /// True for a stream that starts with the start-of-image marker.
    bool is(ipstream& s) override;
    FileImageInfo* read_info(ipstream& s) override;
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override;
    /// False when the library or the stream failed.
    bool write_image(opstream& s, const AbstractImage& image) override;
    /// The modal option dialog: true after OK, which stores the options.
    bool show_option_dialog() override;
    bool present_option_dialog() override { return true; }

    static unsigned quality();
    /// Stores at most 100.
    static void quality(unsigned q);
    static bool optimize_code();
    static void optimize_code(bool on);

    static GRTTIObject* ClassBuilder_();
    static void ClassDestroyer_(GRTTIObject* object);

    G_DECLARE_META()

private:
    static unsigned m_quality;
    static bool m_optimize_code;
};
