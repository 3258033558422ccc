/*
 * Recognises, describes, reads and writes IFF pictures, leaving the chunk work to the handlers of
 * IffChunks. Each call fills an IffContext with its request, and the handlers leave what they
 * found in the same context. Reading goes through ReadFirstChunk, either for the headers alone
 * (read_info) or into the caller's image (read_part). Writing picks the CIMG or the ILBM form by a
 * static option, so the two options are common to all instances even though each object's record
 * carries them.
 */
#include "plugins/iff/IFFReaderWriter.h"

#include "plugins/iff/IffChunks.h"
#include "plugins/iff/IffOptionsDialog.h"
#include "plugins/iff/iffModule.h"

#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/Z_Buffer.h"

namespace
{
constexpr uint8_t kOptionsVersion = 1;
constexpr int kFilterString = 43;
constexpr long long kMaxSide = 0xFFFF; // the headers' 16-bit fields

// Accepts only the group's id; the four-byte type that tells a picture from other contents comes
// after the chunk's header.
bool IsImageGroup(uint32_t id)
{
    return id == IffId("FORM") || id == IffId("FOR4") || id == IffId("FOR8");
}

/// Runs the handler of the stream's first chunk.
bool ReadFirstChunk(ipstream& s, IffContext& context)
{
    IffChunk chunk(s, nullptr, 1);
    if (!chunk.read_header() || !IsImageGroup(chunk.id()))
        return false;
    return IffReadChunk(chunk, context);
}
} // namespace

// One pair of options serves the whole process: the dialog, or reading any instance's record,
// changes them for every instance.
bool IFFReaderWriter::m_MayaExtention = true;
bool IFFReaderWriter::m_Compress = true;

G_IMPLEMENT_RTTI(IFFReaderWriter, AbstractImageReaderWriter)
const GMetaClass IFFReaderWriter::gMetaClass_(&g_hiffModule, IFFReaderWriter::gTypeInfo_,
                                              "IFFReaderWriter", &IFFReaderWriter::ClassBuilder_,
                                              &IFFReaderWriter::ClassDestroyer_,
                                              &AbstractImageReaderWriter::gMetaClass_);

const GMetaClass* IFFReaderWriter::getMetaClass() const
{
    return &gMetaClass_;
}

GRTTIObject* IFFReaderWriter::ClassBuilder_()
{
    return new IFFReaderWriter(true, true);
}

void IFFReaderWriter::ClassDestroyer_(GRTTIObject* object)
{
    delete g_cast<IFFReaderWriter>(object);
}

// The arguments are ignored, because the options are static and an instance has none of its own to
// set.
IFFReaderWriter::IFFReaderWriter(bool, bool) {}

IFFReaderWriter::IFFReaderWriter(const IFFReaderWriter& other) : AbstractImageReaderWriter()
{
    // The scale is the only value copied here; the options are shared and need no copy.
    set_scale(other.get_scale());
}

IFFReaderWriter& IFFReaderWriter::operator=(const IFFReaderWriter& other)
{
    set_scale(other.get_scale());
    return *this;
}

IFFReaderWriter::~IFFReaderWriter() = default;

void IFFReaderWriter::write(opstream& os)
{
    // The version goes ahead of the base class's part, so read knows it before deciding whether
    // the options follow.
    os.writeByte(kOptionsVersion);
    AbstractImageReaderWriter::write(os);
    os.writeDWord(m_MayaExtention ? 1 : 0);
    os.writeDWord(m_Compress ? 1 : 0);
}

void IFFReaderWriter::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    AbstractImageReaderWriter::read(is);
    // A version 0 record ends with the base class's part, so the current options stay as they are.
    if (version < 1)
        return;
    m_MayaExtention = is.readDWord() != 0;
    m_Compress = is.readDWord() != 0;
}

GStreamable* IFFReaderWriter::clone(bool) const
{
    return new IFFReaderWriter(*this);
}

unsigned int IFFReaderWriter::can_do() const
{
    return CanRead | CanWrite | CanReadPart | CanScale;
}

void IFFReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    GString text;
    load_string(text, kFilterString);
    f = text.c_str();
}

