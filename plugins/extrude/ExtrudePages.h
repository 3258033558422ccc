// The displacement shader in the property editor: its node is the texture
// node (the picture and the mapping) with one more child, "Displacement
// Amplitude": the amplitude and the zero level (both bound to their
// tracks, the amplitude through the bump value's), "Modify Normal" and
// "Invert Colors". Applying it keeps the bump value in step with the
// amplitude and the new sign.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"

class ExtrudeShaderPage : public PEPage
{
public:
    explicit ExtrudeShaderPage(CWnd* parent);

    double m_disp_value = 0.0;
    double m_zero_shift = 0.0;
    int m_modify_normal = 0;
    int m_white_as_zero = 0;

    GNumEditCtrl& disp_edit() { return m_dispEdit; }
    GNumEditCtrl& zero_edit() { return m_zeroEdit; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_dispEdit, m_zeroEdit;
};

class ExtrudeShaderHandler : public ShaderPropertyEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The amplitude, the zero level and the two flags, then the bump value
    /// from the amplitude with the new sign; 0 for another page or object
    /// or a refused entry.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The amplitude to the bump value's track, the zero level to its own.
    void map_controls_to_tracks(PEPage& page) override;
    /// Keeps only displacement shaders; another object leaves it as it was.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// The displacement shader's node: the texture's picture and mapping, then
/// "Displacement Amplitude".
class ExtrudeMainHandler : public TextureEditorHandler
{
public:
    /// Keeps a displacement shader, else none.
    void set_object(GObject* object) override;
    /// The texture's children, then a new amplitude node.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
