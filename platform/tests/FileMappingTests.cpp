// File mappings: named shared memory private to the user, shared by name
// within the process and with other processes, and mappings of files.
#include "platform/filemap.h"
#include "platform/program/TestSupport.h"
#include "platform/standalone/SharedMemory.h"
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
// The tests make and open mappings through the Win32 calls, then compare what the views show with
// what the system holds under /dev/shm. UniqueName adds the process id so that concurrent runs do
// not meet under one name. SystemFile and Plant turn such a name into the system's own through
// SharedMemoryName, which lets a test look at the memory, or put some there, behind the mapping
// code's back. A named mapping lives as long as a handle or a view holds it, so tests must release
// both before the name is free again.
std::string UniqueName(const char* what)
{
    return std::string("MappingTest ") + what + " " + std::to_string(GetCurrentProcessId());
}

/// Where the system keeps shared memory of a mapping name.
std::string SystemFile(const std::string& name)
{
    return "/dev/shm" + mrv::SharedMemoryName(name.c_str());
}

/// Puts memory under a mapping name as a process that has ended leaves it,
/// or as another user could: held by nobody, of the given mode.
void Plant(const std::string& name, mode_t mode, const char* text)
{
    const std::string system = mrv::SharedMemoryName(name.c_str());
    // O_EXCL makes this fail if the name is still taken, so a test that plants twice must see the
    // first one removed in between.
    const int fd = shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0) << system;
    // The umask may have cleared bits of the mode given to shm_open: with 022, 0660 would become
    // 0640. fchmod sets it exactly.
    ASSERT_EQ(fchmod(fd, mode), 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    ASSERT_EQ(write(fd, text, std::strlen(text)), ssize_t(std::strlen(text)));
    // Closed but not unlinked: the memory stays under its name with no process holding it.
    close(fd);
}
} // namespace

TEST(FileMapping, TheAllocationGranularityIs64KiB)
{
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    // View offsets must be multiples of this, which is why the tests below map from 65536 and
    // expect 4096 to be refused.
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);
}

TEST(FileMapping, NamedMemoryIsSharedByNameAndPrivateToTheUser)
{
    const std::string name = UniqueName("shared");
    HANDLE made =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000, name.c_str());
    ASSERT_TRUE(made);
    // Creating a mapping succeeds for a new name and for an existing one; the last error tells
    // which it was.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    char* view = static_cast<char*>(MapViewOfFile(made, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    std::strcpy(view, "from the maker");
    // Beyond the first 64 KiB, so that a view starting at offset 65536 has something to find.
    std::strcpy(view + 70000, "far in");

    // Every handle of the name in this process reaches the same memory.
    HANDLE again =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10, name.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_TRUE(opened);
    const char* second =
        static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_TRUE(second);
    // The view begins at 65536, so the text is 70000 - 65536 = 4464 bytes into it.
    EXPECT_STREQ(second + 70000 - 65536, "far in");
    // The second create asked for 10 bytes, but an existing mapping keeps its size: one byte more
    // than 100000 is refused.
    EXPECT_FALSE(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 100001)); // its size stayed 100000
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // The system holds it under the user's name, readable by nobody else.
    std::string mode, bytes;
    ASSERT_TRUE(mrvtest::RunCommand("stat -c %a " + SystemFile(name), &mode));
    EXPECT_EQ(mode, "600\n");
    ASSERT_TRUE(mrvtest::RunCommand("od -A n -c -N 4 " + SystemFile(name), &bytes));
    // od prints each character in a column of four, hence the three spaces between the letters.
    EXPECT_NE(bytes.find("f   r   o   m"), std::string::npos) << bytes;

    // Another process opens it by name and writes into it.
    std::string said;
    // The peer gets the name, an offset and a text. It prints the string at the start and writes
    // its own at 40, clear of the 15 bytes that "from the maker" takes with its null.
    ASSERT_TRUE(mrvtest::RunCommand(std::string(MRV_MAPPING_PEER) + " " +
                                        mrvtest::QuoteArgument(name) + " 40 peer-was-here",
                                    &said));
    EXPECT_EQ(said, "from the maker\n");
    EXPECT_STREQ(view + 40, "peer-was-here");

    // A view keeps the memory after the handles are gone; the last holder
    // takes the name with it.
    CloseHandle(made);
    CloseHandle(again);
    CloseHandle(opened);
    EXPECT_STREQ(view + 40, "peer-was-here");
    // All three handles are closed, but two views remain and keep the name alive.
    EXPECT_TRUE(std::filesystem::exists(SystemFile(name)));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(second));
    // The second unmap released the last holder, and the name went with it.
    EXPECT_FALSE(std::filesystem::exists(SystemFile(name)));
    EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(FileMapping, MemoryUnderTheNameThatIsNotPrivateIsRefused)
{
    // Each mode gives access to someone besides the owner: 0644 to group and others, 0660 to the
    // group, 0606 to others.
    for (mode_t mode : {0644, 0660, 0606})
    {
        // The trace prints the mode in decimal: 0644 appears as 420.
        SCOPED_TRACE(mode);
        const std::string name = UniqueName("planted");
        Plant(name, mode, "planted");
        EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                        name.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        // The refused calls leave the memory where it is. Without this the next round would plant
        // under the same name and fail on O_EXCL.
        shm_unlink(mrv::SharedMemoryName(name.c_str()).c_str());
    }
}

