// The rollups a selected support light shows in the modify panel:
// "General parameters" (colour, multiplier, on switch, exclusion list),
// "Shadow Parameters" (shadow switch, map bias, size and range, maps
// loaded from a shadow-map file) and, for a spot light, "Spot light" (the
// hotspot and falloff, kept at least two degrees apart). A panel adds its
// rollup when made and removes it when deleted.
#pragma once

#include "hostsdk/max/include/MaxControls.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include <vector>

class MRVBaseLight;
class MRVSpotLight;

/// What the three panels share: the rollup, the interface it was added
/// through, the light and the spinners and swatch taken from the dialog.
class LightParamsPanel
{
public:
    virtual ~LightParamsPanel();
    LightParamsPanel(const LightParamsPanel&) = delete;
    LightParamsPanel& operator=(const LightParamsPanel&) = delete;

    /// flag 1 loads the controls from the light, 0 stores them into it.
    virtual void Update(int flag) = 0;
    HWND Rollup() const { return m_rollup; }

protected:
    LightParamsPanel(Interface* ip, MRVBaseLight* light) : m_ip(ip), m_light(light) {}
    /// Adds the rollup of dialog `dialog` titled `title`.
    void Open(int dialog, const char* title);
    /// Takes the spinner `spin` linked to its edit `edit`.
    ISpinnerControl* Spinner(int spin, int edit, EditSpinnerType type, float min, float max,
                             float value, float scale);
    /// The dialog's own messages after WM_INITDIALOG.
    virtual void OnInit() = 0;
    virtual void OnCommand(int) {}
    virtual void OnSpinner(int) {}
    virtual void OnColour(bool) {}
    /// Removes the rollup and gives back the controls; once.
    void Close();

    HWND m_rollup = nullptr;
    Interface* m_ip;
    MRVBaseLight* m_light;
    std::vector<ISpinnerControl*> m_spinners;
    IColorSwatch* m_swatch = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

class GeneralParamsPanel : public LightParamsPanel
{
public:
    GeneralParamsPanel(Interface* ip, MRVBaseLight* light);
    ~GeneralParamsPanel() override;
    void Update(int flag) override;

private:
    void OnInit() override;
    void OnCommand(int id) override;
    void OnSpinner(int id) override;
    void OnColour(bool final) override;
    /// The spinners' value of control `spin` (0 when not taken).
    float Value(int spin) const;
    void SetValue(int spin, float value);
};

class ShadowParamsPanel : public LightParamsPanel
{
public:
    ShadowParamsPanel(Interface* ip, MRVBaseLight* light);
    /// Stores the controls into the light first.
    ~ShadowParamsPanel() override;
    void Update(int flag) override;

private:
    void OnInit() override;
    void OnCommand(int id) override;
    void OnSpinner(int id) override;
    float Value(int spin) const;
};

class SpotParamsPanel : public LightParamsPanel
{
public:
    SpotParamsPanel(Interface* ip, MRVSpotLight* light);
    ~SpotParamsPanel() override;
    void Update(int flag) override;

private:
    void OnInit() override;
    void OnSpinner(int id) override;
    MRVSpotLight* Spot() const;
    ISpinnerControl* m_hotspot = nullptr;
    ISpinnerControl* m_falloff = nullptr;
};
