// "Confirmation": asks what a scene dropped on a scene does, overwrite the
// old scene (preset) or merge the two.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "scene3d/module/Scene3DResource.h"

class GSceneOverwriteDialog : public GDialog
{
public:
    enum Choice
    {
        OverwriteOldScene = 0,
        MergeSceneTogether = 1,
    };

    explicit GSceneOverwriteDialog(CWnd* parent = nullptr);

    /// The chosen radio button.
    int m_choice = OverwriteOldScene;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
