// The property pages of the 3ds Max link's own objects: the composition
// filter's page 112.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

/// Page 112: "Call MAX Renderer".
class MaxFilterPage : public PEPage
{
public:
    explicit MaxFilterPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    int m_Enabled = 1;
};

class MaxFilterHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};
