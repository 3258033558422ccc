/*
 * Finds the codec that fits a stream or a file name, and moves pixel lines between codecs and
 * images of other formats. GetAllInfo builds one codec for each usable class derived from
 * AbstractImageReaderWriter. Readers are then chosen by asking each codec in turn whether it
 * recognises the stream, writers by matching the file name against the codec's filter. The read
 * and write helpers bracket the image's start and stop calls and convert each line on the way when
 * the two formats or palettes differ. A process-wide pixel budget is checked before an image is
 * started for reading.
 */
#include "image/ImageReaderWriter.h"

#include "base/BaseStrings.h"
#include "base/FileSystem.h"
#include "base/pstream.h"
#include "image/GrphModule.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/kernel.h"

// ---------------------------------------------------------------- exceptions

FileIsAbsent_Exception::FileIsAbsent_Exception(const char* file)
{
    m_number = BASE_MSG_FILE_ABSENT;
    GString text;
    text.format(BASE_MSG_FILE_ABSENT, file ? file : "");
    // If the message comes out empty, the file name alone becomes the text. It goes through "%s"
    // so that a percent sign in the name is not taken for a format.
    if (text.isEmpty())
        text = GString::Format("%s", file ? file : "");
    setMessage(text);
}

FileIsAbsent_Exception::~FileIsAbsent_Exception() = default;

InvalidFileFormat_Exception::InvalidFileFormat_Exception()
    : GLibraryException(unsigned(BASE_MSG_INVALID_FORMAT))
{
}

InvalidFileFormat_Exception::InvalidFileFormat_Exception(const char* text) : GLibraryException(text)
{
}

InvalidFileFormat_Exception::~InvalidFileFormat_Exception() = default;

PictureTooLarge_Exception::PictureTooLarge_Exception(const char* text)
    : InvalidFileFormat_Exception(text)
{
}

PictureTooLarge_Exception::~PictureTooLarge_Exception() = default;

namespace
{
// 0 stands for "not set", and GetPixelBudget then answers with the default.
std::atomic<uint64_t> gPixelBudget{0};
} // namespace

uint64_t AbstractImageReaderWriter::GetPixelBudget()
{
    // Loaded once, so that the test and the result use the same value even if another thread sets
    // the budget in between.
    const uint64_t set = gPixelBudget.load();
    return set ? set : kDefaultBudgetMegapixels * kPixelsPerMegapixel;
}

void AbstractImageReaderWriter::SetPixelBudget(uint64_t pixels)
{
    gPixelBudget = pixels;
}

uint64_t AbstractImageReaderWriter::BudgetOfSetting(long long megapixels, GString* refusal)
{
    // A setting of 0 gives 0 here, which as a budget again means the default. A negative setting
    // also gives 0, but with a text that explains the refusal.
    if (megapixels >= 0)
        return uint64_t(megapixels) * kPixelsPerMegapixel;
    if (refusal)
        *refusal = GString::Format(
            "The setting %s in [%s] is %lld, but a picture budget cannot be below 0 megapixels; "
            "the default of %llu megapixels is used",
            kBudgetEntry, kBudgetSection, megapixels, (unsigned long long)kDefaultBudgetMegapixels);
    return 0;
}

void AbstractImageReaderWriter::CheckPixelBudget(int64_t width, int64_t height,
                                                 uint64_t formatLimit)
{
    const uint64_t budget = GetPixelBudget();
    const uint64_t limit = std::min(budget, formatLimit);
    // Negative sizes count as 0 and pass; converted directly to unsigned they would become huge.
    const uint64_t w = uint64_t(std::max<int64_t>(width, 0));
    const uint64_t h = uint64_t(std::max<int64_t>(height, 0));
    // Dividing the limit avoids the product w * h, which could overflow. With a limit of 100 and h
    // = 30 the quotient is 3: a width of 3 (90 pixels) passes, a width of 4 (120 pixels) is
    // refused.
    if (h == 0 || w <= limit / h)
        return;
    GString text = GString::Format(
        "The picture has %llu x %llu pixels, more than the %llu pixels a picture may have",
        (unsigned long long)w, (unsigned long long)h, (unsigned long long)limit);
    // The setting is named only when the budget is what limits the picture; raising it would not
    // help against a smaller limit of the format.
    if (limit == budget)
        text += GString::Format(" (the setting %s in [%s] raises it, in megapixels)", kBudgetEntry,
                                kBudgetSection);
    throw PictureTooLarge_Exception(text.c_str());
}

