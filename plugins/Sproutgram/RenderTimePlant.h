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
//
// An `RTLSystem` keeps its source text (or place) and grows its cells again inside `draw` and
// `bounding_box` whenever the clock's time (the double, so a time between frames builds once) is
// not the one it was built for; a failed build counts for its time too.
//
// The rebuild runs under the plant's lock on whichever thread draws (one builds, the others wait),
// through `build_plant` as a drawing build: its translator answers `rendering_running`, so it asks
// nothing and waits for no other thread, writes no "lobject.rep", LIGHT's missing light stops only
// this build (`CellTreeTranslator::stop_build`, never the global interruption), and the messages
// are shown once on the interface thread (at once there, else at its next idle time). The materials
// table of the first load stays though every rebuild reads the material files.
//
// It is a `ScriptCarrier`: one made by a compile or dropped from a library is asked about, with
// every source its text reaches, on the interface thread; one read with a project joins the
// project's question, and until allowed it draws its stored cells (those of time 0); `morvane -job`
// names it among untrusted scripts. A rendering thread never parses a text that is no longer
// trusted, whose question would wait for a user. Eight strips drawing it at a new time rebuild it
// once (`RenderTimePlantThreads` in the thread sanitizer's run). Pictures:
// `sproutgram-function-plot.png`, `sproutgram-rt-plant.png`.
//
// Road of a visual edit: Expand Name (Ctrl+E) reaches `PlantLSysManager::expand_name`; a name
// becomes its statement (strings 61227 to 61238) as one undoable replacement, `LEAF` or `FILL` (or
// a selected statement, built through `build_plant` and its cells moved into the sample) prepares
// the module's one sample plant (`ModuleSamplePlant`, freed when the module unloads; made by
// `sample_plant` kind 1 or 2, replaced by the other kind), puts its first cell into the property
// editor, whose registrations build `HLeafHandler` or `FuzzyCellHandler` with their
// `CellSamplePage` (dialogs 2262 and 264), and renders it in the preview window after any rendering
// still running there.
//
// A field's change writes the page into the cell (a text that does not yet read as a number, or the
// page's own loading, writes nothing) and redraws the preview in OpenGL; the fields are page
// controls, so each finished edit is one undo step. The finish button formats the cell with string
// 61229 or 61230, trims the numbers and replaces the source's selection, then returns the editor to
// the scene (`finalize`, also run when the view goes). Pictures: `sproutgram-leaf-editor.png`,
// `sproutgram-fill-editor.png`.
//
// A script's `HERMITLEAF` page entry builds `LSysLeafParametersHandler`
// ("LSYSTEM_PARAMETER_HERMITLEAF", page 107): its `parse` builds the default as a one-leaf plant to
// read the twelve numbers; a change writes them into the module's own preview leaf (a
// `ModuleSamplePlant` too, apart from the visual editors' sample), the default (string 61229
// without its ";") and ten `name_suffix` parameters through the base's rewrites with the index text
// "!set no default!", so only the entry's own default changes; its twelve `LSysVarFloatChannelInfo`
// carry that index text too. The preview lights a scene without lights once and aims the preview at
// the leaf. Picture: `sproutgram-leaf-parameter.png`. Scriptflora.
//
// Road of a MEL export: F7 on a source with "//TARGET=MEL" builds "MEL::Builder". `build_from`
// parses with a new `MELGrammar` whose translator is a `MELTranslator` (a table handed in by `RUN`
// is shared), derives, and writes the script; no scene object is made.
//
// The commands move the branch state as the plant commands move the turtle (`AXIS` and `FORCE`
// through `scene3d/vegetation/GrowthFrame.h`, which the plant commands use too) and append MEL
// lines to the blocks: the declarations (the procedure `mrvSetMaterial`, one `source` line per
// procedure file, then every string of the table as `$mrvStrN`, escaped: backslash, quote, line
// breaks), the body (section circles or tape profiles, leaf curves and lofts, procedure calls, each
// branch's loft and path curve, the selection and the group g + "S"), the connections (control
// points to translations, tangent constraints, leaf parents) and the parents.
//
// A branch's path curve starts at V(0, 0, 0), the point where it leaves its parent; a leaf before
// the trunk's first point hangs on no curve; a leaf whose name another leaf took (one written after
// a branch that stood at the same point) gets "_2", "_3"...; a `PROCLEAF` name that is no MEL
// identifier writes nothing and warns once.
//
// The file g + ".mel" goes where the redirection of the settings file (the program's, else
// "mrv.ini" in the current folder) puts it; an existing one is replaced only when the save box is
// confirmed, and it is written beside the target and moved over it, so that a failed write leaves
// the old file as it was; the build then answers false with the message as its error, which the
// source's window (or `RUN`) shows. The tests compare scripts with golden files and run every
// script through `tests/mel_checker.py` on the build's Python: it keeps the nodes each command
// creates and the declared variables and fails on a name used before it exists, an undeclared
// variable, an unbalanced quote or a missing ";". The benchmark builds 10^4 to 10^5 `STUMP`s
// against `fwrite` of the same bytes.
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
