// How view ports draw, render and play animations, the field order of the
// renderer and the redraw mode of the property pages' numeric edits; the
// pyramidal depth buffer and the field order travel with projects.
//
// - `ViewportPreference` (`CEditViewportOptionsPage`, "Viewport") — "Advanced"; `ViewPortSettings`
//   (pyramidal depth buffer, background map, grid, last picture, details and mode while dragging,
//   landing on drop), `GChildFrame::SetCreateWithCaption`, `GFieldRenderingInfo::setFieldOrder`,
//   `ObjectSelector::FastSelection`, `MovieController`'s three playback flags,
//   `PreviewViewPort::SetDefaultRenderType`, its own update mode (61 all, 62 active, 0 none);
//   version 3: pyramidal depth buffer, field order (version 2 also a background colour); .
#pragma once

#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

class CEditViewportOptionsPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CEditViewportOptionsPage)
public:
    CEditViewportOptionsPage();
    void DoDataExchange(CDataExchange* dx) override;

    int m_pyramidal = 0;
    int m_backgroundMap = 0;
    int m_grid = 0;
    int m_caption = 0;
    int m_fieldOrder = -1;
    int m_saveLastPicture = 0;
    int m_fastSelection = 0;
    int m_playbackInActive = 0;
    int m_playbackForSelected = 0;
    int m_playWhenDragged = 0;
    long m_details = 0;
    int m_modeRow = -1;    ///< rows 0, 1, 2: skeleton, wireframe, flat
    int m_previewRow = -1; ///< the preview's render type
    int m_redrawRow = 0;   ///< rows 0, 1, 2: all, active, none

private:
    GNumEdit m_detailsEdit;
};

class ViewportPreference : public GPreference
{
public:
    /// Redraw masks of the property pages' commands.
    enum UpdateMode : unsigned char
    {
        UpdateAll = 61,
        UpdateActive = 62,
        UpdateNone = 0,
    };
    /// The redraw mask that commands of property pages' numeric edits carry.
    static unsigned char GetUpdateMode();
    static void SetUpdateMode(unsigned char mode);

    CPropertyPage* get_page() override { return new CEditViewportOptionsPage; }
    void data_to_page(CPropertyPage& page) override;
    /// Redraws the view ports when the grid or the background map changed.
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    void load() override;
    /// Version 3: the pyramidal depth buffer (byte) and the field order
    /// (16 bits); version 2 also brought the background colour.
    void save_project_data(opstream& os) override;
    void load_project_data(ipstream& is) override;
    G_DECLARE_META()
};
