/*
 * Adapts the JPEG library to the program's streams and log. The attach functions install callbacks
 * that fill the input buffer from an ipstream or empty the output buffer into an opstream. Fatal
 * errors, whether raised by the library or by a stream, end in a longjmp to the jump buffer in
 * JpegError, so the caller must have called setjmp on it before using the library. After decoding,
 * JpegReturnUnread gives buffered but unused bytes back to the stream.
 */
#include "plugins/Jpegcodec/JpegLibrary.h"

#include "base/CLog.h"
#include "base/pstream.h"

#include <cstring>

namespace
{
void ErrorExit(j_common_ptr info)
{
    // The cast relies on the library's error manager being the first member of JpegError; the
    // source and destination casts work the same way.
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    MRV_LOG("JPEG: %s", error->message);
    std::longjmp(error->jump, 1);
}

// For warnings and traces: logs the text and returns, so work goes on.
void OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    MRV_LOG("JPEG: %s", text);
}

// ---- source

const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t n = 0;
    // The exception is only noted here and JpegFail runs after the handler has ended, because a
    // longjmp must not leave a catch block.
    bool thrown = false;
    if (!source->ended)
    {
        try
        {
            ipstream& s = *source->stream;
            // A negative count sets no limit and the whole buffer is asked for; otherwise the
            // request stays within what the stream still has.
            const long left = s.bytesLeft();
            size_t want = source->buffer.size();
            if (left >= 0 && size_t(left) < want)
                want = size_t(left);
            if (want > 0 && !s.fail())
                n = s.readBytes(source->buffer.data(), want);
        }
        catch (...)
        {
            thrown = true;
        }
    }
    if (thrown)
        JpegFail(reinterpret_cast<j_common_ptr>(info), "The stream could not be read.");
    if (n == 0)
    {
        // The data ended early: an end marker lets the library finish with
        // what it has (it warns of the early end).
        if (!source->ended)
            WARNMS(info, JWRN_JPEG_EOF);
        // Further calls skip the stream and the warning and serve the two marker bytes again.
        source->ended = true;
        source->pub.next_input_byte = kEndMarker;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer.data();
    source->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* src = info->src;
    if (count <= 0)
        return;
    while (size_t(count) > src->bytes_in_buffer)
    {
        // Drops what is buffered and refills until the rest fits. With 100 bytes buffered, a count
        // of 250 and a refill of 1000, 150 are skipped in the new buffer and 850 remain.
        count -= long(src->bytes_in_buffer);
        src->bytes_in_buffer = 0;
        (*src->fill_input_buffer)(info);
        if (reinterpret_cast<JpegSource*>(src)->ended)
            return; // nothing more to skip; the end marker stays
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// ---- destination

void InitDestination(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}

void Put(j_compress_ptr info, size_t count)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    // A flag again, so that the jump happens outside the handler.
    bool ok = true;
    try
    {
        d->stream->writeBytes(d->buffer, count);
        ok = !d->stream->fail();
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
        JpegFail(reinterpret_cast<j_common_ptr>(info), "The stream could not be written.");
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    // The library calls this when the buffer is full, so all of it is written.
    Put(info, sizeof d->buffer);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(info->dest);
    // Only the filled part of the last buffer is written; nothing is written when it is empty.
    const size_t used = sizeof d->buffer - d->pub.free_in_buffer;
    if (used)
        Put(info, used);
}
} // namespace

jpeg_error_mgr* JpegInitError(JpegError& error)
{
    // Fills in the whole manager, so the two replacements must come after it.
    jpeg_std_error(&error.pub);
    error.pub.error_exit = ErrorExit;
    error.pub.output_message = OutputMessage;
    error.message[0] = 0;
    return &error.pub;
}

// Does not return. The jump runs no destructors, so no object that needs one may live between the
// setjmp and this call.
void JpegFail(j_common_ptr info, const char* text)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(error->message, sizeof error->message, "%s", text);
    MRV_LOG("JPEG: %s", text);
    std::longjmp(error->jump, 1);
}

void JpegAttachSource(j_decompress_ptr info, JpegSource& source, ipstream& stream)
{
    source.stream = &stream;
    source.ended = false;
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    // An empty buffer makes the library call FillInputBuffer at its first read.
    source.pub.bytes_in_buffer = 0;
    info->src = &source.pub;
}

void JpegReturnUnread(JpegSource& source)
{
    // Once the data has ended, the buffer holds the made-up end marker, which never came from the
    // stream and must not be stepped back over.
    if (source.ended)
        return;
    // If 30 of the buffered bytes are unused, the stream moves back 30 and stands just behind what
    // the decoder consumed.
    source.stream->seekg(-long(source.pub.bytes_in_buffer), IO_SeekCurrent);
    // Cleared so that a second call does not step back again.
    source.pub.bytes_in_buffer = 0;
}

void JpegAttachDestination(j_compress_ptr info, JpegDestination& destination, opstream& stream)
{
    // The buffer pointers are not set here; InitDestination does that when compression starts. The
    // stream must outlive the compression.
    destination.stream = &stream;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutputBuffer;
    destination.pub.term_destination = TermDestination;
    info->dest = &destination.pub;
}
