/*
 * Fills the menus of external creators, importers and exporters and carries out what choosing an
 * entry does. FillMenu derives each id from the list position, which ties the menu to the order of
 * the list. Importing goes from import_it through the file dialog to import_file, which reads
 * under a living ImportReport, has the objects checked and hands them to the installed
 * gInsertObjects. Exporting collects the objects once to ask whether they are accepted and again,
 * after the dialog, to write them. Creators take their menu text and help id from a short-lived
 * command object.
 */
#include "app/external/MenuBasedClasses.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ObjectLabels.h"
#include "app/external/ImportReport.h"

#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GHelp.h"
#include "gui/GMfcHelpers.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/menus.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/selection/ObjectSelector.h"

#include <set>
#include <string>

G_IMPLEMENT_ABSTRACT_META(G3D_MenuBasedClass, GRTTIObject, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Creator, G3D_MenuBasedClass, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Importer, G3D_MenuBasedClass, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Exporter, G3D_MenuBasedClass, &g_hAppModule)

namespace
{
const GHelpObject gMenuBasedHelp(&g_hAppModule, 10031);
const GHelpObject gImporterHelp(&g_hAppModule, G3D_MenuBasedClass::kImportersFirstId);
const GHelpObject gExporterHelp(&g_hAppModule, G3D_MenuBasedClass::kExportersFirstId);

// Null until SetInsertObjects is called; until then import_file still reads and reports, but
// inserts nothing and returns 0.
G3D_Importer::InsertObjects gInsertObjects = nullptr;

/// The menu text before the first "|" of a filter.
GString FirstPart(const GString& filter)
{
    const std::string text = filter.c_str();
    return GString(text.substr(0, text.find('|')).c_str());
}

/// The folders of the files last imported and exported in this run.
GString& LastFolder(bool open)
{
    static GString imported, exported;
    return open ? imported : exported;
}

/// Asks for a file of the filter's kind ("text|type|patterns": the dialog
/// offers "type|patterns||" and starts in the folder of the last file
/// imported, or exported, else in the redirected folder of the first
/// pattern); false when the user cancelled.
bool AskForFile(const GString& filter, bool open, unsigned title_id, GString& path)
{
    const std::string whole = filter.c_str();
    const size_t bar = whole.find('|');
    // The appended bars close the last pattern, so both searches for a bar below succeed even when
    // the filter has none: "abc" becomes "abc||" and gives an empty pattern and extension.
    const std::string offered = (bar == std::string::npos ? whole : whole.substr(bar + 1)) + "||";
    const size_t patternsAt = offered.find('|');
    std::string pattern =
        offered.substr(patternsAt + 1, offered.find('|', patternsAt + 1) - patternsAt - 1);
    // Only the first pattern decides the extension and the redirected folder: "Mesh|Mesh
    // files|*.abc;*.xyz" leaves "*.abc" here and "abc" as the extension.
    pattern = pattern.substr(0, pattern.find(';'));
    const size_t dot = pattern.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : pattern.substr(dot + 1);
    GString title;
    title.loadString(g_hAppModule, title_id);
    const unsigned long flags = open ? OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                                           OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES
                                     : OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                                           OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_LONGNAMES;
    GFileDialog dialog(open ? TRUE : FALSE, extension.c_str(), nullptr, flags, offered.c_str(),
                       AfxGetMainWnd());
    dialog.SetTitle(title.c_str());
    const GFile redirected(fpbase::redirected_name(pattern.c_str()).c_str());
    const GString& last = LastFolder(open);
    dialog.SetInitialDir(last.isEmpty() ? redirected.get_directory().c_str() : last.c_str());
    if (dialog.DoModal() != IDOK)
        return false;
    path = GString(static_cast<const char*>(dialog.GetPathName()));
    // Remembered after OK only, so a cancelled dialog changes neither the folder nor path.
    LastFolder(open) = GFile(path.c_str()).get_directory();
    return true;
}

/// One object of the creator's command class, for its texts.
struct ActionOf
{
    explicit ActionOf(const char* name)
    {
        const GMetaClass* meta = GMetaClass::FindByName(name);
        built = meta ? meta->buildObject() : nullptr;
        action = g_cast<AbstractAction>(built);
    }
    ~ActionOf()
    {
        // Destroys what was built even when it is no AbstractAction, which is why built is kept
        // beside action.
        if (built)
            built->getMetaClass()->destroyObject(built);
    }
    ActionOf(const ActionOf&) = delete;
    ActionOf& operator=(const ActionOf&) = delete;
    GRTTIObject* built;
    AbstractAction* action;
};

/// Labels the object when it has none, and the members of a group.
void LabelTree(G3D_Object& object)
{
    const char* label = object.get_label();
    if (!label || !*label)
        G3D_Creator::SetUniqueLabel(object, nullptr);
    // Members are visited even when the group already had a label; those with one of their own
    // keep it.
    if (auto* group = g_cast<G3D_Group>(&object))
        for (long i = 0; i < group->getCount(); ++i)
            if (auto* member = g_cast<G3D_Object>(group->at(i)))
                LabelTree(*member);
}
} // namespace

