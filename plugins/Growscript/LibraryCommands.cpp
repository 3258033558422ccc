// LOAD, STORE, SET_ODB_ICON and ODB_LIST: objects loaded from object
// libraries into the scene or the run, stored into them, entry icons and
// the names of a library folder.
#include "plugins/Growscript/ScriptCommands.h"

#include "base/GFile.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/G3D_Scene.h"

#include <memory>

namespace
{
/// The side of an entry's icon.
constexpr long kLibraryIconSide = 64;
const char kLibraryRoot[] = "/";

/// A library opened for the length of one command.
class OpenLibrary
{
public:
    OpenLibrary(const char* file, int mode) : m_database(file, mode) {}
    ~OpenLibrary() { m_database.close(); }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    bool is_open() const
    {
        return m_database.get_server() && m_database.get_server()->error() == 0;
    }
    ObjectDatabase& database() { return m_database; }

private:
    ObjectDatabase m_database;
};

/// The entry a resource string names: its folder and its name, the last
/// component. False for a text that names no component.
bool LibraryEntryOf(const GString& resource, GResourcePath& folder, GString& name)
{
    GResourcePath path;
    if (!path.parse_readable_form(resource.c_str()) || path.getCount() == 0)
        return false;
    folder = path.parent();
    name = path.last();
    return name.length() > 0;
}

GResourceFullName LibraryFullName(const GResourcePath& folder, const GString& name)
{
    return GResourceFullName(folder, name.c_str(), ObjectDatabase::MediatorResourceType.c_str());
}
} // namespace

// ---- LOAD ----------------------------------------------------------------------------------

class GetFromODBFunction : public ScriptFunction
{
public:
    GetFromODBFunction() { arity = 2; }
    int get_arity() const override { return arguments && arguments->getCount() == 3 ? 3 : 2; }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetFromODBFunction, "LOAD")

float GetFromODBFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    const GString* file = string_argument(0);
    const GString* resource = string_argument(1);
    GResourcePath folder;
    GString name;
    if (!run || !file || !resource || !LibraryEntryOf(*resource, folder, name))
        return -1;
    GFile path(file->c_str());
    path.redirect();
    OpenLibrary library(path.c_str(), IO_Read);
    if (!library.is_open())
        return -1;
    GStreamable* loaded = library.database().get_object(folder, name.c_str());
    if (!loaded)
        return -1;
    const int h = run->add_handle(loaded);
    G3D_Object* parent = G3D_Object::Scene();
    if (arguments->getCount() == 3)
        if (auto* chosen =
                g_cast<G3D_Object>(run->object_at(ScriptTranslator::Whole(arguments->valueAt(2)))))
            parent = chosen;
    auto* object = g_cast<G3D_Object>(loaded);
    if (!object || run->rendering_running() || !parent)
    {
        // Anything else lives until the run ends.
        run->add_to_garbage(loaded);
        return float(h);
    }
    // An inserted script object runs as an insertion does: with consent and
    // inside the nesting limit.
    const bool placed =
        run->resident ? parent->silent_insert(object, true) : parent->insert(object);
    // A parent that refuses it leaves it to the run.
    if (!placed)
        run->add_to_garbage(loaded);
    return float(h);
}

// ---- STORE ---------------------------------------------------------------------------------

class StoreInODBTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("file", -1);
        newSlot("resource", -1);
        newSlot("id", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        const GString* file = run ? run->string_at(symbol->valueAt(0)) : nullptr;
        const GString* resource = run ? run->string_at(symbol->valueAt(1)) : nullptr;
        GResourcePath folder;
        GString name;
        if (!file || !resource || !LibraryEntryOf(*resource, folder, name))
            return;
        auto* object =
            g_cast<GStreamable>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(2))));
        // The strips of a picture would all write the one library at once.
        if (!object || run->refused_while_drawing("STORE"))
            return;
        OpenLibrary library(file->c_str(), IO_Write);
        if (library.is_open())
            library.database().append_object(object, LibraryFullName(folder, name), nullptr);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(StoreInODBTerminal, "StoreInODB")
const GTerminalRegistrator gScriptStore("STORE", &StoreInODBTerminal::gMetaClass_,
                                        &ScriptGrammar::gMetaClass_);

// ---- SET_ODB_ICON --------------------------------------------------------------------------

class SetODBIconTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("file", -1);
        newSlot("resource", -1);
        newSlot("icon", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        const GString* file = run ? run->string_at(symbol->valueAt(0)) : nullptr;
        const GString* resource = run ? run->string_at(symbol->valueAt(1)) : nullptr;
        const GString* icon = run ? run->string_at(symbol->valueAt(2)) : nullptr;
        GResourcePath folder;
        GString name;
        if (!file || !resource || !icon || !LibraryEntryOf(*resource, folder, name) ||
            run->refused_while_drawing("SET_ODB_ICON"))
            return;
        // A picture that cannot be read leaves the entry as it was.
        std::unique_ptr<PixelMap> picture(PixelMapTools::LoadFromFile(icon->c_str()));
        if (!picture || picture->get_width() <= 0 || picture->get_height() <= 0)
            return;
        OpenLibrary library(file->c_str(), IO_Write);
        if (!library.is_open())
            return;
        ODB_Mediator* entry = library.database().get_mediator(LibraryFullName(folder, name));
        if (!entry)
            return;
        auto* small =
            new PixelMap(int(kLibraryIconSide), int(kLibraryIconSide), PixelMap::RGBAlpha);
        PixelMapTools::Resize(*picture, *small, false);
        entry->set_icon(small);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetODBIconTerminal, "SetODBIcon")
const GTerminalRegistrator gScriptSetIcon("SET_ODB_ICON", &SetODBIconTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- ODB_LIST ------------------------------------------------------------------------------

class GetODBNamesTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("file", -1);
        newSlot("path", -1);
        newSlot("first", -1);
        newSlot("total", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetODBNamesTerminal, "GetODBNames")
const GTerminalRegistrator gScriptOdbList("ODB_LIST", &GetODBNamesTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

void GetODBNamesTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    const GString* file = run ? run->string_at(symbol->valueAt(0)) : nullptr;
    const GString* path = run ? run->string_at(symbol->valueAt(1)) : nullptr;
    if (!file || !path)
        return;
    OpenLibrary library(file->c_str(), IO_Read);
    if (!library.is_open())
        return;
    GResourcePath folder;
    if (path->str() != kLibraryRoot && !folder.parse_readable_form(path->c_str()))
        return;
    ODB_MediatorsArray entries;
    library.database().get_contents(folder, entries, true);
    long first = -1;
    for (long i = entries.getCount() - 1; i >= 0; --i)
    {
        const ODB_Mediator& entry = entries.at(i);
        const GResourceFullName& full = entry.get_DB_resname();
        auto text =
            std::make_unique<GString>(full.get_path().get_readable_form() + full.get_name());
        const long added = run->strings->addIfAbsent(text.get());
        // The table takes a string it did not hold.
        if (added >= 0)
            text.release();
        if (i == entries.getCount() - 1)
            first = added;
    }
    symbol->changeSlotValue(2, float(first));
    symbol->changeSlotValue(3, float(entries.getCount()));
}
