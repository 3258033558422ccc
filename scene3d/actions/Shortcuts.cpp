/*
 * Keeps one object per buildable shortcut class in a single collection and translates between key
 * codes with modifier bits and text such as "Ctrl+F5". A key press enters at getAction, which adds
 * the modifiers held now and returns the first matching action name. Bindings read from the
 * registry or an initialisation file end in addShortcat, which parses the combination, takes it
 * from its present holder, stores it and updates the actions concerned. Writing goes the other
 * way, through BindingText or getHotKeyString. Both directions depend on the static key-name
 * table, which the manager's constructor fills.
 */
#include "scene3d/actions/Shortcuts.h"

#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "gui/RegistryManager.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/module/Scene3DModule.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(AbstractShortcut, GObject, &g_h3DModule)
G_IMPLEMENT_META(ShortcutManager, GCollection, &g_h3DModule)

ShortcutManager::KeyName ShortcutManager::keys[256];

namespace
{
const char* const kSection = "Shortcuts";
const char* const kTopic = "Shortcut";

// The bits are the side-independent ones in the low byte of the flags and must agree with those
// get_flags() sets.
struct Modifier
{
    const char* name;
    unsigned short bit;
};
// In the order they are written.
const Modifier kModifiers[] = {{"Ctrl", 2}, {"Alt", 4}, {"Shift", 1}};

// Key codes are 16 bits wide but the table has 256 entries, so larger codes count as nameless.
const char* KeyNameOf(unsigned short key)
{
    return key < 256 ? ShortcutManager::keys[key].name : nullptr;
}

/// "Ctrl+Alt+Shift+" as far as the flags have them.
GString ModifierText(unsigned short flags)
{
    GString text;
    for (const Modifier& m : kModifiers)
        if (flags & m.bit)
            text += GString(m.name) + "+";
    return text;
}

/// Modifiers and key name; "none" without a key.
GString BindingText(unsigned short key, unsigned short flags)
{
    // Modifiers are dropped for an unbound shortcut, since its stored flags may outlive its key.
    // With a key, 83 and flags 3 give "Ctrl+Shift+S".
    if (key == 0)
        return KeyNameOf(0);
    const char* name = KeyNameOf(key);
    return ModifierText(flags) + (name ? name : "");
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Blanks inside the text stay, as key names like "Page Up" need them. Text of blanks alone gives
// an empty string.
GString TrimBlanks(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return GString(text.substr(first, last - first));
}

// A function-local static is built at the first call, so the manager can be asked for while other
// statics are still being initialised.
std::unique_ptr<ShortcutManager>& Instance()
{
    static std::unique_ptr<ShortcutManager> manager;
    return manager;
}
} // namespace

// ---- AbstractShortcut ------------------------------------------------------------------------

AbstractShortcut::AbstractShortcut() = default;
AbstractShortcut::~AbstractShortcut() = default;

GString AbstractShortcut::getHotKeyString()
{
    return ShortcutManager::Get()->getHotKeyString(get_key(), get_flags());
}

// The modifiers must match exactly, so a Ctrl+S binding (flags 2) does not fire for Ctrl+Shift+S
// (3). Left Ctrl held gives 0x402, whose low byte 2 does match. An unbound shortcut (key 0)
// matches nothing.
bool AbstractShortcut::test(unsigned key, unsigned short flags)
{
    unsigned short own = get_flags();
    return get_key() != 0 && get_key() == key && own < 256 && own == (flags & 0xFF);
}

// ---- ShortcutManager -------------------------------------------------------------------------

ShortcutManager::ShortcutManager() : GCollection(32, 32, true)
{
    collect_shortcuts();
    reset();
}

ShortcutManager::~ShortcutManager()
{
    // Done here because virtual calls still reach this class's freeItem() during this destructor;
    // in the base destructor they no longer would.
    shut_down();
}

ShortcutManager* ShortcutManager::Get()
{
    // The pointer is stored only after the constructor returns. Nothing the constructor calls may
    // use Get(), directly or through AbstractShortcut::getHotKeyString(), or it would build
    // managers without end.
    if (!Instance())
        Instance() = std::make_unique<ShortcutManager>();
    return Instance().get();
}

void ShortcutManager::collect_shortcuts()
{
    GClassDictionary classes;
    AbstractShortcut::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        // Classes without a builder cannot be instantiated and are passed over.
        if (!meta || !meta->getBuilder())
            continue;
        GRTTIObject* object = meta->buildObject();
        // The collection takes over the shortcut, and freeItem() deletes it. Key, flags and name
        // live in the static storage of the class when it comes from the ACTION_SHORTCUT macros,
        // so they do not go with the object.
        if (AbstractShortcut* shortcut = g_cast<AbstractShortcut>(object))
            insert(shortcut);
        else if (object)
            meta->destroyObject(object);
    }
}

