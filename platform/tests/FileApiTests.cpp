// Files, search, attributes, locks, the environment, child processes and
// documents opened through the desktop.
#include "platform/filelocks.h"
#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Runs Win32-style file, lock, environment, process and shell calls against real files, pipes and
// child processes on a POSIX system, then compares results and last-error codes with fixed
// expectations. Tests that need files use this fixture, which gives each its own scratch folder.
// They usually prepare files with put or std::filesystem, act through the platform's calls, and
// look at the outcome again by a path outside those calls, such as get or fs::exists. Last errors
// are read straight after the call they belong to. Tests that change the lock kind, variables or
// current folder put them back, because the process shares them.
class FileApi : public ::testing::Test
{
protected:
    // With an empty root, path("a") would give "/a" and the tests would work at the top of the
    // file system. A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(root.empty()); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    void put(const std::string& name, const std::string& text) const
    {
        mrvtest::WriteText(path(name), text);
    }
    std::string get(const std::string& name) const { return mrvtest::ReadText(path(name)); }
    // Sharing for reading and writing is always granted, so one test can hold several handles on
    // the same file, as the lock and move tests do. The caller closes the handle; a failure comes
    // back as INVALID_HANDLE_VALUE.
    HANDLE open(const std::string& name, DWORD access, DWORD creation) const
    {
        return CreateFileA(path(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Must stay declared before root: members are initialised in the order of declaration, and
    // root is taken from this object.
    mrvtest::ScratchFolder scratch{"mrv-fileapi-"};
    const std::string root = scratch.path();
};

/// Sets an environment variable for the life of the object.
struct ScopedVariable
{
    // Saves the present value before setting the new one. Objects for the same variable may nest,
    // since each gives back what it found and they are destroyed in reverse order.
    ScopedVariable(const char* name, const std::string& value) : name(name)
    {
        char buffer[32768];
        DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
        // The call gives the length without the terminator if the value fits, and the size needed
        // if it does not, so only a result below the buffer's size means that the buffer was
        // filled. A variable that is absent or empty gives 0 and leaves had false.
        had = n > 0 && n < sizeof buffer;
        if (had)
            old.assign(buffer, n);
        SetEnvironmentVariableA(name, value.c_str());
    }
    // A null value removes the variable, which is how one that had no saved value is put back.
    ~ScopedVariable() { SetEnvironmentVariableA(name, had ? old.c_str() : nullptr); }
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name;
    bool had = false;
    std::string old;
};
} // namespace

TEST_F(FileApi, CreationDispositionsOnPresentAndAbsentFiles)
{
    struct Case
    {
        DWORD creation;
        bool present;
        bool opens;
        // The last error expected even if the open succeeds: CREATE_ALWAYS and OPEN_ALWAYS report
        // ERROR_ALREADY_EXISTS along with a valid handle, which tells the caller that the file was
        // there before.
        DWORD error;
        const char* after; // the file's content afterwards; null: no file
    };
    // Each disposition appears twice, without and with a file holding "old". The last column tells
    // emptying from keeping: CREATE_ALWAYS leaves "" where OPEN_ALWAYS leaves "old".
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // Each case gets a file of its own, f0 to f9, so what one case leaves behind cannot make
        // the next one's file present.
        const std::string name = "f" + std::to_string(i++);
        if (c.present)
            put(name, "old");
        // A value that no case expects: a successful open must itself set ERROR_SUCCESS, and
        // leaving the last error alone would show up as 12345.
        SetLastError(12345);
        HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, c.creation);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        // Looked at after the close. A refused CREATE_NEW must leave the old content, and a
        // refused OPEN_EXISTING must not have made a file.
        EXPECT_EQ(fs::exists(path(name)), c.after != nullptr);
        if (c.after)
        {
            EXPECT_EQ(get(name), c.after);
        }
    }

