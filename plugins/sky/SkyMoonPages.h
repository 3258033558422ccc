// The moon's pages, children of MoonEditorHandler:
//
//   MoonDiskHaloHandler "Disk & Halo"        123
//   MoonParametersHandler "Moon Parameters"  121 (the phase on a track bar)
//   MoonImageHandler "Moon Image"            14015 of the application
//
// Heights are shown in degrees and kept in half-turns; the track bar's
// positions span one turn of the phase.
#pragma once

#include "plugins/sky/SkyPageTable.h"

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"

class MoonDiskHaloHandler : public SkyTableHandler<CopyPasteHandler>, public VariatorNode
{
public:
    /// Only a moon; anything else drops the object.
    void set_object(GObject* object) override;
    /// The switch's enabling follows at once.
    int get_data(PEPage& page) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    void stored() override;
    /// "Unlit Part Color" only while the unlit part is not transparent.
    void shown(SkyTablePage& page) override;
};

/// The parameters' page: the table and the phase's track bar.
class MoonParametersPage : public SkyTablePage
{
public:
    using SkyTablePage::SkyTablePage;
    GSliderCtrl& phase() { return m_phase; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GSliderCtrl m_phase;
};

class MoonParametersHandler : public SkyTableHandler<GEditorHandler>
{
public:
    void set_object(GObject* object) override;
    /// The switch's enabling follows at once.
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The phase, then the rotation.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    SkyTablePage* new_page(unsigned dialog, CWnd* parent, const SkyPageTable& table) override;
    /// The phase from the track bar's position.
    void stored() override;
    /// The track bar at the phase; "Filter" only while "Enable" is checked.
    void shown(SkyTablePage& page) override;

private:
    MoonParametersPage* m_page = nullptr;
};

/// The moon's picture, as the picture layer's.
class MoonImageHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};
