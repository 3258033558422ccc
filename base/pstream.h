// Persistent object streams.
//
// Values are written raw, little-endian and in call order, with no framing,
// so the same streams read and write foreign binary files. Objects travel
// with their class name: embedded (writeStreamable) or as pointers with an
// identity per stream (writeStreamablePointer), so that shared and cyclic
// graphs come back as they were written.
//
// The streams (`opstream`/`ipstream`) lie over a byte layer `GIO` (file, memory, buffer, deflate).
// A buffer written at its end only moves forward, flushes included, so it also works over layers
// that cannot seek (archives). Strings are a 32-bit length and the bytes; 0xFFFFFFFF is the null
// string. Layers that are one block of memory (`GMemoryIO`, a stream's record buffer) show it as a
// `GIOMemory`; the streams' primitive reads, writes, positions and seeks then work in it inline,
// other layers through calls.
//
// Every persistent class has a `GMetaClass` registered by name (aliases for old names). A pointer
// record is a tag (null, reference, object), then for an object its class name, a 32-bit identity,
// the payload length, the number of records nested in it, and the payload its `write` put;
// `writeStreamable` embeds an object the same way. Each stream keeps its own identity table, so
// shared and cyclic graphs come back as written; the length lets a reader skip an unknown class. A
// project's reader collects on its thread what it leaves out that way (`PStreamSkips.h`); a
// responder's children go on past such a child only while one collects, other readers refuse it.
//
// An outermost record ends with a CRC-32 and is checked whole before any object is built, so
// damaged data is refused with `InvalidPStream_Exception`; inside a record reads stop at its end.
// `GStreamable::write` puts the writer's unit scale, from which reading sets the stream's input
// scale. Each input stream carries its own (`GStreamScale` in `GSUSInfo.h`): it starts from the
// scale its thread reads with when it is made (an enclosing stream's, else the thread's own), and
// `GSUSInfo::InputScale` answers the thread's innermost stream, the one made last and still open or
// one whose record is being read.
//
// Two threads reading two projects, or a project reading one embedded in it, never see each other's
// scale, and a read leaves none behind. A stream keeps one record buffer (assembly while writing,
// the checked copy while reading) and flat identity tables, so a record costs no allocation of its
// own. The writer's table finds an object's identity by its address in 8-byte slots (the identity
// and a 32-bit check of the address; the address itself sits in the entry kept by identity).
//
// An object's home slot is its memory page's, hashed, plus its place in the page, so objects made
// one after another have neighbouring slots; a new object takes the slot its missed look-up ended
// on, and the table grows by placing the entries in identity order, so a stream of 10^6 objects
// touches few pages per object; the CRC runs once over a record (`g_mem_CRC32`, folded by
// carry-less multiplication where the processor has it). A record read from a memory layer is
// checked and read in place, without a copy; its head (name, identity, length, span) is taken in
// one piece from such a layer, and a registered class name is matched there without being copied.
//
// Class names are looked up through a per-thread cache that a change of the class registry
// invalidates. A weak pointer's link is made with its first holder's reference already counted, and
// its last holder frees it without an atomic step. A test pins the record bytes: a fixed set of
// records, CRCs included, is compared byte for byte with bytes captured once
// (`RecordBytesStayAsFilesHoldThem`).
//
// An object first written through `writePointer` (a pointer its writer does not own) gets its own
// tag, and the first `writeStreamablePointer` to it afterwards is a claiming reference. When a
// pointer record fails, its object is destroyed and then every object of that record met through a
// non-owning pointer and never claimed, the one whose read ended last first; references to them
// read null afterwards. A failed embedded record (read into an object that survives) leaves the
// non-owned objects its own read took to that object.
//
// Readers that own what a pointer gives (owning collections, shader children, an object's shader,
// the scene's global shaders, track strategies, modifiers, broken-line vertices, a responder's
// children) read it with `readOwnedPointer`. The stream marks what such reads took; a reference
// there to an object an owning read took already, to an object read in place, or to one whose
// record is still open and owns the reader through records that owning reads opened (itself, its
// parent) is refused as damage. Each object read then has one owner and none owns itself, so a
// failed record tears its graph down once. Plain `readPointer` stays for non-owning slots (back
// pointers may refer to enclosing records); a slot whose object is read and dropped frees it only
// when its own record made it (or claims it through an owning read).
//
// A reader of outside bytes may set a class gate on its stream (`PStreamClassGate`); a pointer
// record of a class the gate refuses where it stands (the classes of the enclosing records given)
// ends the read as damage, before the object is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

