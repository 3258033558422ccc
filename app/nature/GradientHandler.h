// The handler of every colour gradient (OrderedColorCollection), also the
// child of the cloud colours of skies and cloud layers and of plug-in
// shaders that give it their gradient and its track: a CGradientEditor on
// dialog 14145. A page that shows a gradient writes it back only when the
// view changed since the page was filled, so a refresh never overwrites a
// gradient changed elsewhere (by an undo, say).
#pragma once

#include "app/editor/CWndValue.h"
#include "app/editor/GEditorHandler.h"
#include "app/module/Forward.h"

class GOrderColorAnimationTrack;
class OrderedColorCollection;

/// What a gradient page's handler keeps: the gradient's track (weakly)
/// and the view as the page was last filled.
class GradientPageSnapshot
{
public:
    void set_track(GOrderColorAnimationTrack* track);
    GOrderColorAnimationTrack* track() const;
    /// The page's gradient shown from `gradient`, the snapshot taken after
    /// `fill` has filled the rest of the page.
    void show(CGradientEditor& page, const OrderedColorCollection& gradient);
    void take(CGradientEditor& page);
    /// The view's gradient into `gradient` when it changed since the last
    /// snapshot, which is then renewed.
    void write_back(CGradientEditor& page, OrderedColorCollection& gradient);
    /// The view paired with the track, when there is one.
    void pair(CGradientEditor& page) const;

private:
    GPointer m_track;
    CWndValue m_shown;
};

class GGradientHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// Only a colour gradient is kept; the track is cleared.
    void set_object(GObject* object) override;
    void set_track(GOrderColorAnimationTrack* track) { m_gradient.set_track(track); }

    G_DECLARE_META()

private:
    GradientPageSnapshot m_gradient;
};