// ---------------------------------------------------------------- FileImageInfo

const ::type_info FileImageInfo::gTypeInfo_("FileImageInfo");

FileImageInfo::FileImageInfo(int w, int h, MapFormat f, const GPalette* p)
    : format(f), width(w), height(h)
{
    if (p)
        palette = *p;
}

FileImageInfo::~FileImageInfo() = default;

void FileImageInfo::empty()
{
    format = AbstractImage::None;
    width = 0;
    height = 0;
    palette.set(0, 0);
}

const ::type_info& FileImageInfo::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* FileImageInfo::cast_to_(const ::type_info& type) const
{
    // Only this exact type matches; any other request gives null.
    return type == gTypeInfo_ ? const_cast<FileImageInfo*>(this) : nullptr;
}

// ---------------------------------------------------------------- ImageFileFilter

GString ImageFileFilter::get_display_string() const
{
    // The text before the first bar is the description. "Bitmap|*.bmp|" gives "Bitmap", and a
    // filter without a bar is all description.
    const int bar = find('|');
    return bar < 0 ? GString(*this) : left(size_t(bar));
}

GString ImageFileFilter::get_patterns() const
{
    const int first = find('|');
    if (first < 0)
        return GString();
    const int second = find('|', size_t(first) + 1);
    // Takes what lies between the first and the second bar, or the rest when there is no second.
    // In "Bitmap|*.bmp|" the bars are at 6 and 12, so 12 - 6 - 1 = 5 characters from position 7
    // give "*.bmp".
    GString patterns = second < 0 ? extract(size_t(first) + 1)
                                  : extract(size_t(first) + 1, size_t(second - first - 1));
    while (patterns.endsWith("|"))
        patterns = patterns.left(patterns.length() - 1);
    return patterns;
}

void ImageFileFilter::get_extensions(TGVector<GString>& v) const
{
    // Cleared first, so a filter without patterns leaves an empty list and not the caller's old
    // entries. The entries are whole patterns such as "*.bmp", wildcard included.
    v.setCount(0);
    const GString patterns = get_patterns();
    if (patterns.isEmpty())
        return;
    const int n = patterns.segmentCount(';');
    for (int i = 0; i < n; ++i)
        v.append(patterns.segmentExcluding(';', i));
}

GString ImageFileFilter::get_default_extension() const
{
    const GString patterns = get_patterns();
    return patterns.isEmpty() ? GString() : patterns.segmentExcluding(';', 0);
}

// ---------------------------------------------------------------- ImageReaderWriterList

ImageReaderWriterList::ImageReaderWriterList(const ImageReaderWriterList& o)
    : TGCollection<AbstractImageReaderWriter>(0, 4, true)
{
    *this = o;
}

ImageReaderWriterList& ImageReaderWriterList::operator=(const ImageReaderWriterList& o)
{
    // Assigning a list to itself would otherwise empty it before anything is cloned.
    if (this == &o)
        return *this;
    empty();
    for (long i = 0; i < o.getCount(); ++i)
    {
        // The list gets codecs of its own, not shared ones. A clone that is not a codec cannot be
        // inserted and is destroyed here, since nothing else would hold it.
        GStreamable* copy = o.at(i)->clone(true);
        AbstractImageReaderWriter* codec = g_cast<AbstractImageReaderWriter>(copy);
        if (codec)
            at_insert(getCount(), codec);
        else
            GStreamable::destroy(copy);
    }
    return *this;
}

ImageReaderWriterList::~ImageReaderWriterList() = default;

// ---------------------------------------------------------------- AbstractImageReaderWriter

G_IMPLEMENT_ABSTRACT_META(AbstractImageReaderWriter, GStreamable, &g_hGrphModule)

AbstractImageReaderWriter::~AbstractImageReaderWriter() = default;

void AbstractImageReaderWriter::read(ipstream& is)
{
    // Consumes the byte that write puts out, so that whatever follows in the stream is read from
    // the right place. The two must change together.
    is.readByte();
}

void AbstractImageReaderWriter::write(opstream& os)
{
    os.writeByte(0);
}

unsigned int AbstractImageReaderWriter::can_do() const
{
    return 5;
}

void AbstractImageReaderWriter::file_name_filter(ImageFileFilter& f) const
{
    f = "";
}

