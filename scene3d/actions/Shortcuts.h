// Keyboard shortcuts: a key and modifiers (1 Shift, 2 Ctrl, 4 Alt) per
// action class, kept in the shortcut class's own storage; the manager finds
// the action of a key press and reads and writes the bindings as text, in
// the registry and in an initialisation file.
//
// One line of the text form: the action class name, a blank, then the
// modifiers ("Ctrl+", "Alt+", "Shift+") and the key name, or "none".
#pragma once

#include "base/GCollection.h"
#include "platform/mfc/afxstring.h"

class AbstractShortcut : public GObject
{
public:
    AbstractShortcut();
    ~AbstractShortcut() override;

    /// Each stores a non-null argument and returns the value.
    virtual unsigned short hot_key(const unsigned short* key) = 0;
    virtual unsigned short hot_key_flags(const unsigned short* flags) = 0;
    virtual const char* action_name(const char* name) = 0;
    virtual GString getHotKeyString();
    /// Back to the class's default key and modifiers.
    virtual void set_default() = 0;
    /// The key and the low byte of `flags` (left/right bits ignored) match.
    virtual bool test(unsigned key, unsigned short flags);

    unsigned short get_key() { return hot_key(nullptr); }
    unsigned short get_flags() { return hot_key_flags(nullptr); }
    void set_key(unsigned short key, unsigned short flags)
    {
        hot_key(&key);
        hot_key_flags(&flags);
    }

    G_DECLARE_META()
};

/// The class-level values of one shortcut class.
class ShortcutStorage
{
public:
    ShortcutStorage(unsigned short key, unsigned short flags, const char* action)
        : m_key(key), m_flags(flags), m_defaultKey(key), m_defaultFlags(flags), m_action(action)
    {
    }
    unsigned short hot_key(const unsigned short* key)
    {
        if (key)
            m_key = *key;
        return m_key;
    }
    unsigned short hot_key_flags(const unsigned short* flags)
    {
        if (flags)
            m_flags = *flags;
        return m_flags;
    }
    const char* action_name(const char* name)
    {
        if (name)
            m_action = GString(name);
        return m_action.c_str();
    }
    void set_default()
    {
        m_key = m_defaultKey;
        m_flags = m_defaultFlags;
    }

private:
    unsigned short m_key, m_flags;
    const unsigned short m_defaultKey, m_defaultFlags;
    GString m_action;
};

/// Declares and implements (in a source file) the shortcut class
/// ShortcutFor_<Stem> that binds the action class named `ActionName` (a
/// string, which may carry a namespace) with its default key and modifiers.
#define ACTION_SHORTCUT_NAMED(Stem, ActionName, DefaultKey, DefaultFlags, module)                  \
    class ShortcutFor_##Stem : public AbstractShortcut                                             \
    {                                                                                              \
    public:                                                                                        \
        unsigned short hot_key(const unsigned short* key) override                                 \
        {                                                                                          \
            return storage().hot_key(key);                                                         \
        }                                                                                          \
        unsigned short hot_key_flags(const unsigned short* flags) override                         \
        {                                                                                          \
            return storage().hot_key_flags(flags);                                                 \
        }                                                                                          \
        const char* action_name(const char* name) override { return storage().action_name(name); } \
        void set_default() override { storage().set_default(); }                                   \
        G_DECLARE_META()                                                                           \
    private:                                                                                       \
        static ::ShortcutStorage& storage()                                                        \
        {                                                                                          \
            static ::ShortcutStorage values(DefaultKey, DefaultFlags, ActionName);                 \
            return values;                                                                         \
        }                                                                                          \
    };                                                                                             \
    G_IMPLEMENT_META(ShortcutFor_##Stem, AbstractShortcut, module)

/// The shortcut class ShortcutFor_<ActionClass> of an action class.
#define ACTION_SHORTCUT(ActionClass, DefaultKey, DefaultFlags, module)                             \
    ACTION_SHORTCUT_NAMED(ActionClass, #ActionClass, DefaultKey, DefaultFlags, module)

class ShortcutManager : public GCollection
{
public:
    /// A key name by virtual-key code; null for codes without a name.
    struct KeyName
    {
        const char* name;
        unsigned long data;
    };
    static KeyName keys[256];

    ShortcutManager();
    ~ShortcutManager() override;

    /// The manager, built on first use.
    static ShortcutManager* Get();

    virtual void collect_shortcuts();
    /// Fills the key names.
    virtual void reset();
    /// The action class bound to the key with the modifiers held now.
    virtual const char* getAction(unsigned key, int = 0, void* = nullptr);
    /// Clears every key, then binds the lines of the text (";" comments).
    virtual void setShortcuts(GString text);
    virtual void getShortcuts(GString& text);
    /// Binds one line "ActionClass combination".
    virtual void addShortcat(GString& line);
    /// `text` with " (shortcut)" appended when the class has a key.
    virtual GString addShortcutText(const char* class_name, GString& text);
    virtual GString getShortcutText(const char* class_name);
    virtual GString getHotKeyString(unsigned short key, unsigned short flags);
    /// `key` with the modifiers held now.
    virtual GString getOnKeyHotKeyString(unsigned short key, unsigned short flags);
    virtual AbstractShortcut* getShortcutByName(CString class_name);
    virtual AbstractShortcut* getShortcutByHotKeyString(CString hot_key);
    /// Section "Shortcuts" of the registry manager: one value per action.
    virtual void writeRegistry();
    virtual void readRegistry();

    /// Topic "Shortcut" of an initialisation file.
    bool writeINI(GString path);
    void readINI(GString path);
    void RestoreDefaults();

    AbstractShortcut* getShortcutAt(int index) const;
    int getShortcutCount() const { return int(getCount()); }

    /// Shortcuts are not streamed.
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The modifiers held now, with bits for the left and right keys.
    unsigned short get_flags();
    /// Reads a key combination; false when it names no key and no "none".
    bool parse(const GString& combination, unsigned short& key, unsigned short& flags);
};
