// Resource ids of the scattering plug-in.
#pragma once

enum ScattererResource : unsigned
{
    /// The curve names of the fractalizers' tracks.
    IDS_SCATTERER_BOUNDARY_FRAGMENT = 1,
    IDS_SCATTERER_AMPLITUDE = 2,
    /// The status line of a cluster garden that reached its cap.
    IDS_SCATTERER_GARDEN_CAPPED = 3,
    /// The name tables.
    IDS_SCATTERER_NAMES = 64500,
    IDS_SCATTERER_CATEGORIES = 64501,
};
