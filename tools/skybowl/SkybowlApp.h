// Skybowl: the stand-alone viewer of cube panoramas. It opens one face
// picture of a cube environment (named on the command line, chosen with
// File Open or dropped on its window) and shows the panorama from inside.
#pragma once

#include "base/GFile.h"
#include "gui/GWinApp.h"

class CSkybowlApp : public GWinApp
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL InitInstance() override;
    /// The framework's exit, or 2 when there was no display to show on.
    int ExitInstance() override;

protected:
    void OnFileOpen();
    void OnAppAbout();
    void OnSkybowlHelp();

private:
    int m_exitStatus = 0;
    /// The help file: "mv4.chm" in the program folder.
    GFile m_helpPath;
};
