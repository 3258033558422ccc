/*
 * Interns texts, so that equal ones share a single entry while the symbol table lives, and keeps
 * for each name the list of nodes that carry it. A QvSymbol is just a pointer to its entry, found
 * through a hash chain or added on first use. The name dictionary maps a symbol's key to a
 * QvPtrList it owns, while the nodes in that list are not owned. Both tables appear on first need
 * and last until released.
 */
#include "plugins/Vrmlwriter/vrml/QvNames.h"

#include "plugins/Vrmlwriter/vrml/QvLists.h"

#include <cstring>
#include <vector>

struct QvSymbol::Entry
{
    const char* string;
    uint32_t hash;
    Entry* next;
};

namespace
{
constexpr uint32_t kChains = 1999;
constexpr size_t kBlockSize = 4000;

/// The process-wide symbol table: its chains, its entries and the blocks
/// and heap copies that hold their texts.
struct SymbolTable
{
    std::vector<QvSymbol::Entry*> chains = std::vector<QvSymbol::Entry*>(kChains, nullptr);
    // Owned one by one, so growth of the vector never moves an entry that a chain or symbol points
    // to.
    std::vector<std::unique_ptr<QvSymbol::Entry>> entries;
    /// Newest first; the newest has `freeInBlock` characters left.
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t freeInBlock = 0;
    std::vector<std::unique_ptr<char[]>> longTexts;
};

SymbolTable* g_symbols = nullptr;

SymbolTable& Symbols()
{
    if (!g_symbols)
        g_symbols = new SymbolTable;
    return *g_symbols;
}

uint32_t HashOf(const char* text)
{
    uint32_t h = 0;
    int shift = 0;
    for (const char* c = text; *c; ++c)
    {
        // Going through signed char gives bytes above 127 the same hash whether plain char is
        // signed or not. Shifts run 0, 5, 10, 15, 20, then 1, 6 and so on; "ab" gives 97 ^ (98 <<
        // 5) = 3105, which is chain 1106.
        h ^= uint32_t(int32_t(static_cast<signed char>(*c))) << shift;
        shift += 5;
        if (shift > 24)
            shift -= 24;
    }
    return h;
}

const char* Store(SymbolTable& table, const char* text, size_t length)
{
    const size_t need = length + 1;
    char* place = nullptr;
    // Texts of up to 3998 characters share blocks; a longer one gets its own copy.
    if (need < kBlockSize)
    {
        if (table.blocks.empty() || table.freeInBlock < need)
        {
            // What was left of the previous block stays unused. Inserting moves only the block
            // pointers, so texts already stored keep their addresses.
            table.blocks.insert(table.blocks.begin(), std::make_unique<char[]>(kBlockSize));
            table.freeInBlock = kBlockSize;
        }
        place = table.blocks.front().get() + (kBlockSize - table.freeInBlock);
        table.freeInBlock -= need;
    }
    else
    {
        table.longTexts.push_back(std::make_unique<char[]>(need));
        place = table.longTexts.back().get();
    }
    std::memcpy(place, text, need);
    return place;
}

const QvSymbol::Entry* Intern(const char* text)
{
    SymbolTable& table = Symbols();
    const uint32_t h = HashOf(text);
    QvSymbol::Entry*& chain = table.chains[h % kChains];
    for (QvSymbol::Entry* e = chain; e; e = e->next)
        if (e->hash == h && e->string[0] == text[0] && std::strcmp(e->string, text) == 0)
            return e;
    const char* stored = Store(table, text, std::strlen(text));
    table.entries.push_back(std::make_unique<QvSymbol::Entry>(QvSymbol::Entry{stored, h, chain}));
    // The new entry already links to the old head. `chain` refers to a slot of the vector, whose
    // size never changes.
    chain = table.entries.back().get();
    return chain;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

QvSymbol::QvSymbol() : m_entry(Intern("")) {}

QvSymbol::QvSymbol(const char* text) : m_entry(Intern(text ? text : "")) {}

const char* QvSymbol::getString() const
{
    return m_entry->string;
}

size_t QvSymbol::getLength() const
{
    return std::strlen(m_entry->string);
}

bool QvSymbol::inStringBlock() const
{
    if (!g_symbols)
        return false;
    // Texts with a heap copy of their own lie in no block and give false.
    for (const auto& block : g_symbols->blocks)
        if (m_entry->string >= block.get() && m_entry->string < block.get() + kBlockSize)
            return true;
    return false;
}

void QvSymbol::releaseAll()
{
    // Every QvSymbol made earlier now points to freed memory and must not be used again; the next
    // one made starts a new table.
    delete g_symbols;
    g_symbols = nullptr;
}

bool isIdentifierStart(char c)
{
    return IsLetter(c) || c == '_';
}

bool isIdentifierChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool isNodeNameStart(char c)
{
    return isIdentifierStart(c);
}

bool isNodeNameChar(char c)
{
    if (IsLetter(c) || IsDigit(c))
        return true;
    // Unsigned, so bytes from 128 up are not taken for control characters and are allowed in node
    // names.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == ' ')
        return false;
    return std::strchr("+'\"\\{}", c) == nullptr;
}

bool QvKeyDict::find(uintptr_t key, void*& value) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    value = it->second;
    return true;
}

bool QvKeyDict::enter(uintptr_t key, void* value)
{
    // An existing key gets the new value and the result is false; the old value is not freed.
    auto [it, made] = m_entries.try_emplace(key, value);
    if (!made)
        it->second = value;
    return made;
}

namespace
{
/// The name dictionary's buckets, as QvLibrary::init makes it.
constexpr int kNameBuckets = 251;

QvKeyDict* g_names = nullptr;

QvPtrList* ListOf(const QvSymbol& name)
{
    void* list = nullptr;
    return g_names && g_names->find(name.key(), list) ? static_cast<QvPtrList*>(list) : nullptr;
}
} // namespace

void QvNameDictionary::create()
{
    if (!g_names)
        g_names = new QvKeyDict(kNameBuckets);
}

void QvNameDictionary::destroy()
{
    if (!g_names)
        return;
    // The values are stored as void*, so the cast is needed to run the list's destructor. The
    // nodes themselves are left alone.
    g_names->forEach([](uintptr_t, void* list) { delete static_cast<QvPtrList*>(list); });
    delete g_names;
    g_names = nullptr;
}

bool QvNameDictionary::exists()
{
    return g_names != nullptr;
}

const QvPtrList* QvNameDictionary::nodesNamed(const QvSymbol& name)
{
    return ListOf(name);
}

bool QvNameDictionary::remove(QvNode* node, const QvSymbol& name)
{
    QvPtrList* list = ListOf(name);
    const int index = list ? list->find(node) : -1;
    if (index < 0)
        return false;
    // Takes out one occurrence, the first. A list that becomes empty stays, so nodesNamed then
    // gives an empty list and not null.
    list->remove(index);
    return true;
}

void addName(QvNode* node, const QvSymbol& name)
{
    // Makes sure g_names exists before it is used below, even without QvLibrary::init.
    QvNameDictionary::create();
    QvPtrList* list = ListOf(name);
    if (!list)
    {
        list = new QvPtrList;
        g_names->enter(name.key(), list);
    }
    // Not checked for duplicates: a node added twice under a name needs two removes.
    list->append(node);
}