G3D_MenuBasedClass::~G3D_MenuBasedClass() = default;

void G3D_MenuBasedClass::menu_name(GString& name) const
{
    name = "Menu Based Object";
}

unsigned long G3D_MenuBasedClass::GetHelpID() const
{
    return gMenuBasedHelp.GetHelpID();
}

void G3D_MenuBasedClass::FillMenu(HMENU menu, const std::vector<G3D_MenuBasedClass*>& objects,
                                  unsigned first_id)
{
    // The placeholder marks the family's pop-up, so the pop-up is looked up before the placeholder
    // goes. The removal has to come before the entries are added, since the object at position 0
    // gets the same id.
    HMENU family = GMfcFindSubMenu(menu, first_id);
    if (!family)
        return;
    ::RemoveMenu(family, first_id, MF_BYCOMMAND);
    std::set<unsigned> anchors;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        G3D_MenuBasedClass* object = objects[i];
        // A skipped object still uses up its position: with a hidden creator at 0 the next object
        // gets first_id + 1, so an id minus first_id remains the index into the list.
        if (!object || object->getObjectType() == G3D_Creator::HiddenCreator)
            continue;
        const unsigned id = first_id + unsigned(i);
        GString text;
        object->menu_name(text);
        HMENU into = family;
        if (object->popup_name)
        {
            // popup_name wins over anchor_command when both are set. A pop-up made for one object
            // is found by name for the next; if the search answers GMFC_COMMAND_ITEM, the entry
            // stays in the family's own pop-up.
            HMENU popup = GMfcFindSubMenuByName(family, object->popup_name);
            if (!popup)
            {
                popup = ::CreatePopupMenu();
                ::InsertMenuA(family, 0, MF_BYCOMMAND | MF_POPUP, UINT_PTR(popup),
                              object->popup_name);
            }
            if (popup != GMFC_COMMAND_ITEM)
                into = popup;
        }
        else if (object->anchor_command)
        {
            into = GMfcFindSubMenu(family, object->anchor_command);
            if (!into)
                continue;
            // Collected rather than removed here, because several objects can share an anchor and
            // the later ones still need it to find their pop-up.
            anchors.insert(object->anchor_command);
        }
        ::AppendMenuA(into, MF_STRING, id, text.c_str());
    }
    for (unsigned anchor : anchors)
        if (HMENU holder = GMfcFindSubMenu(menu, anchor))
            ::RemoveMenu(holder, anchor, MF_BYCOMMAND);
}

// --- creators -------------------------------------------------------------------------

G3D_Creator::~G3D_Creator() = default;

void G3D_Creator::create_it()
{
    G3D_Object_List objects;
    create_objects(objects);
    G3D_Object* scene = G3D_Object::Scene();
    for (long i = 0; i < objects.getCount(); ++i)
        if (G3D_Object* object = objects.at(i))
        {
            // Inserted before it is labelled, so that the next object's search for a free label
            // meets this one: two unlabelled objects with the display name Box get Box0 and Box1.
            // Without a scene they are labelled all the same.
            if (scene)
                scene->insert(object);
            LabelTree(*object);
        }
}

void G3D_Creator::create_objects(G3D_Object_List&) {}

void G3D_Creator::menu_name(GString& name) const
{
    // The command object lives until the end of this function. A class that is not found, or is no
    // AbstractAction, gives an empty text.
    ActionOf command(get_action());
    name = command.action ? command.action->ai_menuitem(nullptr, false) : "";
}

unsigned long G3D_Creator::GetHelpID() const
{
    ActionOf command(get_action());
    return command.action ? command.action->GetHelpID() : G3D_MenuBasedClass::GetHelpID();
}

GString G3D_Creator::MakeUniqueName(const char* base)
{
    return ObjectLabels::MakeUniqueName(base);
}

GString G3D_Creator::MakeUniqueName(const G3D_Object& object, const char* base)
{
    return ObjectLabels::MakeUniqueName(object, base);
}

