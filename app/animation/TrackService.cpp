#include "app/animation/TrackService.h"

#include "animation/GAnimationTrack.h"
#include "scene3d/selection/ObjectSelector.h"

TrackServiceItem::TrackServiceItem(GAnimationTrack* track, TrackDivider* divider,
                                   const GString& name, const RGB_Color& colour)
    : m_track(track), m_divider(divider), m_name(name), m_colour(colour)
{
}

TrackServiceItem::~TrackServiceItem() = default;

namespace
{
enum CurveColourIndex
{
    CurveRed = 0,
    CurveGreen = 1,
    CurveBlue = 2,
    CurveLone = 3,
};

RGB_Color CurveColour(CurveColourIndex index)
{
    static const RGB_Color defaults[] = {RGB_Color(255, 0, 0), RGB_Color(0, 255, 0),
                                         RGB_Color(0, 0, 255), RGB_Color(100, 100, 0)};
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return defaults[index];
    return selector->get_named_color(selector->get_named_color_index("CurveEditor", index),
                                     defaults[index]);
}
} // namespace

RGB_Color GCurveEditor::getRColor()
{
    return CurveColour(CurveRed);
}

RGB_Color GCurveEditor::getGColor()
{
    return CurveColour(CurveGreen);
}

RGB_Color GCurveEditor::getBColor()
{
    return CurveColour(CurveBlue);
}

RGB_Color GCurveEditor::getDColor()
{
    return CurveColour(CurveLone);
}

GAnimationTrack* TrackServiceItem::get_track() const
{
    return m_track.get();
}

long TrackServiceCollection::append(TrackServiceItem* item)
{
    return item ? insert(item) : -1;
}
