// The TIFF codec: reads the first image of a TIFF file (both byte orders,
// any compression libtiff decodes) and windows of it, also when the file
// stands inside a larger stream; writes raw or LZW files, indexed or RGB
// with optional alpha and depth samples. Its options are class-wide.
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
