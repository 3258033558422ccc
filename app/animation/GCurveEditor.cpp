/*
 * Holds the curve editor's shared state, namely the listed tracks, the selected key and the two
 * panes, and does the key edits, hit tests and view fitting on it. Commands come in through two
 * refresh targets that Init registers, and these rebuild the tree or repaint the curves while the
 * window is visible. Key edits go straight to the tracks and make no undo entry here, so a caller
 * that wants one must wrap them in a command. Most changes end in updateControlsAndDialogs, which
 * brings the curves and both key dialogs up to date.
 */
#include "app/animation/GCurveEditor.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/animation/GCurveCrispValueDialog.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackService.h"
#include "app/commands/CommandRefresh.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(GCurveEditor, CWnd)

NamedColorItem* GCurveEditor::gRClrIdx = nullptr;
// The four handles stay null until Init runs with an ObjectSelector present; the colour getters
// work either way.
NamedColorItem* GCurveEditor::gGClrIdx = nullptr;
NamedColorItem* GCurveEditor::gBClrIdx = nullptr;
NamedColorItem* GCurveEditor::gDClrIdx = nullptr;

namespace
{
const char kCurveEditorColourGroup[] = "CurveEditor";

// Indexed by the same numbers as the named colours, so the order here must follow that
// enumeration.
const RGB_Color kCurveEditorColourDefaults[GCurveEditor::NamedColourCount] = {
    RGB_Color(0, 100, 50),    RGB_Color(220, 220, 220), RGB_Color(150, 150, 150),
    RGB_Color(50, 50, 50),    RGB_Color(180, 180, 180), RGB_Color(0, 150, 90),
    RGB_Color(0, 0, 40),      RGB_Color(0, 40, 0),      RGB_Color(0, 100, 200),
    RGB_Color(255, 255, 255), RGB_Color(255, 0, 0),     RGB_Color(255, 0, 0),
    RGB_Color(0, 255, 0),     RGB_Color(0, 0, 255),     RGB_Color(100, 100, 0)};

/// A track colour through its handle once Init took it, else by lookup.
RGB_Color CurveEditorTrackColour(NamedColorItem* handle, int index)
{
    // The handle spares a lookup by group and index on each call. Without a handle or a selector,
    // getNamedColor does the lookup or falls back to the default table.
    ObjectSelector* selector = ObjectSelector::Get();
    if (selector && handle)
        return selector->get_named_color(handle, kCurveEditorColourDefaults[index]);
    return GCurveEditor::getNamedColor(index);
}

// Both entries are null until their setters are called, so each use tests them first.
GCurveEditor::KeyDialogEntry gCurveEditorKeyDialog = nullptr;
GCurveEditor::TreeRebuild gCurveEditorTreeRebuild = nullptr;

/// The commands' refresh of the tree or of the curves.
class CurveEditorRefresh : public CommandRefreshTarget
{
public:
    explicit CurveEditorRefresh(bool tree) : m_tree(tree) {}
    bool refresh(unsigned long mask, AbstractCommand* command) override
    {
        GCurveEditor& editor = GCurveEditor::getEditor();
        // A hidden or not yet created editor reports false and does no work.
        if (!editor.GetSafeHwnd() || !editor.IsWindowVisible())
            return false;
        if (m_tree)
            editor.updateTreeByCommand(unsigned(mask), command);
        else
            editor.updateCanvasByCommand(unsigned(mask), command);
        return true;
    }

private:
    bool m_tree;
};

// Init registers these by address, so they have static lifetime.
CurveEditorRefresh gCurveEditorTreeRefresh(true);
CurveEditorRefresh gCurveEditorCanvasRefresh(false);

/// Margins of the extents: a tenth of the span on one side, a fifth on the
/// side of the ruler.
constexpr double kSmallMargin = 0.1;
// The larger margin keeps the curves clear of the ruler, at the left for frames and at the bottom
// for values.
constexpr double kRulerMargin = 0.2;
/// The value margin round a flat curve.
constexpr double kFlatMargin = 30.0;
/// The frames shown without a film.
constexpr long kNoFilmFrames = 10;
} // namespace

GCurveEditor::GCurveEditor() : m_listed(new TrackServiceCollection(10, 10, false)) {}

GCurveEditor::~GCurveEditor()
{
    delete m_listed;
}

GCurveEditor& GCurveEditor::getEditor()
{
    // Built on the first call and shared by all callers; the refresh targets reach the editor only
    // through here.
    static GCurveEditor editor;
    return editor;
}

void GCurveEditor::Init()
{
    // Registered before the selector is tested, so refreshing works even when the colour handles
    // can't be taken.
    CommandRefresh::Register(CommandRefresh::CurveEditorTree, &gCurveEditorTreeRefresh);
    CommandRefresh::Register(CommandRefresh::CurveEditorCanvas, &gCurveEditorCanvasRefresh);
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return;
    gRClrIdx = selector->get_named_color_index(kCurveEditorColourGroup, TrackR);
    gGClrIdx = selector->get_named_color_index(kCurveEditorColourGroup, TrackG);
    gBClrIdx = selector->get_named_color_index(kCurveEditorColourGroup, TrackB);
    gDClrIdx = selector->get_named_color_index(kCurveEditorColourGroup, TrackD);
}

