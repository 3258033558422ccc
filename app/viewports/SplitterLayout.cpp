/*
 * Builds a tree of nested splitter windows from a short layout script and records the pane sizes
 * as fractions of the whole area. The parameter script fills `m_windows` with shares and kinds;
 * attaching walks the layout script with one shared cursor and puts the windows bound in
 * `m_attach` into the cells. Sizes must be saved before detaching, because saving reads the panes
 * and gap shares in `m_attach`, which detaching resets. `save` and `load` carry `m_windows` to and
 * from a stream.
 */
#include "app/viewports/SplitterLayout.h"

#include "app/viewports/MainSplitter.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
/// The version a layout writes; 1 had no kinds.
constexpr uint8_t kVersion = 2, kVersionWithoutKinds = 1;
/// A maximum of 0 (none) as the splitter takes it.
constexpr int kNoMaximum = GMainSplitter::kNoMaximum;
constexpr int kMaxCells = 16;
constexpr SIZE kEmptyPaneSize{2, 2};

// Everything but letters and digits is skipped, so brackets and commas are only for the reader:
// "C12 [C21 W0 W1] W2" reads the same as "C12C21W0W1W2". Nesting follows from the cell counts
// alone. The cast keeps `isalnum` defined for negative characters.
bool Separator(char c)
{
    return !std::isalnum(static_cast<unsigned char>(c));
}

/// The next letter or digit (0 at the end); it is consumed.
char Next(const char*& cursor)
{
    while (*cursor && Separator(*cursor))
        ++cursor;
    // At the end the cursor stays on the terminator, so further calls keep returning 0 and cannot
    // run past the string.
    return *cursor ? *cursor++ : 0;
}

int Digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

/// A fraction of the parameter script: a number that starts at `first`
/// (already consumed, one behind the cursor), or -1.
double Fraction(char first, const char*& cursor)
{
    if (Digit(first) < 0)
        return -1;
    char* end = nullptr;
    // Steps back onto the digit already consumed. For "0.5,0.5" `Next` took the 0, `strtod` reads
    // 0.5 and the cursor stops at the comma. A fraction needs its leading digit, since `Next`
    // skips a point.
    const double value = std::strtod(cursor - 1, &end);
    cursor = end;
    return value;
}

/// Ideal, minimum and maximum of a row or column.
struct Sizes
{
    int ideal, minimum, maximum;
};

/// Larger ideal, larger minimum, smaller maximum.
Sizes Merge(const Sizes& present, const Sizes& cell)
{
    return {std::max(present.ideal, cell.ideal), std::max(present.minimum, cell.minimum),
            std::min(present.maximum, cell.maximum)};
}

// Cells of one column share its sizes, so each new cell is merged with what is there. Ideals 300
// and 400, minimums 50 and 80, maximums 600 and 500 give 400, 80 and 500.
void MergeColumn(GMainSplitter* s, int col, const Sizes& cell)
{
    Sizes present{};
    s->GetColInfo(col, present.ideal, present.minimum, present.maximum);
    const Sizes merged = Merge(present, cell);
    s->SetColInfo(col, merged.ideal, merged.minimum, merged.maximum);
}

void MergeRow(GMainSplitter* s, int row, const Sizes& cell)
{
    Sizes present{};
    s->GetRowInfo(row, present.ideal, present.minimum, present.maximum);
    const Sizes merged = Merge(present, cell);
    s->SetRowInfo(row, merged.ideal, merged.minimum, merged.maximum);
}

// Tests the window handle, not the object: a non-null pointer must still refer to an existing
// `CWnd`, because `m_hWnd` is read from it.
bool Live(CWnd* window)
{
    return window && window->m_hWnd && ::IsWindow(window->m_hWnd);
}
} // namespace

SplitterLayout::SplitterLayout() = default;

SplitterLayout::SplitterLayout(const char* name, const char* layoutScript, const char* paramScript,
                               CWnd* owner)
    : m_name(name), m_layoutScript(layoutScript), m_paramScript(paramScript), m_owner(owner)
{
    ExecuteParamScript();
}

