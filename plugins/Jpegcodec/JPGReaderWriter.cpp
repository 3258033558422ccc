/*
 * Connects the image library's codec interface to the JPEG functions: reading and writing images
 * is forwarded, while this class keeps the options, their stream form and their dialog. Quality
 * and the Huffman flag are static, so the dialog, read and the static setters all change what the
 * next write_image of any instance uses. The scale is the one setting copied from instance to
 * instance.
 */
#include "plugins/Jpegcodec/JPGReaderWriter.h"

#include "plugins/Jpegcodec/JpegCoding.h"
#include "plugins/Jpegcodec/JpegOptionsDialog.h"
#include "plugins/Jpegcodec/JpegcodecModule.h"

#include "base/pstream.h"

unsigned JPGReaderWriter::m_quality = 75;
bool JPGReaderWriter::m_optimize_code = true;

G_IMPLEMENT_RTTI(JPGReaderWriter, AbstractImageReaderWriter)
const GMetaClass JPGReaderWriter::gMetaClass_(&g_hJpegcodecModule, JPGReaderWriter::gTypeInfo_,
                                              "JPGReaderWriter", &JPGReaderWriter::ClassBuilder_,
                                              &JPGReaderWriter::ClassDestroyer_,
                                              &AbstractImageReaderWriter::gMetaClass_);

const GMetaClass* JPGReaderWriter::getMetaClass() const
{
    return &gMetaClass_;
}

GRTTIObject* JPGReaderWriter::ClassBuilder_()
{
    // The constructor ignores both values, so building a codec by name does not reset options
    // chosen earlier.
    return new JPGReaderWriter(75, true);
}

void JPGReaderWriter::ClassDestroyer_(GRTTIObject* object)
{
    delete g_cast<JPGReaderWriter>(object);
}

JPGReaderWriter::JPGReaderWriter(unsigned, bool) {}

// The base is default-constructed and only the scale is taken over; the options are shared and
// need no copy.
JPGReaderWriter::JPGReaderWriter(const JPGReaderWriter& other) : AbstractImageReaderWriter()
{
    set_scale(other.get_scale());
}

JPGReaderWriter& JPGReaderWriter::operator=(const JPGReaderWriter& other)
{
    set_scale(other.get_scale());
    return *this;
}

JPGReaderWriter::~JPGReaderWriter() = default;

unsigned JPGReaderWriter::quality()
{
    return m_quality;
}

void JPGReaderWriter::quality(unsigned q)
{
    // Being unsigned, q has no lower bound to check; 150 is stored as 100.
    m_quality = q < 100 ? q : 100;
}

bool JPGReaderWriter::optimize_code()
{
    return m_optimize_code;
}

void JPGReaderWriter::optimize_code(bool on)
{
    m_optimize_code = on;
}

void JPGReaderWriter::write(opstream& os)
{
    // This class's version byte comes before the base's part; read must take the fields in the
    // same order.
    os.writeByte(0);
    AbstractImageReaderWriter::write(os);
    os.writeByte(static_cast<uint8_t>(m_quality & 0xFF));
    os.writeByte(m_optimize_code ? 1 : 0);
}

void JPGReaderWriter::read(ipstream& is)
{
    // The version is read only to move past it.
    is.readByte();
    AbstractImageReaderWriter::read(is);
    m_quality = is.readByte();
    m_optimize_code = is.readByte() != 0;
}

GStreamable* JPGReaderWriter::clone(bool) const
{
    return new JPGReaderWriter(*this);
}

unsigned int JPGReaderWriter::can_do() const
{
    return CanRead | CanWrite | CanReadPart;
}

void JPGReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    GString text;
    load_string(text, 36);
    f = text.c_str();
}

bool JPGReaderWriter::is(ipstream& s)
{
    const uint8_t a = s.readByte();
    const uint8_t b = s.readByte();
    // The failure check keeps a stream shorter than two bytes from matching. The two bytes stay
    // consumed.
    return !s.fail() && a == 0xFF && b == 0xD8;
}

FileImageInfo* JPGReaderWriter::read_info(ipstream& s)
{
    return JpegReadInfo(s);
}

bool JPGReaderWriter::read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                                const GPoint& size)
{
    return JpegReadPart(s, image, origin, size);
}

bool JPGReaderWriter::write_image(opstream& s, const AbstractImage& image)
{
    return JpegWrite(s, image, m_quality, m_optimize_code);
}

bool JPGReaderWriter::show_option_dialog()
{
    // The dialog gets the current values, and the options are stored only after OK, so cancelling
    // leaves them unchanged.
    JpegOptionsDialog dialog(m_quality, m_optimize_code);
    if (dialog.DoModal() != IDOK)
        return false;
    quality(dialog.m_quality);
    optimize_code(dialog.m_huffman == 1);
    return true;
}
