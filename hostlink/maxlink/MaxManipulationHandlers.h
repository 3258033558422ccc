// The pages of meshes and gizmos mirrored from 3ds Max: their object pages
// without modifiers, and a manipulation branch whose size, location,
// orientation and height pages send every accepted change to 3ds Max. While
// 3ds Max is not connected these pages are disabled, and a change that
// cannot reach it is put back with the message.
#pragma once

#include "app/object_nodes/LandingHandler.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/viewports/ManipulatorHandlers.h"

/// A manipulation page of a mirrored mesh or gizmo: `Base` the page's
/// handler, `captionId` the module's caption of it.
template <class Base, unsigned captionId> class MaxManipulationPage : public Base
{
public:
    /// Applies the page, then sends the object to 3ds Max; without 3ds Max
    /// the page is put back and disabled. A disabled page is accepted as
    /// it is.
    int get_data(PEPage& page) override;
    /// Disabled while 3ds Max is not connected.
    void set_data(PEPage& page) override;
    void modify_caption(CString& caption) override;

protected:
    /// Sends the object; false when it is not of the family or 3ds Max
    /// refused it.
    virtual bool send() = 0;
    /// Whether the page is disabled without 3ds Max.
    virtual bool disabled_without_link() const { return true; }
};

#define MAX_MANIPULATION_PAGE(Class, Base, captionId)                                              \
    class Class : public MaxManipulationPage<Base, captionId>                                      \
    {                                                                                              \
    public:                                                                                        \
        G_DECLARE_META()                                                                           \
    protected:                                                                                     \
        bool send() override;                                                                      \
    };

#define MAX_MANIPULATION_FAMILY(Family)                                                            \
    MAX_MANIPULATION_PAGE(Max##Family##ScaleHandler, ScaleHandler, 7)                              \
    MAX_MANIPULATION_PAGE(Max##Family##ShiftHandler, ShiftHandler, 8)                              \
    MAX_MANIPULATION_PAGE(Max##Family##RotationHandler, RotationHandler, 9)                        \
    class Max##Family##LandingHandler : public MaxManipulationPage<LandingHandler, 10>             \
    {                                                                                              \
    public:                                                                                        \
        void set_data(PEPage& page) override;                                                      \
        G_DECLARE_META()                                                                           \
    protected:                                                                                     \
        bool send() override;                                                                      \
        bool disabled_without_link() const override;                                               \
    };                                                                                             \
    /** The manipulation branch with the family's own pages. */                                    \
    class Max##Family##ManipulatorHandler : public ManipulatorHandler                              \
    {                                                                                              \
    public:                                                                                        \
        void collect_subnodes(GEditorHandlerCollection& children) override;                        \
        G_DECLARE_META()                                                                           \
    };                                                                                             \
    /** The object's pages: no modifiers, the family's manipulation branch. */                     \
    class Max##Family##Handler : public ManipulatableColorObjectHandler                            \
    {                                                                                              \
    public:                                                                                        \
        void collect_subnodes(GEditorHandlerCollection& children) override;                        \
        G_DECLARE_META()                                                                           \
    };

MAX_MANIPULATION_FAMILY(Mesh)
MAX_MANIPULATION_FAMILY(Gizmo)
#undef MAX_MANIPULATION_FAMILY
#undef MAX_MANIPULATION_PAGE