bool IFFReaderWriter::is(ipstream& s)
{
    IffChunk chunk(s, nullptr, 1);
    // The type read below takes four bytes, so a smaller chunk cannot hold one.
    if (!chunk.read_header() || !IsImageGroup(chunk.id()) || chunk.size() < 4)
        return false;
    uint32_t type = 0;
    chunk.get(type);
    // The group id is not enough, since other kinds of IFF file, such as AIFF sound, also start
    // with FORM.
    return type == IffId("CIMG") || type == IffId("ILBM");
}

FileImageInfo* IFFReaderWriter::read_info(ipstream& s)
{
    IffContext context;
    context.infoOnly = true;
    // The result is not used: tilesRead and bitmapRead tell which header was reached.
    ReadFirstChunk(s, context);
    // Masking leaves just the colour and alpha bits, so a depth flag does not disturb the
    // comparison. Alpha without colour matches neither case.
    const uint32_t layout = context.tiles.flags & (CimgHeader::HasRgb | CimgHeader::HasAlpha);
    if (context.tilesRead &&
        (layout == CimgHeader::HasRgb || layout == (CimgHeader::HasRgb | CimgHeader::HasAlpha)))
    {
        const CimgHeader& h = context.tiles;
        if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
            return nullptr;
        auto* info = new FileImageInfo(
            int(h.width), int(h.height),
            layout == CimgHeader::HasRgb ? AbstractImage::RGB : AbstractImage::RGBAlpha, nullptr);
        // Depth is announced through the image class, the same one read_part looks for when it
        // sets the depth target.
        if (h.flags & CimgHeader::HasDepth)
            info->meta = &Z_Buffer::gMetaClass_;
        return info;
    }
    const IlbmHeader& b = context.bitmap;
    // 24 planes are read as RGB and 1 to 8 as palette indices, at most 256 colours; any other
    // count gives null.
    if (context.bitmapRead && b.w && b.h && (b.planes == 24 || (b.planes >= 1 && b.planes <= 8)))
        return new FileImageInfo(b.w, b.h,
                                 b.planes == 24 ? AbstractImage::RGB : AbstractImage::Index,
                                 b.planes == 24 ? nullptr : &context.palette);
    return nullptr;
}

bool IFFReaderWriter::read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                                const GPoint& size)
{
    IffContext context;
    context.image = &image;
    context.zbuffer = static_cast<Z_Buffer*>(image.cast_to_(Z_Buffer::gTypeInfo_));
    context.origin = origin;
    context.size = size;
    // With get_scale() at 1 this is the reciprocal of the writer's factor: for a GSUSInfo scale of
    // 2, 0.5 here and 2 there.
    context.depthScale = get_scale() / GSUSInfo::Scale();
    if (ReadFirstChunk(s, context))
        return true;
    // A refusal is logged with its reason, as the JPEG and TIFF codecs log theirs.
    MRV_LOG("IFF: the picture is not read: the file is damaged, ends early or holds no picture "
            "this codec reads");
    return false;
}

bool IFFReaderWriter::write_image(opstream& s, const AbstractImage& image)
{
    const long long w = image.get_width(), h = image.get_height();
    // Everything is checked before the first byte goes out, so a picture refused here leaves the
    // stream untouched. A side of 65535 still passes, 65536 does not.
    if (AbstractImage::Layout(image.get_format()) == AbstractImage::None || w <= 0 || h <= 0 ||
        w > kMaxSide || h > kMaxSide)
        return false;
    IffContext context;
    context.source = &image;
    context.compress = m_Compress;
    // The ILBM form leaves before the depth source is set, so only the CIMG writer is given one.
    if (!m_MayaExtention)
        return IffWriteIlbm(s, context);
    context.sourceDepth = static_cast<const Z_Buffer*>(image.cast_to_(Z_Buffer::gTypeInfo_));
    context.depthScale = GSUSInfo::Scale();
    return IffWriteCimg(s, context);
}

bool IFFReaderWriter::show_option_dialog()
{
    IffOptionsDialog dialog(m_MayaExtention, m_Compress);
    // Both options are assigned only after OK; any other answer returns before them.
    if (dialog.DoModal() != IDOK)
        return false;
    m_MayaExtention = dialog.m_maya;
    m_Compress = dialog.m_compress;
    return true;
}
