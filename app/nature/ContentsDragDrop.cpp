#include "app/nature/ContentsDragDrop.h"

#include "app/commands/PropertyCommands.h"
#include "base/GObjectPlace.h"
#include "gui/GMover.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"

#include <climits>

namespace
{
/// The contents class whose drop rules take the class by the fewest
/// derivation steps, or null.
const GMetaClass* NearestAcceptingContents(const GMetaClass* dropped)
{
    if (!dropped)
        return nullptr;
    GClassDictionary classes;
    Contents::gMetaClass_.getDerivedClasses(classes, true);
    const GMetaClass* best = nullptr;
    unsigned nearest = UINT_MAX;
    for (int i = 0; i < classes.getCount(); ++i)
        if (const AcceptDropMeta* rules = AcceptDropMeta::Find(classes.at(i)))
        {
            const unsigned d = rules->distance_to(dropped, false);
            if (d < nearest)
            {
                nearest = d;
                best = classes.at(i);
            }
        }
    return best;
}

bool TargetTakes(Contents* target, DraggedObject& dragged)
{
    return target && target->valid_type(dragged);
}

bool IsContentsOrArea(const GMetaClass* meta)
{
    return meta && (meta->isKindOf(Contents::gMetaClass_) || meta->isKindOf(Area::gMetaClass_));
}
} // namespace

void ContentsDragDrop::FreeTaken(GObject* taken)
{
    if (auto* streamable = dynamic_cast<GStreamable*>(taken))
        GStreamable::destroy(streamable);
    else
        delete taken;
}

ContentsDragDrop::ContentsDragDrop() = default;
ContentsDragDrop::ContentsDragDrop(const ContentsDragDrop& other) = default;
ContentsDragDrop& ContentsDragDrop::operator=(const ContentsDragDrop& other) = default;
ContentsDragDrop::~ContentsDragDrop() = default;

void ContentsDragDrop::set_current_area(Area* area)
{
    m_area = area;
    m_given = area;
    m_current = !area || m_area.get() ? area : nullptr;
}

Area* ContentsDragDrop::get_current_area() const
{
    return m_area.get() ? m_current : nullptr;
}

unsigned long ContentsDragDrop::query_drop(GMover* mover, Contents* target, bool allow_new)
{
    if (!mover || !get_current_area())
        return 0;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        const GMetaClass* meta = dragged ? dragged->get_object_class_id() : nullptr;
        if (!meta)
            continue;
        if ((allow_new && IsContentsOrArea(meta)) || TargetTakes(target, *dragged) ||
            (allow_new && NearestAcceptingContents(meta)))
            return 1;
    }
    return 0;
}

bool ContentsDragDrop::add_contents(Area* area, Contents* contents)
{
    auto* command = new AddRemoveContentsCommand(true);
    command->set_object(area);
    command->set_property(contents);
    return command->Do();
}

bool ContentsDragDrop::remove_contents(Area* area, Contents* contents)
{
    auto* command = new AddRemoveContentsCommand(false);
    command->set_object(area);
    command->set_property(contents);
    return command->Do();
}

bool ContentsDragDrop::replace_contents(Area* area, Contents* old, Contents* contents)
{
    auto* out = new AddRemoveContentsCommand(false);
    out->set_object(area);
    out->set_property(old);
    auto* in = new AddRemoveContentsCommand(true);
    in->set_object(area);
    in->set_property(contents);
    auto* step = new GeneralCommand;
    step->insert(out);
    step->insert(in);
    return step->Do();
}

int ContentsDragDrop::dropped(GMover* mover, Contents* target, bool allow_new)
{
    Area* area = get_current_area();
    if (!mover || !area)
        return 0;
    bool added = false;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        const GMetaClass* meta = dragged ? dragged->get_object_class_id() : nullptr;
        if (!meta)
            continue;
        if (allow_new && meta->isKindOf(Area::gMetaClass_))
        {
            GObject* taken = dragged->get_object(true);
            if (auto* from = g_cast<Area>(taken))
                for (long c = 0; c < from->get_contents_count(); ++c)
                    if (Contents* copy = from->get_contents(int(c))->Clone())
                        added = add_contents(area, copy) || added;
            FreeTaken(taken);
            continue;
        }
        if (allow_new && meta->isKindOf(Contents::gMetaClass_))
        {
            GObject* taken = dragged->get_object(true);
            auto* contents = g_cast<Contents>(taken);
            if (contents)
                added = add_contents(area, contents) || added;
            else
                FreeTaken(taken);
            continue;
        }
        GObjectPlace* place = dragged->get_object_place();
        if (!place)
            continue;
        if (TargetTakes(target, *dragged))
        {
            added = target->add_object(*place, nullptr) || added;
            continue;
        }
        const GMetaClass* kind = allow_new ? NearestAcceptingContents(meta) : nullptr;
        GRTTIObject* built = kind ? kind->buildObject() : nullptr;
        auto* contents = g_cast<Contents>(built);
        if (contents && contents->add_object(*place, nullptr))
            added = add_contents(area, contents) || added;
        else if (built)
            kind->destroyObject(built);
    }
    return added ? 1 : 0;
}
