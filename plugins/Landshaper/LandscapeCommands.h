// The landscape commands: the creator and command that put a ready-made
// landscape into the scene (a 65 x 65 grid over 1000 units with the area
// editor's shader, one area of a default material, a forester), and three
// undoable commands on the skin of every selected landscape: make it,
// smooth it, flatten it.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "base/GObject.h"
#include "gui/GHelp.h"

#include <memory>
#include <vector>

class FMatrix;
class ZMatrix;

class LandscapeCreator : public G3D_Creator
{
public:
    LandscapeCreator();
    ~LandscapeCreator() override;

    /// The landscape group of creators.
    static constexpr int kLandscapeObjectType = 3;
    int getObjectType() const override { return kLandscapeObjectType; }
    const char* get_action() const override { return "CreateLandscapeCommand"; }
    /// Runs a CreateLandscapeCommand; adds nothing to the list.
    void create_objects(G3D_Object_List& objects) override;

    G_DECLARE_META()
};

class CreateLandscapeCommand : public CreateObjectCommand
{
public:
    CreateLandscapeCommand();
    ~CreateLandscapeCommand() override;

    unsigned long GetHelpID() const override;
    static const GHelpObject m_helpObject;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    /// The application's default landscape (CMrv20App::MakeLandscape) and,
    /// when a module registers "AreasConvertor", its areas converter;
    /// selected and looked at after the insertion.
    bool create_object() override;
};

/// Makes the skin of every selected landscape anew; undo puts the heights
/// back as they were, redo as they became. From 4097 x 4097 nodes up the
/// command keeps no copies and is not undoable.
class MakeSkinCommand : public GeneralCommand
{
public:
    MakeSkinCommand();
    ~MakeSkinCommand() override;

    unsigned long GetHelpID() const override;
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    /// A copy of the landscape's heights, or null when none is kept.
    virtual FMatrix* save_state(ZMatrix* z, bool before);
    /// Puts a kept copy back into the landscape's heights.
    virtual void restore_state(ZMatrix* z, FMatrix* grid, bool before);
    /// The skin operation on one landscape.
    virtual void act_on(ZMatrix* z);

    /// Landscapes from this power of two a side up are not copied.
    static constexpr int kLargestUndoablePower = 12;
    static const GHelpObject m_helpObject;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()

protected:
    struct Record
    {
        TGPointer<ZMatrix> landscape;
        std::unique_ptr<FMatrix> before;
        std::unique_ptr<FMatrix> after;
    };
    std::vector<Record> m_records;
};

/// Smooths the whole height field of every selected landscape.
class SmoothLandscapeCommand : public MakeSkinCommand
{
public:
    SmoothLandscapeCommand();
    ~SmoothLandscapeCommand() override;
    unsigned long GetHelpID() const override;
    void act_on(ZMatrix* z) override;
    static const GHelpObject m_helpObject;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()
};

/// Forgets the skin of every selected landscape and flattens it; redo
/// flattens again instead of keeping a copy.
class ClearSkinCommand : public MakeSkinCommand
{
public:
    ClearSkinCommand();
    ~ClearSkinCommand() override;
    unsigned long GetHelpID() const override;
    FMatrix* save_state(ZMatrix* z, bool before) override;
    void restore_state(ZMatrix* z, FMatrix* grid, bool before) override;
    void act_on(ZMatrix* z) override;
    static const GHelpObject m_helpObject;

    G_DECLARE_META()
    ACTION_DECLARE_INFO()
};
