// Clipforge: makes an AVI movie from an ordered list of images, one frame
// each, in one dialog; the program ends when the dialog closes.
#pragma once

#include "base/GFile.h"
#include "gui/application/GWinApp.h"

class CClipforgeApp : public GWinApp
{
public:
    BOOL InitInstance() override;
    /// 0, or 2 when there was no display to show on.
    int ExitInstance() override;

private:
    int m_exitStatus = 0;
    /// The help file: "mv4.chm" in the program folder.
    GFile m_helpPath;
};
