// The "Viewport Options" dialog of a view-port frame: the disabled, axes,
// grid and background-map switches and the resolution.
#pragma once

#include "platform/mfc/afxdlg.h"
#include "scene3d/module/Forward.h"

class GViewportOptionsDialog : public CDialog
{
public:
    GViewportOptionsDialog(WorldViewPort* port, CWnd* parent);

    int m_disabled = 0;
    int m_axes = 0;
    int m_grid = 0;
    int m_map = 0;
    UINT m_width = 0;
    UINT m_height = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    WorldViewPort* m_port;
    bool m_wasLocked = false;
};
