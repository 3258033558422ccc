// The Truevision TGA codec: reads uncompressed and run-length coded files of
// true colour (15, 16, 24 and 32 bits), grey (8 bits) and 8-bit indices into
// a colour map of 15-, 16-, 24- or 32-bit entries, with the origin at the
// bottom or the top and rows running either way; writes uncompressed files
// with the origin at the bottom left: index maps as colour-mapped files with
// a 24-bit map, RGB maps as 24-bit files and RGB-with-alpha maps as 32-bit
// files with eight alpha bits.
//
// A TGA file has no signature: `is` accepts a header only when its fields
// agree with each other and with the bytes that follow, and the framework
// asks this codec after the codecs whose files have one (NoSignature).
// Sizes are checked against the stream before anything is allocated.
//
// The alpha byte of a pixel map is a transparency (0 opaque); a TGA alpha
// channel is an opacity, so the byte is turned round on the way.
#pragma once

#include "image/ImageReaderWriter.h"

class TGAReaderWriter : public AbstractImageReaderWriter
{
public:
    TGAReaderWriter() = default;
    ~TGAReaderWriter() override;

    unsigned int can_do() const override;
    void file_name_filter(ImageFileFilter& f) const override;
    bool is(ipstream& s) override;
    FileImageInfo* read_info(ipstream& s) override;
    bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                   const GPoint& size) override;
    bool write_image(opstream& s, const AbstractImage& image) override;
    GStreamable* clone(bool deep = true) const override;

    G_DECLARE_META()
};