RGB_Color GCurveEditor::getNamedColor(int index)
{
    // An index outside the table yields a default-constructed colour instead of reading past the
    // end.
    if (index < 0 || index >= NamedColourCount)
        return RGB_Color();
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return kCurveEditorColourDefaults[index];
    return selector->get_named_color(kCurveEditorColourGroup, index,
                                     kCurveEditorColourDefaults[index]);
}

RGB_Color GCurveEditor::getRColor()
{
    return CurveEditorTrackColour(gRClrIdx, TrackR);
}

RGB_Color GCurveEditor::getGColor()
{
    return CurveEditorTrackColour(gGClrIdx, TrackG);
}

RGB_Color GCurveEditor::getBColor()
{
    return CurveEditorTrackColour(gBClrIdx, TrackB);
}

RGB_Color GCurveEditor::getDColor()
{
    return CurveEditorTrackColour(gDClrIdx, TrackD);
}

void GCurveEditor::setPanes(GCurveEditorTree* tree, GCurveEditorCurvesArea* area)
{
    m_tree = tree;
    m_area = area;
}

// To be called before an item is destroyed: the selection and the list hold plain pointers to it.
// Null is ignored.
void GCurveEditor::forgetItem(TrackServiceItem* item)
{
    if (!item)
        return;
    if (m_selected == item)
        m_selected = nullptr;
    m_listed->remove(item);
}

void GCurveEditor::repaintArea()
{
    // Only marks the area for painting, without erasing the background; several calls in a row
    // merge into one paint.
    if (m_area && m_area->GetSafeHwnd())
        m_area->Invalidate(FALSE);
}

void GCurveEditor::setShowStatistic(bool on)
{
    m_showStatistic = on;
    repaintArea();
}

void GCurveEditor::SetKeyDialogEntry(KeyDialogEntry entry)
{
    gCurveEditorKeyDialog = entry;
}

void GCurveEditor::showCrispDialog()
{
    // True is passed here on a request to show the dialog, false from updateControlsAndDialogs on
    // a mere update.
    if (gCurveEditorKeyDialog)
        gCurveEditorKeyDialog(*this, true);
}

bool GCurveEditor::isVisibleCrispDialog() const
{
    return m_crispDialog && m_crispDialog->GetSafeHwnd() && m_crispDialog->IsWindowVisible();
}

void GCurveEditor::updateCanvasByCommand(unsigned, AbstractCommand*)
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    repaintArea();
    updateControlsAndDialogs();
}

void GCurveEditor::SetTreeRebuild(TreeRebuild rebuild)
{
    gCurveEditorTreeRebuild = rebuild;
}

void GCurveEditor::rebuildTree()
{
    // Does nothing until both a tree pane and a rebuild function have been set.
    if (m_tree && gCurveEditorTreeRebuild)
        gCurveEditorTreeRebuild(m_tree);
}

void GCurveEditor::updateTreeByCommand(unsigned, AbstractCommand*)
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    rebuildTree();
    updateControlsAndDialogs();
}

// The common last step after a change of keys or selection. It is safe to call early, as each
// receiver is tested before use.
void GCurveEditor::updateControlsAndDialogs()
{
    repaintArea();
    if (m_crispDialog)
        m_crispDialog->updateDialog();
    if (gCurveEditorKeyDialog)
        gCurveEditorKeyDialog(*this, false);
}

void GCurveEditor::zoomTimeExtents()
{
    if (!m_area)
        return;
    MovieController* controller = MovieController::Get();
    const long first = controller ? controller->getFirstFrame() : 0;
    // A count of -1 stands for no controller and leads to the fixed range of ten frames on each
    // side of zero.
    const long count = controller ? controller->getFrameCount() : -1;
    CRect range = m_area->getPosition();
    if (count >= 0)
    {
        // With first frame 0 and 100 frames, left is 0 - 20 = -20 and right is 99 + 10 = 109. With
        // one frame both margins truncate to 0 and left equals right, which the check below widens
        // to -1 and 1.
        range.left = first - long(std::trunc(kRulerMargin * count));
        range.right = first + count - 1 + long(std::trunc(kSmallMargin * count));
    }
    else
    {
        range.left = -kNoFilmFrames;
        range.right = kNoFilmFrames;
    }
    // A film of one frame (or none) would show an empty range: one frame on
    // each side of it.
    if (range.right <= range.left)
    {
        range.left = first - 1;
        range.right = first + 1;
    }
    m_area->setPosition(range);
    repaintArea();
}

