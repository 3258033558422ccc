// The page "Lights Export" of the link's interface object: which of the
// application's shadow-casting lights go to 3ds Max, the shadow-map bias
// sent with them, and "Save to file", which saves the shadow maps of the
// selected lights as shadow-map files (*.shm).
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GNumEdit.h"

#include <functional>
#include <string>

class LightSource;

class MaxExportLightsPage : public PEPage
{
    DECLARE_MESSAGE_MAP()

public:
    explicit MaxExportLightsPage(CWnd* parent);
    ~MaxExportLightsPage() override;

    /// Lists every light that is on and casts shadows, by its label.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSaveToFile();
    void OnDestroy();

    /// The light of a line; null once it was deleted.
    LightSource* light_of(int line) const;
    CListBox& list() { return m_List; }

    /// The path a light's maps are saved to, asked of the user; empty when
    /// the user cancels. Tests answer it themselves.
    static std::function<std::string(const std::string& label)> gChoosePath;

    BOOL m_Export = FALSE;
    GDouble m_Bias;

private:
    void free_lines();

    CListBox m_List;
    GNumEdit m_BiasEdit;
    bool m_bound = false;
};

class MaxExportLightsHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// The base accepts the page first; a bias outside 0 to 10 is refused.
    int get_data(PEPage& page) override;
    CString get_caption() override;
    /// The name table's "Lights Export".
    void modify_caption(CString& caption) override;
    G_DECLARE_META()
};
