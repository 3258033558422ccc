// The Windows bitmap (BMP) codec: reads 1-, 4-, 8-bit (also run-length
// coded), 16-, 24- and 32-bit files, bottom-up and top-down, with core,
// info and V2 to V5 headers; writes index maps as 1-, 4- or 8-bit files
// (the fewest bits that hold their indices), RGB maps as 24-bit files and
// RGB-with-alpha maps as 32-bit files with an alpha mask.
//
// The alpha byte of a pixel map is a transparency (0 opaque); a bitmap's
// alpha channel is an opacity, so the byte is turned round on the way.
#pragma once

#include "image/ImageReaderWriter.h"

class BMPReaderWriter : public AbstractImageReaderWriter
{
public:
    BMPReaderWriter() = default;
    ~BMPReaderWriter() override;

    unsigned int can_do() const override;
    void file_name_filter(ImageFileFilter& f) const override;
    bool is(ipstream& s) override;
    FileImageInfo* read_info(ipstream& s) override;
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override;
    bool write_image(opstream& s, const AbstractImage& image) override;
    /// A whole file of that size and format (true colour: 24 or 32 bits),
    /// black and, at 32 bits, clear.
    bool write_info(opstream& s, const FileImageInfo& info) override;
    /// The image into the uncompressed true-colour file of the stream (read
    /// back from it) at the origin, clipped to the file's picture.
    bool write_part(opstream& s, const AbstractImage& image, const FileImageInfo& info,
                    const GPoint& origin) override;
    GStreamable* clone(bool deep = true) const override;

    /// Writes the rows top-down (a negative height) instead of bottom-up.
    static void SetWriteTopDown(bool topDown);
    static bool GetWriteTopDown();

    G_DECLARE_META()
};
