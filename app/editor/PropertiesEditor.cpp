#include "app/editor/PropertiesEditor.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

#include <algorithm>

namespace
{
std::vector<PropertiesEditor*>& Editors()
{
    static std::vector<PropertiesEditor*> editors;
    return editors;
}

bool IsNot(GEditorHandler& handler, void* wanted)
{
    return &handler != wanted;
}
} // namespace

G_IMPLEMENT_RTTI2(PropertiesEditor, GDialog, GObject)

BEGIN_MESSAGE_MAP(PropertiesEditor, GDialog)
ON_MESSAGE(PropertiesEditor::kQueuedRefreshesMessage, OnWorkQueuedRefreshes)
END_MESSAGE_MAP()

PropertiesEditor::PropertiesEditor()
{
    Editors().push_back(this);
}

PropertiesEditor::~PropertiesEditor()
{
    std::vector<PropertiesEditor*>& editors = Editors();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    set_current(nullptr, nullptr);
    delete m_root;
    m_root = nullptr;
}

const std::vector<PropertiesEditor*>& PropertiesEditor::GetAll()
{
    return Editors();
}

PropertiesEditor* PropertiesEditor::find_owner_for(const GEditorHandler* handler)
{
    if (!handler)
        return nullptr;
    void* wanted = const_cast<GEditorHandler*>(handler);
    for (PropertiesEditor* editor : Editors())
        if (editor->get_current_handler() == handler ||
            (editor->m_root && editor->m_root->traverse_handlers_tree(&IsNot, wanted)))
            return editor;
    return nullptr;
}

void PropertiesEditor::set_root_handler(GEditorHandler* root)
{
    if (root == m_root)
        return;
    delete m_root;
    m_root = root;
}

void PropertiesEditor::set_current(GEditorHandler* handler, PEPage* page)
{
    if (m_page != page)
    {
        if (m_page)
        {
            if (m_page->GetSafeHwnd())
                m_page->DestroyWindow();
            delete m_page;
        }
        m_page = page;
    }
    m_current = handler;
    if (m_page)
    {
        m_page->set_editor(this);
        m_page->set_handler(handler);
    }
}

void PropertiesEditor::update_command_toolbar() {}

void PropertiesEditor::refresh_subtree_of(GEditorHandler* handler)
{
    if (handler)
        handler->fill_subnodes();
}

void PropertiesEditor::delayed_refresh_subtree_of(GEditorHandler* handler)
{
    if (!handler)
        return;
    for (const TGPointer<GEditorHandler>& queued : m_pendingRefreshes)
        if (queued.get() == handler)
            return;
    m_pendingRefreshes.emplace_back(handler);
    if (!GetSafeHwnd() || !PostMessage(kQueuedRefreshesMessage, 0, 0))
        OnWorkQueuedRefreshes();
}

LRESULT PropertiesEditor::OnWorkQueuedRefreshes(WPARAM, LPARAM)
{
    std::vector<TGPointer<GEditorHandler>> queued;
    queued.swap(m_pendingRefreshes);
    for (const TGPointer<GEditorHandler>& handler : queued)
        if (GEditorHandler* h = handler.get())
            refresh_subtree_of(h);
    return 0;
}
