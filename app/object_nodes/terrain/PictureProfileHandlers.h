// The nodes of a landscape picture profile, a picture whose grey shapes a
// terrain between two heights:
//
//   handler                           object              page
//   LandscapePictureProfileHandler    the profile         "Heights Range" (14190)
//     MeshModifierInAreaHandler       the profile         area, multiplier, priority
//     PixelMapLocationHandler         the profile         the picture (14015)
//       GrayScaleHandler              the profile         its grey, read only
//                                                         (16-bit pictures only)
//       SimplifiedMappingHandler      its texture shader  the placement (14009)
//     the placing conditions          the profile's
#pragma once

#include "app/editor/PEPage.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "scene3d/module/Forward.h"

class LandscapePictureProfileHandler : public MeshModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The heights as typed and the 16-bit switch.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Min Height " and "Max Height " over the whole float range.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    LandscapePictureProfile* profile() const;

    G_DECLARE_META()
};

/// Dialog 14190.
class HeightsRangePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    HeightsRangePage(LandscapePictureProfileHandler* handler, CWnd* parent);

    GDouble maximum, minimum;
    int use_16_bits = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    /// The switch goes into the profile at once (no undo step); the
    /// picture's node gains or drops its grey child later.
    void On16Bits();

private:
    GNumEditCtrl m_minimum, m_maximum;
    LandscapePictureProfileHandler* m_handler;
};

class PixelMapLocationHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The red of each pixel of a 16-bit picture as its grey; nothing applies.
class GrayScaleHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// The mapping page without filtering: opening it switches the texture's
/// filtering off.
class SimplifiedMappingHandler : public MappingEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};
