/*
 * Builds instances of the action classes, gives each a range of command identifiers and finds them
 * again by identifier, class name or meta class. Init collects the actions first, because the
 * shortcut texts and the icon files are then applied to the collected instances. The frame's
 * commands arrive as identifiers in ProcessCommand and UpdateCommand, which search the collection
 * in order for the action that accepts them. Icons come from index files read at start and, for
 * one action at a time, from files named after its class. The manager deletes its actions and
 * destroys the image lists it made.
 */
#include "scene3d/actions/ActionManager.h"

#include "base/CLog.h"
#include "base/FileSystem.h"
#include "base/GFile.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxcmd.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/Shortcuts.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

G_IMPLEMENT_META(ActionManager, GCollection, &g_h3DModule)

namespace
{
// Set by the default constructor only; the one taking EditorManager leaves it alone.
ActionManager* gManager = nullptr;

/// The sizes of the file icons of an action class, largest first.
const int kIconSizes[][2] = {{48, 48}, {32, 32}, {24, 24}, {20, 20}, {16, 15}};

GString Trimmed(const std::string& text)
{
    GString s(text);
    s.trim();
    return s;
}

/// Splits an icon line: the name up to the first '=', then fields at the
/// next four ',' (later commas stay in the last field); an empty last field
/// is not counted.
std::vector<std::string> SplitIconLine(const std::string& raw)
{
    // splitString takes a writable, zero-terminated buffer, so the line is copied.
    std::vector<char> buffer(raw.begin(), raw.end());
    buffer.push_back(0);
    char* pieces[6] = {};
    int count = GToolBarLoader::splitString(buffer.data(), "=,,,,", pieces, 6);
    // "X=16,15,a.bmp,b.bmp," splits into six pieces, the last one empty, and five are returned.
    // Blanks and the line feed count as empty.
    if (count > 1 && Trimmed(pieces[count - 1]).isEmpty())
        --count;
    return std::vector<std::string>(pieces, pieces + count);
}

/// Reads a whole line with its line feed; false at the end of the file.
bool ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!std::getline(in, line))
        return false;
    // The line feed ends each message that quotes the line in the report. It also means that a
    // line returned here has at least one character, so raw[0] can be read.
    if (!in.eof())
        line += '\n';
    return true;
}
} // namespace

ActionManager::ActionManager() : GCollection(64, 64, true)
{
    gManager = this;
}

ActionManager::ActionManager(EditorManager) : GCollection(64, 64, false) {}

ActionManager::~ActionManager()
{
    // A manager made later may have taken the place, and then it stays registered.
    if (gManager == this)
        gManager = nullptr;
    // Done here and not left to the base destructor, where a virtual call would no longer reach
    // this class's freeItem.
    shut_down();
    for (GToolBarIL* images : m_imageLists)
        images->Destroy();
}

ActionManager* ActionManager::Get()
{
    return gManager;
}

void ActionManager::Init()
{
    // Adds instances without looking for earlier ones, so a second Init on the same manager would
    // collect every action twice.
    collect_actions();
    update_actions();
    init_icon_lists();
}

void ActionManager::Reset() {}

void ActionManager::collect_actions()
{
    GClassDictionary classes;
    AbstractAction::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        // A class without a builder, such as an abstract one, cannot be instantiated.
        if (!meta || !meta->getBuilder())
            continue;
        GRTTIObject* object = nullptr;
        // A constructor that throws costs only its own action; the failure is logged and the rest
        // are still built.
        try
        {
            object = meta->buildObject();
        }
        catch (const std::exception& e)
        {
            MRV_LOG("Action %s not built: %s", meta->getName(), e.what());
            continue;
        }
        AbstractAction* action = g_cast<AbstractAction>(object);
        if (!action)
        {
            // What was built but is no action is given back to the meta class that made it.
            if (object)
                meta->destroyObject(object);
            continue;
        }
        // The identifiers are reserved as one block, since a control owner accepts a continuous
        // range.
        action->set_ID(get_next_command_id(action->getIDCount()));
        insert(action);
    }
}

void ActionManager::update_action(AbstractAction* action)
{
    if (!action)
        return;
    // Both texts are read with true as second argument, extended with the shortcut and stored with
    // false, the form that GetToolTipText and GetStatusBarText read.
    GString status = action->ai_statusbar(nullptr, true);
    GString tip = action->ai_tooltip(nullptr, true);
    const char* name = action->getClassName();
    ShortcutManager* shortcuts = ShortcutManager::Get();
    action->ai_statusbar(shortcuts->addShortcutText(name, status), false);
    action->ai_tooltip(shortcuts->addShortcutText(name, tip), false);
}

void ActionManager::update_actions()
{
    for (int i = 0; i < getActionCount(); ++i)
        update_action(getActionAt(i));
}

