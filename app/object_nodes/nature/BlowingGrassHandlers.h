// The wind in a meadow's grass: its node (the last child of the grass
// node) edits the grass block's breeze on the blowing-grass page (dialog
// 14043); azimuths show compass degrees and are stored a quarter turn
// ahead within (-180, 180], the wave period in frames is 15 over the wave
// speed, the wave length is stored in thousandths. Its preview plays the
// wind on one clump of a copy of the grass; the contents, its grass and
// its wind are never touched by a preview.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/Meadow.h"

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
    /// One clump of a copy of the grass in the preview window, its wind
    /// played; the preview before it stops and goes first.
    void OnPePreview();

    /// The contents' breeze, or null.
    LightBreezeInTheGrass* breeze() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    /// The contents while it has a breeze, else null.
    GObject* edited() const;
};

/// The preview's meadow: one clump of the preview's own copy of a meadow
/// contents' grass, on flat ground, the same blades in the same places on
/// every frame. At most one lives: making one frees the last preview.
class GrassPreviewMeadow : public Meadow
{
public:
    explicit GrassPreviewMeadow(MeadowContents& contents);

    /// Nothing once the contents is gone or below the software renderers.
    void draw(GRenderer& renderer, RendererType type) override;
    /// 3 clump radii across, 1.5 mean heights high, about the origin.
    GBox bounding_box() override;

    MeadowContents* contents() const { return m_contents.get(); }

private:
    TGPointer<MeadowContents> m_contents;
};
