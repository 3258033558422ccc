/*
 * Gives actions their default answers and holds the shared bodies behind the macro-generated text
 * and icon members. Each generated member passes its own static storage and its class to
 * ActionTextStore or ActionIconListStore, which fill that storage on first use and serve it from
 * then on. Because the storage belongs to a class, both first ask ai_check whether the object is
 * exactly of that class. Icon lookup and menu updating build on these members and on the virtual
 * state queries.
 */
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ContextManager.h"

#include "gui/NamesMapper.h"
#include "platform/mfc/afxcmd.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/module/Scene3DModule.h"

#include <cstdlib>
#include <mutex>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(AbstractAction, GObject, &g_h3DModule)

const GHelpObject AbstractAction::m_helpObject(&g_h3DModule, 10031);

const char* ActionTextStore(AbstractAction& action, const GMetaClass& owner, ActionTextKind kind,
                            GString& stored, bool& bInit, const char* text, bool reload,
                            unsigned string_id)
{
    // A derived class that does not generate its own members inherits these with the base's
    // storage; the exact class test keeps it from reading or overwriting the base's text.
    if (!action.ai_check(owner))
        return "";
    // The flag is cleared before loading, so the source is read once until a reload is asked for.
    // A class's text is therefore shared by its objects, and later name changes show only after a
    // reload.
    if (bInit || reload)
    {
        bInit = false;
        if (kind == ActionTextKind::category)
            stored = action.get_category();
        else if (string_id == 0)
            stored = action.get_name(0);
        else
            stored.loadString(owner.getModule(), string_id);
    }
    // Applied after loading, so an explicit text wins even when reload is also set. An empty but
    // non-null text blanks the stored one.
    if (text)
        stored = GString(text);
    return stored.c_str();
}

ActionIconList* ActionIconListStore(AbstractAction& action, const GMetaClass& owner,
                                    ActionIconList*& list, const ActionIcon* builtin)
{
    if (!action.ai_check(owner))
        return nullptr;
    if (!list)
    {
        // Stored before it is filled: filling asks for the list again.
        // The list lives as long as the process, like the class's texts,
        // and stays reachable when a plug-in holding the class goes.
        list = new ActionIconList;
        {
            static std::mutex keeping;
            static auto* const kept = new std::vector<ActionIconList*>;
            std::lock_guard<std::mutex> hold(keeping);
            kept->push_back(list);
        }
        if (builtin)
            list->insert(new ActionIcon(*builtin));
        action.init_icon_list(owner.getModule(), list);
    }
    return list;
}

AbstractAction::AbstractAction() = default;

AbstractAction::AbstractAction(const AbstractAction& other) : GObject(other), id(other.id) {}

AbstractAction& AbstractAction::operator=(const AbstractAction& other)
{
    GObject::operator=(other);
    id = other.id;
    return *this;
}

AbstractAction::~AbstractAction() = default;

bool AbstractAction::activate()
{
    return true;
}

unsigned AbstractAction::get_ID() const
{
    return id;
}

void AbstractAction::set_ID(unsigned newId)
{
    id = newId;
}

int AbstractAction::getIDCount() const
{
    return 1;
}

bool AbstractAction::isAcceptID(unsigned candidate) const
{
    return candidate == id;
}

GString AbstractAction::get_name(unsigned) const
{
    return GString(LPCSTR(NamesMapper::user_name_for(getMetaClass())));
}

GString AbstractAction::get_category() const
{
    return GString(LPCSTR(NamesMapper::category_name_for(getMetaClass())));
}

bool AbstractAction::isEnable()
{
    return true;
}

bool AbstractAction::isActive()
{
    // Compared by address: another object of the same class is not active.
    return ContextManager::GetCurrentContext() == static_cast<const void*>(this);
}

bool AbstractAction::getCheck()
{
    return false;
}

void AbstractAction::UpdateCmdUI(CCmdUI* ui)
{
    if (!ui)
        return;
    ui->Enable(isEnable() ? TRUE : FALSE);
    ui->SetCheck(isActive() || getCheck() ? 1 : 0);
}

bool AbstractAction::ai_check(const GMetaClass& meta) const
{
    const GMetaClass* own = getMetaClass();
    // Equality, not isKindOf: a descendant must fail here, or it would share its base's
    // class-level storage.
    return own && *own == meta;
}

HICON AbstractAction::ai_icon(int width, int, int kind, bool exact)
{
    ActionIconList* list = ai_icon_list();
    if (!list)
        return nullptr;
    const char* folder = list->folder.c_str();
    ActionIcon* best = nullptr;
    int bestDistance = 0;
    // File icons first; module resources only when no file icon fits.
    for (int pass = 0; pass < 2 && !best; ++pass)
        for (long i = 0; i < list->getCount(); ++i)
        {
            ActionIcon* holder = list->at(i);
            // Pass 0 takes file icons and pass 1 the others. An icon counts only if it has a width
            // and its normal image can be had, since the hot and disabled kinds fall back on that
            // image.
            if (!holder || holder->isFileBased() != (pass == 0) || holder->getWidth() == 0 ||
                !holder->isImage(0, list->hinstance, folder))
                continue;
            int distance = std::abs(holder->getWidth() - width);
            // The nearest width wins and a tie goes to the wider icon: for a width of 20, icons of
            // 16 and 24 are both 4 away, and 24 is chosen.
            if (!best || distance < bestDistance ||
                (distance == bestDistance && holder->getWidth() > best->getWidth()))
            {
                best = holder;
                bestDistance = distance;
            }
        }
    // With exact set, the nearest file icon still ends the search: a module icon of the right
    // width is not tried once any file icon qualified.
    if (!best || (exact && bestDistance != 0))
        return nullptr;
    if (HICON icon = best->getIcon(kind, list->hinstance, folder))
        return icon;
    // A missing hot image is replaced by the normal one.
    if (kind == 1)
        return best->getIcon(0, list->hinstance, folder);
    if (kind == 2)
    {
        HICON normal = best->getIcon(0, list->hinstance, folder);
        if (!normal)
            return nullptr;
        // A missing disabled image is derived from the normal one and handed to the holder through
        // setIcon.
        HICON disabled = GIconHolder::CreateIcon(2, normal, kIconDefaultColor, kIconDefaultColor,
                                                 kIconDefaultColor);
        return disabled ? best->setIcon(2, disabled) : nullptr;
    }
    return nullptr;
}

unsigned long AbstractAction::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ACTION_IMPLEMENT_INFO(AbstractAction)

void AbstractAction::init_icon_list(HINSTANCE module, ActionIconList* list)
{
    if (!list)
        return;
    // Set before the manager is called, because ai_icon reads its images through this module
    // handle.
    list->hinstance = module;
    if (ActionManager* manager = ActionManager::Get())
        manager->init_action_icon_list(this);
}
