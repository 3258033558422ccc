// The link's panels in 3ds Max: the Liaison atmospheric's parameter dialog
// in the environment window (the common rollup with the connection, the
// units and frame ranges of both sides, and the light and camera import
// rollups), and the legacy utility's import rollups. All of it runs on the
// main thread inside window messages.
#pragma once

#include "hostsdk/max/include/MaxControls.h"
#include "hostsdk/max/include/MaxPanels.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include <string>

class MRVComm25;

class MRVComm25ParamDlg : public EffectParamDlg
{
public:
    MRVComm25ParamDlg(MRVComm25* effect, IRendParams* ip);
    Class_ID ClassID() override;
    void SetThing(Atmospheric* thing) override;
    Atmospheric* GetThing() override;
    void SetTime(TimeValue) override {}
    void DeleteThis() override;
    /// The three rollups' maps are drawn again.
    void InvalidateMaps();

private:
    MRVComm25* m_effect;
    IRendParams* m_ip;
    IParamMap* m_common = nullptr;
    IParamMap* m_lights = nullptr;
    IParamMap* m_cameras = nullptr;
};

/// The common rollup (dialog 187).
class MRVComm25DlgProcCommon : public ParamMapUserDlgProc
{
public:
    explicit MRVComm25DlgProcCommon(MRVComm25* effect);
    BOOL DlgProc(TimeValue t, IParamMap* map, HWND hWnd, UINT msg, WPARAM wParam,
                 LPARAM lParam) override;
    void DeleteThis() override;
    void SetThing(MRVComm25* effect) { m_effect = effect; }
    void SetStates();
    void Update();
    void UpdateOnCancel();
    void UpdateNames();

private:
    /// The application's unit and frame range, all 0 without an answer.
    void ReadPartner();
    /// The custom controls, their tips and the logo.
    void TakeControls(HWND dialog);
    void EnableFits(bool on);
    void ToggleConnection();
    void FitUnits();
    void FitFrames();
    void SetText(int id, const std::string& text);

    IParamMap* m_map = nullptr;
    MRVComm25* m_effect;
    ICustButton* m_connect = nullptr;
    ICustButton* m_logoButton = nullptr;
    ICustStatus* m_state = nullptr;
    ICustButton* m_fitUnits = nullptr;
    ICustButton* m_fitFrames = nullptr;
    ICustStatus* m_mvUnits = nullptr;
    ICustStatus* m_maxUnits = nullptr;
    ICustStatus* m_mvFrames = nullptr;
    ICustStatus* m_maxFrames = nullptr;
    float m_unitScale = 0.0f;
    int m_unitId = 0;
    int m_firstFrame = 0, m_lastFrame = 0;
    HIMAGELIST m_logo = nullptr;
    HWND m_dialog = nullptr;
};

/// An import rollup (dialog 134): kind 1 lights, 2 cameras.
class MRVComm25DlgProcImport : public ParamMapUserDlgProc
{
public:
    static constexpr int kLights = 1, kCameras = 2;
    MRVComm25DlgProcImport(int kind, MRVComm25* effect);
    BOOL DlgProc(TimeValue t, IParamMap* map, HWND hWnd, UINT msg, WPARAM wParam,
                 LPARAM lParam) override;
    void DeleteThis() override;
    void SetThing(MRVComm25* effect) { m_effect = effect; }
    void SetStates() { Update(); }
    void Update();
    void UpdateOnCancel() { Update(); }
    void UpdateNames();

private:
    int m_kind;
    IParamMap* m_map = nullptr;
    MRVComm25* m_effect;
    ICustButton* m_import = nullptr;
    ICustButton* m_update = nullptr;
    HWND m_dialog = nullptr;
};

/// An import rollup of the legacy utility (dialog 128): kind 0 lights, 1
/// cameras; its page lives as long as the panel.
class LegacyImportPanel
{
public:
    static constexpr int kLights = 0, kCameras = 1;
    LegacyImportPanel(Interface* ip, int kind);
    ~LegacyImportPanel();
    LegacyImportPanel(const LegacyImportPanel&) = delete;
    LegacyImportPanel& operator=(const LegacyImportPanel&) = delete;
    void Update();
    HWND Window() const { return m_window; }

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
    Interface* m_ip;
    int m_kind;
};

/// The open legacy import panels update their lists.
void UpdateLegacyImportPanels();
/// The same once a connection just made has been answered: after a
/// moment, and while the application's first requests are handled, later,
/// so that no list request meets one of them in the one data exchange.
void UpdateLegacyImportPanelsOnceAnswered();
/// The open panels of the atmospheric's dialog are told that the
/// connection ended (from any thread; they update on the main thread).
void LiaisonPanelsConnectionEnded();
/// Each open panel of the atmospheric's dialog updates its names.
void LiaisonPanelsUpdateNames();

// The import of the application's cameras and lights (LiaisonImport.cpp).
/// The selected entries of an import rollup's list: kind 1 lights, 2
/// cameras; every selected entry leaves the list.
void ImportSelection(HWND list, int kind);
/// The same for a legacy rollup's list: kind 0 lights, 1 cameras.
void LegacyImportSelection(HWND list, int kind);
/// The name an imported node carries for the application's object.
std::string ImportedName(const char* name);