bool AbstractImageReaderWriter::is(ipstream&)
{
    // The operations of the base class refuse: a codec overrides those it supports, and the
    // callers take false or null as "not done".
    return false;
}

FileImageInfo* AbstractImageReaderWriter::read_info(ipstream&)
{
    return nullptr;
}

bool AbstractImageReaderWriter::read_image(ipstream& s, AbstractImage& image)
{
    // The size (-1, -1) asks for the whole picture; ImageReadHelper replaces a negative size by
    // the full width and height. A codec that overrides read_part thus gets read_image as well.
    return read_part(s, image, GPoint(0, 0), GPoint(-1, -1));
}

bool AbstractImageReaderWriter::read_part(ipstream&, AbstractImage&, const GPoint&, const GPoint&)
{
    return false;
}

bool AbstractImageReaderWriter::write_image(opstream&, const AbstractImage&)
{
    return false;
}

FileImageInfo* AbstractImageReaderWriter::create_image_info(int width, int height, MapFormat format,
                                                            const GPalette* palette)
{
    // The caller owns the result; WriteInfo, for example, puts it into a unique_ptr.
    return new FileImageInfo(width, height, format, palette);
}

bool AbstractImageReaderWriter::write_info(opstream&, const FileImageInfo&)
{
    return false;
}

bool AbstractImageReaderWriter::write_part(opstream&, const AbstractImage&, const FileImageInfo&,
                                           const GPoint&)
{
    return false;
}

bool AbstractImageReaderWriter::show_option_dialog()
{
    // True means "go on": a codec without options never stops Write or WriteFile, while false from
    // an override cancels them.
    return true;
}

bool AbstractImageReaderWriter::present_option_dialog()
{
    return false;
}

int AbstractImageReaderWriter::GetAllInfo(ImageReaderWriterList& list, unsigned int required,
                                          unsigned int excluded)
{
    // The list is rebuilt from nothing on each call, with new codec objects that belong to the
    // list until one is taken out.
    list.empty();
    GClassDictionary classes;
    gMetaClass_.getDerivedClasses(classes, true);
    long withSignature = 0;
    for (int i = classes.getCount() - 1; i >= 0; --i)
    {
        GRTTIObject* object = classes.at(i)->buildObject();
        // A class that builds no object is left out.
        if (!object)
            continue;
        AbstractImageReaderWriter* codec = g_cast<AbstractImageReaderWriter>(object);
        if (!codec)
        {
            classes.at(i)->destroyObject(object);
            continue;
        }
        const unsigned int bits = codec->can_do();
        // All required bits must be present and no excluded one. With required 0101, a codec
        // offering 0100 is dropped, because the masked value 0100 differs from 0101.
        if ((bits & required) != required || (bits & excluded) != 0)
            GStreamable::destroy(codec);
        else if (bits & NoSignature)
            list.at_insert(list.getCount(), codec);
        else
            list.at_insert(withSignature++, codec);
    }
    return int(list.getCount());
}

namespace
{
// Takes codec i out of the list without deleting it.
AbstractImageReaderWriter* TakeOut(ImageReaderWriterList& list, long i)
{
    // Whoever takes the codec must destroy it, since the list no longer does.
    AbstractImageReaderWriter* codec = list.at(i);
    list.at_remove(i);
    return codec;
}

// Asks a codec whether it recognises the stream and puts the stream back.
bool Recognises(AbstractImageReaderWriter* codec, ipstream& s, long start)
{
    bool yes = false;
    try
    {
        yes = codec->is(s);
    }
    catch (const GException&)
    {
        // A codec that fails with a GException while looking at foreign data has simply not
        // recognised it, and the search goes on. Exceptions of other types reach the caller.
        yes = false;
    }
    // The test may have run into the end of the stream, so the error state is cleared before the
    // position is set back. The next codec, or the actual read, then starts at the same place.
    s.clear();
    s.seekg(start);
    return yes;
}
} // namespace

AbstractImageReaderWriter* AbstractImageReaderWriter::GetReader(ipstream& s)
{
    ImageReaderWriterList list;
    GetAllInfo(list, CanReadPart, 0);
    const long start = s.tellg();
    // The first codec that recognises the stream wins. It passes to the caller, while the others
    // go with the local list; the stream stands at its start again.
    for (long i = 0; i < list.getCount(); ++i)
        if (Recognises(list.at(i), s, start))
            return TakeOut(list, i);
    return nullptr;
}

