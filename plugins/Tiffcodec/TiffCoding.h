// The reader and the writer behind TIFReaderWriter.
#pragma once

#include "base/Geometry.h"

class AbstractImage;
class FileImageInfo;
class ipstream;
class opstream;

/// Pixels of a file the reader takes on, checked against the directory
/// before anything is allocated.
constexpr long long kTiffMaxPixels = 1LL << 28;
/// The largest single allocation the library may make for one file.
constexpr long long kTiffMaxAllocation = 1LL << 28;

/// The options of a write.
struct TiffWriteOptions
{
    bool compressed = true;
    bool saveAlpha = false;
    bool saveDepth = false;
    bool saveTrans = false;
};

/// True when the stream starts with a TIFF header ("II" or "MM", 42).
bool TiffIs(ipstream& s);
/// The size and format of the first image when it is readable, else null.
FileImageInfo* TiffReadInfo(ipstream& s);
/// Delivers the window at `origin` of `size` (negative: all) of the first
/// image. False when the file is refused (the image untouched) or its data
/// fails (the image keeps what came before).
bool TiffReadPart(ipstream& s, AbstractImage& image, const GPoint& origin, const GPoint& size);
/// Writes one image; false when the image cannot be written or the library
/// or the stream failed.
bool TiffWrite(opstream& s, const AbstractImage& image, const TiffWriteOptions& options);
