// The handlers of the fogs: the one-colour and two-colour fog shaders of
// the aerial node, and the same fogs as rendering filters (on the filter
// handlers' base, GRenderingFilterEditorHandler.h). Every fog node can be switched off from its
// menu (14138, "Disable") and dragged; its values show as curves in the page's order.
//
//   handler                           object              page
//   FogEditorHandler                  FogShader           colour page, distances shown
//   TwoColorFogEditorHandler          TwoColorFog         TwoColorFogPage
//   FogRFilterEditorHandler           FogRFilter          colour page, distances shown
//   TwoColorFogRFilterEditorHandler   TwoColorFogRFilter  TwoColorFogPage
#pragma once

#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

class FogEditorHandler : public TableObjectHandler<ShaderEditorHandler, FogShader>
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    void map_controls_to_tracks(PEPage& page) override;
    /// 1 asks: whether the fog is off; any other mode switches it first.
    int turn_off(int mode) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};

class TwoColorFogEditorHandler : public TableObjectHandler<ShaderEditorHandler, TwoColorFog>
{
public:
    unsigned get_menu_idr() override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    int turn_off(int mode) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};

class FogRFilterEditorHandler : public TableObjectHandler<GRenderingFilterEditorHandler, FogRFilter>
{
public:
    PEPage* get_editor(CWnd* parent) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

class TwoColorFogRFilterEditorHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, TwoColorFogRFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};
