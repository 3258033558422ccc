// Actions: whatever the user invokes by a menu item, a tool-bar button, a
// keyboard shortcut or a command identifier. Each concrete action class
// keeps its five texts and its icon list in class-level storage, generated
// by ACTION_DECLARE_INFO / ACTION_IMPLEMENT_INFO.
#pragma once

#include "base/GObject.h"
#include "gui/GHelp.h"
#include "platform/windef.h"
#include "scene3d/module/Forward.h"

class CCmdUI;

class AbstractAction : public GObject
{
public:
    AbstractAction();
    AbstractAction(const AbstractAction& other);
    AbstractAction& operator=(const AbstractAction& other);
    ~AbstractAction() override;

    /// Runs the action; the base does nothing.
    virtual bool activate();
    virtual unsigned get_ID() const;
    virtual void set_ID(unsigned id);
    /// Number of consecutive command identifiers the action takes.
    virtual int getIDCount() const;
    virtual bool isAcceptID(unsigned id) const;
    /// The user name of the class (the argument is for actions that serve
    /// several identifiers).
    virtual GString get_name(unsigned id) const;
    virtual GString get_category() const;
    virtual bool isEnable();
    virtual bool isActive();
    virtual bool getCheck();
    /// Enables the item when isEnable, checks it when isActive or getCheck.
    virtual void UpdateCmdUI(CCmdUI* ui);
    /// `meta` is exactly the object's class.
    virtual bool ai_check(const GMetaClass& meta) const;
    /// The icon whose width is nearest `width` (kind 0 normal, 1 hot,
    /// 2 disabled); null when there is none (or none of exactly that width
    /// when `exact`).
    virtual HICON ai_icon(int width, int height, int kind, bool exact);
    virtual unsigned long GetHelpID() const;

    // Class-level texts and icon list: empty texts and no list for an object
    // whose class does not generate its own. A non-null `text` replaces the
    // stored text; `reload` loads it again from the names mapper.
    virtual ActionIconList* ai_icon_list();
    virtual const char* ai_tooltip(const char* text, bool reload);
    virtual const char* ai_menuitem(const char* text, bool reload);
    virtual const char* ai_statusbar(const char* text, bool reload);
    virtual const char* ai_description(const char* text, bool reload);
    virtual const char* ai_category(const char* text, bool reload);
    /// Gives a new icon list its module and the file icons of the manager.
    virtual void init_icon_list(HINSTANCE module, ActionIconList* list);

    static const GHelpObject m_helpObject;

    G_DECLARE_META()

protected:
    unsigned id = 0;
};

// Shared bodies of the generated members.
enum class ActionTextKind
{
    tooltip,
    menuitem,
    statusbar,
    description,
    category
};
/// The stored text of class `owner`. Its source is the class's user name
/// (the category: its category) or, when `string_id` is not 0, that string
/// of the class's module for every text but the category.
const char* ActionTextStore(AbstractAction& action, const GMetaClass& owner, ActionTextKind kind,
                            GString& stored, bool& bInit, const char* text, bool reload,
                            unsigned string_id = 0);
/// The icon list of class `owner`, made at the first call: a copy of
/// `builtin` (when given) behind the file icons of the action manager.
ActionIconList* ActionIconListStore(AbstractAction& action, const GMetaClass& owner,
                                    ActionIconList*& list, const ActionIcon* builtin = nullptr);

/// In the class body of every concrete action class.
#define ACTION_DECLARE_INFO()                                                                      \
public:                                                                                            \
    ActionIconList* ai_icon_list() override;                                                       \
    const char* ai_tooltip(const char* text, bool reload) override;                                \
    const char* ai_menuitem(const char* text, bool reload) override;                               \
    const char* ai_statusbar(const char* text, bool reload) override;                              \
    const char* ai_description(const char* text, bool reload) override;                            \
    const char* ai_category(const char* text, bool reload) override;

#define ACTION_IMPLEMENT_TEXT_(Class, Member, Kind)                                                \
    const char* Class::Member(const char* text, bool reload)                                       \
    {                                                                                              \
        static ::GString stored;                                                                   \
        static bool bInit = true;                                                                  \
        return ::ActionTextStore(*this, Class::gMetaClass_, ::ActionTextKind::Kind, stored, bInit, \
                                 text, reload);                                                    \
    }

/// In the source of every class that uses ACTION_DECLARE_INFO.
#define ACTION_IMPLEMENT_INFO(Class)                                                               \
    ::ActionIconList* Class::ai_icon_list()                                                        \
    {                                                                                              \
        static ::ActionIconList* icon_list = nullptr;                                              \
        return ::ActionIconListStore(*this, Class::gMetaClass_, icon_list);                        \
    }                                                                                              \
    ACTION_IMPLEMENT_TEXT_(Class, ai_tooltip, tooltip)                                             \
    ACTION_IMPLEMENT_TEXT_(Class, ai_menuitem, menuitem)                                           \
    ACTION_IMPLEMENT_TEXT_(Class, ai_statusbar, statusbar)                                         \
    ACTION_IMPLEMENT_TEXT_(Class, ai_description, description)                                     \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)
