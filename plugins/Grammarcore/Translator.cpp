#include "plugins/Grammarcore/Translator.h"

#include "plugins/Grammarcore/GrammarcoreModule.h"
#include "plugins/Grammarcore/Scanning.h"

#include <functional>
#include <string>
#include <vector>

G_IMPLEMENT_META(LSystemTranslator, GRTTIObject, &g_hGrammarcoreModule)

TranslatorStackData::~TranslatorStackData() = default;

/// The first position of each string of the table, for the entries up to
/// `indexed`; entries appended by others are taken in at the next look-up.
/// Open addressing on the strings' hashes: a slot holds a hash and a
/// position, and the table's own string tells an equal text.
struct LSystemTranslator::StringIndex
{
    struct Slot
    {
        size_t hash = 0;
        long position = -1;
    };
    const GStringSuite* table = nullptr;
    long indexed = 0;
    long used = 0;
    std::vector<Slot> slots;

    static size_t HashOf(const std::string& text) { return std::hash<std::string>()(text); }

    void clear()
    {
        indexed = 0;
        used = 0;
        slots.assign(kFirstSlots, Slot{});
    }
    /// The slot of the first position whose string equals `text`, or the
    /// empty slot where it would go.
    Slot& find(const std::string& text, size_t hash)
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            Slot& slot = slots[i];
            if (slot.position < 0)
                return slot;
            if (slot.hash == hash)
                if (const GString* entry = table->at(slot.position))
                    if (entry->str() == text)
                        return slot;
        }
    }
    void add(const std::string& text, long position)
    {
        if (2 * (used + 1) > long(slots.size()))
            grow();
        const size_t hash = HashOf(text);
        Slot& slot = find(text, hash);
        if (slot.position >= 0)
            return;
        slot = Slot{hash, position};
        ++used;
    }
    void grow()
    {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        const size_t mask = slots.size() - 1;
        for (const Slot& slot : old)
            if (slot.position >= 0)
            {
                size_t i = slot.hash & mask;
                while (slots[i].position >= 0)
                    i = (i + 1) & mask;
                slots[i] = slot;
            }
    }
    static constexpr size_t kFirstSlots = 64;
};

LSystemTranslator::LSystemTranslator() = default;

LSystemTranslator::LSystemTranslator(Grammar* grammar) : grammar(grammar) {}

LSystemTranslator::~LSystemTranslator() = default;

void LSystemTranslator::stack_push(TranslatorStackData* state)
{
    stack.insert(state);
}

TranslatorStackData* LSystemTranslator::stack_pop()
{
    const long n = stack.getCount();
    if (n == 0)
        return nullptr;
    TranslatorStackData* state = stack.at(n - 1);
    stack.at_remove(n - 1);
    return state;
}

int LSystemTranslator::add_string(const GString& text)
{
    if (!strings)
        return -1;
    if (!m_stringIndex)
        m_stringIndex = std::make_unique<StringIndex>();
    StringIndex& index = *m_stringIndex;
    if (index.table != strings || index.indexed > strings->getCount() || index.slots.empty())
    {
        index.table = strings;
        index.clear();
    }
    for (; index.indexed < strings->getCount(); ++index.indexed)
        if (const GString* entry = strings->at(index.indexed))
            index.add(entry->str(), index.indexed);
    const StringIndex::Slot& hit = index.find(text.str(), StringIndex::HashOf(text.str()));
    if (hit.position >= 0)
        return int(hit.position);
    return int(strings->insert(new GString(text)));
}
