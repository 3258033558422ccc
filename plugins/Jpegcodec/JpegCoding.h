// The reader and the writer behind JPGReaderWriter.
#pragma once

#include "base/Geometry.h"

class AbstractImage;
class FileImageInfo;
class ipstream;
class opstream;

/// Pixels of a file the reader takes on: budgets checked against the
/// header before anything is allocated.
constexpr long long kJpegMaxPixels = 1LL << 28;
/// Bytes of coefficients a progressive or multi-scan file may need.
constexpr long long kJpegMaxCoefficientBytes = 1LL << 30;
/// Scans a file may have.
constexpr int kJpegMaxScans = 1000;

/// The file's size and RGB format when its headers are accepted, else null.
FileImageInfo* JpegReadInfo(ipstream& s);
/// Delivers the window at `origin` of `size` (negative: all) to the image.
/// False when the headers are refused (the image untouched) or the data
/// fails (the image keeps what came before). On success the stream stands
/// just behind the end marker.
bool JpegReadPart(ipstream& s, AbstractImage& image, const GPoint& origin, const GPoint& size);
/// Writes a baseline JFIF file; false when the library or the stream failed.
bool JpegWrite(opstream& s, const AbstractImage& image, unsigned quality, bool optimize);
