// The user's requests to make a road template line and a road, carried
// out on the current scene with the framework's message boxes.
#pragma once

/// Converts the scene's topmost skeleton line into a road template line
/// when the user agrees; otherwise adds an empty template line whose
/// points the user places next.
void CreateNewRoadTemplate();
/// Lays a road along the selected road template line, as its child; warns
/// when no template line is selected.
void CreateNewRoad();
