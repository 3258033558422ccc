// File mappings on the system's shared memory and on files.
#include "platform/filemap.h"

#include "platform/src/fileapi_internal.h"
#include "platform/standalone/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace mrv
{
namespace
{
// View offsets must be multiples of this, although mmap itself asks only for page alignment.
// MapViewOfFile accepts offset 65536 and refuses 4096 with ERROR_MAPPED_ALIGNMENT.
constexpr ULONGLONG kGranularity = 65536;
// Views up to four granules are populated as they are mapped.
constexpr size_t kPopulatedView = 4 * kGranularity;

// Handles and views share one object through shared_ptr, so the descriptor stays open until the
// last of them is gone. A view therefore outlives the handle it was mapped from.
struct MappingObject
{
    int fd = -1;
    ULONGLONG size = 0;
    bool writable = false;   // views may write it
    bool copyWrites = false; // PAGE_WRITECOPY: views that write keep their writes
    bool shared = false;     // named shared memory, held under its name
    std::string name;
    // Named memory goes back through ReleasePrivateSharedMemory, which takes the descriptor along
    // with the name; closing it here as well would act on it twice. An fd of -1 means nothing was
    // ever attached, as when the duplication in MapFile fails.
    ~MappingObject()
    {
        if (shared)
            ReleasePrivateSharedMemory(name.c_str(), fd);
        else if (fd >= 0)
            ::close(fd);
    }
};

// The address of this small object is the HANDLE value. Two opens of one name give two handles to
// the same MappingObject, and each is closed on its own.
struct MappingHandle
{
    std::shared_ptr<MappingObject> object;
};

struct View
{
    std::shared_ptr<MappingObject> object;
    void* base = nullptr;
    size_t length = 0;
};

// One mutex guards all three tables. Names are weak references, so a name alone does not keep its
// memory alive; handles and views do.
struct Mappings
{
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<MappingHandle>> handles;
    std::map<std::string, std::weak_ptr<MappingObject>> names;
    std::unordered_map<const void*, View> views;
};

Mappings& MappingTable()
{
    static Mappings* table = new Mappings; // outlives every static destructor
    return *table;
}

HANDLE NewHandleLocked(std::shared_ptr<MappingObject> object)
{
    auto handle = std::make_unique<MappingHandle>();
    handle->object = std::move(object);
    // The address is taken before the move, since handle is null once the table owns it. The
    // caller holds the table's lock.
    HANDLE h = handle.get();
    MappingTable().handles.emplace(h, std::move(handle));
    return h;
}

/// The live mapping of this process under a name, or null.
std::shared_ptr<MappingObject> FindNamedLocked(const std::string& name)
{
    auto it = MappingTable().names.find(name);
    if (it == MappingTable().names.end())
        return nullptr;
    // The weak entry may have expired after the last handle and view went away. Erasing it here
    // lets the name be created anew.
    std::shared_ptr<MappingObject> object = it->second.lock();
    if (!object)
        MappingTable().names.erase(it);
    return object;
}

DWORD ErrorOfName(int error)
{
    return error == ENAMETOOLONG ? DWORD(ERROR_FILENAME_EXCED_RANGE)
           : error == ENOENT     ? DWORD(ERROR_FILE_NOT_FOUND)
           : error == EACCES     ? DWORD(ERROR_ACCESS_DENIED)
                                 : ErrorFromErrno(error);
}

/// A mapping object over a file handle's descriptor, or null (error set).
std::shared_ptr<MappingObject> MapFile(HANDLE file, bool writable, ULONGLONG size)
{
    const int fd = FileDescriptor(file);
    if (fd < 0)
        return nullptr;
    // The descriptor's own open mode decides what may be mapped, and only regular files pass;
    // pipes, devices and folders end in ERROR_INVALID_HANDLE.
    const int mode = ::fcntl(fd, F_GETFL);
    struct stat st;
    if (mode < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Every mapping needs a readable descriptor, and shared writing needs O_RDWR. PAGE_WRITECOPY
    // arrives here with writable false, because private pages are never written back and a
    // read-only file is enough.
    if ((mode & O_ACCMODE) == O_WRONLY || (writable && (mode & O_ACCMODE) != O_RDWR))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A requested size of 0 means the whole file as it is now. An empty file then leaves nothing
    // to map and is refused.
    const ULONGLONG length = ULONGLONG(st.st_size);
    if (size == 0)
        size = length;
    if (size == 0)
    {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    // A mapping larger than the file needs the file to grow, since touching pages beyond its end
    // raises SIGBUS. For a 1000-byte file and a size of 4096, a writable mapping extends the file
    // to 4096 bytes, while a read-only one fails with ERROR_INVALID_PARAMETER.
    if (size > length && (!writable || ::ftruncate(fd, off_t(size)) != 0))
    {
        SetLastError(writable ? ErrorFromErrno(errno) : DWORD(ERROR_INVALID_PARAMETER));
        return nullptr;
    }
    auto object = std::make_shared<MappingObject>();
    // The mapping gets its own duplicate, so the caller may close the file handle first. The
    // close-on-exec flag keeps the duplicate out of programs started later.
    object->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (object->fd < 0)
    {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    object->size = size;
    return object;
}

/// The mapping object of named shared memory held as `fd`.
std::shared_ptr<MappingObject> HeldMemory(int fd, const std::string& name)
{
    auto object = std::make_shared<MappingObject>();
    object->fd = fd;
    object->shared = true;
    // The size is read from the memory itself, not from the request, because memory that already
    // existed may have been made with another size.
    object->size = SharedMemorySize(fd);
    object->name = name;
    return object;
}

/// A mapping object of unnamed shared memory, or null (error set).
std::shared_ptr<MappingObject> MapUnnamedMemory(ULONGLONG size)
{
    const int fd = ::memfd_create("mrv-mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0)
    {
        // The error is recorded before close, which may change errno.
        SetLastError(ErrorFromErrno(errno));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    auto object = std::make_shared<MappingObject>();
    object->fd = fd;
    object->size = size;
    return object;
}

/// The view that holds an address, or null; the table's lock is held.
const View* FindViewLocked(LPCVOID address)
{
    // The table is keyed by base address, but the address asked for may lie inside a view, so the
    // views are walked. The end is exclusive: a view at 0x10000 of length 0x2000 holds 0x11FFF and
    // not 0x12000.
    const auto* at = static_cast<const unsigned char*>(address);
    for (const auto& [base, view] : MappingTable().views)
    {
        const auto* start = static_cast<const unsigned char*>(view.base);
        if (at >= start && at < start + view.length)
            return &view;
    }
    return nullptr;
}
} // namespace

bool CloseMappingHandle(HANDLE handle)
{
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
    // released first and the object's destructor runs without it.
    std::unique_ptr<MappingHandle> doomed; // let go of outside the table's lock
    std::lock_guard<std::mutex> g(MappingTable().lock);
    auto it = MappingTable().handles.find(handle);
    if (it == MappingTable().handles.end())
        return false;
    doomed = std::move(it->second);
    MappingTable().handles.erase(it);
    return true;
}
} // namespace mrv

using namespace mrv;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name)
{
    // Only the low byte holds the page protection; higher flag bits are ignored.
    const DWORD protection = protect & 0xFF;
    if (protection != PAGE_READONLY && protection != PAGE_READWRITE && protection != PAGE_WRITECOPY)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ULONGLONG size = (ULONGLONG(maximumSizeHigh) << 32) | maximumSizeLow;
    const bool memory = file == INVALID_HANDLE_VALUE;
    // Shared memory has no file to take a length from, so a size of 0 cannot stand for "all of it"
    // here.
    if (memory && size == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string given = name ? name : "";
    if (!given.empty() && SharedMemoryName(given.c_str()).empty())
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    // The lock is held from the lookup to the registration, so two threads creating the same name
    // cannot both find it missing.
    std::lock_guard<std::mutex> g(MappingTable().lock);
    if (!given.empty())
        if (std::shared_ptr<MappingObject> existing = FindNamedLocked(given))
        {
            // A live mapping of that name wins: the file, size and protection of this call are
            // ignored. The caller gets a valid handle and learns of the reuse only through the
            // last error.
            HANDLE h = NewHandleLocked(std::move(existing));
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    std::shared_ptr<MappingObject> object;
    bool existed = false;
    if (!memory)
        object = MapFile(file, protection == PAGE_READWRITE, size);
    else if (given.empty())
        object = MapUnnamedMemory(size);
    else
    {
        // The name was unknown to this process, but another one may already hold the memory;
        // existed carries that to the last error below.
        const int fd = CreatePrivateSharedMemory(given.c_str(), size_t(size), &existed);
        if (fd < 0)
        {
            SetLastError(ErrorOfName(errno));
            return nullptr;
        }
        object = HeldMemory(fd, given);
    }
    if (!object)
        return nullptr;
    // PAGE_WRITECOPY counts as writable because its views may be written; copyWrites then makes
    // MapViewOfFile keep those writes private.
    object->writable = protection != PAGE_READONLY;
    object->copyWrites = protection == PAGE_WRITECOPY;
    object->name = given;
    if (!given.empty())
        MappingTable().names[given] = object;
    HANDLE h = NewHandleLocked(std::move(object));
    // The last error is set on success too, since callers tell new memory from existing memory by
    // it, and a stale value would mislead them.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool write = access != FILE_MAP_COPY && (access & FILE_MAP_WRITE);
    std::lock_guard<std::mutex> g(MappingTable().lock);
    std::shared_ptr<MappingObject> object = FindNamedLocked(name);
    if (object)
    {
        // Write access means writes that others see, so a read-only or copy-on-write mapping is
        // refused.
        if (write && (!object->writable || object->copyWrites))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return NewHandleLocked(std::move(object));
    }
    const int fd = OpenPrivateSharedMemory(name, write);
    if (fd < 0)
    {
        SetLastError(ErrorOfName(errno));
        return nullptr;
    }
    object = HeldMemory(fd, name);
    object->writable = write;
    MappingTable().names[name] = object;
    return NewHandleLocked(std::move(object));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    const ULONGLONG offset = (ULONGLONG(offsetHigh) << 32) | offsetLow;
    const bool copy = access == FILE_MAP_COPY;
    const bool write = copy || (access & FILE_MAP_WRITE);
    std::lock_guard<std::mutex> g(MappingTable().lock);
    auto it = MappingTable().handles.find(mapping);
    if (it == MappingTable().handles.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::shared_ptr<MappingObject>& object = it->second->object;
    if (offset % kGranularity != 0)
    {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is tested first, so size - offset cannot wrap. With size 100000 and offset 65536,
    // 34464 bytes remain: asking for 40000 fails, and asking for 0 maps those 34464.
    if (offset >= object->size || bytes > object->size - offset || (write && !object->writable))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = bytes ? size_t(bytes) : size_t(object->size - offset);
    const bool keepWrites = copy || object->copyWrites;
    // A small shared view has its pages entered at once: a stream that
    // walks a mapping through small views faults once a view, not a page.
    const int populate = !keepWrites && length <= kPopulatedView ? MAP_POPULATE : 0;
    void* base =
        ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ,
               (keepWrites ? MAP_PRIVATE : MAP_SHARED) | populate, object->fd, off_t(offset));
    if (base == MAP_FAILED)
    {
        SetLastError(errno == EACCES ? DWORD(ERROR_ACCESS_DENIED) : ErrorFromErrno(errno));
        return nullptr;
    }
    // The view stores its own reference to the object, which is what allows the mapping handle to
    // be closed while the view is in use.
    MappingTable().views[base] = View{object, base, length};
    return base;
}

BOOL UnmapViewOfFile(LPCVOID address)
{
    View doomed; // let go of outside the table's lock
    {
        std::lock_guard<std::mutex> g(MappingTable().lock);
        auto it = MappingTable().views.find(address);
        if (it == MappingTable().views.end())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        doomed = std::move(it->second);
        // The entry goes before munmap. In the opposite order another thread could be given the
        // same address by mmap, and its new entry would be the one erased.
        MappingTable().views.erase(it);
    }
    ::munmap(doomed.base, doomed.length);
    return TRUE;
}

// The whole view is reported as one region: the base and size are the view's, whichever address
// inside it was asked about. The result is the structure's size, or 0 on failure.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length)
{
    if (!info || length < sizeof(MEMORY_BASIC_INFORMATION))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> g(MappingTable().lock);
    const View* view = FindViewLocked(address);
    if (!view)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD protect = view->object->writable ? PAGE_READWRITE : PAGE_READONLY;
    *info = MEMORY_BASIC_INFORMATION{view->base, view->base, protect,   view->length,
                                     MEM_COMMIT, protect,    MEM_MAPPED};
    return sizeof(MEMORY_BASIC_INFORMATION);
}

BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes)
{
    std::lock_guard<std::mutex> g(MappingTable().lock);
    const View* view = FindViewLocked(address);
    if (!view)
    {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    const auto* at = static_cast<const unsigned char*>(address);
    const auto* start = static_cast<const unsigned char*>(view->base);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // msync wants a page-aligned start, so the offset is rounded down. With 4096-byte pages, an
    // address 5000 bytes into the view and a count of 100 give from 4096 and to 5100. A count of 0
    // reaches to the view's end.
    const size_t from = size_t(at - start) / page * page;
    const size_t to = bytes ? std::min(view->length, size_t(at - start) + bytes) : view->length;
    if (::msync(const_cast<unsigned char*>(start) + from, to - from, MS_SYNC) != 0)
    {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
