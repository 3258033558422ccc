// What the pages of the waterfall and of the rain share: the fields of
// their tables, the bindings of an object's numbers (shown times a scale),
// colours and switches, an animated field's entry in the track editor, and
// the base of a page that holds its object for its buttons.
//
// `ParticlePages.h`, what the waterfall's and the rain's pages share (the table fields and
// bindings, `ParticlePageHandler`, `ParticleButtonPage`, the arrows' selection) and
// `PressRiverButton` in `RiverAssignment.h`; `tests/app/ParticlePageApp.h`, the page program of the
// particle plug-ins (`cataract-page-physics.png` and `cataract-page-waves.png` come from
// Rarazor's).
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

/// A page of an O's fields as a table (O: the waterfall or the rain).
template <class O> class ParticlePageHandler : public TableEditorHandler
{
public:
    /// The table's page; one with buttons holds the object.
    PEPage* get_editor(CWnd* parent) override
    {
        PEPage* page = TableEditorHandler::get_editor(parent);
        if (auto* holder = dynamic_cast<ParticleButtonPage<O>*>(page))
            holder->object = particle_object();
        return page;
    }
    /// The table's values into the object, which is marked for rebuilding
    /// unless the page is the photometry's; 0 without the object or when
    /// a value is refused.
    int get_data(PEPage& page) override
    {
        O* o = particle_object();
        if (!o || !table_get_data(o, page))
            return 0;
        if (marks_rebuild())
            o->setRebuild();
        return 1;
    }
    /// The object into the table, then the page's enabling.
    void set_data(PEPage& page) override
    {
        if (O* o = particle_object())
        {
            table_set_data(o, page);
            enable(page, *o);
        }
    }
    O* particle_object() const { return g_cast<O>(get_object()); }

protected:
    virtual bool marks_rebuild() const { return true; }
    virtual void enable(PEPage& page, O& object) {}
};

/// A page handler of the table `Name` over the objects O.
#define MRV_PARTICLE_PAGE_HANDLER(Name, O)                                                         \
    class Name : public ParticlePageHandler<O>                                                     \
    {                                                                                              \
    public:                                                                                        \
        const PageTable& page_table() const override;                                              \
        const std::vector<PageBinding>& bindings() const override;                                 \
        void map_tracks_to_dividers(TrackServiceCollection* tracks) override;                      \
        G_DECLARE_META()                                                                           \
                                                                                                   \
    protected:                                                                                     \
        void enable(PEPage& page, O& object) override;                                             \
        bool marks_rebuild() const override;                                                       \
    };
