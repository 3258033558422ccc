// "Sky Variation Wizard": the variations wizard on the scene's first
// compound sky, made first (one undo step of its creation command) when
// the scene has none. The compound sky page's "Variations Wizard" button
// opens it on the sky being edited.
#pragma once

#include "app/commands/GeneralCommand.h"

class CompoundSky;
class VariationsWizard;

class StartSkyVariatorCommand : public GeneralCommand
{
public:
    StartSkyVariatorCommand();

    /// True when the wizard was opened.
    bool activate() override;
    unsigned long GetHelpID() const override;

    /// The modeless wizard on the sky (it deletes itself when closed), or
    /// null when no handler edits the sky or the window cannot be made.
    static VariationsWizard* OpenWizard(CompoundSky& sky);
    /// The scene's first compound sky, or null.
    static CompoundSky* FirstSky();

    static const GHelpObject m_helpObject;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()
};