void ActionManager::init_icon_lists()
{
    GFile actions(m_stylePath, "ActionIcons");
    GFile groups(m_stylePath, "ActionImageLists");
    // Set before any icons are loaded, because init_action_icon_list takes its files from this
    // folder.
    m_iconFolder = actions;
    // Each index file lies beside the folder of its images and has the same name with ".ini"
    // added.
    read_icon_file(actions + ".ini", actions, IconFile::actions);
    read_icon_file(groups + ".ini", groups, IconFile::groups);
    GString toolbar = GToolBarLoader::getImagePath();
    if (!toolbar.isEmpty())
        read_icon_file(toolbar + ".ini", toolbar, IconFile::toolbar);
}

void ActionManager::read_icon_file(const GString& file, const GString& folder, IconFile kind)
{
    std::ifstream in(file.c_str());
    if (!in)
        return;
    GString report;
    // Problems go to the log at once and are also gathered for the report written at the end.
    auto message = [&report](const GString& text)
    {
        report += text;
        MRV_LOG("%s", text.c_str());
    };
    std::string raw;
    // Comments and rejected lines are counted too, so the number in a message is the line's place
    // in the file.
    for (int number = 1; ReadLine(in, raw); ++number)
    {
        std::vector<std::string> fields = SplitIconLine(raw);
        if (fields.empty() || raw[0] == '#')
            continue;
        // The least is a name, a width, a height and one image.
        if (fields.size() < 4)
        {
            message(GString::Format("Invalid arguments count. Line %d: %s", number, raw.c_str()));
            continue;
        }
        GString name = Trimmed(fields[0]);
        // atoi gives 0 for text that is not a number, which the size test below rejects.
        int width = std::atoi(fields[1].c_str());
        int height = std::atoi(fields[2].c_str());
        GString images[3];
        for (int i = 0; i < 3; ++i)
            if (size_t(i) + 3 < fields.size())
                images[i] = Trimmed(fields[size_t(i) + 3]);
        if (width < 1 || height < 1)
        {
            message(GString::Format("Invalid icon size. Line %d: %s", number, raw.c_str()));
            continue;
        }
        if (images[0].isEmpty() && images[1].isEmpty() && images[2].isEmpty())
        {
            message(GString::Format("Invalid icon names. Line %d: %s", number, raw.c_str()));
            continue;
        }
        // A missing image is only reported; the line still takes effect.
        for (const GString& image : images)
            if (!image.isEmpty() && !GFile(folder, image).exists())
                message(GString::Format("File '%s' not found. Line %d: %s", image.c_str(), number,
                                        raw.c_str()));
        if (kind == IconFile::actions)
        {
            AbstractAction* action = get_action(name);
            ActionIconList* list = action ? action->ai_icon_list() : nullptr;
            if (!list)
            {
                message(GString::Format("Invalid action. Line %d: %s", number, raw.c_str()));
                continue;
            }
            // Inserted at the front, so later lines come before earlier ones and before the icons
            // already in the list. The list deletes the icon.
            list->at_insert(0,
                            new ActionIcon(width, height, folder, images[0], images[1], images[2]));
            continue;
        }
        // A tool bar's name is used as it stands. For a group the text starts with a semicolon,
        // and each class from a list file adds its name and another: A and B give ";A;B;".
        GString names = kind == IconFile::toolbar ? name : GString(1, ';');
        if (kind == IconFile::groups)
        {
            // The name of a group may be that of a list file beside the index file; if no such
            // file exists, the field itself is taken as the names.
            GFile listFile(GFile(file).get_directory(), name);
            if (listFile.exists())
            {
                std::ifstream list(listFile.c_str());
                if (!list)
                    message(GString::Format("Can't open file '%s'. Line %d: %s", listFile.c_str(),
                                            number, raw.c_str()));
                std::string entry;
                // When the file could not be opened this loop ends at once, and the image list is
                // made with ";" alone.
                while (std::getline(list, entry))
                {
                    GString className = Trimmed(entry);
                    if (className.isEmpty() || className[0] == '#')
                        continue;
                    names += className + ";";
                }
            }
            else
                names += name;
        }
        GToolBarImages holder(width, height, folder, images[0], images[1], images[2]);
        // Kept so that the destructor can destroy them.
        m_imageLists.push_back(
            new GToolBarIL(nullptr, names, holder, false, kind == IconFile::groups ? 1 : 0));
    }
    GFile log(file);
    log.replace_extension("log");
    bool written = false;
    if (!report.isEmpty())
    {
        std::ofstream out(log.c_str(), std::ios::out | std::ios::trunc);
        out << report.c_str();
        // Closed before the state is read, so that a write failing only when the buffer is flushed
        // is noticed.
        out.close();
        written = bool(out);
    }
    // With nothing to report, or after a failed write, no log is left, so one from an earlier run
    // cannot be taken for the present state.
    if (!written)
        FileSystem::Remove(log);
}