    // A missing folder on the way, a folder, an empty path.
    EXPECT_EQ(open("none/f", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // A missing folder is told apart from a missing file, which gives ERROR_FILE_NOT_FOUND in the
    // table above. The creating call below gets the same answer, so folders on the way are not
    // made.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(open("none/f", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    fs::create_directory(path("dir"));
    EXPECT_EQ(open("dir", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileApi, ReadsWritesSeeksAndSizes)
{
    HANDLE h = open("data", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    LARGE_INTEGER at, where;
    // The write left the pointer at 11. Going to 6 skips "hello ", so the next five bytes are
    // "world" and the pointer is at the end again.
    at.QuadPart = 6;
    ASSERT_TRUE(SetFilePointerEx(h, at, &where, FILE_BEGIN));
    EXPECT_EQ(where.QuadPart, 6);
    char buffer[32] = {};
    ASSERT_TRUE(ReadFile(h, buffer, 5, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    // At the end: TRUE and nothing read.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // Counted from the end: 11 - 5 = 6. The next seek starts from there, and 6 - 7 = -1 is before
    // the start of the file, so it must fail.
    at.QuadPart = -5;
    ASSERT_TRUE(SetFilePointerEx(h, at, &where, FILE_END));
    EXPECT_EQ(where.QuadPart, 6);
    at.QuadPart = -7;
    EXPECT_FALSE(SetFilePointerEx(h, at, &where, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    // At an offset: past the end the file grows with zeros, and the file
    // pointer is left after the bytes.
    OVERLAPPED o{};
    // The file holds 11 bytes, so writing one byte at offset 14 fills 11 to 13 with zeros and
    // makes the size 15.
    o.Offset = 14;
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, &o));
    // Moving by 0 from the current place changes nothing and reports the pointer, here 14 + 1 =
    // 15.
    at.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(h, at, &where, FILE_CURRENT));
    EXPECT_EQ(where.QuadPart, 15);
    o.Offset = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 5, &n, &o));
    EXPECT_EQ(std::string(buffer, n), "hello");
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 15);
    ASSERT_TRUE(FlushFileBuffers(h));
    // The length is given because the text contains zero bytes; built from the pointer alone, the
    // string would end after "hello world".
    EXPECT_EQ(get("data"), std::string("hello world\0\0\0!", 15));

    // SetEndOfFile cuts at the file pointer, so the seek to 5 has to come first; what remains is
    // "hello".
    at.QuadPart = 5;
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(get("data"), "hello");
    // h still holds the value of the closed handle, and the read must refuse it with an error.
    EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Rights: a handle for reading cannot write.
    h = open("data", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_EQ(get("data"), "hello");
}

TEST_F(FileApi, MoveReplacesInOneStepAndDeleteRemoves)
{
    put("a", "new");
    put("b", "old");
    // Without MOVEFILE_REPLACE_EXISTING an existing target stops the move, and both files must
    // keep their content.
    EXPECT_FALSE(MoveFileExA(path("a").c_str(), path("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(get("a"), "new");
    EXPECT_EQ(get("b"), "old");
    // The two failures differ by side: a source that is absent is a file not found, a target in an
    // absent folder is a path not found.
    EXPECT_FALSE(MoveFileExA(path("none").c_str(), path("c").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileExA(path("a").c_str(), path("none/c").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A handle open on the old file still reads it whole.
    HANDLE reader = open("b", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(MoveFileExA(path("a").c_str(), path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_EQ(get("b"), "new");
    char buffer[8];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(reader, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "old");
    CloseHandle(reader);

    // Readers of a file replaced again and again always find a whole one.
    const std::string one(4096, '1'), two(8192, '2');
    std::atomic<bool> done{false};
    std::atomic<int> broken{0}, reads{0};
    std::thread watcher(
        [&]
        {
            while (!done)
            {
                std::string text = get("b");
                // "new" is allowed because the watcher may read before the first replacement of
                // the loop below.
                if (text != one && text != two && text != "new")
                    ++broken;
                ++reads;
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        // The text is written in full under the name t, which the watcher does not read, and only
        // the move brings it to b. Writing to b directly would let the watcher see half a file.
        // Even rounds give two, odd ones one.
        put("t", i % 2 ? one : two);
        ASSERT_TRUE(MoveFileExA(path("t").c_str(), path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    // Makes sure that the watcher has read at least ten times; otherwise the 300 moves could be
    // over before its first read, and a count of no broken reads would prove nothing.
    while (reads < 10)
        std::this_thread::yield();
    done = true;
    // Joined before b is deleted below, since a read of a file that is gone would count as broken.
    watcher.join();
    EXPECT_EQ(broken, 0);

    EXPECT_TRUE(DeleteFileA(path("b").c_str()));
    EXPECT_FALSE(fs::exists(path("b")));
    EXPECT_FALSE(DeleteFileA(path("b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    fs::create_directory(path("dir"));
    EXPECT_FALSE(DeleteFileA(path("dir").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileApi, FindMatchesPatternsWithoutRegardToCase)
{
    // Each file holds one byte, which the size check in the loop relies on.
    for (const char* name : {"a.txt", "B.TXT", "abc", "ab.c", "abcd.txt"})
        put(name, "x");
    fs::create_directory(path("sub"));
    struct Case
    {
        const char* pattern;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"*.txt", {"a.txt", "B.TXT", "abcd.txt"}},
        {"a?c", {"abc"}},
        {"ab*", {"abc", "ab.c", "abcd.txt"}},
        {"abc.*", {"abc"}},
        {"A.TXT", {"a.txt"}},
        {"*", {".", "..", "a.txt", "B.TXT", "abc", "ab.c", "abcd.txt", "sub"}},
        {"s*", {"sub"}},
        {"zz*", {}},
        {"a??", {"abc"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(path(c.pattern).c_str(), &data);
        // A set, because the order in which a folder's entries are listed is not part of what is
        // tested.
        std::set<std::string> found;
        if (find == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        else
        {
            // FindFirstFileA has already filled data with the first match, so the body must run
            // before FindNextFileA overwrites it.
            do
            {
                found.insert(data.cFileName);
                bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
                EXPECT_EQ(folder, fs::is_directory(path(data.cFileName))) << data.cFileName;
                if (!folder)
                {
                    EXPECT_EQ(data.nFileSizeLow, 1u) << data.cFileName;
                }
            } while (FindNextFileA(find, &data));
            // Tells the ordinary end of the list from a search that broke off. It is read before
            // FindClose, which might change the last error.
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            EXPECT_TRUE(FindClose(find));
        }
        EXPECT_EQ(found, c.names);
    }
    WIN32_FIND_DATAA data;
    // A folder that does not exist gives another error than a pattern without a match in an
    // existing folder.
    EXPECT_EQ(FindFirstFileA(path("none/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(nullptr));
}

TEST_F(FileApi, AttributesOfFilesFoldersDevicesAndMissingPaths)
{
    put("file", "12345");
    put(".hidden", "");
    fs::create_directory(path("folder"));
    struct Case
    {
        std::string path;
        // All bits of has must be set and none of lacks; bits in neither are not checked. A
        // nonzero error means that the call has to fail with that code.
        DWORD has, lacks, error;
    };
    // The last two rows both give ERROR_PATH_NOT_FOUND: it makes no difference whether the part
    // before the last slash is absent or is a plain file, which cannot contain anything.
    const Case cases[] = {
        {path("file"), 0, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN,
         0},
        {path(".hidden"), FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY, 0},
        {path("folder"), FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DEVICE, 0},
        {"/dev/null", FILE_ATTRIBUTE_DEVICE, FILE_ATTRIBUTE_DIRECTORY, 0},
        {path("missing"), 0, 0, ERROR_FILE_NOT_FOUND},
        {path("missing/file"), 0, 0, ERROR_PATH_NOT_FOUND},
        {path("file/below"), 0, 0, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        DWORD a = GetFileAttributesA(c.path.c_str());
        if (c.error)
        {
            EXPECT_EQ(a, INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(a & c.has, c.has);
        EXPECT_EQ(a & c.lacks, 0u);
    }

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(path("file").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // Hundreds of nanoseconds since 1601: the file was written just now.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The time comes in two 32-bit halves. The high one is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    const uint64_t written =
        (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Ten million units make a second, and 11644473600 seconds lie between the start of 1601 and
    // that of 1970. A count of 116444736000000000 thus gives 0, the start of Unix time.
    const int64_t seconds = int64_t(written / 10000000u) - 11644473600LL;
    // The minute of leeway covers a slow run, yet a wrong epoch or a time-zone shift of hours
    // would still fail.
    EXPECT_LE(std::abs(seconds - now), 60);

    // The same file through two names has one identity.
    fs::create_hard_link(path("file"), path("link"));
    BY_HANDLE_FILE_INFORMATION a{}, b{}, c{};
    // Access 0 asks for neither reading nor writing; the handles serve only to query information.
    HANDLE ha = open("file", 0, OPEN_EXISTING), hb = open("link", 0, OPEN_EXISTING),
           hc = open(".hidden", 0, OPEN_EXISTING);
    ASSERT_TRUE(GetFileInformationByHandle(ha, &a));
    ASSERT_TRUE(GetFileInformationByHandle(hb, &b));
    ASSERT_TRUE(GetFileInformationByHandle(hc, &c));
    EXPECT_EQ(a.nNumberOfLinks, 2u);
    // A file's identity is the volume number together with both halves of the index. The unrelated
    // .hidden file must differ in the index, which is all that is compared for it.
    EXPECT_TRUE(a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                a.nFileIndexLow == b.nFileIndexLow && a.nFileIndexHigh == b.nFileIndexHigh);
    EXPECT_FALSE(a.nFileIndexLow == c.nFileIndexLow && a.nFileIndexHigh == c.nFileIndexHigh);
    for (HANDLE h : {ha, hb, hc})
        CloseHandle(h);
}

TEST_F(FileApi, LocksExcludeOtherHandlesUntilReleased)
{
    put("locked", "x");
    HANDLE first = open("locked", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    HANDLE second = open("locked", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    // Failing at once matters here: a single thread holds all these handles, so a lock that waited
    // would wait for itself forever.
    const DWORD exclusive = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    const DWORD shared = LOCKFILE_FAIL_IMMEDIATELY;
    // Nothing is locked yet, so the unlock must fail. The two MAXDWORD values are the low and high
    // half of the length, covering the whole file.
    EXPECT_FALSE(UnlockFileEx(first, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

    ASSERT_TRUE(LockFileEx(first, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_FALSE(LockFileEx(second, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFileEx(second, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    // Even the handle that holds the exclusive lock cannot take it a second time; locks are not
    // counted.
    EXPECT_FALSE(LockFileEx(first, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    ASSERT_TRUE(UnlockFileEx(first, 0, MAXDWORD, MAXDWORD, nullptr));

    // Shared locks go together; an exclusive one waits for both to go.
    ASSERT_TRUE(LockFileEx(first, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    ASSERT_TRUE(LockFileEx(second, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    // Open for reading only, and yet it gets the exclusive lock below. The record locks of the
    // next test refuse that.
    HANDLE third = open("locked", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(LockFileEx(third, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    CloseHandle(first); // closing gives the lock back
    ASSERT_TRUE(UnlockFileEx(second, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_TRUE(LockFileEx(third, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));

    // A waiting lock is granted when the holder lets go.
    std::atomic<bool> got{false};
    // Without LOCKFILE_FAIL_IMMEDIATELY the call blocks until third is closed. If the thread
    // starts only after the close, it gets the lock straight away, so the result does not depend
    // on timing.
    std::thread waiter(
        [&] { got = LockFileEx(second, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, nullptr); });
    CloseHandle(third);
    waiter.join();
    EXPECT_TRUE(got);
    CloseHandle(second);
}

// Record locks of the open file exclude other handles as whole-file locks
// do, and go with the handle; an exclusive one needs a handle open for
// writing.
TEST_F(FileApi, RecordLocksExcludeOtherHandlesUntilReleased)
{
    // The call gives back the kind used before, and the last line of the test restores it so that
    // later tests do not run with record locks.
    const MrvFileLockKind kindWas = MrvSetFileLockKind(MRV_FILE_LOCKS_FCNTL);
    put("records", "x");
    HANDLE first = open("records", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    HANDLE second = open("records", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    // Open for reading only: enough for a shared lock, but an exclusive record lock needs write
    // access and is refused with ERROR_ACCESS_DENIED, not as a conflict.
    HANDLE reader = open("records", GENERIC_READ, OPEN_EXISTING);
    const DWORD exclusive = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    const DWORD shared = LOCKFILE_FAIL_IMMEDIATELY;
    EXPECT_FALSE(LockFileEx(reader, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(LockFileEx(first, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_FALSE(LockFileEx(second, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFileEx(reader, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    ASSERT_TRUE(UnlockFileEx(first, 0, MAXDWORD, MAXDWORD, nullptr));
    // The first unlock released everything, so a second one finds no lock and fails.
    EXPECT_FALSE(UnlockFileEx(first, 0, MAXDWORD, MAXDWORD, nullptr));

    ASSERT_TRUE(LockFileEx(reader, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    ASSERT_TRUE(LockFileEx(first, shared, 0, MAXDWORD, MAXDWORD, nullptr));
    // Refused while reader and first both share the file. One share then goes by closing, the
    // other by unlocking, and the exclusive lock taken below needs both gone.
    EXPECT_FALSE(LockFileEx(second, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    CloseHandle(reader); // closing gives the lock back
    ASSERT_TRUE(UnlockFileEx(first, 0, MAXDWORD, MAXDWORD, nullptr));
    std::atomic<bool> got{false};
    ASSERT_TRUE(LockFileEx(first, exclusive, 0, MAXDWORD, MAXDWORD, nullptr));
    std::thread waiter(
        [&] { got = LockFileEx(second, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, nullptr); });
    // The holder never unlocks: closing its handle alone must wake the waiter.
    CloseHandle(first);
    waiter.join();
    EXPECT_TRUE(got);
    CloseHandle(second);
    MrvSetFileLockKind(kindWas);
}

TEST(FileApiEnvironment, VariablesAndTheCurrentAndTemporaryFolders)
{
    const char* name = "MRV_FILEAPI_TEST_VARIABLE";
    ASSERT_TRUE(SetEnvironmentVariableA(name, "value"));
    char buffer[16];
    // On success the length comes without the terminator, 5 for "value". With room for only 5
    // bytes the next call gives 6, the terminator included.
    EXPECT_EQ(GetEnvironmentVariableA(name, buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "value");
    EXPECT_EQ(GetEnvironmentVariableA(name, buffer, 5), 6u); // too small: the size needed
    bool listed = false;
    char* block = GetEnvironmentStringsA();
    // The block is a row of zero-terminated strings ended by an empty one. Adding 1 to the length
    // steps over each terminator.
    for (const char* e = block; *e; e += std::strlen(e) + 1)
        listed = listed || std::strcmp(e, "MRV_FILEAPI_TEST_VARIABLE=value") == 0;
    FreeEnvironmentStringsA(block);
    EXPECT_TRUE(listed);
    ASSERT_TRUE(SetEnvironmentVariableA(name, nullptr));
    // 0 alone could also mean an empty value; ERROR_ENVVAR_NOT_FOUND says that the variable is
    // gone.
    EXPECT_EQ(GetEnvironmentVariableA(name, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // An entry is stored as name=value, so a name that itself contains "=" could not be told from
    // its value.
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "c"));

    char folder[4096];
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(folder, n), fs::current_path().string());
    // The same rule as for variables: a buffer too small gives the size with the terminator, one
    // more than the length n.
    EXPECT_EQ(GetCurrentDirectoryA(2, folder), n + 1);
    n = GetTempPathA(sizeof folder, folder);
    ASSERT_GT(n, 1u);
    EXPECT_EQ(folder[0], '/');
    // The closing slash lets a caller append a file name directly.
    EXPECT_EQ(folder[n - 1], '/');
    EXPECT_TRUE(fs::is_directory(folder));
}

// Temporary files are made exclusively, for their owner only, and never
// twice under one name; a given number only names a file.
TEST(FileApiFolders, TemporaryFilesAreNewAndPrivate)
{
    const fs::path folder = fs::path(testing::TempDir()) / "tempnames";
    // Clears what an earlier run that broke off may have left, since the folder's name is fixed.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i)
    {
        char name[MAX_PATH];
        // The number 0 asks for a fresh name and also creates the file. Only the first three
        // letters of the prefix are used, so "swapfile" becomes "swa". The files stay until the
        // end, so each new name must avoid all the earlier ones.
        ASSERT_NE(GetTempFileNameA(folder.c_str(), "swapfile", 0, name), 0u);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(fs::path(name).parent_path(), folder);
        EXPECT_EQ(fs::path(name).filename().string().substr(0, 3), "swa");
        EXPECT_EQ(fs::file_size(name), 0u);
        EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    char named[MAX_PATH];
    // A nonzero number is used as given, in hexadecimal after the prefix, and comes back as the
    // result. No file is made, and nothing checks that the name is free.
    EXPECT_EQ(GetTempFileNameA(folder.c_str(), "ab", 0x1A2B, named), 0x1A2Bu);
    EXPECT_EQ(fs::path(named).filename().string(), "ab1A2B.tmp");
    EXPECT_FALSE(fs::exists(named));
    EXPECT_EQ(GetTempFileNameA((folder / "missing").c_str(), "x", 0, named), 0u);
    fs::remove_all(folder);
}

TEST(FileApiProcesses, ArgumentsPipesExitCodesAndTermination)
{
    // Arguments split as the desktop system's runtime splits them.
    std::string out;
    // A value that neither program returns, so the call must really write the exit code.
    DWORD code = 99;
    ASSERT_TRUE(
        mrvtest::RunProgram(R"(printf "[%s]" "a b" c\"d "e\\\"f" g\\h "" 'x y')", &out, &code));
    EXPECT_EQ(out, R"([a b][c"d][e\"f][g\\h][]['x][y'])");
    EXPECT_EQ(code, 0u);
    ASSERT_TRUE(mrvtest::RunProgram("false", &out, &code));
    EXPECT_EQ(code, 1u);

    PROCESS_INFORMATION child{};
    // A std::string rather than a literal, because CreateProcessA takes the command line as
    // writable memory.
    std::string line = "no-such-program-of-morvane";
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &child));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A process that would run on ends when terminated, with the code given.
    line = "sleep 600";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &child));
    // A time limit of 0 only polls: the child is still running, and its exit code reads as
    // STILL_ACTIVE until it ends.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    ASSERT_TRUE(TerminateProcess(child.hProcess, 7));
    // The wait comes before the exit code is read, because termination need not be complete when
    // TerminateProcess returns.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(child.hProcess);

    // A pipe whose writer has gone reads as broken; whose reader has gone
    // fails to write (the process lives on).
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    DWORD n = 0, waiting = 0;
    ASSERT_TRUE(WriteFile(w, "abc", 3, &n, nullptr));
    // Without a buffer the call only counts the waiting bytes and leaves them in the pipe, so all
    // three are still there for ReadAll.
    ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 3u);
    // ReadAll goes on until the end of the pipe, which comes only once the last write end is
    // closed. What was written before the close is still delivered.
    CloseHandle(w);
    EXPECT_EQ(mrvtest::ReadAll(r), "abc");
    EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    CloseHandle(r);
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    CloseHandle(r);
    EXPECT_FALSE(WriteFile(w, "abc", 3, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    CloseHandle(w);
}

TEST(FileApiProcesses, AChildThatEndsWithItsParentEndsWithTheThreadThatStartedIt)
{
    // Found on the path, standard output given, the same exit code.
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without this flag the handles in the structure are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = w;
    PROCESS_INFORMATION child{};
    // The inner quotes keep the script together as the one argument that sh expects after -c.
    std::string line = "sh -c \"echo said; exit 3\"";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, MRV_ENDS_WITH_PARENT,
                               nullptr, nullptr, &startup, &child));
    // The test's own copy of the write end has to go, or ReadAll would wait on after the child has
    // ended.
    CloseHandle(w);
    EXPECT_EQ(mrvtest::ReadAll(r), "said\n");
    CloseHandle(r);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(child.hProcess);

    line = "no-such-program-of-morvane";
    // Starting with this flag must still report a program that cannot be found from the call
    // itself, not as a child that ends at once.
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, MRV_ENDS_WITH_PARENT,
                                nullptr, nullptr, nullptr, &child));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A child that would run on is killed when its starting thread ends.
    line = "sleep 600";
    // The process itself lives on; only the thread ends. A caller that wants such a child to keep
    // running must therefore start it from a thread that lasts as long.
    std::thread starter(
        [&]
        {
            ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                                       MRV_ENDS_WITH_PARENT, nullptr, nullptr, nullptr, &child));
        });
    starter.join();
    ASSERT_NE(child.hProcess, nullptr);
    // Bounded only against a broken kernel feature: the kill is immediate.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // If the kill did not come, the child is ended here so that it does not sleep on after the
    // test.
    if (WaitForSingleObject(child.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hProcess);
}

TEST(FileApiProcesses, TheWaitForInputIdleEndsAtItsTimeLimitOrWhenTheChildEnds)
{
    // A program without a message loop is never idle for input.
    PROCESS_INFORMATION child{};
    std::string line = "sleep 600";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &child));
    EXPECT_EQ(WaitForInputIdle(child.hProcess, 100), DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(child.hProcess, 1));
    // Ended before it was idle.
    EXPECT_EQ(WaitForInputIdle(child.hProcess, 60000), DWORD(WAIT_FAILED));
    CloseHandle(child.hProcess);
    // A handle that is no process this one started.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForInputIdle(event, 0), DWORD(WAIT_FAILED));
    CloseHandle(event);
}

TEST_F(FileApi, ShellExecuteHandsTheDocumentOverAsOneArgumentWithoutAShell)
{
    // A stand-in for the desktop's opener, found first in PATH, records
    // what it was given.
    fs::create_directory(path("bin"));
    const std::string record = path("record.txt");
    {
        // The block closes the stream before the script is run, so its text is complete on disk.
        // The script records the number of its arguments and the first one, and exits with 2 for
        // names that contain "missing".
        std::ofstream script(path("bin/xdg-open"));
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << "'\n"
               << "case \"$1\" in *missing*) exit 2;; esac\n";
    }
    fs::permissions(path("bin/xdg-open"), fs::perms::owner_all);
    char old[32768];
    DWORD n = GetEnvironmentVariableA("PATH", old, sizeof old);
    ScopedVariable pathVariable("PATH",
                                path("bin") + ":" + std::string(old, n < sizeof old ? n : 0));
    // An opener needs a desktop session; without this the call would be refused, as the end of the
    // test shows.
    ScopedVariable display("DISPLAY", ":99");
    fs::create_directory(path("cwd"));
    char here[4096];
    GetCurrentDirectoryA(sizeof here, here);
    // An empty folder to work in: a command run from the document's name would leave its file
    // here, where the loop below looks.
    ASSERT_TRUE(SetCurrentDirectoryA(path("cwd").c_str()));

    // The name carries a semicolon, both forms of command substitution, both kinds of quote, a
    // pipe and an ampersand. Any of them read by a shell would split the name or create one of the
    // pwned files.
    const std::string document =
        path("a b;touch pwned1 $(touch pwned2) `touch pwned3` 'q\" | touch pwned4 & x.html");
    // put adds the root and a slash itself, so both are cut off the full path first.
    put(document.substr(root.size() + 1), "<html/>");
    INT_PTR r = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success as a value above 32; smaller values are error codes.
    EXPECT_GT(r, 32);
    EXPECT_EQ(get("record.txt"), "1\n" + document + "\n");
    for (const char* name : {"pwned1", "pwned2", "pwned3", "pwned4"})
        EXPECT_FALSE(fs::exists(path("cwd/") + name) || fs::exists(path(name))) << name;

    // The opener's failures and what is refused before it runs.
    put("missing.html", "");
    // The file exists, so this failure comes from the opener: its exit code 2 is turned into
    // SE_ERR_FNF. A null verb is treated like "open".
    r = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, path("missing.html").c_str(),
                                                nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(r, SE_ERR_FNF);
    // Removed so that its absence at the end proves that none of the following calls started the
    // opener.
    fs::remove(record);
    r = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path("absent.html").c_str(),
                                                nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(r, SE_ERR_FNF);
    r = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "print", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(r, SE_ERR_NOASSOC);
    {
        ScopedVariable noDisplay("DISPLAY", "");
        // The object above saves the value ":99" and will restore it, but it can only set a value;
        // this call then removes the variable altogether.
        SetEnvironmentVariableA("DISPLAY", nullptr);
        ScopedVariable noWayland("WAYLAND_DISPLAY", "");
        SetEnvironmentVariableA("WAYLAND_DISPLAY", nullptr);
        r = reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(r, SE_ERR_NOASSOC);
    }
    EXPECT_FALSE(fs::exists(record)); // none of these reached the opener
    // Leaves the scratch folder, which goes away with the fixture, so that later tests have a
    // current folder that exists.
    SetCurrentDirectoryA(here);
}

TEST(LocalTime, AgreesWithTheCalendarOfTheCLibrary)
{
    // Taken twice around the C library's view, so that a second boundary
    // between them can be told apart. The view comes from the same clock:
    // std::time may read a coarse clock that lags a tick behind, and then
    // names the second before both readings.
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Copied at once, because localtime returns a pointer to storage that later calls may
    // overwrite.
    std::tm expected = *std::localtime(&now);
    GetLocalTime(&after);
    bool match = false;
    for (const SYSTEMTIME& t : {before, after})
        match = match || (t.wYear == expected.tm_year + 1900 && t.wMonth == expected.tm_mon + 1 &&
                          t.wDay == expected.tm_mday && t.wDayOfWeek == expected.tm_wday &&
                          t.wHour == expected.tm_hour && t.wMinute == expected.tm_min &&
                          t.wSecond == expected.tm_sec);
    EXPECT_TRUE(match);
    EXPECT_LT(before.wMilliseconds, 1000);
}

// The system's texts of the errors the file calls give, as the caller of a
// failed call shows them.
TEST_F(FileApi, ErrorsHaveTheSystemsTexts)
{
    fs::create_directory(path("dir"));
    struct Case
    {
        const char* name;
        // Kept as a function so that the failing call runs inside the loop, directly before its
        // last error is turned into text.
        std::function<BOOL()> call;
        const char* text;
    };
    const Case cases[] = {
        {"missing file", [&] { return DeleteFileA(path("none").c_str()); },
         "The system cannot find the file specified."},
        {"missing folder",
         [&] { return MoveFileExA(path("dir").c_str(), path("none/x").c_str(), 0); },
         "The system cannot find the path specified."},
        {"folder as file", [&] { return DeleteFileA(path("dir").c_str()); }, "Access is denied."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        // Starts with a text that no case expects, so a call that writes nothing is noticed.
        char text[256] = "?";
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, GetLastError(), 0, text, sizeof text, nullptr);
        // The whole text must match, so no line break may follow it, and the result counts its
        // characters without the terminator.
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(n, std::strlen(c.text));
    }
    // Cut to the buffer; nothing for codes without a text or other flags.
    char small[7];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small,
                             sizeof small, nullptr),
              6u);
    EXPECT_STREQ(small, "Access");
    char text[64];
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, text, sizeof text, nullptr),
        0u);
    EXPECT_EQ(FormatMessageA(0, nullptr, ERROR_ACCESS_DENIED, 0, text, sizeof text, nullptr), 0u);
}

// A temporary file deleted on close: made by name, its name gone at once
// while the handle reads and writes; a link is refused. The free bytes of
// its folder are the ones df reports, within what changes meanwhile.
TEST_F(FileApi, ADeleteOnCloseFileHasNoNameAndTheFolderItsFreeBytes)
{
    char name[MAX_PATH] = {};
    // This creates the file under its name; the open below takes it over with CREATE_ALWAYS.
    ASSERT_NE(GetTempFileNameA(root.c_str(), "Psr", 0, name), 0u);
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Checked while the handle is still open: the name goes at the open, not at the close, so
    // nothing is left behind even if the program ends abruptly.
    EXPECT_FALSE(fs::exists(name));
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "frames", 6, &done, nullptr));
    LARGE_INTEGER start{};
    ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
    // Two bytes larger than what is read and filled with zeros, so the six bytes form a terminated
    // string.
    char back[8] = {};
    ASSERT_TRUE(ReadFile(file, back, 6, &done, nullptr));
    EXPECT_STREQ(back, "frames");
    CloseHandle(file);

    put("real", "x");
    fs::create_symlink(path("real"), path("link"));
    // CREATE_ALWAYS would empty the file it opens, so following the link would destroy the content
    // of real.
    EXPECT_EQ(CreateFileA(path("link").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(get("real"), "x") << "the file the link names is left as it was";

    ULARGE_INTEGER available{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &available, &total, nullptr));
    std::string df;
    ASSERT_TRUE(mrvtest::RunCommand("df -B1 --output=avail " + mrvtest::QuoteArgument(root), &df));
    // The first line of the output is the column's heading, so the number is read from the line
    // break on; strtoull skips leading white space.
    const unsigned long long reported = std::strtoull(df.c_str() + df.find('\n'), nullptr, 10);
    const unsigned long long mine = available.QuadPart;
    // The larger minus the smaller, since the values are unsigned and a negative difference would
    // wrap to a huge one. The limit is 64 MiB, as other programs may write to the disk between the
    // two readings.
    EXPECT_LT(mine > reported ? mine - reported : reported - mine, 64ull << 20)
        << mine << " and df's " << reported;
    EXPECT_GE(total.QuadPart, available.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExA(path("missing").c_str(), &available, nullptr, nullptr));
}
