// The child nodes of seeded and textured contents in the property editor:
// the placing conditions with their wire-frame preview on the mesh, the
// shadow and reflection switches, the size and density, the height band,
// the random rotations and the keep-off conditions. None is registered for
// a class: the contents' handlers build them, each on its parent's object
// or on the part it edits. A value that changes what is seeded marks the
// contents to seed its area again; values entered again unchanged do not.
#pragma once

#include "app/module/Forward.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "scene3d/module/Forward.h"

#include <initializer_list>

class GAnimationTrack;
class GString;

/// What the table pages of contents and grass share.
namespace naturepages
{
/// The application's string.
GString NatureString(unsigned id);
/// The strings joined with nothing between them.
GString NatureLabel(std::initializer_list<unsigned> ids);
/// The number of a table page's field, 0 without it.
double FieldOf(TablePEPage& page, unsigned id);
void SetFieldOf(TablePEPage& page, unsigned id, double number);
/// The page loaded, its switches then enabling what they govern.
void LoadTablePage(ShaderPropertyEditorHandler& handler, TablePEPage& page);
/// The field's control edits the track.
void PairField(TablePEPage& page, unsigned id, GAnimationTrack& track);
} // namespace naturepages

/// The contents seeds again; a tree contents forgets its placed boxes.
void MarkToSeedAgain(ObjectSetContents& contents);

class PlacingConditionsEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Dialog 14025.
    PEPage* get_editor(CWnd* parent) override;
    /// The heights of the terrain beside the eight values.
    void set_data(PEPage& page) override;
    /// The eight values when one of them changed; the owner seeds again.
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Keeps only placing conditions.
    void set_object(GObject* object) override;
    /// 0 for the view port's updates: they leave the page alone.
    int check_before_update(PE_Extension* extension) override;

    /// The changed owner above: a mesh modifier or a seeded contents.
    virtual void notify_object();

    /// The previewer of the last preview (one for the program), or null.
    static PlacingConditionsPreviewer* CurrentPreviewer();
    /// Forgets and frees it.
    static void ReleasePreviewer();

    void OnPePreview();
    void OnUpdatePeDelete(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    virtual Area* get_preview_area();
    virtual Contents* get_preview_contents();
    virtual RenderableMesh* get_preview_mesh();
};

class CastShadowEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Dialog 14037.
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

class SizeDensityEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Dialog 14039.
    PEPage* get_editor(CWnd* parent) override;
    /// Any changed size or the seed: the contents seeds again.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class DistributionEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Dialog 14050.
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class RotationEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Dialog 14052.
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

class DistribCondEditorHandler : public GEditorHandler
{
public:
    /// Dialog 15005.
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    /// The switch, the radius and the marked objects; the seeding
    /// contents above seeds again when one changed.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// Keeps only distribution conditions.
    void set_object(GObject* object) override;
    G_DECLARE_META()

protected:
    /// Other lengths, or another object at one place.
    bool lists_differ(const G3D_Object_List& a, const G3D_Object_List& b);
};
