// The switches of the OpenGL previews: lighting, shading, flip-board plants,
// back faces as points, the texture filter, the hardware double buffer and
// the kept depth buffer; all but lighting and shading live in the registry.
//
// - `OpenGLPreference` (`COpenGLOptionsPage`, "OpenGL") — "OpenGLOptions";
//   `OpenGLRenderer::gl_prop`: lighting and smoothness for the run only; hardware double buffer,
//   back faces as points, flip-board plants, kept depth buffer and the texture filter (rows
//   9984-9987, another value kept until a row is chosen) stored; OK runs
//   "RefreshAllViewportsCommand"; -; .
#pragma once

#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

class COpenGLOptionsPage : public CPropertyPage
{
public:
    COpenGLOptionsPage();
    void DoDataExchange(CDataExchange* dx) override;

    int m_lighting = 0;
    int m_smooth = 0;
    int m_hwDoubleBuffer = 0;
    int m_backFacesAsPoints = 0;
    int m_plantsAsFlipboards = 0;
    int m_saveZBuffer = 0;
    /// Rows 0 to 3: "None", "Bilinear", "Trilinear", "Full"; -1 for none.
    int m_filterRow = -1;
};

class OpenGLPreference : public GPreference
{
public:
    /// The row of a texture filter on the page, -1 for a value not offered.
    static int FilterRow(int filter);

    CPropertyPage* get_page() override { return new COpenGLOptionsPage; }
    void data_to_page(CPropertyPage& page) override;
    /// Takes the switches, redraws every view port, then takes the filter
    /// of a row that is offered.
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    /// A missing value keeps the current one.
    void load() override;
    G_DECLARE_META()
};