void G3D_Creator::SetUniqueLabel(G3D_Object& object, const char* base)
{
    ObjectLabels::SetUniqueLabel(object, base);
}

// --- importers ------------------------------------------------------------------------

G3D_Importer::~G3D_Importer() = default;

unsigned long G3D_Importer::GetHelpID() const
{
    return gImporterHelp.GetHelpID();
}

void G3D_Importer::menu_name(GString& name) const
{
    GString filter;
    file_filter(filter);
    name = FirstPart(filter);
}

G3D_Importer::InsertObjects G3D_Importer::SetInsertObjects(InsertObjects insert)
{
    const InsertObjects before = gInsertObjects;
    gInsertObjects = insert;
    return before;
}

void G3D_Importer::import_it()
{
    GString filter;
    file_filter(filter);
    GString path;
    if (AskForFile(filter, true, IDS_IMPORT_TITLE, path))
        import_file(path.c_str());
}

void G3D_Importer::import_objects(const char*, G3D_Object_List&) {}

long G3D_Importer::import_file(const char* file)
{
    // Has to exist before import_objects runs, because the readers reach it through
    // ImportReport::Current(). A null name is replaced, since std::string cannot be built from
    // one.
    ImportReport report(file ? file : "");
    MsgBox::PutInfo(IDS_IMPORTING_FROM, file);
    G3D_Object_List objects;
    import_objects(file, objects);
    report.check(objects);
    // Tested from left to right, so the insertion is called only when it is installed and there
    // are objects. Each failure returns 0, yet the report is still shown, as it may hold the
    // reason.
    if (objects.getCount() == 0 || !gInsertObjects || !gInsertObjects(objects))
    {
        MsgBox::PutInfo();
        report.show();
        return 0;
    }
    MsgBox::PutInfo(IDS_IMPORTED_OBJECTS, int(objects.getCount()));
    report.show();
    return objects.getCount();
}

// --- exporters ------------------------------------------------------------------------

G3D_Exporter::G3D_Exporter() : m_objects(std::make_unique<G3D_Object_List>()) {}

// The copy gets a list of its own, so emptying one exporter's list leaves the other's alone; the
// objects in them are shared.
G3D_Exporter::G3D_Exporter(const G3D_Exporter& other)
    : G3D_MenuBasedClass(other), m_objects(std::make_unique<G3D_Object_List>(*other.m_objects))
{
}

G3D_Exporter& G3D_Exporter::operator=(const G3D_Exporter& other)
{
    if (this != &other)
    {
        G3D_MenuBasedClass::operator=(other);
        *m_objects = *other.m_objects;
    }
    return *this;
}

G3D_Exporter::~G3D_Exporter() = default;

unsigned long G3D_Exporter::GetHelpID() const
{
    return gExporterHelp.GetHelpID();
}

void G3D_Exporter::menu_name(GString& name) const
{
    GString filter;
    file_filter(filter);
    name = FirstPart(filter);
}

void G3D_Exporter::export_it()
{
    // What cannot be written is refused before a file is asked for.
    collect_objects();
    const bool accepted = accepts_objects(*m_objects);
    // Emptied before the dialog opens, so the list holds no object pointers while it is up;
    // export_objects collects afresh what is selected by then.
    m_objects->remove_all();
    if (!accepted)
        return;
    GString filter;
    file_filter(filter);
    GString path;
    if (AskForFile(filter, false, IDS_EXPORT_TITLE, path))
        export_objects(path.c_str());
}

bool G3D_Exporter::accepts_objects(const G3D_Object_List&)
{
    return true;
}

void G3D_Exporter::export_objects(const char* file)
{
    collect_objects();
    // An override has to be done with the list when it returns, as it is emptied right after.
    export_objects_list(file, *m_objects);
    m_objects->remove_all();
}

void G3D_Exporter::collect_objects()
{
    m_objects->remove_all();
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector || !selector->get_selected_G3D_Object_List(*m_objects, false) ||
        m_objects->getCount() == 0)
    {
        // Cleared again, so that nothing a failed selection query may have left is mixed with the
        // scene's own children.
        m_objects->remove_all();
        if (G3D_Object* scene = G3D_Object::Scene())
            for (long i = 0; i < scene->getCount(); ++i)
                if (auto* object = g_cast<G3D_Object>(scene->at(i)))
                    m_objects->insert(object);
    }
}

void G3D_Exporter::export_objects_list(const char*, const G3D_Object_List&) {}
