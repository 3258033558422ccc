// The registry file: the trees of a damaged or hostile file are walked,
// then written back by a change and read again from a copy, which must give
// the same trees.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"

#include "platform/fileapi.h"
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
const HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT};

void Dump(HKEY key, int depth, std::string& out)
{
    for (DWORD i = 0;; ++i)
    {
        char name[512];
        BYTE data[1024];
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        LONG r = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
        if (r == ERROR_MORE_DATA)
            continue;
        if (r != ERROR_SUCCESS)
            break;
        out += "v " + std::string(name, nameSize) + " " + std::to_string(type) + " " +
               std::string(reinterpret_cast<char*>(data), dataSize) + "\n";
    }
    if (depth == 8)
        return;
    for (DWORD i = 0;; ++i)
    {
        char name[512];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        out += "k " + std::string(name, nameSize) + "\n";
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS)
        {
            Dump(sub, depth + 1, out);
            RegCloseKey(sub);
        }
        out += "end\n";
    }
}

/// Sets the first value found under `key` to what it holds; false when
/// there is none.
bool SetFirstValueAgain(HKEY key, int depth)
{
    char name[512];
    BYTE data[1024];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    // A name with a zero byte in it cannot be named through the calls.
    if (RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize) == ERROR_SUCCESS &&
        std::memchr(name, 0, nameSize) == nullptr)
    {
        HKEY writable = nullptr;
        if (RegOpenKeyExA(key, nullptr, 0, KEY_ALL_ACCESS, &writable) != ERROR_SUCCESS)
            return false;
        const std::string named(name, nameSize);
        RegSetValueExA(writable, named.c_str(), 0, type, data, dataSize);
        RegCloseKey(writable);
        return true;
    }
    for (DWORD i = 0; depth < 8; ++i)
    {
        nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        const bool set = SetFirstValueAgain(sub, depth + 1);
        RegCloseKey(sub);
        if (set)
            return true;
    }
    return false;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DumpAll()
{
    std::string out;
    for (HKEY root : kRoots)
        Dump(root, 0, out);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A new name for every input, so that the store reads it afresh.
    static unsigned long count = 0;
    fuzz::ClearScratch();
    const std::string base = fuzz::ScratchFolder() + "/registry" + std::to_string(++count);
    fuzz::WriteWholeFile(base + ".txt", data, size);
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", (base + ".txt").c_str());
    const std::string before = DumpAll();

    // A value set to what it holds leaves the file as it was.
    const std::string text = FileText(base + ".txt");
    if (SetFirstValueAgain(HKEY_CURRENT_USER, 0))
        MRV_CHECK_EQ(FileText(base + ".txt"), text);

    // A change makes the store write the whole file.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "FuzzScratch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, "FuzzScratch");

    std::filesystem::copy_file(base + ".txt", base + "-copy.txt");
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", (base + "-copy.txt").c_str());
    // What the store wrote reads back the same.
    MRV_CHECK_EQ(DumpAll(), before);
    return 0;
}
