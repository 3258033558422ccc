// What the pages of the waterfall and of the rain share: the fields of
// their tables, the bindings of an object's numbers (shown times a scale),
// colours and switches, an animated field's entry in the track editor, and
// the base of a page that holds its object for its buttons.
#pragma once

#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "app/controls/TablePages.h"
#include "base/GString.h"
#include "image/Colors.h"

#include <functional>
#include <type_traits>

namespace particlepages
{
/// The upper limit of otherwise unbounded values, and the page's percent.
constexpr double kUnbounded = 1e10;
constexpr double kPercent = 100.0;
constexpr double kHalfTurn = 180.0;

inline PageField Num(unsigned id, double lo, double hi)
{
    return {PageField::Number, id, lo, hi};
}
inline PageField Check(unsigned id)
{
    return {PageField::Check, id};
}
inline PageField Colour(unsigned id)
{
    return {PageField::Color, id};
}

/// A field of an O (field: O& -> the stored number), shown times scale.
template <class O, class Field>
PageBinding Bind(unsigned id, Field field, double scale = 1.0,
                 std::function<GAnimationTrack*(O&)> track = {})
{
    PageBinding b{id};
    b.get = [field, scale](GObject& o) { return double(field(*g_cast<O>(&o))) * scale; };
    b.set = [field, scale](GObject& o, double v)
    {
        auto& stored = field(*g_cast<O>(&o));
        stored = static_cast<std::remove_reference_t<decltype(stored)>>(v / scale);
    };
    if (track)
        b.track = [track](GObject& o) { return track(*g_cast<O>(&o)); };
    return b;
}

/// A float colour of an O on a colour button.
template <class O> PageBinding BindColour(unsigned id, GFColor O::*field)
{
    PageBinding b{id};
    b.getColour = [field](GObject& o) { return RGB_Color(g_cast<O>(&o)->*field); };
    b.setColour = [field](GObject& o, const RGB_Color& c) { g_cast<O>(&o)->*field = GFColor(c); };
    return b;
}

/// An animated field's entry in the track editor.
inline void AddTrack(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
                     const GString& label)
{
    tracks->append(new TrackServiceItem(&track, divider, label, GCurveEditor::getDColor()));
}

/// Enables or disables a control of the page (a window type complete
/// where it is called).
template <class Page> void EnableControl(Page& page, unsigned id, bool on)
{
    if (auto* control = page.GetDlgItem(int(id)))
        control->EnableWindow(on);
}
} // namespace particlepages

class G3D_Object;

/// The "G" and "W" buttons: the arrow becomes the selection, undoably;
/// nothing without an arrow.
void SelectParticleArrow(G3D_Object* arrow);

/// A table page with buttons that act on its object.
template <class O> class ParticleButtonPage : public TablePEPage
{
public:
    using TablePEPage::TablePEPage;
    O* object = nullptr;
};
