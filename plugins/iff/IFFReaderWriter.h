// The IFF codec: reads Amiga ILBM bitmaps and Maya CIMG pictures (with
// their depth into a Z_Buffer) and windows of them; writes either form,
// raw or run-length coded. Its options are class-wide.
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
