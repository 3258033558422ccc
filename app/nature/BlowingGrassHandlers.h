// The wind in a meadow's grass: its node (the last child of the grass
// node) edits the grass block's breeze on the blowing-grass page (dialog
// 14043); azimuths show compass degrees and are stored a quarter turn
// ahead within (-180, 180], the wave period in frames is 15 over the wave
// speed, the wave length is stored in thousandths.
#pragma once

#include "app/controls/TablePages.h"
#include "app/handlers/ShaderHandlers.h"

class LightBreezeInTheGrass;
class MeadowContents;

class BlowingGrassEditorHandler : public ShaderPropertyEditorHandler, public PageTableBinder
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Wave Length", "Amplitude", "Normal", "Time Scale ", "Strength",
    /// "Azimuth "; the wave period has none.
    std::vector<PageCurve> curves() const override;

    PEPage* get_editor(CWnd* parent) override;
    /// The page into the breeze, which makes its field again; 0 when a
    /// value is refused or there is no breeze.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// 0 for the view port's updates.
    int check_before_update(PE_Extension* extension) override;
    /// Keeps only meadow contents.
    void set_object(GObject* object) override;

    /// The contents' breeze, or null.
    LightBreezeInTheGrass* breeze() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    /// The contents while it has a breeze, else null.
    GObject* edited() const;
};