class GString;
class GMetaClass;
class GStreamable;
class type_info;
struct GStreamScale;

enum IOOpenMode
{
    IO_None = 0,
    IO_Read = 1,
    IO_Write = 2,
    IO_ReadWrite = 3,
    /// Flags of the one-argument open forms: create or replace the file
    /// (0x10), or open only an existing file (0x20). ifpstream(path, 33)
    /// reads an existing file; ofpstream(path, 0x12) creates one.
    IO_Create = 0x10,
    IO_MustExist = 0x20,
};

enum IOSeekDirection
{
    IO_SeekBegin = 0,
    IO_SeekCurrent = 1,
    IO_SeekEnd = 2,
};

/// The create modes of the three-argument open forms.
enum IOCreateMode
{
    IO_OpenExisting = 0, // fail when absent
    IO_CreateNew = 1,    // fail when present
    IO_OpenAlways = 2,   // open, or create when absent
    IO_CreateAlways = 3, // create, or truncate when present
};

enum IOError
{
    IO_Ok = 0,
    IO_OpenError = 3,
    IO_WriteError = 4,
    IO_ReadError = 5,
    IO_SeekError = 6,
};

/// A layer that is one block of memory shows it to the streams above,
/// which then write and read small values in it in place while they fit.
struct GIOMemory
{
    char* data = nullptr;
    long length = 0;   // bytes held
    long capacity = 0; // room at data
    long position = 0; // of the next byte read or written, from data
    long base = 0;     // the stream position of data[0]
};

/// The byte layer under a stream. Layers stack; deleting the top layer
/// deletes the ones below it.
class GIO
{
public:
    /// The open modes under the name the callers use (GIO::IOOpenMode).
    typedef ::IOOpenMode IOOpenMode;

    explicit GIO(int openMode = IO_None) : m_openMode(openMode) {}
    virtual ~GIO();
    GIO(const GIO&) = delete;
    GIO& operator=(const GIO&) = delete;

    /// New position, or -1 on failure.
    virtual long gseek(long offset, IOSeekDirection direction);
    virtual long gtell();
    /// Bytes written (read); fewer on error or at the end.
    virtual long gwrite(const void* data, long count);
    virtual long gread(void* data, long count);
    virtual bool flush();
    /// Total length in bytes when known, else -1.
    virtual long gsize();

    int error() const { return m_error; }
    void set_error(int error) { m_error = error; }
    void clear_error() { m_error = IO_Ok; }
    int open_mode() const { return m_openMode; }
    void store_open_mode(int mode) { m_openMode = mode; }
    bool is_readable() const { return (m_openMode & IO_Read) != 0; }
    bool is_writable() const { return (m_openMode & IO_Write) != 0; }
    /// The layer's block of memory, null when it is not one.
    GIOMemory* memory_block() const { return m_block; }

protected:
    /// Only for a layer whose reads, writes, seeks and positions are all
    /// plain ones in `block` (which it keeps up to date).
    void set_memory_block(GIOMemory* block) { m_block = block; }

private:
    int m_openMode;
    int m_error = IO_Ok;
    GIOMemory* m_block = nullptr;
};

/// A file through a platform file handle. The layer keeps its own position
/// and reads and writes at it, so a handle shared with other code (attach)
/// is not disturbed by, nor disturbs, their positions.
class GFileIO : public GIO
{
public:
    GFileIO() = default;
    ~GFileIO() override;
    /// Opens with an open mode (IOOpenMode, plus IO_Create/IO_MustExist in
    /// the one-argument forms), a create mode and a share mode.
    bool open(const char* path, int openMode, int createMode, int shareMode);
    /// Takes over an open file handle (a HANDLE); closes it on destruction
    /// when owned. The position starts at 0.
    bool attach(void* handle, int openMode, bool owned = true);
    void close();
    bool is_open() const { return m_handle != nullptr; }
    bool truncate(long length);

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override;
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    bool flush() override;
    long gsize() override;

private:
    void* m_handle = nullptr; // null when closed
    bool m_owned = true;
    long m_position = 0;
};

