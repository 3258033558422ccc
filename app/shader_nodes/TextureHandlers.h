// The picture shaders in the property editor. A texture shader's node edits
// its picture on the image-location page (the masked texture and the
// picture opacity without the alpha switches); its child "mapping" lays
// the picture on the surface: tiling, shift, rotation, mirrors, soft edges
// and the filtering, with a preview of the picture on a flip board. The
// image-file handler edits the picture alone and is the base of the map
// handlers of other editors.
//
// A new picture makes the pictures kept for the shader, its material and a
// contents of that material stale, so they are cleared. Editing any
// placement value of the mapping page leaves the default placement.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

class TextureEditorHandler : public ShaderEditorHandler
{
public:
    /// The image-location page with the alpha switches.
    PEPage* get_editor(CWnd* parent) override;
    /// The picture, its loop switch and the alpha switches into the shader;
    /// a new picture clears the stale pictures, a new inversion the pyramid.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The name edit follows the picture track.
    void map_controls_to_tracks(PEPage& page) override;
    /// Keeps an advanced texture shader, else none.
    void set_object(GObject* object) override;
    /// A new mapping node for the shader.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Clears the pictures kept for the shader and for its parent's object
    /// (and a contents' pictures of it).
    virtual void reset_representation();

    AdvancedTextureShader* texture() const;

    G_DECLARE_META()

protected:
    /// The image-location page, with or without the alpha switches.
    static PEPage* MakePicturePage(CWnd* parent, bool alpha);
};

class MaskedTextureEditorHandler : public TextureEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class PictureOpacityEditorHandler : public TextureEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

/// The picture alone of any texture shader it is given.
class ImageFileEditorHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The location alone; a new one clears the object's picture.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    virtual void reset_representation();
    G_DECLARE_META()
};

/// Dialog 14009.
class MappingPEPage : public PEPage
{
    DECLARE_DYNAMIC(MappingPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit MappingPEPage(CWnd* parent);

    int m_filtering = -1;
    int m_mirror_x = 0, m_mirror_y = 0, m_cubic = 0, m_default = 0;
    GDouble m_sampling_rate, m_max_samples, m_pyramidal_scale;
    GDouble m_soft_y, m_soft_x, m_shift_y, m_shift_x, m_tiling_y, m_tiling_x, m_rotation;

    void DoDataExchange(CDataExchange* dx) override;
    /// The sampling edits follow "Super Sampling", the scale "Pyramidal".
    void idle() override;
    /// A placement value changed: the default placement is left.
    void OnPlacementChanged();

private:
    void leave_default_placement();

    GRadioButtonCtrl m_pyramidal, m_superSampling;
    GCheckBoxCtrl m_mirrorXBox, m_mirrorYBox, m_cubeBox, m_defaultBox;
    GNumEditCtrl m_samplingEdit, m_maxSamplesEdit, m_pyrScaleEdit, m_softYEdit, m_softXEdit,
        m_shiftYEdit, m_shiftXEdit, m_tilingYEdit, m_tilingXEdit, m_rotateEdit;
    bool m_bound = false;
    bool m_exchanging = false;
    /// The switches as last shown, to tell a click on them.
    int m_shownMirrorX = 0, m_shownMirrorY = 0, m_shownCubic = 0;
};

class MappingEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// "Pyramidal" is disabled for a picture-profile shader.
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    /// Shows the stored placement also while the default one is used.
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Tiling X ", "Tiling Y ", "Shift X ", "Shift Y ", "Rotate".
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Keeps a kind of advanced texture shader, else none.
    void set_object(GObject* object) override;
    /// The picture of a copy of the shader on a flip board in the preview.
    void OnPePreview();

    AdvancedTextureShader* texture() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