void GCurveEditor::zoomValueExtents()
{
    if (!m_area)
        return;
    MovieController* controller = MovieController::Get();
    const long first = controller ? controller->getFirstFrame() : 0;
    // Without a controller last is -1, so the frame loop doesn't run and both extremes stay 0.
    const long last = controller ? controller->getLastFrame() : -1;
    double lowest = 0, highest = 0;
    bool any = false;
    for (long i = 0; i < m_listed->getCount(); ++i)
    {
        TrackServiceItem* item = m_listed->at(i);
        for (long f = first; f <= last; ++f)
        {
            // Samples each whole frame, not just the keys, so a curve that swings beyond its keys
            // still fits. The cost is listed items times frames.
            const double v = item->get_divider()->get_value(item->get_track(), f);
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    }
    const double span = highest - lowest;
    CRect range = m_area->getPosition();
    if (span > 0)
    {
        // Values grow upwards, so top is the larger number. A curve from 0 to 50 gives top 55 and
        // bottom -10.
        range.top = long(std::trunc(highest + kSmallMargin * span));
        range.bottom = long(std::trunc(lowest - kRulerMargin * span));
    }
    else
    {
        // A flat curve at 5 gives 35 and -25; an empty list gives 30 and -30.
        range.top = long(std::trunc(highest + kFlatMargin));
        range.bottom = long(std::trunc(lowest - kFlatMargin));
    }
    // A span that truncation emptied: one unit on each side of it.
    if (range.top <= range.bottom)
    {
        // Values from 0.1 to 0.6, for example, truncate to 0 at both ends and become 1 and -1.
        const long middle = range.top;
        range.top = middle + 1;
        range.bottom = middle - 1;
    }
    m_area->setPosition(range);
    repaintArea();
}

TrackServiceItem* GCurveEditor::getTrackServiceByPos(long frame, double value, CSize tolerance,
                                                     long& keyFrame) const
{
    // The first match wins, not the nearest: items in list order, then frames from low to high.
    // For frame 10 and a tolerance of 2, frames 8 to 12 are tried, and a fitting key at 8 is
    // returned before one at 10. keyFrame is written only on a match.
    for (long i = 0; i < m_listed->getCount(); ++i)
    {
        TrackServiceItem* item = m_listed->at(i);
        GAnimationTrack* track = item->get_track();
        for (long f = frame - tolerance.cx; f <= frame + tolerance.cx; ++f)
        {
            if (!track->get_key(f))
                continue;
            const double v = item->get_divider()->get_value(track, f);
            if (value - tolerance.cy <= v && v <= value + tolerance.cy)
            {
                keyFrame = f;
                return item;
            }
        }
    }
    return nullptr;
}

TrackServiceItem* GCurveEditor::getTrackServiceByValue(long frame, double value,
                                                       long tolerance) const
{
    for (long i = 0; i < m_listed->getCount(); ++i)
    {
        TrackServiceItem* item = m_listed->at(i);
        // Compares the curve's value at this frame, so unlike getTrackServiceByPos it needs no key
        // there. The first listed item within the tolerance wins.
        const double v = item->get_divider()->get_value(item->get_track(), frame);
        if (value - tolerance <= v && v <= value + tolerance)
            return item;
    }
    return nullptr;
}

void GCurveEditor::createKey(TrackServiceItem* item, long frame, double value)
{
    if (!item)
        return;
    GAnimationTrack* track = item->get_track();
    // Made before the old key is deleted, so if no key can be made the track stays as it was.
    GAnimatableParameter* key = track->new_key_at_frame(frame);
    if (!key)
        return;
    // One key a frame: a key standing there gives way to the new one.
    track->delete_key(frame);
    track->insert_key(key);
    // The value is set after the insertion because the divider writes it through the track, at the
    // frame where the key must already stand.
    item->get_divider()->set_value(track, frame, value);
    m_selected = item;
    m_selectedFrame = frame;
    updateControlsAndDialogs();
}

void GCurveEditor::createKeys(long frame, double value)
{
    // Each item gets the same value, and each createKey moves the selection, so the last item that
    // got a key ends up selected.
    for (long i = 0; i < m_listed->getCount(); ++i)
        createKey(m_listed->at(i), frame, value);
}

void GCurveEditor::deleteKey(TrackServiceItem* item, long frame)
{
    if (!item)
        return;
    item->get_track()->delete_key(frame);
    // Deleting on any other item leaves the selection alone and triggers no repaint from here.
    if (item == m_selected)
    {
        m_selected = nullptr;
        updateControlsAndDialogs();
    }
}

void GCurveEditor::deleteKeys(long frame)
{
    for (long i = 0; i < m_listed->getCount(); ++i)
        deleteKey(m_listed->at(i), frame);
}

void GCurveEditor::moveKey(TrackServiceItem* item, long from, long& to, double value)
{
    if (!item || from == to)
        return;
    GAnimationTrack* track = item->get_track();
    // Steps onward in the direction of the move, so the search leads away from the key's own frame
    // and never meets it. Moving from 5 to 8 with keys at 8 and 9 lands on 10, and the keys passed
    // over stay untouched.
    const long step = from < to ? 1 : -1;
    while (track->get_key(to))
        to += step;
    // Done only once a free frame is found. The caller reads the frame really used from to, and
    // createKey selects the key there.
    track->delete_key(from);
    createKey(item, to, value);
}