/// A growable block of memory, or a foreign buffer of fixed size.
class GMemoryIO final : public GIO
{
public:
    /// An empty growable buffer.
    explicit GMemoryIO(int openMode = IO_ReadWrite);
    /// A foreign buffer: read (and overwritten in place, never grown).
    GMemoryIO(const void* buffer, long length, int openMode);
    ~GMemoryIO() override;

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override { return m_mem.position; }
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    bool flush() override { return true; }
    long gsize() override { return m_mem.length; }

    const char* buffer() const { return m_mem.data; }
    long length() const { return m_mem.length; }
    /// Sets the length (growing with zero bytes); the position is kept.
    void truncate(long length);

private:
    bool reserve(long capacity);
    GIOMemory m_mem;
    bool m_owned = true;
};

/// Memory seen at an offset: bytes are written and read with the positions
/// they have (or will have) in a larger stream, from `base` on.
class GPlacedMemoryIO : public GIO
{
public:
    /// An empty growable block for writing.
    explicit GPlacedMemoryIO(long base);
    /// A block over loaded bytes, for reading.
    GPlacedMemoryIO(const char* data, long length, long base);
    ~GPlacedMemoryIO() override;

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override { return m_memory.gtell() + m_base; }
    long gwrite(const void* data, long count) override { return m_memory.gwrite(data, count); }
    long gread(void* data, long count) override { return m_memory.gread(data, count); }
    bool flush() override { return true; }
    long gsize() override { return m_memory.gsize() + m_base; }
    const char* data() const { return m_memory.buffer(); }
    long length() const { return m_memory.length(); }

private:
    GMemoryIO m_memory;
    long m_base;
};

/// A read or write buffer over another layer, which it owns.
class GBufferedIO : public GIO
{
public:
    GBufferedIO(GIO* below, long size = 4096);
    ~GBufferedIO() override;
    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override;
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    bool flush() override;
    long gsize() override;
    GIO* below() const { return m_below; }

private:
    bool flushWrite();
    GIO* m_below;
    char* m_buffer;
    long m_size;
    long m_start = 0; // position of the buffer's first byte in the layer below
    long m_fill = 0;  // valid bytes in the buffer
    long m_pos = 0;   // position inside the buffer
    long m_belowPos;  // where the layer below stands; it is seeked only to move
    bool m_dirty = false;
};

class pstream
{
public:
    enum StateBits
    {
        goodbit = 0,
        eofbit = 1,
        failbit = 2,
        badbit = 4,
    };

    virtual ~pstream();
    pstream(const pstream&) = delete;
    pstream& operator=(const pstream&) = delete;

    int rdstate() const { return m_state; }
    bool good() const { return m_state == 0; }
    bool eof() const { return (m_state & eofbit) != 0; }
    bool fail() const { return (m_state & (failbit | badbit)) != 0; }
    bool bad() const { return (m_state & badbit) != 0; }
    bool operator!() const { return fail(); }
    /// Sets the state; a hard error (badbit) stays.
    void clear(int state = goodbit);
    /// Adds bits to the state; throws InvalidPStream_Exception when they
    /// meet the exception mask.
    void setstate(int bits);
    /// Makes the given state bits throw (6: open, read and write failures).
    void generate_exception_on(int mask);
    int exception_mask() const { return m_exceptionMask; }

    GIO* io() const { return m_io; }
    /// Puts a byte layer under the stream; the stream owns it.
    void init(GIO* io);

protected:
    pstream() = default;
    /// The layer is deleted, the state set to bad.
    void release_io();
    /// Puts a layer on top of the present one; the new layer owns the old.
    void push_layer(GIO* top) { m_io = top; }
    /// Swaps the layer without deleting either; the state is kept.
    GIO* exchange_io(GIO* io)
    {
        GIO* old = m_io;
        m_io = io;
        return old;
    }

private:
    GIO* m_io = nullptr;
    int m_state = badbit;
    int m_exceptionMask = 0;
};

/// The identities of the objects a stream has written or read: each
/// output and input stream keeps its own (see PStreamObjects.cpp).
struct PStreamObjectTable
{
    virtual ~PStreamObjectTable();
};
struct PStreamRecordWriter;
struct PStreamRecordReader;

/// Which classes an input stream may build from its pointer records. A
/// refused class ends the read with InvalidPStream_Exception, and every
/// object read so far is freed as after any failed record.
class PStreamClassGate
{
public:
    virtual ~PStreamClassGate() = default;
    /// Whether an object of `meta` may be built inside the `count` records
    /// of `enclosing` (outermost first; their classes, null when unknown).
    virtual bool admits(const GMetaClass& meta, const GMetaClass* const* enclosing,
                        size_t count) = 0;
};

