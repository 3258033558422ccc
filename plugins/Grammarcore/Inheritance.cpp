// Ancestors of L-system objects: their handles, the family's ordered list,
// the merge of their rules behind the declaring object's and the rules an
// occurrence restricted to one ancestor may use.
#include "plugins/Grammarcore/Grammar.h"

AncestorHandle::AncestorHandle(const GString& n, const GObjectPlace& p, Grammar* o)
    : name(n), place(p), depth(o ? o->depth + 1 : 1), rank(0), ancestor(nullptr), owner(o)
{
    ancestor = o ? o->makeNew(o) : nullptr;
    // Grammars only grow in number while a family is parsed, so a handle
    // kept later has a higher rank.
    rank = Grammar::Alive();
}

AncestorHandle::~AncestorHandle()
{
    delete ancestor;
}

void AncestorHandle::mergeWithOwner()
{
    if (!ancestor || !owner || ancestor->rules == owner->rules)
        return;
    RulesList* into = owner->rules;
    rule_start = into->getCount();
    RulesList* own = ancestor->rules;
    const long n = own->getCount();
    for (long i = 0; i < n; ++i)
        into->insert(own->at(i));
    own->remove_all();
    if (ancestor->m_ownsRules)
        delete own;
    ancestor->rules = into;
    ancestor->m_ownsRules = false;
}

AncestorsList::~AncestorsList()
{
    shut_down();
}

int AncestorsList::compare(const void* key1, const void* key2) const
{
    const auto* a = static_cast<const AncestorHandle*>(key1);
    const auto* b = static_cast<const AncestorHandle*>(key2);
    if (a->depth != b->depth)
        return a->depth < b->depth ? -1 : 1;
    return a->rank < b->rank ? -1 : a->rank > b->rank ? 1 : 0;
}

void AncestorsList::freeItem(void* item)
{
    delete static_cast<AncestorHandle*>(item);
}

AncestorHandle* AncestorsList::getHandleFor(const GString& name) const
{
    const long n = getCount();
    for (long i = 0; i < n; ++i)
        if (at(i)->name == name)
            return at(i);
    return nullptr;
}

Grammar* AncestorsList::getAncestorByName(const GString& name) const
{
    AncestorHandle* handle = getHandleFor(name);
    return handle ? handle->ancestor : nullptr;
}

Grammar* Grammar::root()
{
    Grammar* g = this;
    while (g->owner)
        g = g->owner;
    return g;
}

Grammar* Grammar::makeAncestor(const GString& ancestorName, const GObjectPlace& place)
{
    auto* handle = new AncestorHandle(ancestorName, place, this);
    if (AncestorHandle* known = ancestors ? ancestors->getHandleFor(ancestorName) : nullptr)
    {
        // The same ancestor: it keeps the place of the shallower (or, at one
        // depth, the earlier) declaration and is not parsed again.
        if (handle->depth < known->depth)
            known->place = handle->place;
        delete handle;
        return nullptr;
    }
    if (!ancestors || !handle->ancestor)
    {
        delete handle;
        return nullptr;
    }
    ancestors->insert(handle);
    return handle->ancestor;
}

void Grammar::merge()
{
    if (depth != 0 || !ancestors)
        return;
    const long n = ancestors->getCount();
    for (long i = 0; i < n; ++i)
        ancestors->at(i)->mergeWithOwner();
    const long nRules = rules->getCount();
    for (long i = 0; i < nRules; ++i)
    {
        Rule* rule = rules->at(i);
        rule->head->updateArity(this);
        rule->body->updateArity(this);
    }
    if (axiom)
        axiom->updateArity(this);
}

bool Grammar::visibleTo(const Rule* rule, const Symbol* copy) const
{
    for (Grammar* g = rule->grammar; g && g->owner; g = g->owner)
    {
        AncestorHandle* handle = ancestors ? ancestors->getHandleFor(g->object_name) : nullptr;
        if (handle && &handle->rule_start == copy->cast)
            return true;
    }
    return false;
}
