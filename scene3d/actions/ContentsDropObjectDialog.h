// "Add object": asks whether an object dropped where contents already are
// joins those contents or makes new ones.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "scene3d/module/Scene3DResource.h"

class ContentsDropObjectDialog : public GDialog
{
public:
    enum Choice
    {
        None = -1,
        AddToContents = 0,
        NewContents = 1,
    };

    explicit ContentsDropObjectDialog(unsigned id = IDD_CONTENTS_DROP, CWnd* parent = nullptr);

    /// The chosen radio button: 0 add, 1 new contents, -1 none.
    int m_choice = None;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
