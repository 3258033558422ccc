/*
 * Links L-system entries in object libraries to the source windows that edit them. The page's
 * buttons call the handler, and the handler finds the right window by comparing places, with
 * `edited_place` as the state they share. `edit_object` sets that place and opens a window; saving
 * and compiling then work on an open window and do nothing to the entry without one. The creators
 * at the end build new entries whose text comes from the module's strings.
 */
#include "plugins/lsystem/LObjectEditing.h"

#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemSource.h"

#include "app/editor/PropertiesEditor.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "plugins/Grammarcore/LSystemItems.h"

// Both bases answer casts; the meta-class derives from the handler base.
G_IMPLEMENT_RTTI2(LObjectEditorHandler, GEditorHandler, ODBObjectInPlaceEditor)
const GMetaClass LObjectEditorHandler::gMetaClass_(&g_hLsystemModule,
                                                   LObjectEditorHandler::gTypeInfo_,
                                                   "LObjectEditorHandler",
                                                   &GDefaultBuilder<LObjectEditorHandler>,
                                                   &GDefaultDestroyer<LObjectEditorHandler>,
                                                   &GEditorHandler::gMetaClass_);
const GMetaClass* LObjectEditorHandler::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const GEditorRegistrator gLObjectEditor(&LObjectEditorHandler::gMetaClass_,
                                        &RawLSource::gMetaClass_);
} // namespace

BEGIN_MESSAGE_MAP(ODBInPlaceLsystemPage, PEPage)
ON_BN_CLICKED(IDC_RUN_LSYSTEM, OnCompile)
ON_BN_CLICKED(IDC_EDIT_LSYSTEM, OnEditLsystem)
END_MESSAGE_MAP()

ODBInPlaceLsystemPage::ODBInPlaceLsystemPage(LObjectEditorHandler* owner, CWnd* parent)
    : PEPage(IDD_LSYSTEM_LIBRARY_PAGE, parent), handler(owner)
{
}

// Does nothing without a handler or while no entry has been chosen, since an empty place cannot
// match a meaningful window.
void ODBInPlaceLsystemPage::OnCompile()
{
    if (handler && !handler->edited_place.is_empty())
        handler->compile();
}

void ODBInPlaceLsystemPage::OnEditLsystem()
{
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    // The entry comes from what the property editor shows now, not from `edited_place`, which may
    // still name an earlier one. The cast gives null for objects that are not library entries, and
    // the click is then ignored.
    auto* mediator = editor ? g_cast<ODB_Mediator>(editor->get_current_object()) : nullptr;
    if (!mediator || !mediator->get_DB())
        return;
    const GObjectPlace where(
        new ODB_ObjectPlacement(*mediator->get_DB(), mediator->get_DB_resname()));
    // Going through the handler also records the place, which "Run L-System" and saving need later
    // to find this window.
    if (handler)
        handler->edit_object(where);
    else
        LSystemDocTemplate::open_editor_for(where);
}

// A reference to the mix-in's own place, so a change made through either is seen by both.
LObjectEditorHandler::LObjectEditorHandler() : edited_place(location()) {}

LObjectEditorHandler::~LObjectEditorHandler() = default;

// The page keeps a pointer to this handler, so the handler must outlive any button click on it. A
// page whose window cannot be created is deleted here and null returned.
PEPage* LObjectEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new ODBInPlaceLsystemPage(this, parent);
    if (!page->Create(g_hLsystemModule, IDD_LSYSTEM_LIBRARY_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Searches afresh on each call, so no pointer is held to a window the user may have closed
// meanwhile. With several windows on one place, the first in the list wins.
CLSystemSource* LObjectEditorHandler::open_source() const
{
    for (CLSystemSource* source : CLSystemSource::all_lsystem_sources)
        if (source->place == edited_place)
            return source;
    return nullptr;
}

bool LObjectEditorHandler::edit_object(const GObjectPlace& where)
{
    // Stored before opening, so the place stays set even when no window could be opened.
    edited_place = where;
    return LSystemDocTemplate::open_editor_for(where) != nullptr;
}

bool LObjectEditorHandler::save_object()
{
    CLSystemSource* source = open_source();
    // False has two meanings here: no window is open on the place, or the save itself failed.
    return source && source->save_source();
}

void LObjectEditorHandler::compile()
{
    if (CLSystemSource* source = open_source())
        source->compile();
}

// The creators are found by derivation under the names of this module.
#define LSYSTEM_CREATOR_META(Class)                                                                \
    G_IMPLEMENT_RTTI(Class, ODBCreator)                                                            \
    const GMetaClass Class::gMetaClass_(&g_hLsystemModule, Class::gTypeInfo_, "lsystem::" #Class,  \
                                        &GDefaultBuilder<Class>, &GDefaultDestroyer<Class>,        \
                                        &ODBCreator::gMetaClass_);                                 \
    const GMetaClass* Class::getMetaClass() const                                                  \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

// Supplies the definitions that `G_DECLARE_META` only declares, under names such as
// "lsystem::LObjectODBCreator".
LSYSTEM_CREATOR_META(LObjectODBCreator)
LSYSTEM_CREATOR_META(RawLSourceODBCreator)

namespace
{
/// The module's string of that id; empty when it has none.
GString LsysModuleText(const ODBCreator& creator, unsigned id)
{
    GString text;
    creator.load_string(text, id);
    return text;
}
} // namespace

void LObjectODBCreator::create_object(ObjectDatabase*, GResourceFullName&, GObject*& object,
                                      GString&)
{
    // The new object is handed out through `object` and not kept here. The name and proposal
    // arguments are left as the caller set them.
    object = new LObject(LsysModuleText(*this, IDS_NEW_LOBJECT_TEXT));
}

bool LObjectODBCreator::get_menu_text(GString& text)
{
    return load_string(text, IDS_LOBJECT_CAPTION);
}

void RawLSourceODBCreator::create_object(ObjectDatabase*, GResourceFullName&, GObject*& object,
                                         GString&)
{
    object = new RawLSource(LsysModuleText(*this, IDS_NEW_COMPONENT_TEXT));
}

bool RawLSourceODBCreator::get_menu_text(GString& text)
{
    return load_string(text, IDS_COMPONENT_CAPTION);
}
