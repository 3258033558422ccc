// How the main window is to be arranged: which of the fourteen layout
// kinds the view-port area uses, what each of its up to four panes shows,
// and which tool areas are visible.
#pragma once

#include "scene3d/viewports/GFrameViewType.h"

struct tagRECT;

struct LayoutStruct
{
    static constexpr int kKinds = 14;
    static constexpr int kMaxPanes = 4;
    /// The kind of four equal panes.
    static constexpr int kQuad = 13;

    LayoutStruct();
    LayoutStruct(const LayoutStruct& other);
    LayoutStruct& operator=(const LayoutStruct& other);

    /// The descriptor of the program run, which the main frame applies.
    static LayoutStruct& Current();

    /// 1 for kind 0, 2 for 1-4, 3 for 5-8, 4 for 9-13, else 0.
    static int get_pane_count(int kind);
    /// Splits `rect` into the kind's panes (left, top, right, bottom; the
    /// second pane of a split starts one pixel after the first ends);
    /// returns their number.
    static int get_pane_rects(int kind, const tagRECT& rect, tagRECT* panes);

    int kind = kQuad;
    GFrameViewType panes[kMaxPanes];
    int animation_controls = 1;
    int track_editor = 1;
    int properties_editor = 1;
    int creation_toolbar = 1;
    int library = 0;
    int properties_on_left = 0;
    int library_default_position = 1;
};
