// Identifiers of the LightWave exchange plug-in's resources (the file
// layer's messages are in lightwave/LWMessages.h).
#pragma once

// The filters of the six menu entries.
#define IDS_LW_SCENE_FILTER 2
#define IDS_LW_OBJECT_FILTER 3
#define IDS_LW_MOTION_FILTER 6
// The motion entries' questions and messages.
#define IDS_LW_TAKE_EVERY_FRAME 4
#define IDS_LW_ONE_OBJECT_PER_MOTION 7
#define IDS_LW_SELECT_OBJECT_FOR_MOTION 8
#define IDS_LW_SAVE_EVERY_FRAME 19
// The object export's question before it replaces files not chosen.
#define IDS_LW_REPLACE_OBJECT_FILES 20
// The lines of an import's message: what it changed, why nothing came.
#define IDS_LW_FANNED 21
#define IDS_LW_FANNED_MANY 22
#define IDS_LW_PATCH 23
#define IDS_LW_PATCHES 24
#define IDS_LW_NO_POLYGONS 25
#define IDS_LW_NO_ITEMS 26
// Status lines of an object import.
#define IDS_LW_IMPORTING_SURFACE 9
#define IDS_LW_IMPORTING_OBJECT 10
#define IDS_LW_IMPORTING_GEOMETRY 11

// "LightWave Scene": what a scene import makes.
#define IDD_LWS_LOAD 14014
#define IDC_LWS_OBJECTS 14093
#define IDC_LWS_LIGHTS 14094
#define IDC_LWS_CAMERAS 14095
#define IDC_LWS_AMBIENT 14096
#define IDC_LWS_FRAME_RANGE 14097
#define IDC_LWS_EVERY_FRAME 14098
#define IDC_LWS_BONES 14099

// "LightWave Scene": how a scene export writes.
#define IDD_LWS_SAVE 14015
#define IDC_LWS_VERSION_1 14100