FileImageInfo* AbstractImageReaderWriter::ReadInfo(ipstream& s, const ImageReaderWriterList& list,
                                                   AbstractImageReaderWriter** codec)
{
    const long start = s.tellg();
    for (long i = 0; i < list.getCount(); ++i)
    {
        AbstractImageReaderWriter* c = list.at(i);
        // A codec that recognises the stream but yields no information is passed over and the next
        // one is tried. The info belongs to the caller, but *codec still belongs to the list and
        // lives only as long as it; with no result *codec is left unchanged.
        if (!Recognises(c, s, start))
            continue;
        FileImageInfo* info = c->read_info(s);
        s.clear();
        s.seekg(start);
        if (info)
        {
            if (codec)
                *codec = c;
            return info;
        }
    }
    return nullptr;
}

FileImageInfo* AbstractImageReaderWriter::ReadInfo(ipstream& s, AbstractImageReaderWriter** codec)
{
    ImageReaderWriterList list;
    GetAllInfo(list, CanReadPart, 0);
    AbstractImageReaderWriter* found = nullptr;
    FileImageInfo* info = ReadInfo(s, list, &found);
    // The codec must leave the local list before the list is destroyed at the return; otherwise
    // the caller would get a dangling pointer. If the caller asks for no codec, it goes with the
    // list.
    if (info && codec)
        *codec = TakeOut(list, list.indexOf(found));
    return info;
}

bool AbstractImageReaderWriter::Read(ipstream& s, AbstractImage& image)
{
    ImageReaderWriterList list;
    GetAllInfo(list, CanRead, 0);
    const long start = s.tellg();
    // The first codec to recognise the stream decides the result: if its read_image fails, no
    // other codec is tried.
    for (long i = 0; i < list.getCount(); ++i)
        if (Recognises(list.at(i), s, start))
            return list.at(i)->read_image(s, image);
    return false;
}

bool AbstractImageReaderWriter::ReadPart(ipstream& s, AbstractImage& image, const GPoint& origin,
                                         const GPoint& size)
{
    ImageReaderWriterList list;
    GetAllInfo(list, CanReadPart, 0);
    const long start = s.tellg();
    for (long i = 0; i < list.getCount(); ++i)
        if (Recognises(list.at(i), s, start))
            return list.at(i)->read_part(s, image, origin, size);
    return false;
}

namespace
{
AbstractImageReaderWriter* FindWriter(const GFile& file, unsigned int bits)
{
    ImageReaderWriterList list;
    AbstractImageReaderWriter::GetAllInfo(list, bits, 0);
    for (long i = 0; i < list.getCount(); ++i)
    {
        ImageFileFilter filter;
        list.at(i)->file_name_filter(filter);
        // Matches by name only, so the file need not exist yet. The first codec whose filter fits
        // is handed to the caller, who owns it.
        if (AbstractImageReaderWriter::CompareExtensions(file, filter))
            return TakeOut(list, i);
    }
    return nullptr;
}
} // namespace

AbstractImageReaderWriter* AbstractImageReaderWriter::GetWriter(const GFile& file)
{
    return FindWriter(file, CanWrite);
}

AbstractImageReaderWriter* AbstractImageReaderWriter::GetPartWriter(const GFile& file)
{
    return FindWriter(file, CanWritePart);
}

bool AbstractImageReaderWriter::Write(opstream& s, const AbstractImage& image, const GFile& file,
                                      bool ask)
{
    GOwned<AbstractImageReaderWriter> codec(GetWriter(file));
    if (!codec)
        return false;
    // The dialog comes before any output, so a cancelled one leaves the stream untouched.
    if (ask && !codec->show_option_dialog())
        return false;
    return codec->write_image(s, image);
}

bool AbstractImageReaderWriter::WriteInfo(opstream& s, const FileImageInfo& info, const GFile& file)
{
    GOwned<AbstractImageReaderWriter> codec(GetPartWriter(file));
    if (!codec)
        return false;
    // The codec makes its own info object from the caller's, and write_info gets that one; when it
    // makes none, nothing is written.
    std::unique_ptr<FileImageInfo> own(codec->create_image_info(info));
    return own && codec->write_info(s, *own);
}