void ShortcutManager::reset()
{
    // The table holds bare pointers, so composed names need storage that outlasts this call. The
    // array never moves its strings, which keeps each c_str() valid until the next reset().
    static std::string generated[256];
    for (KeyName& k : keys)
        k.name = nullptr;
    auto set = [](unsigned code, const char* name) { keys[code].name = name; };
    auto make = [](unsigned code, const std::string& name)
    {
        generated[code] = name;
        keys[code].name = generated[code].c_str();
    };
    set(0, "none");
    set(1, "Left mouse button");
    set(2, "Right mouse button");
    set(4, "Middle mouse button");
    set(8, "Backspace");
    set(9, "Tab");
    set(12, "Clear");
    set(13, "Enter");
    set(18, "Alt");
    set(19, "Pause");
    set(20, "CapsLock");
    set(27, "Escape");
    set(32, "Space");
    set(33, "Page Up");
    set(34, "Page Down");
    set(35, "End");
    set(36, "Home");
    set(37, "Left");
    set(38, "Up");
    set(39, "Right");
    set(40, "Down");
    set(42, "Print");
    set(44, "Print Screen");
    set(45, "Insert");
    set(46, "Delete");
    // Digits and letters have their character codes as key codes: 53 is "5", 83 is "S".
    for (unsigned c = 0; c < 10; ++c)
        make(48 + c, std::string(1, char('0' + c)));
    for (unsigned c = 0; c < 26; ++c)
        make(65 + c, std::string(1, char('A' + c)));
    set(91, "Left Windows");
    set(92, "Right Windows");
    set(93, "Application");
    for (unsigned c = 0; c < 10; ++c)
        make(96 + c, "Num " + std::to_string(c));
    set(106, "Num *");
    set(107, "Num +");
    set(108, "Num ???");
    set(109, "Num -");
    set(110, "Num .");
    set(111, "Num /");
    // Codes 112 to 135 become "F1" to "F24"; 116, for instance, is "F5".
    for (unsigned c = 0; c < 24; ++c)
        make(112 + c, "F" + std::to_string(c + 1));
    set(144, "Num Lock");
    set(145, "Scroll Lock");
    set(186, ";");
    set(187, "=");
    set(188, ",");
    set(189, "-");
    set(190, ".");
    set(191, "/");
    set(192, "`");
    set(219, "[");
    set(220, "\\");
    set(221, "]");
    set(222, "'");
    set(223, "oem8");
}

// Left Ctrl alone gives 2 + 0x400 = 0x402. The low byte is what bindings are compared with; the
// high byte only tells the sides apart.
unsigned short ShortcutManager::get_flags()
{
    // The high bit of GetKeyState means down. The state is that of the last message taken from the
    // queue, so it fits the key message being handled.
    auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
    unsigned short flags = 0;
    if (down(VK_SHIFT))
        flags |= 1;
    if (down(VK_LSHIFT))
        flags |= 0x100;
    if (down(VK_RSHIFT))
        flags |= 0x200;
    if (down(VK_CONTROL))
        flags |= 2;
    if (down(VK_LCONTROL))
        flags |= 0x400;
    if (down(VK_RCONTROL))
        flags |= 0x800;
    if (down(VK_MENU))
        flags |= 4;
    if (down(VK_LMENU))
        flags |= 0x1000;
    if (down(VK_RMENU))
        flags |= 0x2000;
    return flags;
}

