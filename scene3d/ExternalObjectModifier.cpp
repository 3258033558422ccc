/*
 * Gives modifiers their streaming and owner link, and finds which modifier classes suit an object
 * class. Registrators chain themselves into one static list as they are constructed and leave it
 * when destroyed; SelectModifiersListFor walks that list and builds a short-lived instance of each
 * candidate to ask it. The stream holds the enable flag but not the owner, so whoever reads
 * modifiers back has to set the owner again, as G3D_Object::setup_modifiers does.
 */
#include "scene3d/ExternalObjectModifier.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"

G3D_IMPLEMENT_ANIMATABLE_META(ExternalObjectModifier, GStreamable,
                              &::GDefaultBuilder<ExternalObjectModifier>)
G_IMPLEMENT_META(G3D_Modifiers_List, GCollection, &g_h3DModule)

GModifierRegistrator* GModifierRegistrator::gFirst = nullptr;

ExternalObjectModifier::ExternalObjectModifier()
{
    setEnable(1);
}

ExternalObjectModifier::ExternalObjectModifier(const ExternalObjectModifier& other)
    : GStreamable(other), GAnimatableObject(other), m_enable(other.m_enable), m_owner(other.m_owner)
{
}

ExternalObjectModifier::~ExternalObjectModifier() = default;

void ExternalObjectModifier::attach_to_object(G3D_Object* object, int attach)
{
    m_owner = attach ? object : nullptr;
}

void ExternalObjectModifier::write(opstream& os)
{
    os.writeByte(1);
    GStreamable::write(os);
    os.writeDWord(uint32_t(m_enable));
}

void ExternalObjectModifier::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (version > 1)
        throw OldVersionOfClass_Exception(version, "ExternalObjectModifier");
    if (version >= 1)
        GStreamable::read(is);
    else
        GSUSInfo::InputScale(GSUSInfo::Scale());
    m_enable = int32_t(is.readDWord());
}

bool ExternalObjectModifier::SelectModifiersListFor(const GMetaClass* objectClass,
                                                    GClassDictionary& out)
{
    out.empty();
    if (!objectClass)
        return false;
    for (GModifierRegistrator* r = GModifierRegistrator::First(); r; r = r->next())
    {
        const GMetaClass* modifierClass = r->modifier_class();
        if (!modifierClass || !r->object_class())
            continue;
        // need_attach is a virtual method of an instance, so one object has to be built to be
        // asked.
        GRTTIObject* built = modifierClass->buildObject();
        ExternalObjectModifier* probe = g_cast<ExternalObjectModifier>(built);
        if (!probe)
        {
            modifierClass->destroyObject(built);
            continue;
        }
        // With exact set only the very same class matches; otherwise classes derived from the
        // registered one match too.
        const bool matches = r->exact() ? *objectClass == *r->object_class()
                                        : objectClass->isKindOf(*r->object_class());
        // A modifier class registered for both a base and a derived object class can match twice;
        // contains keeps it to one entry.
        if (probe->need_attach(*objectClass) && matches && !out.contains(modifierClass))
            out.insert(modifierClass);
        probe->condemn();
    }
    return !out.isEmpty();
}

G3D_Modifiers_List::~G3D_Modifiers_List() = default;

void* G3D_Modifiers_List::read_item(ipstream& is)
{
    // A record of another class reads as null; only a null record may.
    const long start = is.tellg();
    void* item = is.readOwnedPointer<ExternalObjectModifier>();
    // A null result that used one byte passes as a null record; more bytes mean that a record was
    // there. A negative start gives no position to measure from, so the test is skipped.
    if (!item && start >= 0 && is.tellg() - start > 1)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return item;
}

GModifierRegistrator::GModifierRegistrator(const GMetaClass* modifierClass,
                                           const GMetaClass* objectClass, bool exact)
    : m_objectClass(objectClass), m_modifierClass(modifierClass), m_next(gFirst),
      m_exact(exact ? 1 : 0)
{
    gFirst = this;
}

GModifierRegistrator::~GModifierRegistrator()
{
    // Walking the links rather than the nodes lets the head, gFirst, be unlinked like any other.
    for (GModifierRegistrator** p = &gFirst; *p; p = &(*p)->m_next)
        if (*p == this)
        {
            *p = m_next;
            break;
        }
}
