// The panorama's own page in the property editor: the type (cubic or
// spherical), the rendering of the six faces, and the face on which the
// buttons "Camera" (a copy camera with its target, one undo step) and
// "Viewport" (a window that looks through the face) act. The selected face
// is one for the whole module, shared by every panorama page.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

class Dereroze;
class PanoramaTypeHandler;

class PanoramaTypePage : public PEPage
{
public:
    PanoramaTypePage(PanoramaTypeHandler& handler, CWnd* parent);

    /// The checked radio button: 0 "Cubic", 1 "Spherical".
    int m_type = -1;
    /// The quality list's selection.
    int m_quality = -1;

    /// The face the buttons act on.
    static int SelectedFace();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRender();
    void OnCamera();
    void OnViewport();
    void OnFaceChosen();
    DECLARE_MESSAGE_MAP()

private:
    Dereroze* panorama() const;
    PanoramaTypeHandler& m_handler;
    GComboBoxCtrl m_qualityList;
    CComboBox m_faceList;
    GRadioButtonCtrl m_cubic, m_spherical;
};

class PanoramaTypeHandler : public GEditorHandler
{
public:
    /// Keeps the object only when it is a panorama.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};
