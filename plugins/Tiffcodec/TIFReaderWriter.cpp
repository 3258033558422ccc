/*
 * Connects the program's codec interface to the TIFF functions. Recognition, info, reading and
 * writing are passed straight on, and a write first gathers the four options into a
 * TiffWriteOptions. Those options are static, so the dialog, the option stream and every instance
 * share one set, and a change made through one instance shows in the next write of another. An
 * instance adds no data to its base class, and copying one carries over just the scale.
 */
#include "plugins/Tiffcodec/TIFReaderWriter.h"

#include "plugins/Tiffcodec/TiffCoding.h"
#include "plugins/Tiffcodec/TiffOptionsDialog.h"
#include "plugins/Tiffcodec/TiffcodecModule.h"

#include "base/pstream.h"

namespace
{
constexpr uint8_t kOptionsVersion = 2;
constexpr int kFilterString = 33;
} // namespace

bool TIFReaderWriter::m_bCompressed = true;
bool TIFReaderWriter::m_bSaveAlpha = false;
bool TIFReaderWriter::m_bSaveDepth = false;
bool TIFReaderWriter::m_bSaveTrans = false;

G_IMPLEMENT_RTTI(TIFReaderWriter, AbstractImageReaderWriter)
const GMetaClass TIFReaderWriter::gMetaClass_(&g_hTiffcodecModule, TIFReaderWriter::gTypeInfo_,
                                              "TIFReaderWriter", &TIFReaderWriter::ClassBuilder_,
                                              &TIFReaderWriter::ClassDestroyer_,
                                              &AbstractImageReaderWriter::gMetaClass_);

const GMetaClass* TIFReaderWriter::getMetaClass() const
{
    return &gMetaClass_;
}

GRTTIObject* TIFReaderWriter::ClassBuilder_()
{
    return new TIFReaderWriter(true);
}

void TIFReaderWriter::ClassDestroyer_(GRTTIObject* object)
{
    delete g_cast<TIFReaderWriter>(object);
}

TIFReaderWriter::TIFReaderWriter(bool) {}

// The base class is built afresh rather than copied, so nothing else of the other object's base
// state comes along.
TIFReaderWriter::TIFReaderWriter(const TIFReaderWriter& other) : AbstractImageReaderWriter()
{
    set_scale(other.get_scale());
}

TIFReaderWriter& TIFReaderWriter::operator=(const TIFReaderWriter& other)
{
    set_scale(other.get_scale());
    return *this;
}

TIFReaderWriter::~TIFReaderWriter() = default;

void TIFReaderWriter::write(opstream& os)
{
    // The version stands ahead of the base class's data, and read takes both in this order. A
    // further option needs a higher version and a place at the end.
    os.writeByte(kOptionsVersion);
    AbstractImageReaderWriter::write(os);
    os.writeByte(m_bCompressed ? 1 : 0);
    os.writeByte(m_bSaveAlpha ? 1 : 0);
    os.writeByte(m_bSaveDepth ? 1 : 0);
    os.writeByte(m_bSaveTrans ? 1 : 0);
}

void TIFReaderWriter::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    AbstractImageReaderWriter::read(is);
    m_bCompressed = is.readByte() != 0;
    // A version 0 stream ends after the compression byte, so reading on would consume bytes that
    // belong to whatever follows it.
    if (version >= 1)
    {
        m_bSaveAlpha = is.readByte() != 0;
        m_bSaveDepth = is.readByte() != 0;
    }
    if (version >= 2)
        m_bSaveTrans = is.readByte() != 0;
}

GStreamable* TIFReaderWriter::clone(bool) const
{
    return new TIFReaderWriter(*this);
}

unsigned int TIFReaderWriter::can_do() const
{
    return CanRead | CanWrite | CanReadPart;
}

void TIFReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    GString text;
    load_string(text, kFilterString);
    f = text.c_str();
}

bool TIFReaderWriter::is(ipstream& s)
{
    return TiffIs(s);
}

FileImageInfo* TIFReaderWriter::read_info(ipstream& s)
{
    return TiffReadInfo(s);
}

bool TIFReaderWriter::read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                                const GPoint& size)
{
    return TiffReadPart(s, image, origin, size);
}

bool TIFReaderWriter::write_image(opstream& s, const AbstractImage& image)
{
    TiffWriteOptions options;
    options.compressed = m_bCompressed;
    options.saveAlpha = m_bSaveAlpha;
    options.saveDepth = m_bSaveDepth;
    options.saveTrans = m_bSaveTrans;
    return TiffWrite(s, image, options);
}

bool TIFReaderWriter::show_option_dialog()
{
    TiffOptionsDialog dialog(m_bCompressed, m_bSaveAlpha, m_bSaveDepth, m_bSaveTrans);
    if (dialog.DoModal() != IDOK)
        return false;
    // Radio index 1 is LZW. The options change here and not in the dialog, so cancelling leaves
    // them as they were.
    m_bCompressed = dialog.m_compression == 1;
    m_bSaveAlpha = dialog.m_saveAlpha != 0;
    m_bSaveDepth = dialog.m_saveDepth != 0;
    m_bSaveTrans = dialog.m_saveTrans != 0;
    return true;
}
