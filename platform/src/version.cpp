// Version blocks of modules and queries into them (layout in version.h).
#include "platform/version.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr size_t kHeader = 6;    // length, value length, type
constexpr size_t kMaxDepth = 16; // the standard tree has four levels
const char kRootKey[] = "VS_VERSION_INFO";

size_t Align4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

WORD ReadWord(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

DWORD ReadDword(const BYTE* p)
{
    return DWORD(ReadWord(p)) | DWORD(ReadWord(p + 2)) << 16;
}

/// A node of a block, in offsets from the start of the block.
struct Node
{
    size_t end = 0; // one past its last byte
    WORD type = 0;
    const char* key = nullptr;
    size_t value = 0;
    size_t valueLength = 0;
    size_t children = 0; // offset of the first child; `end` when none
};

/// Reads the node at `at`, which must end by `limit`; false when damaged.
bool ReadNode(const BYTE* block, size_t at, size_t limit, Node* n)
{
    if (at > limit || limit - at < kHeader)
        return false;
    size_t length = ReadWord(block + at);
    if (length < kHeader || length > limit - at)
        return false;
    n->end = at + length;
    n->valueLength = ReadWord(block + at + 2);
    n->type = ReadWord(block + at + 4);
    if (n->type > 1)
        return false;
    const BYTE* key = block + at + kHeader;
    const void* nul = std::memchr(key, 0, n->end - (at + kHeader));
    if (!nul)
        return false;
    n->key = reinterpret_cast<const char*>(key);
    n->value = Align4(size_t(static_cast<const BYTE*>(nul) - block) + 1);
    if (n->value > n->end)
    {
        if (n->valueLength)
            return false;
        n->value = n->end; // no value, and the padding left out
    }
    if (n->valueLength > n->end - n->value)
        return false;
    if (n->type == 1 && n->valueLength && !std::memchr(block + n->value, 0, n->valueLength))
        return false; // a text must end within its value
    n->children = std::min(Align4(n->value + n->valueLength), n->end);
    return true;
}

/// Checks every node under `node`.
bool CheckTree(const BYTE* block, const Node& node, size_t depth)
{
    if (depth > kMaxDepth)
        return false;
    for (size_t at = node.children; at < node.end;)
    {
        Node child;
        if (!ReadNode(block, at, node.end, &child) || !CheckTree(block, child, depth + 1))
            return false;
        at = Align4(child.end);
    }
    return true;
}

/// Reads and checks the whole block that starts at `block` and lies within
/// `limit` bytes. False when damaged.
bool OpenBlock(const BYTE* block, size_t limit, Node* root)
{
    if (!ReadNode(block, 0, limit, root) || root->type != 0 ||
        std::strcmp(root->key, kRootKey) != 0)
        return false;
    if (root->valueLength != 0 && (root->valueLength < sizeof(VS_FIXEDFILEINFO) ||
                                   ReadDword(block + root->value) != DWORD(VS_FFI_SIGNATURE)))
        return false;
    return CheckTree(block, *root, 0);
}

bool SameKey(const char* key, const char* name, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        char a = key[i], b = name[i];
        if (a == 0)
            return false;
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return key[length] == 0;
}

bool FindChild(const BYTE* block, const Node& parent, const char* name, size_t length, Node* out)
{
    for (size_t at = parent.children; at < parent.end;)
    {
        Node child;
        if (!ReadNode(block, at, parent.end, &child))
            return false;
        if (SameKey(child.key, name, length))
        {
            *out = child;
            return true;
        }
        at = Align4(child.end);
    }
    return false;
}

bool SameFile(const char* a, const char* b)
{
    struct stat sa, sb;
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return std::strcmp(a, b) == 0;
}

/// The loaded module of a file, or null.
HMODULE LoadedModuleOf(LPCSTR file)
{
    DWORD saved = GetLastError();
    char program[4096];
    DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    if (n > 0 && n < sizeof program - 1 && SameFile(file, program))
        return GetModuleHandleA(nullptr);
    HMODULE module = GetModuleHandleA(file);
    SetLastError(saved);
    return module;
}

/// Calls `use(block, length)` with the checked version block of the module
/// of `file`. A file that is not loaded is loaded for the time of the call.
template <class Use> BOOL WithBlock(LPCSTR file, Use use)
{
    if (!file || !*file)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMODULE module = LoadedModuleOf(file);
    HMODULE loaded = nullptr;
    if (!module)
    {
        loaded = LoadLibraryA(file);
        if (!loaded)
            return FALSE; // the loader's error stands
        module = loaded;
    }
    BOOL ok = FALSE;
    HRSRC r = FindResourceA(module, MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION);
    const void* data = r ? LockResource(LoadResource(module, r)) : nullptr;
    Node root;
    if (!data)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    else if (!OpenBlock(static_cast<const BYTE*>(data), SizeofResource(module, r), &root))
        SetLastError(ERROR_INVALID_DATA);
    else
        ok = use(static_cast<const BYTE*>(data), DWORD(root.end));
    if (loaded)
    {
        DWORD error = GetLastError();
        FreeLibrary(loaded);
        SetLastError(error);
    }
    return ok;
}
} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    DWORD size = 0;
    WithBlock(file,
              [&](const BYTE*, DWORD length)
              {
                  size = length;
                  return TRUE;
              });
    return size;
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data)
{
    if (!data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithBlock(file,
                     [&](const BYTE* block, DWORD length)
                     {
                         if (size < length)
                         {
                             SetLastError(ERROR_INSUFFICIENT_BUFFER);
                             return FALSE;
                         }
                         std::memcpy(data, block, length);
                         return TRUE;
                     });
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!block || !subBlock || !buffer || !length)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *buffer = nullptr;
    *length = 0;
    auto* p = static_cast<const BYTE*>(block);
    // The root's length is the block's extent; within a resource, the
    // resource's end bounds it too.
    size_t limit = SIZE_MAX;
    if (DWORD span = MrvResourceSpan(p))
        limit = span;
    Node root;
    if (!OpenBlock(p, limit, &root))
    {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    Node node = root;
    bool found = true, atRoot = true;
    for (const char* s = subBlock; *s && found;)
    {
        if (*s == '\\')
        {
            ++s;
            continue;
        }
        const char* e = s;
        while (*e && *e != '\\')
            ++e;
        found = FindChild(p, node, s, size_t(e - s), &node);
        atRoot = false;
        s = e;
    }
    if (!found || (atRoot && root.valueLength == 0)) // no such key, or no fixed information
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    if (node.type == 1 && node.valueLength == 0)
    {
        static char empty[] = "";
        *buffer = empty;
        return TRUE;
    }
    *buffer = const_cast<BYTE*>(p + node.value);
    *length = UINT(node.valueLength);
    return TRUE;
}
