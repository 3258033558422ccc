/*
 * Exercises registry and INI-file calls whose data lives in ordinary files inside a private
 * folder. Each registry test points MRV_REGISTRY_FILE at a fresh path, so tests share no stored
 * values, and child processes inherit that path through the environment. A child is this same
 * program started again with MRV_REGISTRY_CHILD set: a static constructor sees the variable, does
 * the requested work and exits before the test framework starts. The parent learns the outcome
 * from the exit code, from bytes on a pipe and from reading the shared file. The INI tests build
 * on the same fixture and put their files in the same folder.
 */
#include "platform/registry.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// Parent and children must use the same path, since this key is where they meet.
const char* const kKey = "Software\\Velmark\\Morvane\\OpenGLOptions";

// Returns exactly the bytes stored, so a string written with its terminating NUL comes back with
// it. Expected values therefore need an explicit length: "from parent" is 11 characters but
// compares as 12 bytes. Any query error gives "<missing>", including a value too big for the 256
// bytes.
std::string Text(HKEY key, const char* name)
{
    char buf[256];
    DWORD size = sizeof buf, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    return std::string(buf, size);
}

DWORD Number(HKEY key, const char* name)
{
    // The query's result is not checked, so the start value is one no test expects. A query that
    // writes nothing then shows up as 0xDEAD instead of passing for 0.
    DWORD v = 0xDEAD, size = 4, type = 0;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    return v;
}

// ---- the child side: runs before main when asked to ----

int ChildMain(const std::string& mode)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 10;
    if (mode == "write")
    {
        DWORD five = 5;
        // The literal is split because a hex escape takes every hex digit after it, and the "e"
        // would otherwise join \x9F. With its NUL the array is 8 bytes.
        const char name[] = "Gr\xC3\xB6\xC3\x9F"
                            "e";
        const BYTE blob[] = {0x1F, 0xA0, 0, 1};
        RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
        RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
        RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob);
        return 0;
    }
    if (mode == "read")
        return Text(key, "Parent") == std::string("from parent", 12) ? 0 : 1;
    if (mode.rfind("hammer:", 0) == 0)
    {
        // hammer:<tag>:<count>; reports each write with one byte on stdout.
        std::string rest = mode.substr(7);
        // For "hammer:A:30" rest is "A:30" and tag is "A". Skipping tag.size() + 1 = 2 characters
        // leaves "30" for atoi, so the mode text must contain the second colon.
        std::string tag = rest.substr(0, rest.find(':'));
        int count = std::atoi(rest.c_str() + tag.size() + 1);
        HKEY sub = nullptr;
        RegCreateKeyExA(key, tag.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        for (DWORD i = 0; i < DWORD(count); ++i)
        {
            // Value v<i> holds the number i, so the parent can check both that a value exists and
            // that it has the right contents.
            std::string name = "v" + std::to_string(i);
            if (RegSetValueExA(sub, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                               4) != ERROR_SUCCESS)
                return 2;
            // The byte goes out after the set call has returned. The number of bytes the parent
            // has read is therefore a lower bound on the writes that finished.
            if (write(1, "+", 1) != 1)
                return 3;
        }
        return 0;
    }
    return 9;
}

// Constructing the object at namespace scope runs the hook before main. Construction order between
// source files is not fixed, so code reached from ChildMain cannot count on another file's
// dynamically initialised globals being ready.
struct ChildHook
{
    ChildHook()
    {
        // _exit ends the process at once, without static destructors or atexit handlers, so the
        // child neither runs tests nor prints a test report. Without the variable the constructor
        // does nothing and the program goes on as the parent.
        if (const char* mode = std::getenv("MRV_REGISTRY_CHILD"))
            _exit(ChildMain(mode));
    }
} const kChildHook;

