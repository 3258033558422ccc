// The JPEG codec: reads baseline, extended, progressive and arithmetic-coded
// JPEG files (grey, YCbCr, RGB and YIQ) and windows of them, also when they
// stand inside a larger stream; writes baseline JFIF files (YCbCr, 4:2:0).
// Its options (quality, optimised Huffman tables) are class-wide.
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
