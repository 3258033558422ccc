// What the reader and the writer share of libjpeg: an error manager whose
// errors jump back to the caller and whose messages go to the log, and
// source and destination managers over the persistent streams.
//
// Functions that call the library set the jump with setjmp and keep their
// C++ objects outside the part that a jump leaves; the managers never let
// an exception pass through the library.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

class ipstream;
class opstream;

struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

/// Sets up the manager and returns it for `err` of the library's object.
jpeg_error_mgr* JpegInitError(JpegError& error);
/// Ends the library's work with our own reason (the text is kept).
[[noreturn]] void JpegFail(j_common_ptr info, const char* text);

/// The library's input from a stream, through a buffer. Bytes the library
/// did not use are handed back to the stream with JpegReturnUnread.
struct JpegSource
{
    jpeg_source_mgr pub;
    ipstream* stream = nullptr;
    /// The data ended before the library was done (an end marker was put in).
    bool ended = false;
    /// Large, so that the library's fast Huffman decoder, which wants a few
    /// kilobytes ahead, runs nearly always.
    std::vector<unsigned char> buffer = std::vector<unsigned char>(size_t(1) << 16);
};

void JpegAttachSource(j_decompress_ptr info, JpegSource& source, ipstream& stream);
/// Steps the stream back over the bytes read ahead of the library, so that
/// it stands just behind the last byte used.
void JpegReturnUnread(JpegSource& source);

/// The library's output into a stream, through a buffer.
struct JpegDestination
{
    jpeg_destination_mgr pub;
    opstream* stream = nullptr;
    unsigned char buffer[4096];
};

void JpegAttachDestination(j_compress_ptr info, JpegDestination& destination, opstream& stream);