void ActionManager::init_action_icon_list(AbstractAction* action)
{
    ActionIconList* list = action ? action->ai_icon_list() : nullptr;
    // A folder already set marks a list whose file icons have been added, so repeated calls do not
    // add them again. init_icon_lists must have run before, as it sets the folder stored here.
    if (!list || !list->folder.isEmpty() || !m_iconsFromFiles)
        return;
    GString name = action->getClassName();
    // A colon cannot stand in a Windows file name: ns::Copy looks for ns_Copy48.bmp.
    name.replace("::", "_");
    // Each size goes to the front, so the list ends up with the smallest first: 16, 20, 24, 32,
    // 48. The number in the file name is the width, also for the 16 × 15 icon.
    for (const auto& size : kIconSizes)
    {
        GString stem = name + GString::Format("%d", size[0]);
        list->at_insert(0, new ActionIcon(size[0], size[1], m_iconFolder, stem + ".bmp",
                                          stem + "H.bmp", stem + "D.bmp"));
    }
    list->folder = m_iconFolder;
}

void ActionManager::activate_action(GString class_name)
{
    activate_action(get_action(class_name));
}

void ActionManager::activate_action(AbstractAction* action)
{
    // The state is asked at the moment of the call, so a command for an action that is disabled by
    // now is dropped.
    if (action && action->isEnable())
        action->activate();
}

void ActionManager::ProcessCommand(unsigned id)
{
    if (AbstractAction* action = get_action_for_id(id))
        activate_action(action);
}

void ActionManager::UpdateCommand(CCmdUI* ui)
{
    if (!ui)
        return;
    // While a rendering runs, each command asked about here is greyed before its action is looked
    // up.
    if (ViewPortSettings::RenderingRunning())
    {
        ui->Enable(FALSE);
        return;
    }
    if (AbstractAction* action = get_action_for_id(ui->m_nID))
        action->UpdateCmdUI(ui);
    else
        ui->Enable(FALSE);
}

const char* ActionManager::GetToolTipText(unsigned id)
{
    AbstractAction* action = get_action_for_id(id);
    return action ? action->ai_tooltip(nullptr, false) : nullptr;
}

const char* ActionManager::GetStatusBarText(unsigned id)
{
    AbstractAction* action = get_action_for_id(id);
    return action ? action->ai_statusbar(nullptr, false) : nullptr;
}

unsigned ActionManager::get_next_command_id(int count)
{
    unsigned next = unsigned(m_nextId);
    // An action that asks for none still takes one, so the next gets a different identifier. From
    // 1000, a count of ten gives 1000 to 1009 and the next block starts at 1010.
    m_nextId += count > 0 ? count : 1;
    return next;
}

unsigned ActionManager::get_id_for_action(GString class_name)
{
    AbstractAction* action = get_action(class_name);
    // 0 means that no such action was collected.
    return action ? action->get_ID() : 0;
}

unsigned ActionManager::get_id(GString class_name)
{
    return get_id_for_action(class_name);
}

AbstractAction* ActionManager::get_action(GString class_name)
{
    // The name is resolved to a meta class once, and the actions are then compared by class, not
    // by text.
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    if (!meta)
        return nullptr;
    for (int i = 0; i < getActionCount(); ++i)
        if (AbstractAction* action = getActionAt(i); action && action->hasTheSameClassAs(*meta))
            return action;
    return nullptr;
}

AbstractAction* ActionManager::get_action_for_id(unsigned id)
{
    for (int i = 0; i < getActionCount(); ++i)
        if (AbstractAction* action = getActionAt(i); action && action->isAcceptID(id))
            return action;
    return nullptr;
}

AbstractAction* ActionManager::get_action_for_meta(const GMetaClass* meta)
{
    if (!meta)
        return nullptr;
    for (int i = 0; i < getActionCount(); ++i)
    {
        AbstractAction* action = getActionAt(i);
        // Compares the meta classes with their own operator and not by address.
        if (action && action->getMetaClass() && *action->getMetaClass() == *meta)
            return action;
    }
    return nullptr;
}

GString ActionManager::get_name_for_id(unsigned id)
{
    if (AbstractAction* action = get_action_for_id(id))
        return action->get_name(id);
    // An unknown identifier gives this text, not an empty string, so callers cannot test for
    // emptiness.
    return "Error: no context for this ID";
}

AbstractAction* ActionManager::getActionAt(int index) const
{
    // The cast relies on the collection holding nothing but actions, as collect_actions ensures.
    return index >= 0 && index < getCount() ? static_cast<AbstractAction*>(at(index)) : nullptr;
}

void ActionManager::freeItem(void* item)
{
    delete static_cast<AbstractAction*>(item);
}

// Actions are not stored in streams; collect_actions builds them from the registered classes.
void ActionManager::write_item(opstream&, void*) {}

void* ActionManager::read_item(ipstream&)
{
    return nullptr;
}

void ActionManager::read(ipstream& is)
{
    GCollection::read(is);
    // read_item returns null for each item, and pack removes such empty entries.
    pack();
}
