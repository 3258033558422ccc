// Reading, composing and writing ZBF files for LightWave.
#include "hostlink/zbf/ZbfFiles.h"

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace zbf
{
namespace
{
// Opens ZBF depth files, hands them to LightWave as images, merges them into rendered frames by
// depth and writes frames out with their depths. Loading and composing both open a file through
// OpenForReading and fetch it row by row with ReadRow; saving goes the other way, through
// DepthRange and WriteRecords. The frame's own pixels go through PassThrough before a save, and
// when a file to compose cannot be used. No state is kept here between calls: the caller gets a
// frame's path from FrameFileName and passes it on, and an empty path means there is no file.
constexpr const char* kLog = "External modules/ZBF/zbf";
constexpr float kFarValue = 1e20f;
constexpr unsigned char kOpaque = 255;

std::uint32_t Bits(float value)
{
    // The header's value slots take 32-bit integers, so the float's bit pattern is copied; a
    // numeric cast would turn 7.5 into 7.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// The file opened and its headers checked; null when it cannot be used.
std::unique_ptr<mix::ZBF_ImageStream> OpenForReading(const std::string& file)
{
    // A composer set to no file arrives here with an empty name and so ends up passing its image
    // through.
    if (file.empty())
        return nullptr;
    mix::Image_Info info;
    info.m_FileName = mix::CopyOf(file.c_str());
    // Read only, so that a file the user may not write loads all the same.
    auto image = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::ReadOnlyFile);
    // Must come before Create, which checks the headers; files with more than the 22 header bytes
    // load because of it.
    image->AcceptLongerHeaders();
    return image->Create() == mix::GenericStream::NoError ? std::move(image) : nullptr;
}

/// The records of a row; false when one could not be read.
bool ReadRow(mix::ZBF_ImageStream& image, int y, std::vector<mix::ZBF_Pixel>& row)
{
    row.resize(std::size_t(image.Width()));
    // Records may be longer than the eight bytes used here: with 12-byte records, rest is 4 and is
    // skipped after each pixel. With 8-byte records the skip is zero.
    const std::int64_t rest = image.RecordSize() - std::int64_t(mix::ImageStream::kZbfRecordBytes);
    if (!image.SeekToPixel(0, y))
        return false;
    for (mix::ZBF_Pixel& pixel : row)
    {
        if (!image.ReadRecord(pixel))
            return false;
        image.Seek(rest, 1); // bytes after the eighth are passed over
    }
    return true;
}

// Sends the rendered colours and alpha back unchanged from fromRow down. Compose uses a later
// start row to finish a frame whose file stopped being readable partway.
void PassThrough(const LWFilterAccess& access, int fromRow = 0)
{
    for (int y = fromRow; y < access.height; ++y)
    {
        const unsigned char* lines[4] = {
            access.bufLine(kLWBufferRed, y), access.bufLine(kLWBufferGreen, y),
            access.bufLine(kLWBufferBlue, y), access.bufLine(kLWBufferAlpha, y)};
        for (int x = 0; x < access.width; ++x)
        {
            const unsigned char rgb[3] = {lines[0][x], lines[1][x], lines[2][x]};
            access.setRGB(x, y, rgb);
            access.setAlpha(x, y, lines[3][x]);
        }
    }
}

/// The depths' smallest and largest values.
std::pair<float, float> DepthRange(const LWFilterAccess& access)
{
    // Both start at the opposite extreme so that the first depth replaces them. A frame without
    // pixels would return these extremes, so Save turns such frames away first.
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (int y = 0; y < access.height; ++y)
    {
        const float* depth = access.fltLine(kLWBufferDepth, y);
        for (int x = 0; x < access.width; ++x)
        {
            low = std::min(low, depth[x]);
            high = std::max(high, depth[x]);
        }
    }
    return {low, high};
}

// Writes both headers, then the records in row order with no further seeking, so the loops must
// keep rows outside and columns inside. Each depth has the offset taken off, and alpha is
// inverted: 200 is stored as 55.
bool WriteRecords(mix::ZBF_ImageStream& image, double offset, const LWFilterAccess& access)
{
    if (!image.WriteFileHeader() || !image.WriteInfoHeader() || !image.SeekToPixel(0, 0))
        return false;
    for (int y = 0; y < access.height; ++y)
    {
        const float* depth = access.fltLine(kLWBufferDepth, y);
        const unsigned char* red = access.bufLine(kLWBufferRed, y);
        const unsigned char* green = access.bufLine(kLWBufferGreen, y);
        const unsigned char* blue = access.bufLine(kLWBufferBlue, y);
        const unsigned char* alpha = access.bufLine(kLWBufferAlpha, y);
        for (int x = 0; x < access.width; ++x)
        {
            // The fourth byte is the transparency, as the application's images hold it.
            const mix::ZBF_Pixel pixel{float(depth[x] - float(offset)), red[x], green[x], blue[x],
                                       static_cast<unsigned char>(kOpaque - alpha[x])};
            if (!image.WriteRecord(pixel))
                return false;
        }
    }
    // Flushed before the failure check, so that an error in writing out the last buffered bytes
    // still counts against the file.
    image.Flush();
    return !image.Failed();
}
} // namespace

// Replaces the digits just before the last dot with the frame number, or adds the number if there
// are none. For "shot12.zbf" and frame 27, end is 6 and digits goes back to 4, giving "shot" +
// "0027" + ".zbf". Frames above 9999 simply take more digits.
std::string FrameFileName(const Settings& settings, int frame)
{
    // The name may fill its whole array with no closing zero, so its length is bounded by the
    // array.
    const std::string name(settings.name, strnlen(settings.name, kNameBytes));
    if (settings.type == kNoFile)
        return "";
    if (settings.type == kStaticFile)
        return name;
    const std::size_t dot = name.rfind('.');
    const std::size_t end = dot == std::string::npos ? name.size() : dot;
    std::size_t digits = end;
    // Stopping at 0 lets a name made only of digits before the dot be replaced whole.
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    char number[16];
    std::snprintf(number, sizeof number, "%04i", frame);
    return name.substr(0, digits) + number + name.substr(end);
}

// Feeds the file to LightWave in the order begin, size, one sendLine per row, then both done
// calls. A file that cannot be opened returns 1 before begin, so no image is started; a row that
// fails later ends the image with result 2. Only the colours are passed on, three bytes a pixel.
int LoadImage(LWImageLoaderLocal& local)
{
    const std::unique_ptr<mix::ZBF_ImageStream> image =
        OpenForReading(local.filename ? local.filename : "");
    if (!image)
        return 1;
    LWImageProtocol* protocol = local.begin(local.priv, kLWImageRGB24);
    if (!protocol)
        return 1;
    protocol->size(protocol->priv, image->Width(), image->Height());
    int result = 0;
    std::vector<mix::ZBF_Pixel> row;
    std::vector<unsigned char> line(std::size_t(image->Width()) * 3);
    for (int y = 0; y < image->Height(); ++y)
    {
        if (!ReadRow(*image, y, row))
        {
            result = 2; // the rows sent so far stay
            break;
        }
        for (std::size_t x = 0; x < row.size(); ++x)
        {
            line[3 * x] = row[x].red;
            line[3 * x + 1] = row[x].green;
            line[3 * x + 2] = row[x].blue;
        }
        protocol->sendLine(protocol->priv, y, line.data());
    }
    protocol->done(protocol->priv, result);
    local.done(local.priv, protocol);
    return result;
}

// Chooses between file and frame for each pixel, with the frame's own alpha kept in both cases.
// The file must have exactly the frame's size, as pixels are matched by position without scaling.
void Compose(const std::string& file, double offset, const LWFilterAccess& access)
{
    const std::unique_ptr<mix::ZBF_ImageStream> image = OpenForReading(file);
    LWMonitor* monitor = access.monitor;
    if (!image || image->Width() != access.width || image->Height() != access.height)
    {
        PassThrough(access);
        if (monitor)
            monitor->done(monitor->data);
        return;
    }
    if (monitor)
        monitor->init(monitor->data, unsigned(access.height));
    std::vector<mix::ZBF_Pixel> row;
    for (int y = 0; y < access.height; ++y)
    {
        if (!ReadRow(*image, y, row))
        {
            // Rows above y are already composed; this one and those below keep the rendered image.
            PassThrough(access, y);
            break;
        }
        const float* depth = access.fltLine(kLWBufferDepth, y);
        const unsigned char* own[4] = {
            access.bufLine(kLWBufferRed, y), access.bufLine(kLWBufferGreen, y),
            access.bufLine(kLWBufferBlue, y), access.bufLine(kLWBufferAlpha, y)};
        for (int x = 0; x < access.width; ++x)
        {
            const mix::ZBF_Pixel& r = row[std::size_t(x)];
            // Here file is a flag that hides the path parameter. With offset 1 and a file depth of
            // 4, a rendered 5 gives 4 and the file wins the tie, while a rendered 4 gives 3 and
            // stays. The float rounding matches WriteRecords, so a frame composed with its own
            // saved file ties exactly.
            const bool file = float(depth[x] - float(offset)) >= r.depth;
            const unsigned char rgb[3] = {file ? r.red : own[0][x], file ? r.green : own[1][x],
                                          file ? r.blue : own[2][x]};
            access.setRGB(x, y, rgb);
            access.setAlpha(x, y, own[3][x]);
        }
        if (monitor && monitor->step(monitor->data, 1))
            return; // aborted: the rest stays as LightWave left it
    }
    if (monitor)
        monitor->done(monitor->data);
}

// The image is passed through first, so a failed save costs only the file and not the rendered
// frame.
bool Save(const std::string& file, double offset, const LWFilterAccess& access)
{
    PassThrough(access);
    if (file.empty() || access.width < 1 || access.height < 1)
        return false;
    const auto [low, high] = DepthRange(access);
    // Written under a name of its own beside the target, then renamed when whole.
    const std::string partial = file + ".writing";
    std::error_code error;
    std::filesystem::remove(partial, error);
    bool whole = false;
    {
        // The stream lives only in this block, so it is destroyed before the file is renamed or
        // removed below.
        mix::Image_Info info;
        info.m_Width = access.width;
        info.m_Height = access.height;
        info.m_FileName = mix::CopyOf(partial.c_str());
        info.m_Values[0] = Bits(low);
        info.m_Values[1] = Bits(high);
        info.m_Values[2] = Bits(kFarValue);
        mix::ZBF_ImageStream image(info, mix::FileMapStream::CreateFile);
        whole =
            image.Create() == mix::GenericStream::NoError && WriteRecords(image, offset, access);
    }
    // The rename sets or clears error itself, so a failure of the earlier remove does not count
    // here. An older file of the same name stays in place until this point.
    if (whole)
        std::filesystem::rename(partial, file, error);
    if (!whole || error)
    {
        std::filesystem::remove(partial, error);
        MIX_LOG(kLog, "The depth file %s could not be written", file.c_str());
        return false;
    }
    return true;
}
} // namespace zbf