// The digits are character codes: '1' is accepted, the number 1 is not.
bool SplitterLayout::KnownKind(int32_t kind)
{
    switch (kind)
    {
    case 0:
    case kDefaultKind:
    case '0':
    case '1':
    case '2':
    case '3':
    case kLibrary:
    case kPropertiesBar:
    case kTrackBar:
    case kViewArea:
    case kEmpty:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- parameter script

bool SplitterLayout::ExecuteParamScript()
{
    m_windowCount = 0;
    for (LayoutWindowInfo& w : m_windows)
        w = LayoutWindowInfo{};
    const char* cursor = m_paramScript.c_str();
    for (;;)
    {
        const char head = Next(cursor);
        if (head == 0)
            return true;
        // Only a capital W opens an entry here, while the layout script takes either case.
        if (head != 'W')
            return false;
        const int index = Digit(Next(cursor));
        // `Fraction` takes the cursor by reference, so it sees the position after `Next` has moved
        // it, in whatever order the arguments are evaluated.
        const double width = Fraction(Next(cursor), cursor);
        const double height = Fraction(Next(cursor), cursor);
        int32_t kind = kDefaultKind;
        const char* before = cursor;
        char k = Next(cursor);
        // A V may stand before the kind: "W0=0.5,0.5 V2" gives kind '2', as does the entry without
        // the V. `before` moves behind the V, so that a W following it can still be put back as
        // the next head.
        if (k == 'V')
        {
            before = cursor;
            k = Next(cursor);
        }
        if (k == 'W')
            cursor = before; // the next entry's head
        else if (k != 0)
            kind = k;
        // A missing part shows up as -1: "W3=0.5" has no height and ends the run here.
        if (index < 0 || width < 0 || height < 0)
            return false;
        // Counts entries, not slots: a slot named twice counts twice and its last entry wins.
        ++m_windowCount;
        m_windows[index] = LayoutWindowInfo{kind, 1, float(width), float(height)};
    }
}

// ---------------------------------------------------------------- layout script

void SplitterLayout::PlaceEmpty(GMainSplitter* splitter, int row, int col)
{
    // The pane's own size does not count as the cell's ideal.
    int ideal = 0, minimum = 0, maximum = 0, rowIdeal = 0;
    splitter->GetColInfo(col, ideal, minimum, maximum);
    int rowMinimum = 0, rowMaximum = 0;
    splitter->GetRowInfo(row, rowIdeal, rowMinimum, rowMaximum);
    splitter->CreateView(row, col, RUNTIME_CLASS(GEmptyWnd), kEmptyPaneSize, nullptr);
    // Creating the view makes 2 by 2 the ideal size, so the values read before are put back.
    // Without this an empty cell would undo what cells placed earlier asked for.
    splitter->SetColInfo(col, ideal, minimum, maximum);
    splitter->SetRowInfo(row, rowIdeal, rowMinimum, rowMaximum);
}

void SplitterLayout::WindowCell(GMainSplitter* splitter, int row, int col, int slot, int xShare,
                                int yShare, int width, int height)
{
    const bool valid = slot >= 0 && slot < kSlots;
    LayoutAttachEntry* entry = valid ? &m_attach[slot] : nullptr;
    // A slot is placed once per attach. If the script names it again, the later cell gets an empty
    // pane and the entry keeps describing the first one.
    const bool free = entry && !entry->pane;
    if (free && Live(entry->window))
    {
        splitter->SetView(row, col, entry->window);
        entry->pane = entry->window;
        entry->placeholder = false;
    }
    else
    {
        PlaceEmpty(splitter, row, col);
        if (!free)
            return;
        entry->pane = splitter->GetPane(row, col);
        // Marks a pane made here for a slot without a live window, so that `DetachLayout` leaves
        // it in the splitter.
        entry->placeholder = true;
    }
    entry->x_share = xShare;
    entry->y_share = yShare;
    const LayoutWindowInfo& info = m_windows[slot];
    // The share is of the whole layout, even in a nested splitter. With width 800, share 0.5 and
    // `xShare` 5 this is int(400 + 0.5 - 5) = 395.
    const int idealWidth = int(float(width) * info.width + 0.5f - float(xShare));
    const int idealHeight = int(float(height) * info.height + 0.5f - float(yShare));
    // A maximum of 0 must be replaced first, as it would win the `std::min` in `Merge`.
    MergeColumn(splitter, col,
                {idealWidth, entry->min_width, entry->max_width ? entry->max_width : kNoMaximum});
    MergeRow(splitter, row,
             {idealHeight, entry->min_height, entry->max_height ? entry->max_height : kNoMaximum});
    splitter->AddRowFlag(row, entry->row_flags, true);
    splitter->AddColFlag(col, entry->col_flags, true);
    splitter->SetPaneFlag(row, col, entry->pane_flags);
    splitter->SetBorderColor(row, col, entry->border_colour);
}

GMainSplitter* SplitterLayout::ExecuteLayoutScript(const char*& cursor, int width, int height,
                                                   int depth, CWnd* parent, unsigned id)
{
    const char head = Next(cursor);
    const int rows = Digit(Next(cursor));
    const int cols = Digit(Next(cursor));
    // On a wrong head the characters read stay consumed; the calling level fills its cell with an
    // empty pane and reads on behind them.
    if ((head != 'C' && head != 'c') || rows < 1 || rows > kMaxCells || cols < 1 ||
        cols > kMaxCells)
        return nullptr;
    auto* splitter = new GMainSplitter;
    splitter->SetOwner(m_owner);
    if (!parent || !splitter->CreateStatic(parent, rows, cols, WS_CHILD | WS_VISIBLE, id))
    {
        // With a window, destroying it also frees the object through auto-delete; without one
        // nothing would trigger that, so it is deleted directly.
        if (splitter->m_hWnd)
        {
            splitter->SetAutoDelete(true);
            splitter->DestroyWindow();
        }
        else
            delete splitter;
        return nullptr;
    }
    splitter->SetAutoDelete(true);
    // Spreads the gaps and both outer borders evenly over the columns: 2 columns, gap 6 and border
    // 2 give (6 + 4) / 2 = 5.
    const int xShare = ((cols - 1) * splitter->GetColumnGap() + 2 * splitter->GetXBorder()) / cols;
    const int yShare = ((rows - 1) * splitter->GetRowGap() + 2 * splitter->GetYBorder()) / rows;
    int cell = 0;
    const int cells = rows * cols;
    while (cell < cells)
    {
        const char* at = cursor;
        const char c = Next(cursor);
        if (c == 0)
            break;
        // Cells are filled row by row: with 2 columns, cell 3 is row 1, column 1. Characters other
        // than C and W take no cell.
        const int row = cell / cols, col = cell % cols;
        if (c == 'C' || c == 'c')
        {
            cursor = at; // the nested splitter reads its own head
            GMainSplitter* nested = ExecuteLayoutScript(cursor, width, height, depth + 1, splitter,
                                                        unsigned(splitter->IdFromRowCol(row, col)));
            if (nested)
            {
                splitter->AddSplitterWnd(nested);
                Sizes w{}, h{};
                nested->GetWidthInfo(w.ideal, w.minimum, w.maximum);
                nested->GetHeightInfo(h.ideal, h.minimum, h.maximum);
                MergeColumn(splitter, col, w);
                MergeRow(splitter, row, h);
                const int nestedRows = nested->GetRowCount(), nestedCols = nested->GetColumnCount();
                // The nested splitter's first row and column pass their flags to this cell's row
                // and column, its last ones to the next row and column, where there is one.
                splitter->AddRowFlag(row, nested->GetRowFlag(0), true);
                splitter->AddColFlag(col, nested->GetColFlag(0), true);
                if (row + 1 < rows && nestedRows > 0)
                    splitter->AddRowFlag(row + 1, nested->GetRowFlag(nestedRows - 1), true);
                if (col + 1 < cols && nestedCols > 0)
                    splitter->AddColFlag(col + 1, nested->GetColFlag(nestedCols - 1), true);
            }
            else
                PlaceEmpty(splitter, row, col);
            ++cell;
        }
        else if (c == 'W' || c == 'w')
        {
            const char* indexAt = cursor;
            const char digit = Next(cursor);
            if (digit == 0)
                cursor = indexAt;
            // A missing or non-digit index becomes slot -1, which gets an empty pane, so the cells
            // that follow keep their places.
            WindowCell(splitter, row, col, Digit(digit), xShare, yShare, width, height);
            ++cell;
        }
    }
    // Cells the script did not name are empty.
    for (; cell < cells; ++cell)
        PlaceEmpty(splitter, cell / cols, cell % cols);
    splitter->UpdateRelativeInfo();
    return splitter;
}

// Entries that still hold a pane count as taken, so a second attach needs `DetachLayout` and
// freshly bound entries first. Script text behind the root splitter is ignored.
GMainSplitter* SplitterLayout::AttachLayout(CWnd* parent, CRect* rect, unsigned id)
{
    CRect area(0, 0, 0, 0);
    if (rect)
        area = *rect;
    else if (parent && parent->m_hWnd)
        parent->GetClientRect(&area);
    const char* cursor = m_layoutScript.c_str();
    m_root = ExecuteLayoutScript(cursor, area.Width(), area.Height(), 0, parent, id);
    return m_root;
}

void SplitterLayout::DetachLayout(CWnd* parent)
{
    for (LayoutAttachEntry& entry : m_attach)
    {
        if (entry.pane && !entry.placeholder && Live(entry.pane))
        {
            // The window must leave the splitter before that is destroyed, since Windows destroys
            // child windows with their parent.
            entry.pane->ShowWindow(SW_HIDE);
            entry.pane->SetParent(parent);
            entry.pane->SetDlgCtrlID(int(kFirstPaneId));
        }
        entry = LayoutAttachEntry{};
    }
    m_root = nullptr;
}

void SplitterLayout::SaveWindowSizes(CRect* rect)
{
    CRect area(0, 0, 0, 0);
    if (rect)
        area = *rect;
    else if (Live(m_root))
        m_root->GetClientRect(&area);
    else
        return;
    const int w = area.Width(), h = area.Height();
    // Avoids dividing by zero and keeps the earlier shares when the area is empty.
    if (w == 0 || h == 0)
        return;
    constexpr int kEdge = 2;
    for (int i = 0; i < kSlots; ++i)
    {
        const LayoutAttachEntry& entry = m_attach[i];
        if (!Live(entry.pane))
            continue;
        CRect client;
        entry.pane->GetClientRect(&client);
        if ((entry.pane_flags & GMainSplitter::Borderless) ||
            (entry.pane->GetExStyle() & WS_EX_CLIENTEDGE) ||
            entry.pane->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
            client.InflateRect(-kEdge, -kEdge);
        // Reverses the calculation in `WindowCell`: (5 + 395) / 800 is 0.5 again. Slots without a
        // live pane keep their old share.
        m_windows[i].width = float(double(entry.x_share + client.Width()) / double(w));
        m_windows[i].height = float(double(entry.y_share + client.Height()) / double(h));
    }
}

// Changes the record only; no window is moved here. A null `oldWindow` matches nothing, although
// unused slots hold null.
bool SplitterLayout::ReplaceWindow(CWnd* oldWindow, CWnd* newWindow)
{
    for (LayoutAttachEntry& entry : m_attach)
        if (entry.pane && entry.pane == oldWindow)
        {
            entry.pane = newWindow;
            return true;
        }
    return false;
}

bool SplitterLayout::IsWindowAttached(CWnd* window) const
{
    for (const LayoutAttachEntry& entry : m_attach)
        if (entry.pane && entry.pane == window)
            return true;
    return false;
}

// ---------------------------------------------------------------- persistence

void SplitterLayout::save(opstream& os)
{
    os.writeByte(kVersion);
    os.writeString(m_name.c_str());
    for (const LayoutWindowInfo& w : m_windows)
    {
        os.writeDWord(uint32_t(w.kind));
        os << w.width << w.height;
        os.writeDWord(uint32_t(w.defined));
    }
}

void SplitterLayout::load(ipstream& is)
{
    const uint8_t version = is.readByte();
    // The name is read to move the stream on; the layout keeps its own.
    GString name;
    is.readString(name);
    is.check();
    if (version != kVersion && version != kVersionWithoutKinds)
        throw InvalidPStream_Exception(mrv::FieldError("A view-port layout", "version", version,
                                                       "is unknown: it cannot be read."));
    // All slots are read and tested in a local array first, so an exception leaves `m_windows`
    // untouched.
    LayoutWindowInfo read[kSlots];
    for (int i = 0; i < kSlots; ++i)
    {
        LayoutWindowInfo& w = read[i];
        // Version 1 has no kind in the stream; reading one would shift every later field, so the
        // slot's present kind is used.
        w.kind = version > kVersionWithoutKinds ? int32_t(is.readDWord()) : m_windows[i].kind;
        is >> w.width >> w.height;
        w.defined = int32_t(is.readDWord());
        is.check();
        // A share of the layout's width and height, and a kind of window.
        const std::pair<const char*, float> shares[] = {{"width", w.width}, {"height", w.height}};
        // The negated test also refuses NaN, for which both comparisons are false.
        for (const auto& [field, share] : shares)
            if (!(share >= 0 && share <= 1))
                throw InvalidPStream_Exception(mrv::FieldError("A view-port layout", field, share,
                                                               "is no share of the layout."));
        if (!KnownKind(w.kind))
            throw InvalidPStream_Exception(
                mrv::FieldError("A view-port layout", "kind", w.kind, "is no kind of window."));
    }
    std::copy(std::begin(read), std::end(read), std::begin(m_windows));
}