const char* ShortcutManager::getAction(unsigned key, int, void*)
{
    unsigned short flags = get_flags();
    // The first match in collection order wins; addShortcat() keeps combinations from being shared
    // by taking them from earlier holders. The returned text belongs to the shortcut, not to the
    // caller.
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i); s && s->test(key, flags))
            return s->action_name(nullptr);
    return nullptr;
}

// "Ctrl+Num +" first yields modifier 2 and moves to "Num +", which matches code 107 as a whole. On
// false, key and flags are left as they were. Reading ends at the first key name.
bool ShortcutManager::parse(const GString& combination, unsigned short& key, unsigned short& flags)
{
    // Key names may hold blanks and '+' ("Page Up", "Num +"): the longest
    // name that ends at the end or before a '+' is taken. A modifier name is
    // a modifier when more follows its '+'; at the end it is a key ("Alt").
    const std::string text = combination.str();
    unsigned short modifiers = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        const std::string rest = text.substr(pos);
        bool modifier = false;
        for (const Modifier& m : kModifiers)
        {
            size_t length = std::char_traits<char>::length(m.name);
            // The size test demands at least one character after the '+'. "Alt+F4" thus gives
            // modifier 4 and goes on with "F4", while plain "Alt" falls through to the key names
            // and becomes key 18.
            if (rest.size() > length + 1 && rest.compare(0, length, m.name) == 0 &&
                rest[length] == '+')
            {
                modifiers |= m.bit;
                pos += length + 1;
                modifier = true;
                break;
            }
        }
        if (modifier)
            continue;
        // "none" is a successful result with key 0, distinct from a failed parse, and discards
        // modifiers read before it. The search below can therefore start at code 1.
        if (rest.compare(0, 4, "none") == 0 && (rest.size() == 4 || rest[4] == '+'))
        {
            key = 0;
            flags = 0;
            return true;
        }
        int best = -1;
        size_t bestLength = 0;
        for (int code = 1; code < 256; ++code)
        {
            const char* name = keys[code].name;
            if (!name)
                continue;
            size_t length = std::char_traits<char>::length(name);
            // A name must reach the end or a '+', so "F1" is not taken out of "F12", nor "Print"
            // out of "Print Screen".
            if (length > bestLength && rest.compare(0, length, name) == 0 &&
                (rest.size() == length || rest[length] == '+'))
            {
                best = code;
                bestLength = length;
            }
        }
        if (best >= 0)
        {
            key = (unsigned short)best;
            flags = modifiers;
            return true;
        }
        // An unknown piece is skipped up to and including its '+', which moves pos forward and so
        // guarantees the loop ends. Modifiers already found are kept.
        size_t plus = rest.find('+');
        if (plus == std::string::npos)
            break;
        pos += plus + 1;
    }
    return false;
}

