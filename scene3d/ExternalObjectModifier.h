// Modifiers: objects that change a scene object after its own animation
// was applied at a frame, and the owning list a scene object keeps them in.
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class GClassDictionary;

class ExternalObjectModifier : public GStreamable, public GAnimatableObject
{
public:
    ExternalObjectModifier();
    ExternalObjectModifier(const ExternalObjectModifier& other);
    ~ExternalObjectModifier() override;

    virtual void setEnable(int enable) { m_enable = enable; }
    int isEnable() const { return m_enable; }
    /// The owner becomes `object` when attach is non-zero, else null.
    virtual void attach_to_object(G3D_Object* object, int attach);
    /// Non-zero when the owner was changed; nothing here.
    virtual int apply() { return 0; }
    virtual void set_owner(G3D_Object* object) { m_owner = object; }
    G3D_Object* get_owner() const { return m_owner; }
    /// Whether the modifier wants to be offered for objects of the class.
    virtual int need_attach(const GMetaClass& objectClass) { return 1; }

    /// Byte 1, the persistent base's part, the enable flag.
    void write(opstream& os) override;
    /// Versions 0 and 1; version 0 has no base part and sets the unit input
    /// scale to 1.
    void read(ipstream& is) override;

    /// Fills the dictionary with the registered modifier classes that take
    /// objects of the class; true when there is any.
    static bool SelectModifiersListFor(const GMetaClass* objectClass, GClassDictionary& out);

    G_DECLARE_META()

private:
    int32_t m_enable = 1;
    G3D_Object* m_owner = nullptr;
};

/// The modifiers of an object; owns them.
class G3D_Modifiers_List : public TGCollection<ExternalObjectModifier>
{
public:
    G3D_Modifiers_List() : TGCollection<ExternalObjectModifier>(0, 2, true) {}
    ~G3D_Modifiers_List() override;

    /// A record that is not a modifier is refused, not dropped.
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};

/// Declares which object classes a modifier class is offered for. Static
/// objects of the library and plug-ins; the newest is first in the list.
class GModifierRegistrator
{
public:
    GModifierRegistrator(const GMetaClass* modifierClass, const GMetaClass* objectClass,
                         bool exact);
    ~GModifierRegistrator();
    GModifierRegistrator(const GModifierRegistrator&) = delete;
    GModifierRegistrator& operator=(const GModifierRegistrator&) = delete;

    const GMetaClass* object_class() const { return m_objectClass; }
    const GMetaClass* modifier_class() const { return m_modifierClass; }
    GModifierRegistrator* next() const { return m_next; }
    bool exact() const { return m_exact != 0; }
    static GModifierRegistrator* First() { return gFirst; }

private:
    const GMetaClass* m_objectClass;
    const GMetaClass* m_modifierClass;
    GModifierRegistrator* m_next;
    unsigned char m_exact;
    static GModifierRegistrator* gFirst;
};
