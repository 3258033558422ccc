// The image codec framework: codecs derive from AbstractImageReaderWriter,
// register a meta-class with it as base, and are found by class, by the
// content of a stream or by a file name. Pixels move line by line through
// AbstractImage with ImageReadHelper and ImageWriteHelper, which convert
// between the file's pixel format and the image's.
#pragma once

#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "base/Geometry.h"
#include "base/TGVector.h"
#include "image/AbstractImage.h"
#include "image/GPalette.h"
#include "image/ImageExceptions.h"

#include <cstdint>

class iopstream;

/// What a codec knows of a file: format, palette, size, and the class of
/// the image object that should receive it (null: PixelMap).
class FileImageInfo
{
public:
    typedef AbstractImage::MapFormat MapFormat;

    FileImageInfo() = default;
    FileImageInfo(int width, int height, MapFormat format, const GPalette* palette);
    FileImageInfo(const FileImageInfo&) = default;
    FileImageInfo& operator=(const FileImageInfo&) = default;
    virtual ~FileImageInfo();

    /// Format, width and height 0, the palette emptied; meta stays.
    virtual void empty();
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;
    static const ::type_info gTypeInfo_;

    MapFormat format = AbstractImage::None;
    GPalette palette;
    int width = 0;
    int height = 0;
    const GMetaClass* meta = nullptr;
};

/// A file-dialog filter: "description|pattern;pattern|", possibly several
/// pairs.
class ImageFileFilter : public GString
{
public:
    ImageFileFilter() = default;
    ImageFileFilter(const char* text) : GString(text) {}
    ImageFileFilter& operator=(const char* text)
    {
        GString::operator=(text);
        return *this;
    }

    /// The text before the first "|".
    GString get_display_string() const;
    /// The text between the first and second "|".
    GString get_patterns() const;
    /// The patterns one by one ("*.jpg").
    void get_extensions(TGVector<GString>& v) const;
    /// The first pattern, or empty.
    GString get_default_extension() const;
};

class AbstractImageReaderWriter;

/// A list of codecs that it owns; copies hold clones.
class ImageReaderWriterList : public TGCollection<AbstractImageReaderWriter>
{
public:
    ImageReaderWriterList() : TGCollection<AbstractImageReaderWriter>(0, 4, true) {}
    ImageReaderWriterList(const ImageReaderWriterList& o);
    ImageReaderWriterList& operator=(const ImageReaderWriterList& o);
    ~ImageReaderWriterList() override;
};

class AbstractImageReaderWriter : public GStreamable
{
public:
    typedef AbstractImage::MapFormat MapFormat;

    /// Capability bits of can_do.
    enum
    {
        CanRead = 1,
        CanWrite = 2,
        CanReadPart = 4,
        CanWritePart = 8,
        /// Reads depth and honours the import scale.
        CanScale = 16,
        /// Its files have no signature: it is asked to recognise a stream
        /// after the codecs whose files have one.
        NoSignature = 32,
    };

    AbstractImageReaderWriter() = default;
    ~AbstractImageReaderWriter() override;

    /// A version byte (read), the byte 0 (written).
    void read(ipstream& is) override;
    void write(opstream& os) override;

    virtual unsigned int can_do() const;
    virtual void file_name_filter(ImageFileFilter& f) const;
    /// Whether the stream, from its position, holds this codec's format.
    virtual bool is(ipstream& s);
    /// A new description of the file, or null.
    virtual FileImageInfo* read_info(ipstream& s);
    virtual bool read_image(ipstream& s, AbstractImage& image);
    /// Delivers the part at origin of the given size (negative: all).
    virtual bool read_part(ipstream& s, AbstractImage& image, const GPoint& origin,
                           const GPoint& size);
    virtual bool write_image(opstream& s, const AbstractImage& image);
    virtual FileImageInfo* create_image_info(int width, int height, MapFormat format,
                                             const GPalette* palette);
    virtual bool write_info(opstream& s, const FileImageInfo& info);
    virtual bool write_part(opstream& s, const AbstractImage& image, const FileImageInfo& info,
                            const GPoint& origin);
    /// False when the user cancels the codec's options.
    virtual bool show_option_dialog();
    virtual bool present_option_dialog();
    virtual double get_scale() const { return m_scale; }
    virtual void set_scale(double scale) { m_scale = scale; }