bool AbstractImageReaderWriter::WritePart(iopstream& s, const AbstractImage& image,
                                          const GPoint& origin)
{
    const long start = s.tellg();
    // The list must outlive codec, which ReadInfo only lends from it.
    ImageReaderWriterList list;
    GetAllInfo(list, CanWritePart, 0);
    AbstractImageReaderWriter* codec = nullptr;
    std::unique_ptr<FileImageInfo> info(ReadInfo(s, list, &codec));
    s.clear();
    s.seekg(start);
    if (!info || !codec)
        return false;
    // Reading the info moved only the get position; the put position is set to the start of the
    // picture for the codec.
    s.seekp(start);
    const bool ok = codec->write_part(s, image, *info, origin);
    // Both positions return to the start whether or not the codec succeeded, so the caller can
    // write the next part with the same call.
    s.seekg(start);
    s.seekp(start);
    return ok;
}

bool AbstractImageReaderWriter::CompareExtensions(const GFile& file, const GString& filter)
{
    const GString name = file.get_name();
    const char* p = filter.c_str();
    const char* bar = std::strchr(p, '|');
    if (!bar)
        return false;
    // Patterns start after the first bar; from there descriptions and pattern lists alternate. For
    // "Bitmap|*.bmp;*.dib|JPEG|*.jpg" the loop tries *.bmp and *.dib, skips JPEG and then tries
    // *.jpg.
    p = bar + 1;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != ';' && *end != '|')
            ++end;
        const std::string pattern(p, size_t(end - p));
        // An empty pattern, as between two semicolons in a row, is skipped and does not end the
        // search.
        if (!pattern.empty() && FileSystem::Match(name.c_str(), pattern.c_str()))
            return true;
        if (*end == 0)
            break;
        if (*end == '|')
        {
            // A description follows up to the next bar.
            const char* next = std::strchr(end + 1, '|');
            if (!next)
                break;
            p = next + 1;
        }
        else
            p = end + 1;
    }
    return false;
}

bool AbstractImageReaderWriter::WriteFile(const char* path, const AbstractImage& image, bool ask)
{
    if (!path || !*path)
        return false;
    GOwned<AbstractImageReaderWriter> codec(GetWriter(GFile(path)));
    if (!codec)
        return false;
    if (ask && !codec->show_option_dialog())
        return false;

    const std::string target = path;
    // The picture is written beside the target and renamed at the end, so a failed write leaves an
    // existing file as it was. The process id keeps two processes from using the same name:
    // process 42 writes a.bmp as "a.bmp.~42~".
    const std::string temporary = target + ".~" + std::to_string(GetCurrentProcessId()) + "~";
    bool ok = false;
    {
        ofpstream out;
        if (!out.open(temporary.c_str(), IO_Write | IO_Create))
            return false;
        try
        {
            ok = codec->write_image(out, image);
            // Flushed before the state is asked, because a full disk may show only when buffered
            // data goes out.
            out.flush();
            ok = ok && out.good();
        }
        catch (...)
        {
            // Closed before removal, since Windows does not normally delete a file that is still
            // open. The exception then goes on to the caller.
            out.close();
            FileSystem::Remove(temporary.c_str());
            throw;
        }
        out.close();
    }
    // The block above has closed the file by now, which the rename needs.
    if (ok)
        ok = FileSystem::Rename(temporary.c_str(), target.c_str());
    // Also reached when the rename fails, so no temporary file is left behind.
    if (!ok)
        FileSystem::Remove(temporary.c_str());
    return ok;
}

// ---------------------------------------------------------------- conversions

ImageDecodingHelper::~ImageDecodingHelper()
{
    std::free(m_buffer);
}

unsigned char* ImageDecodingHelper::line_buffer(int n, int bytesPerPixel)
{
    // At least one byte is asked for, as realloc with size 0 may free the block or return null.
    const size_t need = size_t(n > 0 ? n : 1) * size_t(bytesPerPixel > 0 ? bytesPerPixel : 1);
    if (need > m_bufferSize)
    {
        // The old block stays in m_buffer until the new one is known to exist, so after a failure
        // the destructor still frees it. The buffer only grows, and a later call may move it: a
        // returned pointer holds only until the next call.
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(m_buffer, need));
        if (!grown)
            throw std::bad_alloc();
        m_buffer = grown;
        m_bufferSize = need;
    }
    return m_buffer;
}

