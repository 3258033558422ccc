// FlicPlayer: decodes Autodesk Animator FLI and Animator Pro FLC files
// frame by frame into an 8-bit frame buffer with a 256-colour palette.
//
// Failures are reported by get_state (0 good, -1 the file could not be
// opened, -2 not a readable FLIC or damaged data, -3 out of memory), by
// false from the protected steps and by -1 from get_next_frame. Every chunk
// is checked against its data and the frame buffer: a damaged or hostile
// file stops with state -2 and never writes outside the frame.
#pragma once

#include "image/GPalette.h"

class ipstream;
class PixelMap;

class FlicPlayer
{
public:
    /// Reads the file (the player owns its stream); with `preload` the
    /// whole file is read into memory at once.
    FlicPlayer(const char* file, unsigned char preload, unsigned char loop);
    /// Reads the caller's stream from its position, which must be the
    /// start of a FLIC file; the caller keeps the stream.
    FlicPlayer(ipstream& stream, unsigned char preload, unsigned char loop);
    virtual ~FlicPlayer();
    FlicPlayer(const FlicPlayer&) = delete;
    FlicPlayer& operator=(const FlicPlayer&) = delete;

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    int get_frames_number() const { return m_frameCount; }
    /// The number of the frame in the buffer; -1 before the first.
    int get_last_frame_number() const { return m_lastFrame; }
    int get_state() const { return m_state; }
    unsigned char is_loop_play() const { return m_loop; }
    void set_loop_play(unsigned char loop) { m_loop = loop; }
    const GPalette& get_palette() const { return m_palette; }
    /// The frame buffer: width x height palette indexes, top row first;
    /// null when the header could not be read.
    const unsigned char* get_frame() const { return m_frame; }

    /// Decodes the next frame and hands it to update_frame; returns its
    /// number, or -1 on failure. At the end the last frame is held, or,
    /// when looping, the first frame comes again.
    int get_next_frame();
    /// The same, copying the frame (width x height bytes) into out.
    int get_next_frame(unsigned char* out, unsigned char& palette_changed);
    /// The same, drawing the frame into the image (see copy_current_frame).
    int get_next_frame(PixelMap& image);
    void copy_current_frame(unsigned char* out) const;
    /// Every pixel inside both the frame and the image gets the colour its
    /// index names.
    void copy_current_frame(PixelMap& image) const;
    /// Back to the state before the first frame; false when that fails.
    bool go_start();

    // Chunk types.
    enum
    {
        FrameChunk = 0xF1FA,
        Color256 = 4,
        DeltaFLC = 7,
        Color64 = 11,
        DeltaFLI = 12,
        Black = 13,
        ByteRun = 15,
        Copy = 16,
        PStamp = 18,
    };

protected:
    /// Receives each decoded frame; does nothing here.
    virtual void update_frame(const unsigned char* frame, const GPalette& palette,
                              unsigned char palette_changed);

    bool read_header();
    /// The next frame chunk and the bytes available from it, or null.
    unsigned char* get_next_frame_code(long& size);
    bool read_next_frame();
    /// The size of the sub-chunk at `chunk` when it lies before `bound`
    /// and decodes, else -1.
    long read_chunk(const unsigned char* chunk, const unsigned char* bound);
    bool read_FLC_COLOR256(const unsigned char* p, long size);
    bool read_FLC_SS2(const unsigned char* p, long size);
    bool read_FLC_COLOR(const unsigned char* p, long size);
    bool read_FLC_LC(const unsigned char* p, long size);
    bool read_FLC_BLACK(const unsigned char* p, long size);
    bool read_FLC_BRUN(const unsigned char* p, long size);
    bool read_FLC_COPY(const unsigned char* p, long size);
    bool read_FLC_PSTAMP(const unsigned char* p, long size);
    bool make_loop();
    /// The first chunk of the type at or after `from` whose head fits
    /// before `end`, walking by chunk sizes; null when none.
    const unsigned char* skip_till_chunk(unsigned short type, const unsigned char* from,
                                         const unsigned char* end) const;

private:
    bool read_palette(const unsigned char* p, long size, int scale);
    void free_data();

    GPalette m_palette;
    unsigned char m_paletteChanged = 0;
    unsigned char* m_frame = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
    int m_lastFrame = -1;
    unsigned char m_loop = 0;
    unsigned char m_preload = 0;
    unsigned char m_ownsStream = 0;
    ipstream* m_stream = nullptr;
    long m_firstFramePosition = 0;
    // Preload: the file body and a cursor into it. Stream mode: the
    // current frame chunk.
    unsigned char* m_data = nullptr;
    long m_dataSize = 0;
    long m_cursor = 0;
    int m_state = 0;
};