    bool can_read() const { return (can_do() & CanRead) != 0; }
    bool can_write() const { return (can_do() & CanWrite) != 0; }
    bool can_read_part() const { return (can_do() & CanReadPart) != 0; }
    bool can_write_part() const { return (can_do() & CanWritePart) != 0; }
    /// The codec's own information from another one's values.
    FileImageInfo* create_image_info(const FileImageInfo& info)
    {
        return create_image_info(info.width, info.height, info.format, &info.palette);
    }

    // The framework. Codecs returned are new objects that the caller deletes.

    /// Fills the list with one object of every codec class whose can_do has
    /// all `required` bits and none of `excluded`, those without a signature
    /// last; returns the number.
    static int GetAllInfo(ImageReaderWriterList& list, unsigned int required,
                          unsigned int excluded);
    /// The first part reader that recognises the stream (put back after
    /// every test), or null.
    static AbstractImageReaderWriter* GetReader(ipstream& s);
    static FileImageInfo* ReadInfo(ipstream& s, const ImageReaderWriterList& list,
                                   AbstractImageReaderWriter** codec);
    static FileImageInfo* ReadInfo(ipstream& s, AbstractImageReaderWriter** codec);
    static bool Read(ipstream& s, AbstractImage& image);
    static bool ReadPart(ipstream& s, AbstractImage& image, const GPoint& origin,
                         const GPoint& size);
    /// The first writer whose filter matches the file name, or null.
    static AbstractImageReaderWriter* GetWriter(const GFile& file);
    static AbstractImageReaderWriter* GetPartWriter(const GFile& file);
    static bool Write(opstream& s, const AbstractImage& image, const GFile& file, bool ask);
    static bool WriteInfo(opstream& s, const FileImageInfo& info, const GFile& file);
    static bool WritePart(iopstream& s, const AbstractImage& image, const GPoint& origin);
    /// Whether a pattern of the filter (any of its pairs) matches the name,
    /// without regard to case.
    static bool CompareExtensions(const GFile& file, const GString& filter);

    /// The most pixels a reader decodes into one picture. The program sets
    /// it from its settings (kBudgetEntry of kBudgetSection, in megapixels);
    /// 0 goes back to the default, kDefaultBudgetMegapixels.
    static constexpr const char* kBudgetSection = "Images";
    static constexpr const char* kBudgetEntry = "PictureBudgetMegapixels";
    static constexpr uint64_t kDefaultBudgetMegapixels = 100;
    static constexpr uint64_t kPixelsPerMegapixel = 1000000;
    static uint64_t GetPixelBudget();
    static void SetPixelBudget(uint64_t pixels);
    /// The pixels SetPixelBudget takes for a setting of `megapixels`. A
    /// setting below 0 is refused: `refusal` says so, naming the setting,
    /// and the default stands (0).
    static uint64_t BudgetOfSetting(long long megapixels, GString* refusal);
    /// Throws PictureTooLarge_Exception, before anything is allocated, for
    /// a picture of more pixels than the budget (the reason names the
    /// setting that raises it) or `formatLimit`, the most the reader's
    /// format allows.
    static void CheckPixelBudget(int64_t width, int64_t height, uint64_t formatLimit = UINT64_MAX);

    /// Writes the image to a file with the writer its name calls for. The
    /// codec is chosen (and asked for its options when `ask`) before the
    /// file is touched; the image goes to a new file beside it that replaces
    /// the old one only when written whole. False, with any old file intact,
    /// when no codec fits, the dialog is cancelled or writing fails.
    static bool WriteFile(const char* path, const AbstractImage& image, bool ask);