class opstream : virtual public pstream
{
public:
    explicit opstream(GIO* io = nullptr);
    ~opstream() override;

    opstream& writeByte(uint8_t value) { return writeBytes(&value, 1); }
    opstream& writeWord(uint16_t value)
    {
        const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
        return writeBytes(b, 2);
    }
    opstream& writeDWord(uint32_t value)
    {
        const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
        return writeBytes(b, 4);
    }
    /// The 32-bit form used for counts and sizes written by older classes.
    opstream& compat_writeDWord(uint32_t value);
    opstream& writeQWord(uint64_t value)
    {
        writeDWord(uint32_t(value));
        return writeDWord(uint32_t(value >> 32));
    }
    opstream& writeBytes(const void* data, size_t count)
    {
        if (GIOMemory* m = roomFor(count))
        {
            if (count)
                std::memcpy(m->data + m->position, data, count);
            m->position += long(count);
            if (m->position > m->length)
                m->length = m->position;
            return *this;
        }
        return writeBytesOut(data, count);
    }
    /// A length-prefixed string; null is kept as null.
    opstream& writeString(const char* text);

    opstream& operator<<(char v) { return writeByte(uint8_t(v)); }
    opstream& operator<<(signed char v) { return writeByte(uint8_t(v)); }
    opstream& operator<<(unsigned char v) { return writeByte(v); }
    opstream& operator<<(bool v) { return writeByte(v ? 1 : 0); }
    opstream& operator<<(short v) { return writeWord(uint16_t(v)); }
    opstream& operator<<(unsigned short v) { return writeWord(v); }
    opstream& operator<<(int v) { return writeDWord(uint32_t(v)); }
    opstream& operator<<(unsigned int v) { return writeDWord(v); }
    opstream& operator<<(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return writeDWord(bits);
    }
    opstream& operator<<(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return writeQWord(bits);
    }
    opstream& operator<<(const char* text) { return writeString(text); }
    opstream& operator<<(const GString& text);
    /// A meta-class reference (by name; null allowed).
    opstream& operator<<(const GMetaClass* meta);

    long tellp()
    {
        if (GIO* layer = io(); layer && layer->memory_block())
            return layer->memory_block()->base + layer->memory_block()->position;
        return tellOut();
    }
    opstream& seekp(long position)
    {
        if (GIO* layer = io();
            layer && layer->memory_block() && position >= layer->memory_block()->base)
        {
            layer->memory_block()->position = position - layer->memory_block()->base;
            return *this;
        }
        return seekp(position, IO_SeekBegin);
    }
    opstream& seekp(long offset, IOSeekDirection direction);
    opstream& flush();

    /// Writes an object in place: its class, then its fields. Objects whose
    /// shouldWrite is false are written as absent.
    void writeStreamable(const GStreamable* object);
    /// Writes a pointer: null, a reference to an object already written to
    /// this stream, or the object with its class and identity. `owned` is
    /// the writer's note that it owns the object; the identity is kept
    /// either way.
    void writeStreamablePointer(const GStreamable* object, bool owned);
    /// Writes a pointer the writer does not own.
    virtual void writePointer(const GStreamable* object);
    /// Forgets the objects written so far: later records never refer back
    /// to them. For streams whose records are read back one by one.
    void resetObjects();

protected:
    PStreamObjectTable* objects();

private:
    /// The layer's memory when `count` bytes can be written there in place.
    GIOMemory* roomFor(size_t count) const
    {
        GIO* layer = io();
        if (!layer || bad())
            return nullptr;
        GIOMemory* m = layer->memory_block();
        if (!m || !layer->is_writable() || m->position > m->length ||
            count > size_t(m->capacity - m->position))
            return nullptr;
        return m;
    }
    opstream& writeBytesOut(const void* data, size_t count);
    long tellOut();
    friend struct PStreamRecordWriter;
    PStreamObjectTable* m_objects = nullptr;
};

class ipstream : virtual public pstream
{
public:
    explicit ipstream(GIO* io = nullptr);
    ~ipstream() override;

