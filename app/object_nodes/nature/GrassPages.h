// The child nodes of a meadow that edit its grass: the blades (heights,
// lengths, the least angle to the horizon and the width, turned into the
// block's launch speed, mean-length factor and spread), the clumps (blades
// per clump, radius and the distance between clumps, kept as a density),
// the patches (the contents' seed, patch radius and distance; every change
// seeds the meadow again) and the colours, each page over its picture; the
// grass's Phong photometry; and the wind in the grass. None is registered
// for a class: the meadow's node builds them on its meadow contents.
//
// The grass nodes under a meadow (`BladesEditorHandler`, `ClumpsEditorHandler`,
// `PatchesEditorHandler`, `GrassColorsEditorHandler` on their pages over pictures, dialogs 14032,
// 14034, 14035 and 14038, with their curves; `GrassPhotometryEditorHandler`;
// `BlowingGrassEditorHandler`, which shows no page yet): the blades page turns heights, lengths and
// the least angle to the horizon into the block's launch speed, mean-length factor and spread,
// refusing an angle of 0 and a clump distance of 0 so that nothing divides by zero.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "gui/dialogs/GBitmapStretcher.h"

/// A grass table page over its picture, which a file of the bitmap folder
/// may replace.
class GrassPicturePage : public TablePEPage
{
    DECLARE_DYNAMIC(GrassPicturePage)
public:
    GrassPicturePage(const PageTable& table, const char* picture, CWnd* parent);
    const GString& picture_name() const { return m_pictureName; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    /// A zero in the field is refused with the range prompt of [0, max].
    static void RefuseZero(CDataExchange* dx, unsigned id, double value, double max);

private:
    GBitmapStretcher m_picture;
    GString m_pictureName;
    bool m_pictureBound = false;
};

#define MRV_DECLARE_GRASS_PAGE(Class)                                                              \
    class Class : public GrassPicturePage                                                          \
    {                                                                                              \
        DECLARE_DYNAMIC(Class)                                                                     \
        DECLARE_MESSAGE_MAP()                                                                      \
    public:                                                                                        \
        explicit Class(CWnd* parent);                                                              \
        static PageTable& Table();                                                                 \
        static PEPage* Make(CWnd* parent);                                                         \
                                                                                                   \
    protected:                                                                                     \
        void DoDataExchange(CDataExchange* dx) override;                                           \
    };

/// Dialog 14032 over "Blades.bmp"; an angle of 0 is refused.
MRV_DECLARE_GRASS_PAGE(BladesPage)
/// Dialog 14034 over "Clumps.bmp"; a distance of 0 is refused.
MRV_DECLARE_GRASS_PAGE(ClumpsPage)
/// Dialog 14035 over "Patches.bmp".
MRV_DECLARE_GRASS_PAGE(PatchesPage)
/// Dialog 14038 over "GrassColors.bmp".
MRV_DECLARE_GRASS_PAGE(GrassColorsPage)
#undef MRV_DECLARE_GRASS_PAGE

/// The common contract of the grass pages' handlers: the object is the
/// meadow contents, and get_data answers 0 with the block unchanged when
/// the page, the meadow or the page's exchange fails.
class BladesEditorHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class ClumpsEditorHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class PatchesEditorHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Any accepted values seed the meadow again.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class GrassColorsEditorHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// The three colours by component (red, green, blue), then the ratio
    /// and the variance.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// The Phong photometry of the blades, with Copy and Paste.
class GrassPhotometryEditorHandler : public PhotometryEditorHandler
{
public:
    /// 14029.
    unsigned get_menu_idr() override;
    G_DECLARE_META()
};
