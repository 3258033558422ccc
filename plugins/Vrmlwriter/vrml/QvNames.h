// Names of the VRML node library. Every name the library handles (node
// names, field names, enumeration names and types, class names read from a
// file) is interned as a QvSymbol: one entry per distinct text in the
// process-wide symbol table, so that names compare by identity. Node names
// follow VRML's character rules (QvNode::setName mends them), and every
// named node is listed in the process-wide name dictionary.
//
// The symbol table hashes a text by XOR of its characters shifted 0, 5, 10,
// 15, 20, 1, 6, ... bits into 1999 chains; texts shorter than 3999
// characters live in shared blocks of 4000, longer ones in a heap copy of
// their own. QvSymbol::releaseAll frees all of it at the end of an export;
// symbols must not be used after that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class QvNode;
class QvPtrList;

/// An interned text; two symbols are equal exactly when they are one entry.
class QvSymbol
{
public:
    /// The empty text, the name of an unnamed node.
    QvSymbol();
    /// Looks the text up and enters it when it is new.
    QvSymbol(const char* text);
    QvSymbol(const std::string& text) : QvSymbol(text.c_str()) {}

    const char* getString() const;
    size_t getLength() const;
    bool isEmpty() const { return getString()[0] == '\0'; }
    bool operator==(const QvSymbol& other) const { return m_entry == other.m_entry; }
    bool operator!=(const QvSymbol& other) const { return m_entry != other.m_entry; }

    /// The address of the interned text, by which dictionaries key a name.
    uintptr_t key() const { return reinterpret_cast<uintptr_t>(getString()); }
    /// True when the text lies in one of the table's string blocks, false
    /// when it has a heap copy of its own.
    bool inStringBlock() const;

    /// Frees every entry, the chains and the string blocks; the next symbol
    /// made builds a new table.
    static void releaseAll();

    struct Entry;

private:
    const Entry* m_entry;
};

/// A letter or "_": what may begin an identifier (a digit may not).
bool isIdentifierStart(char c);
/// A letter, a digit or "_".
bool isIdentifierChar(char c);
/// What may begin a node name: as isIdentifierStart.
bool isNodeNameStart(char c);
/// What a node name may hold: letters and digits, and every other
/// character but "+", "'", the double quote, the backslash, the braces,
/// white space and control characters. Bytes above 127 are kept.
bool isNodeNameChar(char c);

/// A dictionary from keys (interned texts, node addresses) to pointers.
class QvKeyDict
{
public:
    explicit QvKeyDict(int buckets = 251) { m_entries.reserve(size_t(buckets)); }

    /// The value of the key; false when it has none.
    bool find(uintptr_t key, void*& value) const;
    /// True when a new entry was made, false when an entry's value was
    /// replaced.
    bool enter(uintptr_t key, void* value);
    void clear() { m_entries.clear(); }
    template <class Visit> void forEach(Visit visit) const
    {
        for (const auto& [key, value] : m_entries)
            visit(key, value);
    }

private:
    std::unordered_map<uintptr_t, void*> m_entries;
};

/// The process-wide lists of named nodes, by name, in naming order. The
/// lists hold no references; no search of the library goes through them.
class QvNameDictionary
{
public:
    /// Makes the dictionary unless it exists (QvLibrary::init).
    static void create();
    /// Deletes every list (not the nodes) and the dictionary.
    static void destroy();
    static bool exists();
    /// The nodes named `name`, or null when the name has no list.
    static const QvPtrList* nodesNamed(const QvSymbol& name);
    /// Takes the node out of the list of its name (the list stays, even
    /// empty); false when the name has no list or the list lacks the node.
    static bool remove(QvNode* node, const QvSymbol& name);
};

/// Appends the node to the list of its name, making the list when the name
/// has none (and the dictionary when there is none).
void addName(QvNode* node, const QvSymbol& name);