bool ImageDecodingHelper::prepare_convert(MapFormat srcFormat, const GPalette* srcPalette,
                                          MapFormat dstFormat, const GPalette* dstPalette)
{
    m_convert = nullptr;
    // The palettes are kept as pointers, not copied, so they must live as long as lines are
    // converted.
    m_srcPalette = srcPalette;
    m_dstPalette = dstPalette;
    const int s = AbstractImage::Layout(srcFormat), d = AbstractImage::Layout(dstFormat);
    // False means that no conversion is set up, both for equal layouts and for a format without a
    // layout.
    if (s == 0 || d == 0)
        return false;
    if (s == d)
    {
        // Indices are remapped between two different palettes; without a
        // palette on either side they pass as they are.
        if (s == AbstractImage::Index && srcPalette && dstPalette &&
            !GPalette::CompareRGB(dstPalette, srcPalette))
        {
            // The table is filled once here, so converting a pixel later costs a single lookup.
            GPalette::ConstructDecodeTable(dstPalette, srcPalette, m_table);
            m_convert = &ImageDecodingHelper::convert_Index_to_Index;
        }
        return m_convert != nullptr;
    }
    // The layouts differ from here on, so each target has only two possible sources and one test
    // tells them apart.
    if (d == AbstractImage::Index)
        m_convert = s == AbstractImage::RGB ? &ImageDecodingHelper::convert_RGB_to_Index
                                            : &ImageDecodingHelper::convert_RGBAlpha_to_Index;
    else if (d == AbstractImage::RGB)
        m_convert = s == AbstractImage::RGBAlpha ? &ImageDecodingHelper::convert_RGBAlpha_to_RGB
                                                 : &ImageDecodingHelper::convert_Index_to_RGB;
    else
        m_convert = s == AbstractImage::RGB ? &ImageDecodingHelper::convert_RGB_to_RGBAlpha
                                            : &ImageDecodingHelper::convert_Index_to_RGBAlpha;
    return true;
}

void ImageDecodingHelper::convert(int n, const unsigned char* src, unsigned char* dst) const
{
    if (m_convert && n > 0)
        (this->*m_convert)(n, src, dst);
}

void ImageDecodingHelper::convert_RGB_to_RGBAlpha(int n, const unsigned char* src,
                                                  unsigned char* dst) const
{
    for (int i = 0; i < n; ++i, src += 3, dst += 4)
    {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        // The fourth byte has no source in RGB data and is set to 0.
        dst[3] = 0;
    }
}

void ImageDecodingHelper::convert_RGB_to_Index(int n, const unsigned char* src,
                                               unsigned char* dst) const
{
    // Without a target palette there is nothing to match against, and dst is left as it was.
    if (!m_dstPalette)
        return;
    for (int i = 0; i < n; ++i, src += 3)
        dst[i] = m_dstPalette->nearest_entry(RGB_Color(src[2], src[1], src[0]));
}

