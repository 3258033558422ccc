// The icons of one action class: three-state icon holders of several sizes,
// from files (the action manager's icon folder) or from the class's module.
#pragma once

#include "base/GCollection.h"
#include "gui/toolbars/GIconHolder.h"

/// An icon holder of an action; the disabled icon made from the normal one
/// is stored back into it.
class ActionIcon : public GTriIconHolder
{
public:
    using GTriIconHolder::GTriIconHolder;
    HICON setIcon(int index, HICON icon)
    {
        return static_cast<HICON>(setHandleV(index, icon, false));
    }
};

class ActionIconList : public GCollection
{
public:
    explicit ActionIconList(HINSTANCE module = nullptr) : GCollection(5, 5, true), hinstance(module)
    {
    }
    ~ActionIconList() override { shut_down(); }

    ActionIcon* at(long i) const { return static_cast<ActionIcon*>(GCollection::at(i)); }
    void freeItem(void* item) override { delete static_cast<ActionIcon*>(item); }
    void write_item(opstream&, void*) override {}
    void* read_item(ipstream&) override { return nullptr; }

    HINSTANCE hinstance;
    GString folder;
};
