// The height page of the "Manipulator" branch: an object's global height
// in display units, typed on the landing page; its global X and Y stay.
// The branch builds it by its class name.
#pragma once

#include "app/viewports/ManipulatorHandlers.h"

class LandingHandler : public ManipulatorPropertyHandler
{
public:
    unsigned get_ID() const override;
    void update_manipulator_mode() override {}
    PEPage* get_editor(CWnd* parent) override;
    /// The height edit on the position track.
    void map_controls_to_tracks(PEPage& page) override;
    /// The height of the position track.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// The global height in display units.
    void set_data(PEPage& page) override;
    /// The typed global height; global X and Y stay.
    int get_data(PEPage& page) override;

    G_DECLARE_META()
};
