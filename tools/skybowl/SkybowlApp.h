// Skybowl: the stand-alone viewer of cube panoramas. It opens one face
// picture of a cube environment (named on the command line, chosen with
// File Open or dropped on its window) and shows the panorama from inside.
#pragma once

#include "base/GFile.h"
#include "gui/application/GStandAloneApp.h"

class CSkybowlApp : public GStandAloneApp
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL InitInstance() override;

protected:
    void OnFileOpen();
    void OnAppAbout();
    void OnSkybowlHelp();
};
