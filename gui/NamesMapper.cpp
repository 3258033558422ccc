#include "gui/NamesMapper.h"

#include "base/GRTTIObject.h"
#include "base/GString.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

const CString NamesMapper::globalShadersCategory("Global Shaders");
const CString NamesMapper::hiddenClassesCategory("HIDDEN");

namespace
{
std::mutex gNamesLock;
std::string& NameText()
{
    static std::string text;
    return text;
}
std::string& CategoryText()
{
    static std::string text;
    return text;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// The first occurrence of key not preceded by a letter.
size_t FindKey(const std::string& text, const std::string& key)
{
    size_t pos = text.find(key);
    while (pos != std::string::npos && pos > 0 && IsLetter(text[pos - 1]))
        pos = text.find(key, pos + 1);
    return pos;
}

std::string Strip(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

/// Adds the string where it belongs; false when it is neither kind.
bool Add(const std::string& s)
{
    size_t name = s.find("=(");
    size_t category = s.find("]:");
    bool isName = name != std::string::npos && name > 0;
    bool isCategory = category != std::string::npos && category > 0;
    std::lock_guard<std::mutex> lock(gNamesLock);
    if (isName)
        NameText() += " " + s;
    if (isCategory)
        CategoryText() += s;
    return isName || isCategory;
}

template <class Load> void ReadTable(unsigned firstId, Load load)
{
    GString text;
    if (!load(firstId, text))
        return;
    for (unsigned id = firstId + 1;; ++id)
    {
        bool used = Add(text.str());
        if (!load(id, text) || !used)
            break;
    }
}

/// A meta-class asked about during static start-up may not have its name yet.
const char* NameOf(const GMetaClass* meta)
{
    const char* name = meta ? meta->getName() : nullptr;
    return name ? name : "";
}
} // namespace

void NamesMapper::Initialize(unsigned firstId)
{
    ReadTable(firstId, [](unsigned id, GString& text) { return text.loadString(id); });
}

void NamesMapper::InitializeFromMXM(HINSTANCE module, unsigned firstId)
{
    ReadTable(firstId,
              [module](unsigned id, GString& text) { return text.loadString(module, id); });
}

void NamesMapper::Initialize(const CString& text)
{
    Add(text.str());
}

void NamesMapper::Reset()
{
    std::lock_guard<std::mutex> lock(gNamesLock);
    NameText().clear();
    CategoryText().clear();
}

NamesMapper::Tables NamesMapper::Current()
{
    std::lock_guard<std::mutex> lock(gNamesLock);
    return Tables{NameText(), CategoryText()};
}

void NamesMapper::Restore(const Tables& tables)
{
    std::lock_guard<std::mutex> lock(gNamesLock);
    NameText() = tables.names;
    CategoryText() = tables.categories;
}

CString NamesMapper::user_name_for(const GMetaClass& meta)
{
    return user_name_for(&meta);
}

CString NamesMapper::user_name_for(const GMetaClass* meta)
{
    std::string name = NameOf(meta);
    std::string key = name + "=(";
    std::lock_guard<std::mutex> lock(gNamesLock);
    const std::string& text = NameText();
    size_t pos = FindKey(text, key);
    if (pos == std::string::npos)
        return CString(name);
    size_t start = pos + key.size();
    size_t end = text.find(')', start);
    return CString(
        Strip(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
}

CString NamesMapper::category_name_for(const CString& name)
{
    std::string n = name.str();
    std::lock_guard<std::mutex> lock(gNamesLock);
    const std::string& text = CategoryText();
    size_t pos = FindKey(text, n + ",");
    if (pos == std::string::npos)
        pos = FindKey(text, n + "]:");
    if (pos == std::string::npos)
        return CString();
    size_t colon = text.find("]:", pos + 1);
    if (colon == std::string::npos)
        return CString();
    size_t semi = text.find(';', colon);
    if (semi == std::string::npos)
        return CString();
    return CString(Strip(text.substr(colon + 2, semi - colon - 2)));
}

CString NamesMapper::category_name_for(const GMetaClass& meta)
{
    return category_name_for(CString(NameOf(&meta)));
}

CString NamesMapper::category_name_for(const GMetaClass* meta)
{
    return category_name_for(CString(NameOf(meta)));
}

CString NamesMapper::ClassNameFor(const char*)
{
    return CString();
}

CString NamesMapper::readable_name_for(const GMetaClass* meta)
{
    const CString user = user_name_for(meta);
    const char* name = NameOf(meta);
    return std::strcmp(user, name) == 0 ? ReadableText(name) : user;
}

CString NamesMapper::ReadableText(const char* className)
{
    std::string word = className ? className : "";
    if (word.rfind("G3D_", 0) == 0 && word.size() > 4)
        word.erase(0, 4);
    else if (word.size() > 1 && word[0] == 'G' && std::isupper((unsigned char)word[1]))
        word.erase(0, 1);
    std::string text;
    for (size_t i = 0; i < word.size(); ++i)
    {
        const auto at = [&](size_t k) { return (unsigned char)word[k]; };
        if (word[i] == '_')
        {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            continue;
        }
        const bool starts =
            i > 0 && std::isupper(at(i)) &&
            (std::islower(at(i - 1)) ||
             (std::isupper(at(i - 1)) && i + 1 < word.size() && std::islower(at(i + 1))));
        if (starts && !text.empty() && text.back() != ' ')
            text += ' ';
        text += word[i];
    }
    return CString(text.c_str());
}
