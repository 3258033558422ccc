/*
 * Holds what a listed curve needs: a weak link to its track and sole ownership of its divider.
 */
#include "app/animation/TrackService.h"

#include "animation/GAnimationTrack.h"

TrackServiceItem::TrackServiceItem(GAnimationTrack* track, TrackDivider* divider,
                                   const GString& name, const RGB_Color& colour)
    : m_track(track), m_divider(divider), m_name(name), m_colour(colour)
{
}

TrackServiceItem::TrackServiceItem()
    : TrackServiceItem(nullptr, nullptr, "No name", RGB_Color(255, 0, 0))
{
}

TrackServiceItem::~TrackServiceItem() = default;

GAnimationTrack* TrackServiceItem::get_track() const
{
    return m_track.get();
}

long TrackServiceCollection::append(TrackServiceItem* item)
{
    // Null never enters the list, and -1 tells the caller that nothing was added.
    return item ? insert(item) : -1;
}
