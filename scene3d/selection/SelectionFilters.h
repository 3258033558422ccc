// Selection filters: selectable groups that say which selector items the
// user can pick, and the list of them kept by the object selector. The lock
// switches selection by clicking off altogether.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <vector>

class GSelectableGroup : public GObject
{
public:
    GSelectableGroup() = default;
    ~GSelectableGroup() override;

    virtual bool isActive() const { return m_active; }
    virtual void setActive(bool active) { m_active = active; }
    /// The user name of the group's class.
    virtual GString get_name() const;
    /// Asks the item whether it belongs to this group.
    virtual bool AcceptObject(ObjectSelectorItem* item);

    G_DECLARE_META()

private:
    bool m_active = false;
};

#define MRV_SELECTABLE_GROUP(Name)                                                                 \
    class Name : public GSelectableGroup                                                           \
    {                                                                                              \
    public:                                                                                        \
        G_DECLARE_META()                                                                           \
    };

MRV_SELECTABLE_GROUP(SelectableGeometry)
MRV_SELECTABLE_GROUP(SelectableCameras)
MRV_SELECTABLE_GROUP(SelectableLights)
MRV_SELECTABLE_GROUP(SelectableSkeletons)
MRV_SELECTABLE_GROUP(SelectableAreas)
MRV_SELECTABLE_GROUP(SelectableTracks)
MRV_SELECTABLE_GROUP(SelectableWaterObjects)
#undef MRV_SELECTABLE_GROUP

/// Accepts every item.
class SelectableAll : public GSelectableGroup
{
public:
    bool AcceptObject(ObjectSelectorItem*) override { return true; }
    G_DECLARE_META()
};

/// Accepts nothing; while active, selection by clicking is off.
class SelectionLock : public GSelectableGroup
{
public:
    void setActive(bool active) override;
    bool AcceptObject(ObjectSelectorItem*) override { return false; }
    G_DECLARE_META()
};

/// The filters, owned: SelectableAll (active) and SelectionLock first.
class GSelectionFilterList : public GObject
{
public:
    GSelectionFilterList();
    ~GSelectionFilterList() override;
    GSelectionFilterList(const GSelectionFilterList&) = delete;
    GSelectionFilterList& operator=(const GSelectionFilterList&) = delete;

    /// Only the first filter of the class is active (none when no filter is
    /// of it); then the view ports are redrawn.
    virtual void SetActiveFilter(const GMetaClass* meta);
    /// Only the filter at the index is active; an index outside the list
    /// leaves every filter inactive.
    virtual void SetActiveFilter(long index);
    /// The index of the first active filter, or -1.
    virtual long GetActiveFilter() const;
    /// An active filter accepts the item.
    virtual bool canSelect(ObjectSelectorItem* item) const;

    long getCount() const { return long(m_groups.size()); }
    GSelectableGroup* at(long i) const { return m_groups[size_t(i)]; }
    /// Appends a filter (owned).
    void insert(GSelectableGroup* group) { m_groups.push_back(group); }

    G_DECLARE_META()

private:
    void deactivate_all();
    std::vector<GSelectableGroup*> m_groups;
};
