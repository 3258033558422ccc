// The sky in the property editor: the common node of the layers with its
// "Add..." and preview commands, the compound sky's node and page (the
// background, the depth of space objects, adding layers through the class
// picker in one undo step, the order of the layers), a layer's depth and
// colour application page and the light a sun, moon or halo follows.
//
//   CompoundSkyHandler (CompoundSky)        101
//   SkyLayerEditorHandler (any layer)        -
//   LayerDepthHandler (any layer)            107
//   PickLightHandler (ScatteringLayer)       104 (the parallel lights and
//                                               "NO LIGHT" last)
//
// `SkyLayerEditorHandler`, the node of every layer ("Add..." on the scene's first compound sky, the
// preview of the layer over the sky's ramps with the A-buffer off and the camera kept unless the
// layer changed or is a sun); the compound sky's page (background, "draw background", the depth of
// space objects, "Add Layer": the concrete layer classes in the class picker, the picked ones
// created as one undo step, the older clouds entry `Mrv20CloudsLayer` putting a scene-library
// `Clouds` in its place and condemning itself, and "Refresh Order"; its "Variations Wizard" button
// waits for the wizard); the depth, light-list, picture, placement, sky-rotation, sun-disk, spikes
// and ramp pages (the sun's sizes and sunset altitude in degrees of the half-turns the layer reads,
// the ramp's horizon angle in degrees of the sine the layer reads).
#pragma once

#include "plugins/sky/SkyPageTable.h"

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"

class CompoundSky;
class SkyLayer;

/// Offers the concrete layer classes in the class picker and adds the
/// picked ones to the sky as one undo step (an older clouds entry puts a
/// scene-library cloud layer in its place). Nothing when the picker is
/// cancelled.
void AddSkyLayers(CompoundSky& sky);

/// The node of every layer: no page; "Add..." on the scene's first
/// compound sky and the layer's preview.
class SkyLayerEditorHandler : public GEditorHandler
{
public:
    /// The add-layer dialog for the scene's first compound sky.
    void OnPeAdd();
    /// The layer in the preview window over the sky's ramps.
    void OnPePreview();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class CompoundSkyHandler : public SkyTableHandler<GEditorHandler>, public VariatorNode
{
public:
    /// Only a compound sky; anything else leaves the handler as it was.
    void set_object(GObject* object) override;
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    /// "Add Layer" and the "Add..." command.
    void OnPeAdd();
    /// Every sky layer of the scene into the sky, nearest first.
    void refresh_order();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
    SkyTablePage* new_page(unsigned dialog, CWnd* parent, const SkyPageTable& table) override;
    /// The hidden flag from "draw background".
    void stored() override;

private:
    bool m_drawn = false;
};

/// Any layer's depth (a length, without limits) and colour application.
class LayerDepthHandler : public SkyTableHandler<GEditorHandler>
{
public:
    void set_object(GObject* object) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
};

/// A page of lights in a list box, each item carrying its light: the
/// parallel lights a sun or moon may follow, the lights of the volumetric
/// light.
class SkyLightListPage : public PEPage
{
public:
    SkyLightListPage(unsigned dialog, int listId, CWnd* parent);
    GListBoxCtrl& list() { return m_list; }
    /// The page made on the module's dialog, or null.
    static SkyLightListPage* Make(unsigned dialog, int listId, CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GListBoxCtrl m_list;
    int m_listId;
};

class PickLightHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The selected item's light (none for "NO LIGHT") becomes the layer's.
    int get_data(PEPage& page) override;
    /// The list anew, the followed light (or "NO LIGHT") selected.
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};