    /// Past the end: 0xFF (0xFFFF, ...) and the end-of-file bit.
    uint8_t readByte()
    {
        uint8_t b;
        readBytes(&b, 1);
        return b;
    }
    uint16_t readWord()
    {
        uint8_t b[2];
        readBytes(b, 2);
        return uint16_t(b[0] | (b[1] << 8));
    }
    uint32_t readDWord()
    {
        uint8_t b[4];
        readBytes(b, 4);
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
               (uint32_t(b[3]) << 24);
    }
    uint32_t compat_readDWord();
    uint64_t readQWord()
    {
        const uint64_t lo = readDWord();
        const uint64_t hi = readDWord();
        return lo | (hi << 32);
    }
    /// Reads up to count bytes; returns how many came.
    size_t readBytes(void* data, size_t count)
    {
        if (GIOMemory* m = bytesFor(count))
        {
            if (count)
                std::memcpy(data, m->data + m->position, count);
            m->position += long(count);
            return count;
        }
        return readBytesIn(data, count);
    }
    /// A string written by writeString: a new[] copy, null for null.
    char* readString();
    GString& readString(GString& text);

    ipstream& operator>>(char& v);
    ipstream& operator>>(signed char& v);
    ipstream& operator>>(unsigned char& v);
    ipstream& operator>>(bool& v);
    ipstream& operator>>(short& v);
    ipstream& operator>>(unsigned short& v);
    ipstream& operator>>(int& v)
    {
        v = int(readDWord());
        return *this;
    }
    ipstream& operator>>(unsigned int& v)
    {
        v = readDWord();
        return *this;
    }
    ipstream& operator>>(float& v)
    {
        const uint32_t bits = readDWord();
        std::memcpy(&v, &bits, 4);
        return *this;
    }
    ipstream& operator>>(double& v)
    {
        const uint64_t bits = readQWord();
        std::memcpy(&v, &bits, 8);
        return *this;
    }
    ipstream& operator>>(GString& text);
    /// A meta-class reference; null when absent or not loaded.
    ipstream& operator>>(const GMetaClass*& meta);

    long tellg()
    {
        if (GIO* layer = io(); layer && layer->memory_block())
            return layer->memory_block()->base + layer->memory_block()->position;
        return tellIn();
    }
    ipstream& seekg(long position);
    ipstream& seekg(long offset, IOSeekDirection direction);
    /// Bytes between the position and the end, -1 when unknown.
    long bytesLeft()
    {
        if (GIO* layer = io(); layer && layer->memory_block())
        {
            const GIOMemory& m = *layer->memory_block();
            long size = m.base + m.length;
            const long pos = m.base + m.position;
            if (m_limit >= 0 && m_limit < size)
                size = m_limit;
            return size > pos ? size - pos : 0;
        }
        return bytesLeftOut();
    }
    /// Throws InvalidPStream_Exception unless `count` items of
    /// `elementSize` bytes can still be in the stream.
    void checkCount(uint64_t count, uint64_t elementSize = 1)
    {
        if (elementSize <= 1 && io() && io()->memory_block() && count <= uint64_t(bytesLeft()))
            return;
        checkCountOut(count, elementSize);
    }
    /// Throws InvalidPStream_Exception when a read failed or ran past the end.
    void check();
    /// Throws InvalidPStream_Exception when a read failed or any of the
    /// numbers read is infinite or not a number.
    void checkFinite(std::initializer_list<double> numbers);

    /// Reads an object written by writeStreamable into an existing object.
    void readStreamable(GStreamable* object);
    /// Reads a pointer: null, an object read before in this stream, or a
    /// new object built by class name. Returns the object seen as `type`;
    /// an object of another type is deleted and null returned.
    void* readPointer(const type_info& type);
    GStreamable* readPointer();
    template <class T> T* readPointer() { return static_cast<T*>(readPointer(T::gTypeInfo_)); }
    /// As readPointer, for a pointer whose object the caller is to own.
    /// Throws InvalidPStream_Exception for an object that cannot be given
    /// to it: one an owning read of this stream took already, one read in
    /// place (a member of another object), or one whose record is still
    /// being read and owns the caller (the caller would own itself).
    void* readOwnedPointer(const type_info& type);
    GStreamable* readOwnedPointer();
    template <class T> T* readOwnedPointer()
    {
        return static_cast<T*>(readOwnedPointer(T::gTypeInfo_));
    }

