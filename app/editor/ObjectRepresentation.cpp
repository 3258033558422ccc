/*
 * Keeps pictures in one static vector that is searched linearly, and cleans it up only as a side
 * effect of lookups. Setting, getting, copying and moving go through FindEntry, which erases dead
 * entries on its way to the match. Removing or moving a picture merely empties its entry and
 * leaves the erasing to a later lookup. A pointer to an entry holds only until the next lookup or
 * insertion, since either can shift or reallocate the vector.
 */
#include "app/editor/ObjectRepresentation.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PreviewViewPort.h"
#include "base/GObject.h"
#include "image/PixelMap.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <memory>
#include <vector>

namespace
{
struct DestroyPicture
{
    void operator()(PixelMap* picture) const { GStreamable::destroy(picture); }
};
using PictureHolder = std::unique_ptr<PixelMap, DestroyPicture>;

struct RepresentationEntry
{
    GPointer object;
    PictureHolder picture;

    bool dead() const { return !object.get() || !picture; }
};

/// Owns its entries and their pictures; lives as long as the library.
std::vector<RepresentationEntry>& Entries()
{
    static std::vector<RepresentationEntry> entries;
    return entries;
}

/// The live entry of the object; the dead entries passed are freed.
RepresentationEntry* FindEntry(const GObject* object)
{
    std::vector<RepresentationEntry>& entries = Entries();
    // Walking from the back keeps the indexes still to come valid after an erase. With entries A,
    // dead, B, a search for B stops at once and leaves the dead one; a search for A, or for null,
    // removes it.
    for (size_t i = entries.size(); i-- > 0;)
    {
        if (entries[i].dead())
        {
            entries.erase(entries.begin() + long(i));
            continue;
        }
        if (object && entries[i].object.get() == object)
            return &entries[i];
    }
    return nullptr;
}

PixelMap* Copy(const PixelMap& picture)
{
    GStreamable* copy = picture.clone(true);
    auto* map = g_cast<PixelMap>(copy);
    if (!map && copy)
        GStreamable::destroy(copy);
    return map;
}
} // namespace

void set_object_representation(const GObject* object, PixelMap* picture)
{
    // The picture is owned from the call on, so without an object to hold it, it is destroyed
    // here.
    if (!object)
    {
        PictureHolder dropped(picture);
        return;
    }
    if (RepresentationEntry* entry = FindEntry(object))
    {
        // Resetting to the picture already held would destroy it and leave the entry dangling.
        if (entry->picture.get() != picture)
            entry->picture.reset(picture);
        return;
    }
    if (picture)
        Entries().push_back(RepresentationEntry{GPointer(object), PictureHolder(picture)});
}

PixelMap* get_object_representation(const GObject* object)
{
    RepresentationEntry* entry = FindEntry(object);
    return entry ? entry->picture.get() : nullptr;
}

void copy_object_representation(const GObject* source, const GObject* target)
{
    if (!target || source == target)
        return;
    const PixelMap* picture = get_object_representation(source);
    // The copy is complete before the setter's lookup can erase entries. A source without a
    // picture clears the target's.
    set_object_representation(target, picture ? Copy(*picture) : nullptr);
}

void move_object_representation(const GObject* source, const GObject* target)
{
    if (!target || source == target)
        return;
    RepresentationEntry* entry = FindEntry(source);
    // Releasing leaves the source's entry dead without destroying the picture, which the setter
    // then takes over.
    PixelMap* picture = entry ? entry->picture.release() : nullptr;
    set_object_representation(target, picture);
}

PixelMap* grab_preview_representation(const GObject* object)
{
    if (!object || object != GEditorHandler::LastPreviewedObject())
        return nullptr;
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (!port || port->rendering_running() || port->rendering_was_canceled() ||
        !IsSoftware(port->get_renderer_type()))
        return nullptr;
    const PixelMap* picture = port->get_picture(false);
    PixelMap* copy = picture ? Copy(*picture) : nullptr;
    // A failed copy returns before the setter, so the object keeps its earlier picture.
    if (!copy)
        return nullptr;
    set_object_representation(object, copy);
    return copy;
}

long object_representation_entries()
{
    return long(Entries().size());
}
