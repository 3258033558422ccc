/*
 * Makes an edit of a property page undoable by keeping the page, the keys of its tracks and, for
 * placement pages, the location matrix from before and after it. set_editor must run while the
 * object still has its old values, and the general execute_command once the new ones are in. Undo
 * and Redo write a kept page back through a new handler, so they reach the recorded object even if
 * the editor shows another by then. The paste command instead receives its after state through
 * setters, and its execute_command writes that state to the object.
 */
#include "app/editor/PageCommands.h"

#include "animation/GAnimatableParameter.h"
#include "animation/GAnimationTrack.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

#include <typeinfo>

APP_ACTION_IMPLEMENT(GeneralPEPageCommand, GeneralCommand)
G_IMPLEMENT_META(CopyPastePEPageCommand, GeneralPEPageCommand, &::g_hAppModule)

namespace
{
// The keys are copied one by one, so the result shares none with the source and either list can be
// cleared alone.
CTrackAndTypeList CopyOfTracks(const CTrackAndTypeList& tracks)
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

/// A page without a window filled by the handler from its object.
PEPage* FilledPageOf(GEditorHandler& handler)
{
    PEPage* page = handler.get_editor(&PropertiesEditor::PageHolder());
    if (page)
        handler.set_data(*page);
    return page;
}

/// The location matrix is the page's value for the three placement pages
/// and for the height page, whose values alone cannot give it back.
bool IsPlacement(const GEditorHandler& handler)
{
    if (PropertiesEditor::is_moving_handler(handler))
        return true;
    // The class is looked up by name; if none is registered under it, the handler does not count
    // as a placement.
    const GMetaClass* landing = GMetaClass::FindByName("LandingHandler");
    return landing && handler.getMetaClass() == landing;
}
} // namespace

GeneralPEPageCommand::GeneralPEPageCommand()
{
    set_mask(kUpdateMask);
}

GeneralPEPageCommand::~GeneralPEPageCommand() = default;

PropertiesEditor* GeneralPEPageCommand::get_editor() const
{
    return static_cast<PropertiesEditor*>(editor_ref.get());
}

void GeneralPEPageCommand::set_editor(PropertiesEditor* pe)
{
    editor_ref = pe;
    // Without an undo buffer the command can still run, but its undo is switched off.
    UndoBuffer* buffer = pe ? pe->getUndoBuffer() : nullptr;
    setUndoBuffer(buffer);
    SetEnableUndo(buffer != nullptr);
    // Both lists are emptied here, so a paste must call set_curr_tracks after set_editor or its
    // keys are lost.
    before_tracks.clear();
    after_tracks.clear();
    GEditorHandler* handler = pe ? pe->get_current_handler() : nullptr;
    if (!handler || !handler->get_object())
        return;
    placement = IsPlacement(*handler);
    if (placement)
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
            before_matrix = placed->get_loc_matr();
    PEPage* page = pe->get_current_page();
    if (!page)
        return;
    // change_tracks matches by index, so this list and the saved keys must follow the same order.
    // Pairs whose track is gone take no place in it.
    track_pairs.clear();
    CWndTrackPairList& pairs = page->GetTrackPairsList();
    for (long i = 0; i < pairs.getCount(); ++i)
        if (GAnimationTrack* track = pairs.at(i)->get_track())
            track_pairs.emplace_back(track);
    tracks_recorded = true;
    PropertiesEditor::copy_tracks_from_page(*page, before_tracks);
    handler_class = handler->getMetaClass();
    edited_object = handler->get_object();
    before_page.reset(FilledPageOf(*handler));
}

bool GeneralPEPageCommand::execute_command()
{
    PropertiesEditor* pe = get_editor();
    GEditorHandler* handler = pe ? pe->get_current_handler() : nullptr;
    if (!handler || !handler->get_object())
        return false;
    // With no page the command succeeds but records no after state, and Redo then refuses because
    // after_page is empty.
    PEPage* page = pe->get_current_page();
    if (!page)
        return true;
    if (placement)
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
            after_matrix = placed->get_loc_matr();
    PropertiesEditor::copy_tracks_from_page(*page, after_tracks);
    after_page.reset(FilledPageOf(*handler));
    return true;
}

bool GeneralPEPageCommand::change_tracks(const CTrackAndTypeList& saved)
{
    if (!tracks_recorded)
        return true;
    // Entry i was taken from the track of pair i; keys go back only onto
    // that very track, never onto another that took its place.
    bool all = saved.size() <= track_pairs.size();
    // With 3 saved entries and 2 tracks, entries 0 and 1 are put back and the result is false. A
    // dead track or one of another type is skipped, and the rest still go on.
    for (size_t i = 0; i < saved.size() && i < track_pairs.size(); ++i)
    {
        GAnimationTrack* track = track_pairs[i].get();
        if (!track || saved[i].type != &track->getTypeInfo_())
        {
            all = false;
            continue;
        }
        track->free_all();
        // Copies go into the track, so the saved keys remain for the next undo or redo.
        for (const auto& key : saved[i].keys)
            track->insert_key(key->copy());
    }
    return all;
}

// The caller owns the result and must release it; null means no handler could be built for the
// recorded class.
GEditorHandler* GeneralPEPageCommand::fresh_handler(GObject& object) const
{
    GEditorHandler* handler = GEditorHandler::BuildHandler(handler_class);
    if (handler)
        handler->set_object(&object);
    return handler;
}