    /// The meta-class under which the object being read was recorded (as
    /// written, alias or not); null outside an object and for a name no
    /// loaded library registers.
    const GMetaClass* getRecordedClass() const;
    /// Forgets the objects read so far (see opstream::resetObjects).
    void resetObjects();
    /// The gate of the classes built from pointer records (null: every
    /// class); the caller keeps it alive while it is set.
    void setClassGate(PStreamClassGate* gate) { m_gate = gate; }
    PStreamClassGate* classGate() const { return m_gate; }
    /// The factor by which lengths read from this stream are multiplied:
    /// its own input scale (GSUSInfo::InputScale answers it while the
    /// stream is read).
    double inputScale() const;
    /// Declares the unit of the lengths this stream reads next, in metres
    /// (as GSUSInfo::InputScale(double), for this stream only).
    void inputScale(double unitInMetres);

protected:
    PStreamObjectTable* objects();

private:
    /// The layer's memory when `count` bytes can be read there in place
    /// (within the record being read).
    GIOMemory* bytesFor(size_t count) const
    {
        GIO* layer = io();
        if (!layer || fail())
            return nullptr;
        GIOMemory* m = layer->memory_block();
        if (!m || !layer->is_readable() || m->position > m->length ||
            count > size_t(m->length - m->position))
            return nullptr;
        if (m_limit >= 0 && long(count) > m_limit - (m->base + m->position))
            return nullptr;
        return m;
    }
    size_t readBytesIn(void* data, size_t count);
    long tellIn();
    long bytesLeftOut();
    void checkCountOut(uint64_t count, uint64_t elementSize);
    friend struct PStreamRecordReader;
    PStreamObjectTable* m_objects = nullptr;
    PStreamClassGate* m_gate = nullptr;
    GStreamScale* m_scale;
    // End of the object record being read (absolute position), -1 outside
    // records: reads stop there.
    long m_limit = -1;
};

class iopstream : public ipstream, public opstream
{
public:
    explicit iopstream(GIO* io = nullptr);
    ~iopstream() override;
};

/// Files. The redirection statics map file names to the folders of the
/// redirection file.
class RedirectionFile;
class fpbase : virtual public pstream
{
public:
    ~fpbase() override;
    /// One-argument form: `openMode` may carry IO_Create or IO_MustExist.
    bool open(const char* name, int openMode);
    bool open(const char* name, int openMode, int createMode, int shareMode);
    void close();
    bool is_open() const;
    const char* get_name() const;
    /// Cuts (or extends) the file to `length` bytes.
    bool truncate(long length);

    static RedirectionFile* GetRedirectionFile();
    /// Takes ownership; null removes the current one.
    static void SetRedirectionFile(RedirectionFile* file);
    /// The name redirected by the current redirection file, or unchanged.
    static GString RedirectedName(const char* name, int flag = 0);
    /// The full name that the redirection file gives for a name or mask
    /// (its folder is where files of that kind belong).
    static GString redirected_name(const char* mask);

protected:
    fpbase();

private:
    GFileIO* m_file = nullptr;
    GString* m_name = nullptr;
};

class ifpstream : public fpbase, public ipstream
{
public:
    ifpstream();
    ifpstream(const char* name, int openMode);
    ifpstream(const char* name, int openMode, int createMode, int shareMode);
    ~ifpstream() override;
};

class ofpstream : public fpbase, public opstream
{
public:
    ofpstream();
    ofpstream(const char* name, int openMode);
    ofpstream(const char* name, int openMode, int createMode, int shareMode);
    ~ofpstream() override;
};

class fpstream : public fpbase, public iopstream
{
public:
    fpstream();
    fpstream(const char* name, int openMode);
    fpstream(const char* name, int openMode, int createMode, int shareMode);
    ~fpstream() override;
};

/// Memory streams.
class mpbase : virtual public pstream
{
public:
    ~mpbase() override;
    const char* buffer() const;
    long length() const;

protected:
    mpbase();
    GMemoryIO* memory() const { return m_memory; }
    void attach_memory(GMemoryIO* memory);

private:
    GMemoryIO* m_memory = nullptr;
};

class impstream : public mpbase, public ipstream
{
public:
    /// Reads a foreign buffer without copying it.
    impstream(const void* buffer, long length, int openMode = IO_Read);
    ~impstream() override;
};

class ompstream : public mpbase, public opstream
{
public:
    /// Writes into a growable buffer of its own.
    ompstream();
    ~ompstream() override;
};

class mpstream : public mpbase, public iopstream
{
public:
    /// A growable buffer of its own, read and written.
    mpstream();
    /// A foreign buffer (open mode 3: read and overwrite in place).
    mpstream(void* buffer, long length, int openMode);
    ~mpstream() override;
};