void ImageDecodingHelper::convert_RGBAlpha_to_RGB(int n, const unsigned char* src,
                                                  unsigned char* dst) const
{
    for (int i = 0; i < n; ++i, src += 4, dst += 3)
    {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void ImageDecodingHelper::convert_RGBAlpha_to_Index(int n, const unsigned char* src,
                                                    unsigned char* dst) const
{
    if (!m_dstPalette)
        return;
    for (int i = 0; i < n; ++i, src += 4)
        dst[i] = m_dstPalette->nearest_entry(RGB_Color(src[2], src[1], src[0]));
}

void ImageDecodingHelper::convert_Index_to_RGBAlpha(int n, const unsigned char* src,
                                                    unsigned char* dst) const
{
    for (int i = 0; i < n; ++i, dst += 4)
    {
        // Without a source palette each index becomes the default-constructed colour.
        const RGB_Color c = m_srcPalette ? m_srcPalette->get_color(src[i]) : RGB_Color();
        dst[0] = c.blue;
        dst[1] = c.green;
        dst[2] = c.red;
        dst[3] = 0;
    }
}

void ImageDecodingHelper::convert_Index_to_RGB(int n, const unsigned char* src,
                                               unsigned char* dst) const
{
    for (int i = 0; i < n; ++i, dst += 3)
    {
        const RGB_Color c = m_srcPalette ? m_srcPalette->get_color(src[i]) : RGB_Color();
        dst[0] = c.blue;
        dst[1] = c.green;
        dst[2] = c.red;
    }
}

void ImageDecodingHelper::convert_Index_to_Index(int n, const unsigned char* src,
                                                 unsigned char* dst) const
{
    for (int i = 0; i < n; ++i)
        dst[i] = m_table[src[i]];
}

// ---------------------------------------------------------------- ImageReadHelper

ImageReadHelper::ImageReadHelper(AbstractImage* image, MapFormat format, int width, int height,
                                 const GPalette* palette)
    : m_image(image), m_origin(0, 0), m_size(width, height)
{
    start(format, palette);
}

ImageReadHelper::ImageReadHelper(AbstractImage* image, MapFormat format, int width, int height,
                                 const GPalette* palette, const GPoint& origin, const GPoint& size)
    : m_image(image), m_origin(origin), m_size(size)
{
    // One negative component is enough to select the whole picture, and the given origin is then
    // ignored.
    if (size.x < 0 || size.y < 0)
    {
        m_origin = GPoint(0, 0);
        m_size = GPoint(width, height);
    }
    start(format, palette);
}

void ImageReadHelper::start(MapFormat format, const GPalette* palette)
{
    // Checked before start_read, so an oversized picture is refused before the image is asked to
    // take it. The exception leaves the constructor, so the destructor does not run and stop_read
    // is not called for a read that never began.
    AbstractImageReaderWriter::CheckPixelBudget(m_size.x, m_size.y);
    m_image->start_read(format, m_size.x, m_size.y, palette);
    // The image is asked for its format and palette only after start_read, since it may settle on
    // others than those offered.
    prepare_convert(format, palette, m_image->get_format(), m_image->get_palette());
    m_imageBytes = AbstractImage::BytesPerPixel(m_image->get_format());
}

ImageReadHelper::~ImageReadHelper()
{
    // Being in the destructor, this also ends the read when a codec throws halfway through the
    // lines.
    m_image->stop_read();
}

void ImageReadHelper::set_line(int x, int y, int n, const unsigned char* pixels)
{
    if (n <= 0)
        return;
    unsigned char* line = const_cast<unsigned char*>(pixels);
    if (needs_convert())
    {
        line = line_buffer(n, m_imageBytes);
        convert(n, pixels, line);
    }
    // Coordinates come in as picture positions and are made relative to the part being read: with
    // the origin (100, 50), the pixel (120, 50) lands at (20, 0).
    m_image->set_color_line(x - m_origin.x, y - m_origin.y, n, line);
}

AbstractImage::MapFormat ImageReadHelper::image_format() const
{
    return m_image->get_format();
}

void ImageReadHelper::set_image_line(int x, int y, int n, const unsigned char* pixels)
{
    // No conversion happens here: the pixels must already be in the format that image_format
    // returns.
    if (n > 0)
        m_image->set_color_line(x - m_origin.x, y - m_origin.y, n,
                                const_cast<unsigned char*>(pixels));
}

// ---------------------------------------------------------------- ImageWriteHelper

ImageWriteHelper::ImageWriteHelper(const AbstractImage* image, MapFormat format, int width,
                                   int height, const GPalette* palette)
    : m_image(image), m_origin(0, 0)
{
    start(format, palette);
}

ImageWriteHelper::ImageWriteHelper(const AbstractImage* image, MapFormat format, int width,
                                   int height, const GPalette* palette, const GPoint& origin)
    : m_image(image), m_origin(origin)
{
    start(format, palette);
}

void ImageWriteHelper::start(MapFormat format, const GPalette* palette)
{
    m_image->start_write();
    // The direction is the reverse of reading: the image's format is the source and the file's the
    // target.
    prepare_convert(m_image->get_format(), m_image->get_palette(), format, palette);
    m_imageBytes = AbstractImage::BytesPerPixel(m_image->get_format());
}

ImageWriteHelper::~ImageWriteHelper()
{
    m_image->stop_write();
}

void ImageWriteHelper::get_line(int x, int y, int n, unsigned char* out)
{
    if (n <= 0)
        return;
    // With equal formats the line goes straight into the caller's buffer, without a copy in
    // between.
    if (!needs_convert())
    {
        m_image->get_color_line(x, y, n, out);
        return;
    }
    unsigned char* line = line_buffer(n, m_imageBytes);
    // The buffer still holds the previous line; clearing it makes pixels that the image does not
    // supply 0 instead of old data.
    std::memset(line, 0, size_t(n) * size_t(m_imageBytes));
    m_image->get_color_line(x, y, n, line);
    convert(n, line, out);
}