    G_DECLARE_META()

private:
    double m_scale = 1.0;
};

/// The conversion between two pixel formats, shared by the two helpers.
class ImageDecodingHelper
{
public:
    typedef AbstractImage::MapFormat MapFormat;

    ImageDecodingHelper() = default;
    ImageDecodingHelper(const ImageDecodingHelper&) = delete;
    ImageDecodingHelper& operator=(const ImageDecodingHelper&) = delete;
    virtual ~ImageDecodingHelper();

    /// Chooses the line converter from (source format, palette) to
    /// (destination format, palette); false when none is needed.
    bool prepare_convert(MapFormat srcFormat, const GPalette* srcPalette, MapFormat dstFormat,
                         const GPalette* dstPalette);
    bool needs_convert() const { return m_convert != nullptr; }
    /// Converts n pixels of a source line into a destination line.
    void convert(int n, const unsigned char* src, unsigned char* dst) const;

protected:
    typedef void (ImageDecodingHelper::*Converter)(int n, const unsigned char* src,
                                                   unsigned char* dst) const;
    void convert_RGB_to_RGBAlpha(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_RGB_to_Index(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_RGBAlpha_to_RGB(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_RGBAlpha_to_Index(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_Index_to_RGBAlpha(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_Index_to_RGB(int n, const unsigned char* src, unsigned char* dst) const;
    void convert_Index_to_Index(int n, const unsigned char* src, unsigned char* dst) const;

    /// A line buffer of at least n pixels of `bytesPerPixel` bytes.
    unsigned char* line_buffer(int n, int bytesPerPixel);

private:
    Converter m_convert = nullptr;
    const GPalette* m_srcPalette = nullptr;
    const GPalette* m_dstPalette = nullptr;
    unsigned char m_table[256] = {};
    unsigned char* m_buffer = nullptr;
    size_t m_bufferSize = 0;
};

/// Fills an image from a codec's lines: starts the read, converts each
/// line, moves it by the part's origin, and stops the read when destroyed.
class ImageReadHelper : public ImageDecodingHelper
{
public:
    ImageReadHelper(AbstractImage* image, MapFormat format, int width, int height,
                    const GPalette* palette);
    /// The part at origin of the given size; a negative size reads all.
    ImageReadHelper(AbstractImage* image, MapFormat format, int width, int height,
                    const GPalette* palette, const GPoint& origin, const GPoint& size);
    ~ImageReadHelper() override;

    /// n pixels of file row y from column x, in the file's format.
    void set_line(int x, int y, int n, const unsigned char* pixels);
    /// The image's own format, which set_image_line takes.
    MapFormat image_format() const;
    /// set_line for pixels already in the image's format: they go in
    /// unconverted, for codecs that make them so in one pass.
    void set_image_line(int x, int y, int n, const unsigned char* pixels);
    const GPoint& get_origin() const { return m_origin; }
    const GPoint& get_size() const { return m_size; }
    AbstractImage* get_image() const { return m_image; }

private:
    void start(MapFormat format, const GPalette* palette);

    AbstractImage* m_image;
    GPoint m_origin;
    GPoint m_size;
    int m_imageBytes = 0;
};

/// Reads an image's lines for a codec in the file's format.
class ImageWriteHelper : public ImageDecodingHelper
{
public:
    ImageWriteHelper(const AbstractImage* image, MapFormat format, int width, int height,
                     const GPalette* palette);
    ImageWriteHelper(const AbstractImage* image, MapFormat format, int width, int height,
                     const GPalette* palette, const GPoint& origin);
    ~ImageWriteHelper() override;

    /// n pixels of image row y from column x, converted into out.
    void get_line(int x, int y, int n, unsigned char* out);
    const GPoint& get_origin() const { return m_origin; }

private:
    void start(MapFormat format, const GPalette* palette);

    const AbstractImage* m_image;
    GPoint m_origin;
    int m_imageBytes = 0;
};
