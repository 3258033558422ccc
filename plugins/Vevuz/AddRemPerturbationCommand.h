// AddRemPerturbationCommand: the undoable step that puts a perturbation set
// onto a river as a behaviour and into the river's sets, or takes it out of
// both. The waterfall and rain plug-ins run it with undo switched off.
//
// `AddRemPerturbationCommand`, the undoable add and removal of a set on a river that the waterfall
// and rain plug-ins run with undo off; the drawing in every render type (`RiverDrawing.cpp`),
// `SceneIteratorRenderer`, the surf `SurfOnRiverSurface` with its backward flow
// `WetSandBesideRiver` and `SmoothSurfAreaCommand`, `RiverWizard` and the Surf Manager
// `SurfWizard`, the landscape behaviour `SeaBedModifier`, the surf on a sea `SurfOnSea` with its
// breakers (`WaterDroppletManager`, `WaterDropplet`, `WaterDroppletShader`, the module-wide
// `SurfModelState`; strings 16 and 29) (see the paragraphs below); the wave shaders and the mesh
// ripples (see the paragraphs below); the editing of a river: the shore rules and the assignment of
// a shore as one undo step with its thinning (`ShoreAssigner.h`, strings 23, 42-44 and 58 in
// message boxes the user answers), the river's commands (`RiverCommands.h`: shores assigned,
// cleared and reversed, the wake's values and boat, the Surf Manager's and the sea wizard's surf
// values, "Water Wizard" with its MDI check; weak references only), the picking and drawing
// contexts of pages and wizards (`RiverContexts.h`, the drawing ones on Spinecraft's template), the
// water wizards (`WaterWizard.h`: `GeneralWaterWizard` with `FlowParametersCommand`,
// `RiverCreationWizard`, `LakeCreationWizard` and `SeaCreationWizard`, one each owned by
// `StartWaterWizardCommand`; their start dialog 14392, frame 14385 and step pages 14386, 14388,
// 14390, 14391, 14393, 14394 and 14397 in `WaterWizardDialogs.h`, bitmaps 115 and 116, strings
// 46-65; see its `README.md`, "The water wizards"), the river's node "Vevuz" in the property editor
// with its pages and the speed profile (`RiverPages.h`, dialogs 2263, 2264, 14084, 14370, 14376,
// 14379, 14384), and the old rivers' `Streamcourse`, turned into two shores and a carving template
// at idle time and never stored again (`Streamcourse.h`); the fuzz target `fuzz_vevuz_records`
// (splines, rivers with sets and modifiers, and the records of sets, kinds, modifiers, surfs with
// their manager, surfs on seas with their breakers, wet sand, sea beds and wave shaders); the
// pictures `vevuz-sea-surf.png`, `vevuz-wet-sand.png`, `vevuz-page-shores.png`,
// `vevuz-page-settings.png`, `vevuz-page-flow.png`, `vevuz-page-speed-profile.png`,
// `vevuz-shore-drawing.png` and the wizards' `vevuz-wizard-start.png`, `vevuz-wizard-channel.png`,
// `vevuz-wizard-lake.png`, `vevuz-wizard-sea.png`, `vevuz-wizard-surface.png` and
// `vevuz-wizard-preview.png`.
#pragma once

#include "app/commands/PropertyCommands.h"

class AddRemPerturbationCommand : public AddRemoveBehaviourCommand
{
public:
    explicit AddRemPerturbationCommand(bool add = true);
    ~AddRemPerturbationCommand() override;
    APP_ACTION_FRAME()

protected:
    /// Fails unless the object is a river and the behaviour a set.
    int add_property() override;
    int remove_property() override;
};
