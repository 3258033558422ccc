// The waterfall in the property editor: its handler, whose node holds the
// Settings, Photometry, Physics, Collision Objects, Emitter, Splashes and
// Waves pages, each a table of the waterfall's fields with their ranges
// and conversions (percent shown, fractions stored; degrees shown), the
// buttons of the arrows, the rebuild and the river, and the entries of the
// animated fields in the track editor. Every page but the photometry and
// the collision objects marks the waterfall for rebuilding when applied.
//
// The pages (`WaterFall2Pages.h`): `WaterFall2Handler` (registered for `WaterFall2`) with the
// Settings, Photometry, Physics, Collision Objects, Emitter, Splashes and Waves nodes, table pages
// of dialogs 111, 107-110 and 101 (percent shown, fractions stored; particles per frame capped at
// the emitter's 1,000,000 and emission frames at +-1,000,000; the collision zone's distance at
// least 0.01; the water fields and the Waves page enabled only with a river; every page but the
// photometry marks the waterfall for rebuilding), the "G"/"W", "Rebuild" and "Select
// Vevuz"/"Unselect Vevuz" buttons, the splashes' "Disable" (menu 14115) and the eight track
// entries.
#pragma once

#include "plugins/Cataract/ParticlePages.h"
#include "plugins/Cataract/WaterFall2Emitter.h"

#include "app/browsers/SelectObjectPage.h"
#include "app/controls/TablePages.h"
#include "app/object_nodes/ObjectHandlers.h"

#include <cstdint>

class WaterFall2;

/// The most particles a frame gives (the emitter's cap), and the frames
/// an emission may start or end at.
constexpr double kWF2MostParticles = WaterFall2Emitter::kMostBirthsPerFrame;
constexpr double kWF2FarthestFrame = 1000000.0;

class WaterFall2Handler : public RenderableColorObjectHandler
{
public:
    /// Keeps waterfalls only.
    void set_object(GObject* object) override;
    /// The base's nodes, then the seven pages in their order.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

#define MRV_WF2_PAGE_HANDLER(Name) MRV_PARTICLE_PAGE_HANDLER(Name, WaterFall2)

MRV_WF2_PAGE_HANDLER(WaterFall2SettingsHandler)
MRV_WF2_PAGE_HANDLER(WaterFall2VisHandler)
MRV_WF2_PAGE_HANDLER(WaterFall2PhysHandler)
MRV_WF2_PAGE_HANDLER(WaterFall2EmitHandler)
MRV_WF2_PAGE_HANDLER(WaterFall2WaveHandler)

class WaterFall2SplshHandler : public ParticlePageHandler<WaterFall2>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// The application's menu with "Disable", "Copy" and "Paste".
    unsigned get_menu_idr() override;
    /// 0 switches the splashes over first; 1 while they are off.
    int turn_off(int mode) override;
    G_DECLARE_META()
};

class WaterFall2BCObjectsHandler : public GSelectObjectHandler
{
public:
    /// Keeps waterfalls only.
    void set_object(GObject* object) override;
    /// The marked objects become the waterfall's collision objects.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// The pages with buttons of their own; they hold the waterfall.
using WaterFall2ButtonPage = ParticleButtonPage<WaterFall2>;

class WaterFall2SettingsPage : public WaterFall2ButtonPage
{
    DECLARE_DYNAMIC(WaterFall2SettingsPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit WaterFall2SettingsPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// Marks the waterfall for rebuilding and redraws every view port.
    void OnRebuild();
};

class WaterFall2PhysPage : public WaterFall2ButtonPage
{
    DECLARE_DYNAMIC(WaterFall2PhysPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit WaterFall2PhysPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// The gravity (wind) arrow becomes the selection, undoably.
    void OnSelectGravArrow();
    void OnSelectWindArrow();
};

class WaterFall2WavePage : public WaterFall2ButtonPage
{
    DECLARE_DYNAMIC(WaterFall2WavePage)
    DECLARE_MESSAGE_MAP()
public:
    explicit WaterFall2WavePage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// Picks a river for an unbound waterfall, unbinds a bound one.
    void OnSelectRiver();
};

MRV_DECLARE_TABLE_PAGE(WaterFall2VisPage)
MRV_DECLARE_TABLE_PAGE(WaterFall2EmitPage)
MRV_DECLARE_TABLE_PAGE(WaterFall2SplshPage)