TEST(FileMapping, MemoryThatAnEndedProcessLeftIsNotFoundAndIsMadeAgain)
{
    const std::string name = UniqueName("left");
    Plant(name, 0600, "stale");
    // The mode is private this time, but nobody holds the memory. The failed open also clears it
    // away, as the check on the system file shows.
    EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(SystemFile(name)));

    // Planted again because the open above removed the first one; now creating has to deal with
    // the leftover.
    Plant(name, 0600, "stale");
    HANDLE made =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 70000, name.c_str());
    ASSERT_TRUE(made);
    // Success and not ERROR_ALREADY_EXISTS: the leftover does not count as an existing mapping.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    const char* view = static_cast<const char*>(MapViewOfFile(made, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_TRUE(view); // the new size, not the old 4096
    const char* start = static_cast<const char*>(MapViewOfFile(made, FILE_MAP_READ, 0, 0, 8));
    ASSERT_TRUE(start);
    // Fresh memory reads as zero, where the leftover would show the 's' of "stale".
    EXPECT_EQ(start[0], 0);
    UnmapViewOfFile(view);
    UnmapViewOfFile(start);
    CloseHandle(made);
}

TEST(FileMapping, RefusalsNameTheirReason)
{
    // Shared by the view cases below: 4096 bytes, read-only and without a name.
    HANDLE memory =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
    ASSERT_TRUE(memory);
    // Its address stands for a pointer that is neither a mapping handle nor the start of a view.
    int token = 0;
    const std::string tooLong(201, 'n');
    const std::string nobody = UniqueName("none");
    // Each call returns true if it succeeded, which no row may do. The sizes sit right at the edge
    // where they can: 4097 is one byte past the 4096 of the mapping.
    const struct
    {
        const char* what;
        std::function<bool()> call;
        DWORD error;
    } cases[] = {
        {"memory without a size",
         []
         {
             return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0,
                                       nullptr) != nullptr;
         },
         ERROR_INVALID_PARAMETER},
        {"an unknown protection",
         [] {
             return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, 0x40, 0, 16, nullptr) !=
                    nullptr;
         },
         ERROR_INVALID_PARAMETER},
        {"a name too long",
         [&]
         {
             return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16,
                                       tooLong.c_str()) != nullptr;
         },
         ERROR_FILENAME_EXCED_RANGE},
        {"opening a name nobody holds",
         [&] { return OpenFileMappingA(FILE_MAP_READ, FALSE, nobody.c_str()) != nullptr; },
         ERROR_FILE_NOT_FOUND},
        {"a view off the granularity",
         [&] { return MapViewOfFile(memory, FILE_MAP_READ, 0, 4096, 16) != nullptr; },
         ERROR_MAPPED_ALIGNMENT},
        {"a view past the end",
         [&] { return MapViewOfFile(memory, FILE_MAP_READ, 0, 0, 4097) != nullptr; },
         ERROR_ACCESS_DENIED},
        {"a writing view of read-only memory",
         [&] { return MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0) != nullptr; },
         ERROR_ACCESS_DENIED},
        {"a view of no mapping",
         [&] { return MapViewOfFile(&token, FILE_MAP_READ, 0, 0, 0) != nullptr; },
         ERROR_INVALID_HANDLE},
        {"unmapping what is no view", [&] { return UnmapViewOfFile(&token) != FALSE; },
         ERROR_INVALID_ADDRESS},
    };
    for (const auto& c : cases)
    {
        // Clears the error of the previous row, so a call that fails without setting one cannot
        // pass on the old value.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(memory);
}