/// Starts this program as a child in the given mode; stdout goes to outFd.
pid_t Spawn(const std::string& mode, int outFd = -1)
{
    // The copy carries over MRV_REGISTRY_FILE as set by the fixture, which is what makes the child
    // open the same registry file. The mode is added to the copy alone, so the parent's own
    // environment stays as it was.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("MRV_REGISTRY_CHILD=" + mode);
    // The pointers are taken after the last push_back on env, because growing that vector can move
    // the strings and leave earlier pointers dangling. env must also stay alive until posix_spawn
    // returns.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a descriptor the output goes to /dev/null, so a child's progress bytes still write
    // successfully but do not mix with the test output.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A writable array is needed because argv takes char*, not const char*. The child gets no
    // arguments; the mode travels in the environment.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, hence the comparison with 0.
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends and reaps it. A child that exits gives its exit code; one ended by a
// signal gives -1, which differs from every code ChildMain returns.
int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A separate folder lets a test check the complete list of files that registry calls leave
        // behind.
        folder_ = mrvtest::MakeUniqueFolder("mrv-registry-");
        ASSERT_FALSE(folder_.empty());
        file_ = folder_ + "/registry.txt";
        const char* before = std::getenv("MRV_REGISTRY_FILE");
        // The text is copied because setenv may invalidate the pointer getenv returned. An empty
        // string stands for both an unset and an empty variable, and TearDown turns either into an
        // unset one.
        before_ = before ? before : "";
        setenv("MRV_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override
    {
        // The program's own registry again, for the tests after this one.
        if (before_.empty())
            unsetenv("MRV_REGISTRY_FILE");
        else
            setenv("MRV_REGISTRY_FILE", before_.c_str(), 1);
        // The error_code form does not throw, so a folder that cannot be removed is reported as a
        // test failure instead of an exception out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (ec)
            ADD_FAILURE() << "could not remove " << folder_ << ": " << ec.message();
    }
    // Names are sorted because readdir promises no order, and tests compare the whole list. Names
    // starting with a dot are left out, which drops "." and "..", and a folder that cannot be
    // opened gives an empty list.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder_.c_str()))
        {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The caller closes the handle. EXPECT_EQ records a failure but does not end the test, so
    // callers follow with ASSERT_TRUE to stop on a null key.
    HKEY Open(const char* path = kKey)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
        return key;
    }
    std::string folder_, file_, before_;
};

// The first child has exited before the parent opens the key. The second child reads while both
// parent handles are still open, so a set call must have put its value in the file by the time it
// returns, not when the key is closed.
TEST_F(Registry, ValuesCrossProcessesBothWays)
{
    ASSERT_EQ(Wait(Spawn("write")), 0);
    HKEY key = Open();
    ASSERT_TRUE(key);
    EXPECT_EQ(Number(key, "count"), 5u); // names ignore case
    // The 8 bytes are three plain letters, two characters of two bytes each and the NUL.
    EXPECT_EQ(Text(key, "Name"), std::string("Gr\xC3\xB6\xC3\x9F"
                                             "e",
                                             8));
    BYTE blob[8];
    DWORD size = sizeof blob, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(blob, blob + size), (std::vector<BYTE>{0x1F, 0xA0, 0, 1}));

    HKEY writable = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &writable, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    ASSERT_EQ(RegSetValueExA(writable, "Parent", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>("from parent"), 12),
              ERROR_SUCCESS);
    EXPECT_EQ(Wait(Spawn("read")), 0);
    RegCloseKey(writable);
    RegCloseKey(key);
    // The list is exact: the registry and its lock file stay, and a temporary file left over from
    // a write would fail here.
    EXPECT_EQ(Files(), (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}

TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    // Both children are started before either is waited for, so their writes can overlap. They use
    // separate sub-keys of one file; a writer that saved from a stale copy would drop the other's
    // values, which then read as 0xDEAD.
    pid_t a = Spawn("hammer:A:30");
    pid_t b = Spawn("hammer:B:30");
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    for (const char* tag : {"A", "B"})
    {
        std::string path = std::string(kKey) + "\\" + tag;
        HKEY key = Open(path.c_str());
        ASSERT_TRUE(key);
        for (DWORD i = 0; i < 30; ++i)
            EXPECT_EQ(Number(key, ("v" + std::to_string(i)).c_str()), i) << tag << i;
        RegCloseKey(key);
    }
}

TEST_F(Registry, AValueSetAsItIsLeavesTheFileAlone)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const auto set = [&](DWORD value)
    {
        return RegSetValueExA(key, "Changed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value);
    };
    // Each write makes a new file (written aside and renamed over it).
    const auto inode = [&]
    {
        struct stat st
        {
        };
        // Zero stands for a file that cannot be examined, and the first use rules it out before
        // any comparison.
        return stat(file_.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_EQ(set(0), ERROR_SUCCESS);
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    ASSERT_EQ(set(0), ERROR_SUCCESS);
    EXPECT_EQ(inode(), written) << "the same value again is not written";
    ASSERT_EQ(set(1), ERROR_SUCCESS);
    // The new file is created while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(inode(), written);
    EXPECT_EQ(Number(key, "Changed"), 1u);

    // Another writer's change is read first: setting the value this one
    // last wrote writes it again.
    const ino_t ours = inode();
    {
        std::ifstream in(file_);
        std::stringstream text;
        text << in.rdbuf();
        std::string edited = text.str();
        // The edit works on the stored text, so this line must match the file format exactly, down
        // to the eight digits.
        const std::string line = "\"Changed\"=dword:00000001";
        const size_t at = edited.find(line);
        ASSERT_NE(at, std::string::npos) << edited;
        edited.replace(at, line.size(), "\"Changed\"=dword:00000000");
        const std::string aside = file_ + ".edited";
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the rename. Renaming then gives the file a new inode, as a real writer would.
        std::ofstream(aside) << edited;
        ASSERT_EQ(std::rename(aside.c_str(), file_.c_str()), 0);
    }
    const ino_t edited = inode();
    ASSERT_NE(edited, ours);
    EXPECT_EQ(Number(key, "Changed"), 0u);
    ASSERT_EQ(set(1), ERROR_SUCCESS);
    // The comparison is with the file just replaced. An older file's inode number may have been
    // reused and would prove nothing.
    EXPECT_NE(inode(), edited);
    EXPECT_EQ(Number(key, "Changed"), 1u);
    RegCloseKey(key);
}

TEST_F(Registry, KilledWriterLeavesAWholeFile)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The count is far above the 25 writes waited for, so the child should still be writing when
    // the signal comes.
    pid_t child = Spawn("hammer:K:100000", pipeFds[1]);
    // The parent must close its copy of the write end. Otherwise a child that died early would
    // leave read waiting forever instead of returning 0.
    close(pipeFds[1]);
    char c;
    int seen = 0;
    while (seen < 25 && read(pipeFds[0], &c, 1) == 1)
        ++seen;
    kill(child, SIGKILL);
    // The child must be gone before the file is checked, or it could still be changing it.
    Wait(child);
    close(pipeFds[0]);
    ASSERT_EQ(seen, 25);
    // The file is complete: it loads, is not set aside, and holds an unbroken
    // run of the values written.
    std::string path = std::string(kKey) + "\\K";
    HKEY key = Open(path.c_str());
    ASSERT_TRUE(key);
    DWORD count = 0;
    char name[32];
    DWORD nameSize = sizeof name;
    while (RegEnumValueA(key, count, name, &nameSize, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS)
    {
        // Values enumerate in creation order, so index 7 must be "v7"; a lost write in the middle
        // breaks the match.
        EXPECT_EQ(std::string(name), "v" + std::to_string(count));
        ++count;
        // The size goes in as the buffer's capacity and comes back as the name's length, so it is
        // reset before each call.
        nameSize = sizeof name;
    }
    // The child may finish more writes between the last byte read and the signal, so 25 is a
    // minimum.
    EXPECT_GE(count, 25u);
    RegCloseKey(key);
    for (const std::string& f : Files())
        EXPECT_EQ(f.find(".bad"), std::string::npos) << f;
}

TEST_F(Registry, DamagedFileIsSetAsideAndKept)
{
    {
        // The inner block closes the stream, so the text is on disk before the registry reads it.
        // The damage is a dword of three digits where sound entries have eight.
        std::ofstream f(file_);
        f << "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=dword:123\n";
    }
    HKEY key = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("damaged"), std::string::npos);
    std::vector<std::string> files = Files();
    // Exactly one entry means that a failed open leaves neither a new registry.txt nor a lock file
    // behind.
    ASSERT_EQ(files.size(), 1u);
    // rfind with position 0 tests for a prefix, so the name may carry more text after ".bad".
    EXPECT_EQ(files[0].rfind("registry.txt.bad", 0), 0u);
    std::ifstream kept(folder_ + "/" + files[0]);
    std::stringstream content;
    content << kept.rdbuf();
    EXPECT_EQ(content.str(), "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=dword:123\n");
    // Work goes on with a fresh file.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, KeysValuesAndBufferRules)
{
    HKEY app = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmark\\Morvane", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &app, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    for (const char* section : {"StartUp", "Project", "OpenGLOptions"})
    {
        HKEY s = nullptr;
        ASSERT_EQ(
            RegCreateKeyExA(app, section, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &s, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(s);
    }
    char name[64];
    DWORD nameSize = sizeof name;
    std::vector<std::string> keys;
    for (DWORD i = 0; RegEnumKeyExA(app, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) ==
                      ERROR_SUCCESS;
         ++i, nameSize = sizeof name)
        keys.push_back(name);
    // Sub-keys come back sorted by name, not in the order created above; values further down keep
    // their creation order.
    EXPECT_EQ(keys, (std::vector<std::string>{"OpenGLOptions", "Project", "StartUp"}));
    // Room for two characters and a NUL is too little for "OpenGLOptions".
    nameSize = 3;
    EXPECT_EQ(RegEnumKeyExA(app, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    HKEY project = nullptr;
    ASSERT_EQ(RegOpenKeyExA(app, "PROJECT", 0, KEY_ALL_ACCESS, &project), ERROR_SUCCESS);
    // Sizes count the final NUL: 4 letters, a newline, 3 characters of "q" with its quotes and the
    // NUL make 9. The newline and quotes also check that text survives the trip through the file.
    RegSetValueExA(project, "z", 0, REG_SZ, reinterpret_cast<const BYTE*>("last\n\"q\""), 9);
    RegSetValueExA(project, "a", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%HOME%"), 7);
    // A null name sets the key's unnamed value, which is read back below under the name "". The
    // literal's own NUL is the fifth byte and ends the list.
    RegSetValueExA(project, nullptr, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("x\0y\0"), 5);
    DWORD size = 0, type = 0;
    EXPECT_EQ(RegQueryValueExA(project, "z", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 9u);
    BYTE small[4];
    size = sizeof small;
    // A buffer that is too small is an error, yet size still reports the 9 bytes needed, so a
    // caller can allocate and try again.
    EXPECT_EQ(RegQueryValueExA(project, "z", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(Text(project, "z"), std::string("last\n\"q\"", 9));
    EXPECT_EQ(Text(project, ""), std::string("x\0y\0", 5));
    // Values enumerate in creation order.
    std::vector<std::string> values;
    nameSize = sizeof name;
    for (DWORD i = 0; RegEnumValueA(project, i, name, &nameSize, nullptr, &type, nullptr,
                                    nullptr) == ERROR_SUCCESS;
         ++i, nameSize = sizeof name)
        values.push_back(name);
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", ""}));
    // "Z" removes the value stored as "z", which is why the second delete finds nothing.
    EXPECT_EQ(RegDeleteValueA(project, "Z"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(project, "z"), ERROR_FILE_NOT_FOUND);

    // A key with sub-keys stays; an open handle of a deleted key fails.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmark\\Morvane"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(app, "Project"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(project, "a", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(app, "Project", 0, KEY_READ, &project), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(app), ERROR_INVALID_HANDLE);
    // Other roots are separate trees.
    HKEY machine = nullptr;
    // The same path exists under HKEY_CURRENT_USER at this point, so finding it here would mean
    // the roots share data.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmark", 0, KEY_READ, &machine),
              ERROR_FILE_NOT_FOUND);
}

class Profile : public Registry
{
protected:
    std::string Ini(const std::string& text)
    {
        // The temporary stream is closed when its statement ends, so the file is complete before
        // its path is returned. A second call in the same test replaces the file.
        std::string path = folder_ + "/mrv.ini";
        std::ofstream(path) << text;
        return path;
    }
    std::string Read(const char* s, const char* k, const char* d, const std::string& file,
                     DWORD size = 256)
    {
        std::vector<char> buf(size);
        // The string is built from the returned length, not up to the first NUL, so lists with
        // embedded NULs stay whole. The size parameter lets tests force truncation.
        DWORD n = GetPrivateProfileStringA(s, k, d, buf.data(), size, file.c_str());
        return std::string(buf.data(), n);
    }
};

TEST_F(Profile, ReadsValuesListsAndDefaults)
{
    std::string f =
        Ini("; settings\n[Styles]\n Width = 12 \nName=\"  quoted  \"\n\n[Other]\nx=-3\ny=7px\n");
    EXPECT_EQ(Read("styles", "WIDTH", "d", f), "12");
    EXPECT_EQ(Read("Styles", "Name", "", f), "  quoted  ");
    EXPECT_EQ(Read("Styles", "None", "fallback  ", f), "fallback");
    // Five bytes hold four characters and the NUL: two spaces and "qu".
    EXPECT_EQ(Read("Styles", "Name", "", f, 5), "  qu");
    // A null section lists the section names, and a null key lists the keys of a section. Each
    // name counts with its NUL, 7 + 6 = 13; the extra NUL that ends the list is not counted.
    EXPECT_EQ(Read(nullptr, nullptr, "", f), std::string("Styles\0Other\0", 13));
    EXPECT_EQ(Read("Other", nullptr, "", f), std::string("x\0y\0", 4));
    // Too small for the list: cut, two NULs, size - 2.
    char buf[6];
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 6, f.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 6), std::string("Styl\0\0", 6));
    EXPECT_EQ(GetPrivateProfileIntA("Styles", "Width", 5, f.c_str()), 12u);
    // A negative number reads as 0, not as the default 5. "7px" gives its leading digits, and the
    // default is used for the missing key z.
    EXPECT_EQ(GetPrivateProfileIntA("Other", "x", 5, f.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Other", "y", 5, f.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("Other", "z", 5, f.c_str()), 5u);
    char section[64];
    DWORD n = GetPrivateProfileSectionA("Other", section, sizeof section, f.c_str());
    EXPECT_EQ(std::string(section, n), std::string("x=-3\0y=7px\0", 11));
    EXPECT_EQ(Read("S", "k", "d", folder_ + "/missing.ini"), "d");
}

TEST_F(Profile, WritesKeepTheRestOfTheFile)
{
    std::string f = Ini("; keep me\n[A]\nk=1\n\n[B]\nj=2\n");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "one", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", "new", "v", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("C", "c", "3", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "j", nullptr, f.c_str()));
    std::ifstream in(f);
    std::stringstream all;
    all << in.rdbuf();
    // Each change lands in place: k keeps its line, "new" goes after the last entry of A and
    // before the blank line, and C is added at the end. Deleting j leaves [B] as an empty section.
    EXPECT_EQ(all.str(), "; keep me\n[A]\nk=one\nnew=v\n\n[B]\n[C]\nc=3\n");
    // A null key removes the whole section, header included.
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, f.c_str()));
    EXPECT_EQ(Read(nullptr, nullptr, "", f), std::string("B\0C\0", 4));
    // A bare file name lives beside the registry file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", "styles.ini"));
    EXPECT_EQ(Read("S", "k", "", folder_ + "/styles.ini"), "v");
    EXPECT_EQ(Read("S", "k", "", "styles.ini"), "v");
}
} // namespace
