#include "app/editor/PageCommands.h"

#include "animation/GAnimatableParameter.h"
#include "animation/GAnimationTrack.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

APP_ACTION_IMPLEMENT(GeneralPEPageCommand, GeneralCommand)
G_IMPLEMENT_META(CopyPastePEPageCommand, GeneralPEPageCommand, &::g_hAppModule)

namespace
{
struct Wanted
{
    const GMetaClass* handlerClass;
    GObject* object;
};

bool IsNotWanted(GEditorHandler& handler, void* data)
{
    const auto* wanted = static_cast<const Wanted*>(data);
    return !(handler.getMetaClass() == wanted->handlerClass &&
             handler.get_object() == wanted->object);
}

CTrackAndTypeList CopyOf(const CTrackAndTypeList& tracks)
{
    CTrackAndTypeList copy;
    for (const CTrackAndType& entry : tracks)
    {
        CTrackAndType& to = copy.emplace_back();
        to.type = entry.type;
        for (const auto& key : entry.keys)
            to.keys.emplace_back(key->copy());
    }
    return copy;
}
} // namespace

GeneralPEPageCommand::GeneralPEPageCommand()
{
    set_mask(kUpdateMask);
}

GeneralPEPageCommand::~GeneralPEPageCommand() = default;

void GeneralPEPageCommand::set_editor(PropertiesEditor* pe)
{
    editor_ref = pe;
    editor = pe;
    UndoBuffer* buffer = pe ? pe->getUndoBuffer() : nullptr;
    setUndoBuffer(buffer);
    SetEnableUndo(buffer != nullptr);
    GEditorHandler* handler = pe ? pe->get_current_handler() : nullptr;
    if (!handler)
        return;
    handler_class = handler->getMetaClass();
    object_ref = handler->get_object();
    object = handler->get_object();
    if (PEPage* page = pe->get_current_page())
        PropertiesEditor::copy_tracks_from_page(*page, tracks_before);
    if (PropertiesEditor::is_moving_handler(*handler))
    {
        if (auto* placed = g_cast<G3D_Object>(object))
            placement_before = placed->get_loc_matr();
        return;
    }
    page_before.reset(handler->get_editor(&PropertiesEditor::PageHolder()));
    if (page_before)
        handler->set_data(*page_before);
}

GEditorHandler* GeneralPEPageCommand::recorded_handler()
{
    auto* pe = static_cast<PropertiesEditor*>(editor_ref.get());
    GObject* target = object_ref.get();
    if (!pe || !target || !handler_class)
        return nullptr;
    GEditorHandler* current = pe->get_current_handler();
    if (current && current->getMetaClass() == handler_class && current->get_object() == target)
        return current;
    Wanted wanted{handler_class, target};
    GEditorHandler* found = pe->traverse_handlers_tree(&IsNotWanted, &wanted);
    if (found)
        pe->make_current(found);
    return found;
}

bool GeneralPEPageCommand::write(PEPage* values, const Matrix3D& placement,
                                 const CTrackAndTypeList* tracks)
{
    GEditorHandler* handler = recorded_handler();
    auto* pe = static_cast<PropertiesEditor*>(editor_ref.get());
    if (!handler || !pe)
        return false;
    const bool moving = PropertiesEditor::is_moving_handler(*handler);
    if (moving)
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
            placed->set_loc_matr(placement);
    PEPage* current = pe->get_current_page();
    if (tracks && current)
        PropertiesEditor::paste_tracks_to_page(*current, *tracks);
    if (values && !handler->get_data(*values))
        return false;
    if (!values && !moving)
        return false;
    pe->updatePage();
    return true;
}

CopyPastePEPageCommand::CopyPastePEPageCommand() = default;

CopyPastePEPageCommand::~CopyPastePEPageCommand() = default;

void CopyPastePEPageCommand::set_curr_page(PEPage& page)
{
    if (page_after.get() != &page)
        page_after.reset(&page);
}

void CopyPastePEPageCommand::set_curr_tracks(const CTrackAndTypeList& tracks)
{
    tracks_after = CopyOf(tracks);
    with_tracks = true;
}

bool CopyPastePEPageCommand::execute_command()
{
    return write(page_after.get(), placement_after, with_tracks ? &tracks_after : nullptr);
}

bool CopyPastePEPageCommand::Undo()
{
    return write(page_before.get(), placement_before, with_tracks ? &tracks_before : nullptr);
}

bool CopyPastePEPageCommand::Redo()
{
    return execute_command();
}
