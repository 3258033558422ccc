// Render-time plants: a plant that keeps its L-system source and grows its
// cells again whenever it is drawn, or asked for its box, at an animation
// time other than the one it was built for, so that a source reading _T
// grows along the animation.
//
// Threads: draw and bounding_box may run on rendering threads. The rebuild
// runs inside them under the plant's lock, so one caller builds while the
// others wait and no caller sees half-built cells. A rebuild asks nothing
// and waits for no other thread; its messages are shown once, later, on
// the interface thread, and a failed build counts for its time as well.
//
// Consent: the source runs only while the plant is allowed to: one made
// by a compile in this program is; one read with a project or dropped from
// a library waits for the consent gate, and until then draws the cells it
// was stored with.
#pragma once

#include "app/object_nodes/PlantHandlers.h"
#include "base/GObjectPlace.h"
#include "base/GString.h"
#include "gui/application/ScriptConsent.h"
#include "scene3d/vegetation/Plant.h"

#include <atomic>
#include <vector>

class RTLSystem : public Plant, public ScriptCarrier
{
public:
    /// Not allowed to run until the consent gate says so.
    RTLSystem();
    /// A plant of the source at the place; not allowed until asked.
    explicit RTLSystem(const GObjectPlace& place);
    /// A plant of the text, which this program compiled: allowed.
    explicit RTLSystem(const GString& text);

    /// Built for the clock's current time (the time itself, not its frame).
    bool is_up_to_date() const;
    /// Asks the consent gate about the text and every source it reaches
    /// (on the interface thread); the answer allows or stops the rebuilds.
    void ask_to_run();
    /// Rebuilds unless up to date or not allowed; the build's messages are
    /// added to `messages`. Off the interface thread a source that is no
    /// longer trusted is not parsed (its question would wait for a user).
    void ensure_built(std::vector<GString>& messages);
    /// The cells anew from the source for the clock's current time; the
    /// materials table of the first load stays.
    void rebuild(std::vector<GString>& messages);
    /// Rebuilds so far.
    long rebuild_count() const { return m_rebuilds; }

    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    /// A plant without cells builds them when next drawn.
    bool isValid() override;

    /// Version 0, the plant, the source's place and its text.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GString carrier_label() const override;
    GString carrier_text() const override;
    GString carrier_place() const override;
    void set_script_allowed(bool allowed) override { m_allowed = allowed; }
    bool script_allowed() const { return m_allowed; }

    /// The clock's current time; 0 without a clock.
    static double ClockTime();
    /// Shows messages of rebuilds on the interface thread, each once: at
    /// once there, else when it next idles.
    static void ShowMessages(const std::vector<GString>& messages);

    GObjectPlace sourcePlace;
    GString sourceText;
    /// The time the cells were built for (while `m_built`).
    double builtTime = 0;

    G_DECLARE_META()

private:
    std::atomic<bool> m_allowed{false};
    bool m_built = false;
    long m_rebuilds = 0;
    /// Why the build for `builtTime` failed, naming the plant (its first
    /// message); a frame drawn without a user fails with it.
    GString m_failure;
};

/// The plant pages of a render-time plant, without the plant editor and
/// the colour page: its cells come from its source.
class RTLSystemHandler : public PlantHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
