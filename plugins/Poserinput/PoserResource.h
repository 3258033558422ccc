// Identifiers of the Poser series plug-in's resources.
#pragma once

// The space estimate of the temporary files.
#define IDS_POSER_SPACE_ENOUGH 6
#define IDS_POSER_SPACE_SHORT 7
