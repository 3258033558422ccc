/*
 * Decides which selector items can be picked. The list owns the groups, and canSelect asks the
 * active ones in turn; each group that relies on the base test hands its own class to the item,
 * which gives the answer. Both SetActiveFilter overloads switch all groups off, switch at most one
 * on and then ask for a redraw. collect_selectable_groups replaces the static list with one built
 * from the class registry.
 */
#include "scene3d/selection/SelectionFilters.h"

#include "base/GCollection.h"
#include "gui/NamesMapper.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

G_IMPLEMENT_META(GSelectableGroup, GObject, &g_h3DModule)
G_IMPLEMENT_META(SelectableAll, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectionLock, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableGeometry, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableCameras, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableLights, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableSkeletons, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableAreas, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableTracks, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(SelectableWaterObjects, GSelectableGroup, &g_h3DModule)
G_IMPLEMENT_META(GSelectionFilterList, GObject, &g_h3DModule)

GSelectableGroup::~GSelectableGroup() = default;

GString GSelectableGroup::get_name() const
{
    return GString(NamesMapper::user_name_for(getMetaClass()));
}

// The group passes its own class, so a new group class needs no code here, but item classes must
// recognise it. A null item is refused.
bool GSelectableGroup::AcceptObject(ObjectSelectorItem* item)
{
    return item && item->accept_selectable_group(getMetaClass());
}

void SelectionLock::setActive(bool active)
{
    ObjectSelector* s = ObjectSelector::Get();
    const unsigned mode = s->getSelectionMode();
    // Bit 0 of the installed selector's mode allows clicking; the other bits are kept. Mode 3
    // becomes 2 when the lock goes on and 3 again when it goes off.
    s->setSelectionMode(active ? (mode & ~1u) : (mode | 1u));
    GSelectableGroup::setActive(active);
}

GSelectionFilterList::GSelectionFilterList()
{
    auto* all = new SelectableAll;
    all->setActive(true);
    m_groups.push_back(all);
    m_groups.push_back(new SelectionLock);
}

GSelectionFilterList::~GSelectionFilterList()
{
    for (GSelectableGroup* g : m_groups)
        delete g;
}

namespace
{
// What can be picked changed: every view port is drawn again.
void RedrawViewPorts()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->FullRedrawAll(false);
    else
        ViewPortSettings::RedrawAll();
}
} // namespace

void GSelectionFilterList::deactivate_all()
{
    // The virtual setActive is needed here: it lets the lock set bit 0 of the selection mode
    // again.
    for (GSelectableGroup* g : m_groups)
        g->setActive(false);
}

void GSelectionFilterList::SetActiveFilter(const GMetaClass* meta)
{
    // This must come before the activation, since switching the lock off afterwards would undo its
    // change to the selection mode.
    deactivate_all();
    for (GSelectableGroup* g : m_groups)
        if (meta && g->getMetaClass() == meta)
        {
            g->setActive(true);
            break;
        }
    RedrawViewPorts();
}

void GSelectionFilterList::SetActiveFilter(long index)
{
    deactivate_all();
    if (index >= 0 && index < getCount())
        m_groups[size_t(index)]->setActive(true);
    RedrawViewPorts();
}

long GSelectionFilterList::GetActiveFilter() const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->isActive())
            return long(i);
    return -1;
}

bool GSelectionFilterList::canSelect(ObjectSelectorItem* item) const
{
    for (GSelectableGroup* g : m_groups)
        if (g->isActive() && g->AcceptObject(item))
            return true;
    return false;
}

void ObjectSelector::collect_selectable_groups()
{
    // Pointers to the old list or its groups dangle from here on.
    delete m_FilterList;
    m_FilterList = new GSelectionFilterList;
    GClassDictionary classes;
    GSelectableGroup::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        if (!meta || !meta->getBuilder())
            continue;
        GRTTIObject* built = meta->buildObject();
        GSelectableGroup* g = g_cast<GSelectableGroup>(built);
        // The constructor has already put these two in the list, so a second copy is deleted. The
        // groups kept start inactive, which leaves SelectableAll as the active one.
        if (!g || g_cast<SelectableAll>(built) || g_cast<SelectionLock>(built))
        {
            delete built;
            continue;
        }
        m_FilterList->insert(g);
    }
}
