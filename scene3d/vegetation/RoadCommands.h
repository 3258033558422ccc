// The user's requests to make a road template line and a road, carried
// out on the current scene with the framework's message boxes.
//
// `CreateNewRoadTemplate` (the application's command 37044) converts the skeleton line on top (the
// scene's first child) into a template line when the user agrees, else adds an empty one;
// `CreateNewRoad` lays a road under the selected template line or warns; the application's
// `CreateRoadCommand` makes a `Road` along its template line by default.
#pragma once

/// Converts the scene's topmost skeleton line into a road template line
/// when the user agrees; otherwise adds an empty template line whose
/// points the user places next.
void CreateNewRoadTemplate();
/// Lays a road along the selected road template line, as its child; warns
/// when no template line is selected.
void CreateNewRoad();
