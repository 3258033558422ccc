// Identifiers of the Poser series plug-in's resources.
#pragma once

// The importer's filter and the messages of the sequence import.
#define IDS_POSER_FILTER 1
#define IDS_POSER_NO_SEQUENCE 2
#define IDS_POSER_VERTEX_COUNT 3
#define IDS_POSER_NORMAL_COUNT 4
#define IDS_POSER_CANT_OPEN 5
#define IDS_POSER_KEY_REFUSED 8
// The space estimate of the temporary files.
#define IDS_POSER_SPACE_ENOUGH 6
#define IDS_POSER_SPACE_SHORT 7
// The display names of the classes.
#define IDS_POSER_NAMES 64500

// "Poser Animation": how the frames between keys are made.
#define IDD_POSER_ANIMATION 14376
#define IDC_POSER_INTERPOLATOR 1001
#define IDC_POSER_LOOP 1003
#define IDC_POSER_TEMPORARY 1004