TEST(FileMapping, AFileIsMappedGrownAndWrittenBack)
{
    mrvtest::ScratchFolder scratch;
    const std::string path = scratch.file("mapped.bin");
    {
        // The temporary stream is closed at the end of the statement, so the ten bytes are in the
        // file before it is opened below.
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // For a file, a size of 0 means its present length, here 10 bytes; for plain memory it is an
    // error.
    HANDLE whole = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_TRUE(whole);
    char* view = static_cast<char*>(MapViewOfFile(whole, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    EXPECT_EQ(std::string(view, 10), "0123456789");
    view[0] = 'A';
    // Mapped after the 'A' was written. Writes through this view go to private pages and reach
    // neither the other view nor the file.
    char* copy = static_cast<char*>(MapViewOfFile(whole, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_TRUE(copy);
    copy[1] = 'B'; // stays in the copy
    EXPECT_TRUE(FlushViewOfFile(view, 0));
    UnmapViewOfFile(copy);
    UnmapViewOfFile(view);
    CloseHandle(whole);

    // A size beyond the end extends the file itself, from 10 to 70000 bytes, as soon as the
    // mapping is made and without any view.
    HANDLE grown = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 70000, nullptr);
    ASSERT_TRUE(grown);
    CloseHandle(grown);
    CloseHandle(file);
    EXPECT_EQ(std::filesystem::file_size(path), 70000u);
    std::ifstream in(path, std::ios::binary);
    std::string start(10, '\0');
    in.read(start.data(), 10);
    // The 'A' written through the shared view is there, the 'B' from the copy is not, and growing
    // the file kept its start.
    EXPECT_EQ(start, "A123456789");

    // A file opened for reading maps only for reading.
    HANDLE reading = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CreateFileMappingA(reading, nullptr, PAGE_READWRITE, 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    HANDLE readOnly = CreateFileMappingA(reading, nullptr, PAGE_READONLY, 0, 0, nullptr);
    EXPECT_TRUE(readOnly);
    CloseHandle(readOnly);
    CloseHandle(reading);
}

TEST(FileMapping, AViewTellsHowLongItsMappingIs)
{
    const std::string name = UniqueName("query");
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 70000, name.c_str());
    ASSERT_NE(mapping, nullptr);
    void* whole = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(whole, nullptr);
    MEMORY_BASIC_INFORMATION info{};
    // Asks about the last byte, not the first: an address anywhere in the view must lead back to
    // its base.
    ASSERT_EQ(VirtualQuery(static_cast<char*>(whole) + 69999, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, whole);
    // The exact size asked for, not rounded up to whole pages.
    EXPECT_EQ(info.RegionSize, 70000u);
    EXPECT_EQ(info.Protect, DWORD(PAGE_READWRITE));
    int local = 0;
    // An address on the stack belongs to no view, so nothing is filled in and the result is 0.
    EXPECT_EQ(VirtualQuery(&local, &info, sizeof info), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(CloseHandle(mapping));
}