void GeneralPEPageCommand::refresh_shown_page(GObject& object, const PEPage* values)
{
    PropertiesEditor* pe = get_editor();
    PEPage* shown = pe ? pe->get_current_page() : nullptr;
    GEditorHandler* current = pe ? pe->get_current_handler() : nullptr;
    // Only a page showing this same object is refilled; when the editor has moved on, its page is
    // left alone.
    if (!shown || !current || current->get_object() != &object)
        return;
    if (values && typeid(*values) != typeid(*shown))
        return;
    current->set_data(*shown);
    // The refilled values become the new baseline; otherwise get_changed_pairs would report them
    // as edits by the user.
    shown->store_control_values();
}

bool GeneralPEPageCommand::Undo()
{
    GObject* object = edited_object.get();
    if (!object || !handler_class || !before_page || !get_editor())
        return false;
    std::unique_ptr<GEditorHandler> handler(fresh_handler(*object));
    if (!handler)
        return false;
    const bool tracksBack = change_tracks(before_tracks);
    const bool written = handler->get_data(*before_page) != 0;
    if (placement)
    {
        auto* placed = g_cast<G3D_Object>(object);
        if (!placed)
            return false;
        // The matrix goes in after get_data, so the recorded placement has the last word over what
        // the page's values produced.
        placed->set_loc_matr(before_matrix);
    }
    refresh_shown_page(*object, before_page.get());
    // The temporary handler lets go of the object before it is deleted.
    handler->set_object(nullptr);
    handler.reset();
    const bool children = AbstractCommand::Undo();
    // The results are combined only now, so a failed track or page does not keep the child
    // commands from being undone.
    return children && written && tracksBack;
}

bool GeneralPEPageCommand::Redo()
{
    GObject* object = edited_object.get();
    PropertiesEditor* pe = get_editor();
    if (!object || !handler_class || !after_page || !pe)
        return false;
    std::unique_ptr<GEditorHandler> handler(fresh_handler(*object));
    if (!handler)
        return false;
    const bool tracksBack = change_tracks(after_tracks);
    const bool written = handler->get_data(*after_page) != 0;
    // Without a root handler the tracks and page values are still redone, but the matrix and the
    // shown page are left as they are.
    if (pe->get_root_handler())
    {
        if (placement)
        {
            auto* placed = g_cast<G3D_Object>(object);
            if (!placed)
                return false;
            placed->set_loc_matr(after_matrix);
        }
        refresh_shown_page(*object, after_page.get());
    }
    handler->set_object(nullptr);
    handler.reset();
    const bool children = AbstractCommand::Redo();
    return children && written && tracksBack;
}

CopyPastePEPageCommand::CopyPastePEPageCommand() = default;

CopyPastePEPageCommand::~CopyPastePEPageCommand() = default;

void CopyPastePEPageCommand::set_curr_page(PEPage& page)
{
    // The command takes over the page. Resetting the pointer to the page it already holds would
    // delete that page, hence the test.
    if (after_page.get() != &page)
        after_page.reset(&page);
}

void CopyPastePEPageCommand::set_curr_tracks(const CTrackAndTypeList& tracks)
{
    CTrackAndTypeList copy = CopyOfTracks(tracks);
    // Entries are appended: a call with 2 and then one with 1 leave 3, and the last is matched
    // with track 2, counting from 0.
    for (CTrackAndType& entry : copy)
        after_tracks.emplace_back(std::move(entry));
    with_tracks = true;
}

// Here the command itself changes the object, whereas the general one only records an edit already
// made.
bool CopyPastePEPageCommand::execute_command()
{
    PropertiesEditor* pe = get_editor();
    GEditorHandler* handler = pe ? pe->get_current_handler() : nullptr;
    GObject* object = handler ? handler->get_object() : nullptr;
    if (!object)
        return false;
    if (placement)
        if (auto* placed = g_cast<G3D_Object>(object))
            placed->set_loc_matr(after_matrix);
    if (after_page)
    {
        // Copied keys land on the tracks of this page of the same type; a
        // track of another type keeps its keys.
        change_tracks(after_tracks);
        if (!handler->get_data(*after_page))
            return false;
    }
    // Passing null skips the comparison of page classes, since the pasted page need not be of the
    // shown page's class.
    refresh_shown_page(*object, nullptr);
    return true;
}

bool CopyPastePEPageCommand::Redo()
{
    GObject* object = edited_object.get();
    PropertiesEditor* pe = get_editor();
    if (!object || !handler_class || !pe)
        return false;
    std::unique_ptr<GEditorHandler> handler(fresh_handler(*object));
    if (!handler)
        return false;
    change_tracks(after_tracks);
    bool ok = true;
    if (pe->get_root_handler())
    {
        // A placement is redone from its matrix alone; the page's values are written only for
        // other handlers.
        if (placement)
        {
            auto* placed = g_cast<G3D_Object>(object);
            if (!placed)
                ok = false;
            else
                placed->set_loc_matr(after_matrix);
        }
        else if (after_page && !handler->get_data(*after_page))
            ok = false;
        // After a failure the shown page keeps its contents and its baseline.
        if (ok)
            refresh_shown_page(*object, nullptr);
    }
    handler->set_object(nullptr);
    return ok;
}
