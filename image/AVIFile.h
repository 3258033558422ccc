// AVI movies through the platform's Video for Windows layer: GInputAVIFile
// decodes the frames of a movie's first video stream into PixelMaps,
// GOutputAVIFile compresses bitmaps into a new movie, and
// GAVICompressionOptions holds the compressor settings with their dialog
// and their stored form.
//
// The AVI library is initialised per thread while objects of these classes
// live there: an object must be destroyed on the thread that made it.
// Failures are false or null results; no exception leaves these classes
// except from reading a damaged options record.
#pragma once

#include "image/GPalette.h"
#include "platform/vfw.h"

class PixelMap;
class opstream;
class ipstream;

/// An opened AVI file and its video stream.
class GAVIFile
{
public:
    GAVIFile();
    virtual ~GAVIFile();
    GAVIFile(const GAVIFile&) = delete;
    GAVIFile& operator=(const GAVIFile&) = delete;

    virtual bool open(const char* name) = 0;
    /// Releases the stream, then the file.
    virtual void close();
    bool is_opened() const { return m_file != nullptr; }

protected:
    /// False when a file is open already or the file cannot be opened so.
    bool open_file(const char* name, UINT mode);

    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
    /// Reader: the frame decoded last. Writer: the next frame to write.
    long m_currentFrame = 0;
};

/// Reads a movie's first video stream frame by frame.
class GInputAVIFile : public GAVIFile
{
public:
    GInputAVIFile();
    /// Opens the file (see open); the result is left to is_opened.
    explicit GInputAVIFile(const char* name);
    ~GInputAVIFile() override;

    /// Opens the first video stream and its decoder; decoded frames come
    /// out at 8 (with the file's palette), 24 or 32 bits. False, with the
    /// object closed, on any failure.
    bool open(const char* name) override;
    void close() override;

    int get_width() const;
    int get_height() const;
    long get_frame_count() const { return m_frameCount; }
    /// The key frame at or before n; -1 without a stream.
    long get_nearest_key_frame(long n) const;
    /// Reads sample n into the compressed-frame buffer; its size goes to
    /// the input format's biSizeImage.
    bool read_compressed_frame(long n);
    const BITMAPINFOHEADER* get_compressed_info() const { return m_inFormat; }
    const unsigned char* get_compressed_bits() const { return m_compressed; }
    /// A new image of frame n that the caller owns: Index (8 bits, with
    /// the file's palette), RGB or RGBAlpha (32 bits); null on failure.
    /// Frames are decoded forward from the nearest key frame.
    PixelMap* get_map(long n);

protected:
    // Fill an RGB image from decoder output of fewer bits than 8 or of 16
    // bits (RGB 555), which decoders give only when they take none of 8,
    // 24 and 32 bits.
    void convert_from_1_bit(PixelMap& image) const;
    void convert_from_4_bit(PixelMap& image) const;
    void convert_from_16_bit(PixelMap& image) const;

private:
    bool open_stream();
    void convert_indexed(PixelMap& image, int bits) const;

    HIC m_decompressor = nullptr;
    long m_frameCount = 0;
    BITMAPINFOHEADER* m_inFormat = nullptr;
    long m_inFormatSize = 0;
    BITMAPINFOHEADER* m_outFormat = nullptr;
    GPalette m_palette;
    unsigned char* m_compressed = nullptr;
    long m_compressedSize = 0;
    unsigned char* m_decoded = nullptr;
    long m_decodedSize = 0;
    bool m_begun = false;
};

/// Compressor settings: frame rate, source format, the compression
/// manager's variables (COMPVARS), their dialog and their stored form.
class GAVICompressionOptions
{
public:
    /// Rate 15, a 320 x 200 24-bit source, uncompressed ('DIB '), key
    /// frame every 15, data rate 300, quality 7500.
    GAVICompressionOptions();
    GAVICompressionOptions(const GAVICompressionOptions& o);
    GAVICompressionOptions& operator=(const GAVICompressionOptions& o);
    ~GAVICompressionOptions();

