// The rain in the property editor: its handler, whose node holds the
// Settings, Photometry, Physics, Collision Objects, Emitter and Waves
// pages as tables of the rain's fields (the waterfall's pattern: percent
// shown and fractions stored, degrees shown), the arrow and river buttons,
// the track editor's entries, and the area tool on the node's tool bar.
// Every page but the photometry and the collision objects marks the rain
// for rebuilding when applied.
//
// The pages (`ZivaPages.h`): `ZivaHandler` (registered for `Ziva`; a rain without a shader gets a
// material shader, once; the application's mesh tool bar; command 39473 enters
// "AreaCreationContext" while that class is registered) with the Settings, Photometry, Physics,
// Collision Objects, Emitter and Waves nodes on the waterfall's pattern (dialogs 111, 107, 108,
// 101, 110: "Visual time" only for rain, the clip size in percent, the Phong coefficients enabled
// by their switch, unbounded rotations) and the nine track entries; `ziva_page_app` shows the
// Settings page (`ziva-page-settings.png`).
#pragma once

#include "plugins/Ziva/ZivaEmitter.h"

#include "plugins/Cataract/ParticlePages.h"

#include "app/browsers/SelectObjectPage.h"
#include "app/controls/TablePages.h"
#include "app/object_nodes/ObjectHandlers.h"

class Ziva;

/// The most particles a frame gives, and the farthest emission frames.
constexpr double kZivaMostParticles = ZivaEmitter::kMostBirthsPerFrame;
constexpr double kZivaFarthestFrame = 1000000.0;

class ZivaHandler : public RenderableColorObjectHandler
{
public:
    /// Keeps rains only; a rain without a shader gets a material shader.
    void set_object(GObject* object) override;
    /// The base's nodes, then the six pages in their order.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The application's mesh tool bar with the area-creation tool.
    void load_toolbar(GToolBarLoader& loader) override;
    /// The area-creation tool, while its class is registered.
    void OnCreateArea();
    void OnUpdateCreateArea(CCmdUI* ui);
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

#define MRV_ZIVA_PAGE_HANDLER(Name) MRV_PARTICLE_PAGE_HANDLER(Name, Ziva)

MRV_ZIVA_PAGE_HANDLER(ZivaSettingsHandler)
MRV_ZIVA_PAGE_HANDLER(ZivaVisHandler)
MRV_ZIVA_PAGE_HANDLER(ZivaPhysHandler)
MRV_ZIVA_PAGE_HANDLER(ZivaEmitHandler)
MRV_ZIVA_PAGE_HANDLER(ZivaWaveHandler)

class ZivaBCObjectsHandler : public GSelectObjectHandler
{
public:
    /// Keeps rains only.
    void set_object(GObject* object) override;
    /// The marked objects become the rain's collision objects.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

using ZivaButtonPage = ParticleButtonPage<Ziva>;

class ZivaPhysPage : public ZivaButtonPage
{
    DECLARE_DYNAMIC(ZivaPhysPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ZivaPhysPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// The gravity (wind) arrow becomes the selection, undoably.
    void OnSelectGravArrow();
    void OnSelectWindArrow();
};

class ZivaWavePage : public ZivaButtonPage
{
    DECLARE_DYNAMIC(ZivaWavePage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ZivaWavePage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// Picks a river for an unbound rain, unbinds a bound one.
    void OnSelectRiver();
};

/// The emitter page holds the rain as well (it has no buttons).
class ZivaEmitPage : public ZivaButtonPage
{
    DECLARE_DYNAMIC(ZivaEmitPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ZivaEmitPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
};

/// "Visual time" is enabled for rain only, at every exchange.
class ZivaSettingsPage : public TablePEPage
{
    DECLARE_DYNAMIC(ZivaSettingsPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ZivaSettingsPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
};
MRV_DECLARE_TABLE_PAGE(ZivaVisPage)
