// Rasterlook: the stand-alone viewer of images and depth buffers. It shows
// one image 1:1 (named on the command line, chosen with File Open or
// dropped on its window), steps through the images of its folder, copies
// the image to the clipboard and writes it into a part of a bigger file.
#pragma once

#include "base/GFile.h"
#include "gui/application/GStandAloneApp.h"

class CRasterlookApp : public GStandAloneApp
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL InitInstance() override;
    void AddToRecentFileList(LPCSTR pathName) override;

    /// The image file of the document's folder that Next (`forward`) or
    /// Previous opens, in name order; empty when there is none.
    static GFile Neighbour(const GFile& current, bool forward);

protected:
    void OnFileOpen();
    void OnAppAbout();
    void OnRasterlookHelp();
    void OnNext();
    void OnPrevious();
    void OnUpdateNext(CCmdUI* cmdUI);
    void OnUpdatePrevious(CCmdUI* cmdUI);

private:
    GFile current_path() const;
    /// The picture the application started the viewer with.
    GFile m_shownForApplication;
};