// The class name runs to the first blank and everything after it is the combination, so "Page Up"
// stays whole. A line lacking either part changes nothing.
void ShortcutManager::addShortcat(GString& line)
{
    const std::string& text = line.str();
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    GString className(text.substr(start, end - start));
    GString combination = TrimBlanks(text.substr(end));
    if (className.isEmpty() || combination.isEmpty())
        return;
    // The combination leaves whoever has it, also when it is written in
    // another order ("Shift+Ctrl+F9"); their texts lose it too.
    unsigned short key = 0, flags = 0;
    const bool parsed = parse(combination, key, flags);
    // Brings the combination into the order in which held ones are written: "Shift+Ctrl+F9" parses
    // to key 120, flags 3 and becomes "Ctrl+Shift+F9". It stays empty for "none" or unparsed text,
    // and the comparison below then leaves it out.
    const GString canonical = parsed && key ? getHotKeyString(key, flags) : GString();
    std::vector<GString> changed;
    if (combination != "none")
        for (int i = 0; i < getShortcutCount(); ++i)
        {
            AbstractShortcut* s = getShortcutAt(i);
            if (!s || s->get_key() == 0)
                continue;
            GString held = s->getHotKeyString();
            if (held == combination || (!canonical.isEmpty() && held == canonical))
            {
                // Releasing must come before the new binding is set: the shortcut being bound may
                // itself hold the combination, and a later release would clear it again.
                s->set_key(0, 0);
                changed.push_back(s->action_name(nullptr));
            }
        }
    AbstractShortcut* shortcut = getShortcutByName(CString(className.c_str()));
    // A combination that does not parse leaves the shortcut's own binding alone; "none" parses to
    // key 0 and unbinds it.
    if (shortcut && parsed)
    {
        shortcut->set_key(key, flags);
        changed.push_back(className);
    }
    // Runs once all keys are final, so no action is updated from a half-finished change. Without
    // an action manager the bindings are still stored.
    if (ActionManager* actions = ActionManager::Get())
        for (const GString& name : changed)
            actions->update_action(actions->get_action_for_id(actions->get_id_for_action(name)));
}

void ShortcutManager::setShortcuts(GString text)
{
    // Empty text keeps all bindings, which is how readINI() behaves when it finds no topic text.
    if (text.isEmpty())
        return;
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
        {
            // Only the key is cleared; key 0 alone marks a shortcut as unbound. Shortcuts the text
            // does not mention therefore end up without a key.
            unsigned short none = 0;
            s->hot_key(&none);
        }
    std::istringstream in(text.str());
    std::string raw;
    while (std::getline(in, raw))
    {
        // Tested on the raw line, so the ';' has to be its first character.
        if (!raw.empty() && raw[0] == ';')
            continue;
        // Also removes the '\r' that getline leaves on lines ending in "\r\n".
        GString line = TrimBlanks(raw);
        if (!line.isEmpty())
            addShortcat(line);
    }
}

void ShortcutManager::getShortcuts(GString& text)
{
    text.clear();
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
            text += GString(s->action_name(nullptr)) + " " +
                    BindingText(s->get_key(), s->get_flags()) + "\n";
}

// Changes the caller's text as well as returning it: "Open" with key 79 and flags 2 becomes "Open
// (Ctrl+O)". An unknown or unbound class leaves it unchanged.
GString ShortcutManager::addShortcutText(const char* class_name, GString& text)
{
    AbstractShortcut* s = getShortcutByName(CString(class_name ? class_name : ""));
    if (s && s->get_key() != 0)
        text += " (" + BindingText(s->get_key(), s->get_flags()) + ")";
    return text;
}

GString ShortcutManager::getShortcutText(const char* class_name)
{
    AbstractShortcut* s = getShortcutByName(CString(class_name ? class_name : ""));
    return s ? BindingText(s->get_key(), s->get_flags()) : GString();
}

// Joins with '+' only between parts, so a key without a name gives "Ctrl" and not "Ctrl+". This is
// the form addShortcat() and getShortcutByHotKeyString() compare, so a change here must suit both.
GString ShortcutManager::getHotKeyString(unsigned short key, unsigned short flags)
{
    if (key == 0)
        return KeyNameOf(0);
    GString text;
    for (const Modifier& m : kModifiers)
        if (flags & m.bit)
            text += text.isEmpty() ? GString(m.name) : "+" + GString(m.name);
    if (const char* name = KeyNameOf(key); name && *name)
        text += text.isEmpty() ? GString(name) : "+" + GString(name);
    return text;
}

GString ShortcutManager::getOnKeyHotKeyString(unsigned short key, unsigned short)
{
    // The left and right bits from get_flags() do no harm here, as only the three low modifier
    // bits are looked at.
    return getHotKeyString(key, get_flags());
}

