// Resource ids of the application library.
#pragma once

// Frames and menus: the main frame without a document, the scene's menu.
#define IDR_MAINFRAME 14006
#define IDR_MRVTYPE 14007
#define IDS_OLD_SCENE_FILES 14136

// Texts of the shell.
#define IDS_JOB_FINISHED 14196
#define IDS_SELECT_JOB_FILE 14200
#define IDS_JOB_CANCELLED 14216
#define IDS_WARNING 14311
#define IDS_RENDERING_RUNNING 14312
#define IDS_CANT_OPEN_SELECT_NEW 14710

// Commands of the application.
#define ID_PROCESS_SHELL_COMMAND 39471
#define ID_GENERATE_JOB_FILE 37022
#define ID_EXECUTE_JOB_FILE 37023
#define ID_JOB_NEXT_FRAME 37125
#define ID_JOB_FINISH 37126
#define ID_WINDOW_NEW_TOP 39456
#define ID_WINDOW_NEW_RIGHT 39461
#define ID_WINDOW_NEW_LIBRARY 39462
#define ID_CAMERA_RENDER_FIRST 38427
#define ID_CAMERA_RENDER_LAST 38458
#define ID_CAMERA_WINDOW_FIRST 38943
#define ID_CAMERA_WINDOW_LAST 38974

// The "Generate Job File" dialog.
#define IDD_GENERATE_JOB 14096
#define IDC_JOB_FROM 14448
#define IDC_JOB_FROM_SPIN 14451
#define IDC_JOB_TO 14436
#define IDC_JOB_TO_SPIN 14455
#define IDC_JOB_FILE 14441
#define IDC_JOB_BROWSE 14444

// The editor framework: the page of an object without properties, the
// default and the Copy/Paste node menus, the on/off suffixes of node texts.
#define IDD_PE_NO_PROPERTIES 14010
#define IDR_PE_DEFAULT_MENU 14026
#define IDR_PE_COPY_PASTE_MENU 14029
#define IDS_PE_CAPTION_ON 14241
#define IDS_PE_CAPTION_OFF 14242

// Commands of the property editor and its handlers.
#define ID_PE_APPLY 37002
#define ID_PE_RESTORE 37003
#define ID_PE_PASTE_WITH_TRACKS 37006
#define ID_PE_DELETE 37050
#define ID_PE_COPY 37053
#define ID_PE_PASTE 37055
#define ID_PE_ADD 37058
#define ID_PE_NOTHING 37062
#define ID_PE_TURN_OFF 37127
#define ID_PE_REPLACE 37134
#define ID_PE_DELETE_CHILD 37135
#define ID_PE_SHOW_PREVIEW 37136
#define ID_PE_SELECTION_CHANGED 37137

// Texts and pictures of the actions of the resource variant: the camera's
// creation, the area objects' switch (16 x 15).
#define IDS_CREATE_CAMERA 14666
#define IDB_AREA_OBJECTS 14735

// Private messages of the main frame.
#define WM_MRV_APPLY_LAYOUT 1256
