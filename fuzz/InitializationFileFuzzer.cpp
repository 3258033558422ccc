// Initialisation files: the settings file (topics) and private-profile
// files (sections and keys). A settings file's text form must read back as
// itself; a profile must take a new key and give it back.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"

#include "base/GInitializationFile.h"
#include "platform/registry.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The strings of a double-null-terminated list.
std::vector<std::string> List(const char* p, DWORD length)
{
    std::vector<std::string> items;
    const char* end = p + length;
    while (p < end && *p)
    {
        items.emplace_back(p);
        p += items.back().size() + 1;
    }
    return items;
}

void Settings(const std::string& path)
{
    GInitializationFile file(path.c_str());
    for (int i = 0; i < file.getTopicCount(); ++i)
        file.getTopic(file.getTopicName(i).c_str());
    const GString text = file.to_text();
    const std::string copy = path + ".again";
    fuzz::WriteWholeFile(copy, reinterpret_cast<const uint8_t*>(text.c_str()), text.length());
    GInitializationFile again(copy.c_str());
    // The text form reads back as itself.
    MRV_CHECK_EQ(again.getTopicCount(), file.getTopicCount());
    MRV_CHECK(again.to_text() == text);
}

void Profile(const std::string& path)
{
    static char buffer[1 << 16];
    const char* file = path.c_str();
    DWORD n = GetPrivateProfileSectionNamesA(buffer, sizeof buffer, file);
    std::vector<std::string> sections = List(buffer, n);
    for (size_t s = 0; s < sections.size() && s < 16; ++s)
    {
        const char* section = sections[s].c_str();
        GetPrivateProfileSectionA(section, buffer, sizeof buffer, file);
        n = GetPrivateProfileStringA(section, nullptr, "", buffer, sizeof buffer, file);
        std::vector<std::string> keys = List(buffer, n);
        for (size_t k = 0; k < keys.size() && k < 16; ++k)
        {
            char value[256];
            GetPrivateProfileStringA(section, keys[k].c_str(), "", value, sizeof value, file);
            GetPrivateProfileIntA(section, keys[k].c_str(), 0, file);
        }
    }
    const char* section = sections.empty() ? "Fuzz" : sections[0].c_str();
    char value[64] = "";
    if (!WritePrivateProfileStringA(section, "FuzzKey", "fuzz value", file))
        return;
    GetPrivateProfileStringA(section, "FuzzKey", "", value, sizeof value, file);
    // A key written is read back.
    MRV_CHECK_EQ(std::string(value), "fuzz value");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "/settings.ini";
    fuzz::WriteWholeFile(path, data, size);
    Settings(path);
    Profile(path);
    return 0;
}