AbstractShortcut* ShortcutManager::getShortcutByName(CString class_name)
{
    // Every action asks this twice at the start: the names are compared
    // where they lie, without a copy of each.
    const char* wanted = LPCSTR(class_name);
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
        {
            const char* name = s->action_name(nullptr);
            // The comparison is exact and case-sensitive; a null name counts as empty.
            if (std::strcmp(name ? name : "", wanted ? wanted : "") == 0)
                return s;
        }
    return nullptr;
}

// Compares text without parsing it, so modifiers must come in the order Ctrl, Alt, Shift:
// "Ctrl+Shift+F9" can be found, "Shift+Ctrl+F9" cannot.
AbstractShortcut* ShortcutManager::getShortcutByHotKeyString(CString hot_key)
{
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i);
            s && s->get_key() != 0 && s->getHotKeyString() == LPCSTR(hot_key))
            return s;
    return nullptr;
}

void ShortcutManager::writeRegistry()
{
    RegistryManager& registry = RegistryManager::get();
    // An unbound shortcut is written as "none", not left empty: readRegistry() skips empty values,
    // and the shortcut would keep its default key.
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
            registry.WriteProfileString(kSection, s->action_name(nullptr), s->getHotKeyString());
}

void ShortcutManager::readRegistry()
{
    RegistryManager& registry = RegistryManager::get();
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
        {
            GString name = s->action_name(nullptr);
            CString value = registry.GetProfileString(kSection, name, "");
            if (value.IsEmpty())
                continue;
            GString line = name + " " + LPCSTR(value);
            // Goes through addShortcat() so that a stored combination is taken from a shortcut
            // that has it by default. If two stored values are equal, the later one in the
            // collection keeps it.
            addShortcat(line);
        }
}

bool ShortcutManager::writeINI(GString path)
{
    GString text;
    getShortcuts(text);
    text.replace("\r", "");
    // The current file (mrv.ini) keeps any changes it has not written yet.
    GInitializationFile* current = GInitializationFile::GetFile();
    // Works on the open object when the path names the same file, so its pending changes and the
    // new topic are written together. update() runs only if the topic was set.
    if (current && GFile(current->getName()) == GFile(path))
        return current->setTopic(kTopic, text) && current->update();
    GInitializationFile file(path);
    return file.setTopic(kTopic, text) && file.update();
}

void ShortcutManager::readINI(GString path)
{
    GString text;
    GInitializationFile* current = GInitializationFile::GetFile();
    // An existing file at the path comes first, then the current file. The open object is again
    // preferred for its own path, since it may hold changes not yet on disk.
    if (!path.isEmpty() && GFile(path).exists())
    {
        if (current && GFile(current->getName()) == GFile(path))
            current->getTopic(kTopic, text);
        else
            GInitializationFile(path).getTopic(kTopic, text);
    }
    else if (current)
        current->getTopic(kTopic, text);
    setShortcuts(text);
}

void ShortcutManager::RestoreDefaults()
{
    for (int i = 0; i < getShortcutCount(); ++i)
        if (AbstractShortcut* s = getShortcutAt(i))
            s->set_default();
}

AbstractShortcut* ShortcutManager::getShortcutAt(int index) const
{
    // The cast relies on collect_shortcuts() inserting AbstractShortcut pointers only. Callers
    // check for null, which is also the answer to an index out of range.
    return index >= 0 && index < getCount() ? static_cast<AbstractShortcut*>(at(index)) : nullptr;
}

void ShortcutManager::freeItem(void* item)
{
    delete static_cast<AbstractShortcut*>(item);
}

void ShortcutManager::write_item(opstream&, void*) {}

void* ShortcutManager::read_item(ipstream&)
{
    return nullptr;
}

void ShortcutManager::read(ipstream& is)
{
    GCollection::read(is);
    // read_item() returns null for whatever was streamed, so the collection is packed after the
    // base class has read it.
    pack();
}
