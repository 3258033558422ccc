// The property pages of the 3ds Max link's own objects: the interface
// object's node (its page tells the connection state) with the link's
// preferences, the lists of 3ds Max objects to bring into the scene and
// the light export below it while 3ds Max is connected; and the
// composition filter's page 112.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "base/CallBack.h"
#include "gui/GIdler.h"

#include <functional>
#include <string>
#include <vector>

namespace MRV_MAX
{
class MaxInterfaceObject;
}

/// The module's name-table text of the handler's class as its caption,
/// when the table has one.
void NameFromTable(const GEditorHandler& handler, CString& caption);

/// A page of the module's dialogs whose buttons run a function.
class MaxLinkPage : public PEPage
{
public:
    MaxLinkPage(unsigned dialogId, CWnd* parent) : PEPage(dialogId, parent) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Binds the offer list of page 110.
    void DoDataExchange(CDataExchange* dx) override;
    /// The offer list, or null on the other pages.
    CListBox* offer_list() { return m_Bound ? &m_List : nullptr; }
    /// What a click on a button does.
    std::function<void(int id)> clicked;

private:
    CListBox m_List;
    bool m_Bound = false;
};

class MaxInterfaceObjectHandler : public ModifyObjectHandler, public GIdler
{
public:
    MaxInterfaceObjectHandler();
    ~MaxInterfaceObjectHandler() override;
    /// 105 for an interface object that is not the active one, else 103
    /// while 3ds Max is connected, 104 otherwise.
    PEPage* get_editor(CWnd* parent) override;
    /// The preferences, the 3ds Max objects and the light export, only for
    /// the active interface object while 3ds Max is connected.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    CString get_caption() override;
    void modify_caption(CString& caption) override { NameFromTable(*this, caption); }
    /// Rebuilds the editor's pages after a change of the connection.
    void idle() override;
    void OnUpdateDisabled(CCmdUI* ui);
    /// The page the handler would show now.
    unsigned page_id() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    static void ConnectionChanged(GCallBackReason reason, void* info, void* data);
    bool m_Refresh = false;
};

/// "General Preferences" (page 108): rendering in 3ds Max and the default
/// animation type of new mirrored meshes.
class MRVRenderingHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    CString get_caption() override;
    void modify_caption(CString& caption) override { NameFromTable(*this, caption); }
    G_DECLARE_META()
};

/// "MAX Objects" (page 107) with the four lists below it.
class MaxObjectsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    CString get_caption() override;
    void modify_caption(CString& caption) override { NameFromTable(*this, caption); }
    G_DECLARE_META()
};

/// One offered 3ds Max object.
struct MaxOfferItem
{
    std::string name;
    int kind = 0;
    int index = -1;
    bool tagged = false;
};

/// "MAX Cameras", "MAX Lights", "MAX Meshes", "MAX Gizmos" (page 110): the
/// objects of 3ds Max of one kind not mirrored yet; "Insert" mirrors the
/// tagged ones in one undo step.
class MaxObjectListHandler : public GEditorHandler
{
public:
    explicit MaxObjectListHandler(int kind = 0) : m_Kind(kind) {}
    PEPage* get_editor(CWnd* parent) override;
    /// Asks 3ds Max for its objects of the kind; the list stays when it
    /// cannot.
    void set_data(PEPage& page) override;
    /// Mirrors the tagged items.
    int get_data(PEPage& page) override;
    CString get_caption() override;
    /// The kind's text.
    void modify_caption(CString& caption) override { caption = get_caption(); }
    int kind() const { return m_Kind; }
    const std::vector<MaxOfferItem>& items() const { return m_Items; }
    G_DECLARE_META()

private:
    void show(PEPage& page);
    void take_tags(PEPage& page);
    int m_Kind;
    std::vector<MaxOfferItem> m_Items;
};

/// Page 112: "Call MAX Renderer".
class MaxFilterPage : public PEPage
{
public:
    explicit MaxFilterPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    int m_Enabled = 1;
};

class MaxFilterHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    void modify_caption(CString& caption) override { NameFromTable(*this, caption); }
    G_DECLARE_META()
};