    /// Bytes of the source format block (header and 256 colours).
    static constexpr long FormatBlockSize = 1064;

    int get_frame_rate() const { return m_frameRate; }
    void set_frame_rate(int rate) { m_frameRate = rate; }

    /// Copies the header and its 256 colours.
    void set_source_format(const BITMAPINFOHEADER* format);
    /// Width, height, size, planes and depth of the bitmap; nothing changes
    /// when the bitmap cannot be asked.
    void set_source_format(HBITMAP bitmap);
    BITMAPINFOHEADER* get_source_format() const
    {
        return reinterpret_cast<BITMAPINFOHEADER*>(m_source);
    }
    BITMAPINFO* get_full_source_format() const { return m_source; }
    /// The compressor's output format (a copy of the header and its
    /// biClrUsed colours, at most 256); null clears it.
    void set_output_format(const BITMAPINFO* format);
    const BITMAPINFO* get_output_format() const { return m_vars.lpbiOut; }

    /// Deep copies of the variables: the compressor is reopened when they
    /// are valid, the output format and the state data are copied.
    void set_options(const COMPVARS& vars);
    /// Into the caller's variables, which are released first and so must
    /// be valid (zeroed or from the compression manager).
    void get_options(COMPVARS& vars) const;
    /// The settings as AVIMakeCompressedStream takes them (no format and no
    /// state passed on).
    void get_options(AVICOMPRESSOPTIONS& options) const;
    const COMPVARS& get_compvars() const { return m_vars; }

    /// The compressor chooser for the source format; true when confirmed.
    bool choose_compressor(HWND parent);

    /// Stored form: version 3, the 64-byte variables record, the output
    /// format, the source format, the state data, the frame rate.
    void write(opstream& os) const;
    /// Reads every version up to 3; a damaged record (unknown version, an
    /// output format above the block, state data the stream cannot hold)
    /// throws InvalidPStream_Exception and leaves the options unchanged.
    void read(ipstream& is);

    /// The block size rule for frames: ((width + 3) / 4) * bits * height * 4 / 8.
    static DWORD ImageSize(const BITMAPINFOHEADER& h);

private:
    friend class GOutputAVIFile;
    struct NoInit
    {
    };
    explicit GAVICompressionOptions(NoInit);
    void set_defaults();
    static void CopyVars(const COMPVARS& from, COMPVARS& to);

    int m_frameRate = 15;
    BITMAPINFO* m_source = nullptr;
    COMPVARS m_vars;
    bool m_counted = true;
};

opstream& operator<<(opstream& os, const GAVICompressionOptions& options);
ipstream& operator>>(ipstream& is, GAVICompressionOptions& options);

/// Writes bitmaps as the frames of a new movie, compressed with its
/// options (copied from the default options at construction). The file is
/// finished when the object is destroyed or closed.
class GOutputAVIFile : public GAVIFile
{
public:
    GOutputAVIFile();
    /// Opens (creates) the file; the result is left to is_opened.
    explicit GOutputAVIFile(const char* name);
    ~GOutputAVIFile() override;

    /// Creates the file, replacing one of that name; frame 0 comes next.
    bool open(const char* name) override;
    /// Appends the bitmap as the next frame (a key frame). The first frame
    /// fixes the stream: its size and depth, the options' compressor and
    /// frame rate. False when no file is open or writing fails.
    bool put_map(HBITMAP bitmap);

    void set_options(const GAVICompressionOptions& options) { m_options = options; }
    const GAVICompressionOptions& get_options() const { return m_options; }
    GAVICompressionOptions& get_options() { return m_options; }

    static const GAVICompressionOptions& GetDefaultOptions();
    static void SetDefaultOptions(const GAVICompressionOptions& options);

private:
    bool create_compressed_stream(HBITMAP bitmap);
    static GAVICompressionOptions& DefaultOptions();

    GAVICompressionOptions m_options;
};
