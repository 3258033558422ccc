// Binding a waterfall or a rain to a river, undoably. The command keeps the
// object, the river it held and the river it is to hold (weak references:
// an object undo-deleted reads empty) and binds through the object's own
// river assignment, which marks it for rebuilding. The context is the
// selection context with only water objects pickable: a pick of a river
// binds it by a command, any pick ends the context and restores the filter
// that was active before it became current. Each plug-in makes its pair by
// naming its object's kind (a scene object or a modifier); the rest is
// here.
//
// The river binding `RiverAssignment.h`: `RiverAssignCommand` (weak target and old and new river,
// mask 0x4000, false when the object is gone) and `RiverAssignContext` (water objects only; a pick
// binds a river, any pick returns to "SelectionContext" with the saved filter), with the
// waterfall's pair `WF2AssignRiverCommand` and `WF2AssignRiverContext`;
// `benchmarks/PlainFlights.h`, the structure-of-arrays reference both plug-ins' benchmarks fly
// beside the engine; the mesh collision benchmark beside Embree's ray test and the drawing
// benchmark beside llvmpipe's alpha quads of the discs `collect_discs` gives.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"

class RiverSurface;

class RiverAssignCommand : public GeneralCommand
{
public:
    /// Refreshes the properties editor's page.
    static constexpr unsigned long kUpdateMask = GeneralCommand::PropertiesPage;

    RiverAssignCommand();
    ~RiverAssignCommand() override;

    /// Binds new_river; false (nothing changed) when the object is gone.
    bool execute_command() override;
    /// Binds old_river again.
    bool Undo() override;
    /// Binds new_river again.
    bool Redo() override;

    /// The river the object holds; null for none or an object of another
    /// kind.
    virtual RiverSurface* river_of(GObject* object) const = 0;

    TGPointer<GObject> target;
    TGPointer<RiverSurface> old_river;
    TGPointer<RiverSurface> new_river;

protected:
    /// False for an object of another kind.
    virtual bool bind(GObject* object, RiverSurface* river) = 0;

private:
    bool bind_target(RiverSurface* river);
};

class RiverAssignContext : public SelectionContext
{
public:
    RiverAssignContext();
    ~RiverAssignContext() override;

    /// Saves the active filter, then only water objects can be picked.
    void make_current() override;
    /// Keeps the index of the first active filter; nothing when none is.
    void save_filter();
    /// Activates the filter of the saved index.
    void restore_filter();
    /// A picked river is bound to the target by a command; then back to
    /// "SelectionContext" with the saved filter.
    bool proceed_selection(ObjectSelectorItem*& item) override;
    /// Binds nothing; back to "SelectionContext" with the saved filter.
    bool proceed_selection(SelectorItemList& items) override;

    TGPointer<GObject> target;
    unsigned saved_filter = 0;

protected:
    /// A new command of the plug-in's pair.
    virtual RiverAssignCommand* new_command() const = 0;

private:
    void leave();
};

/// The Waves page's river button: a bound object is unbound by `unbind`
/// (a new command of the pair, taken), an unbound one enters the pair's
/// context with the object as its target.
void PressRiverButton(GObject* object, RiverAssignCommand* unbind, const char* context);

class WF2AssignRiverCommand : public RiverAssignCommand
{
public:
    RiverSurface* river_of(GObject* object) const override;
    APP_ACTION_FRAME()

protected:
    bool bind(GObject* object, RiverSurface* river) override;
};

class WF2AssignRiverContext : public RiverAssignContext
{
public:
    GString getDefaultContext() const override { return GString("WF2AssignRiverContext"); }
    APP_ACTION_FRAME()

protected:
    RiverAssignCommand* new_command() const override { return new WF2AssignRiverCommand; }
};
