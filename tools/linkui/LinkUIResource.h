// Resource ids of LinkUI, the link's companion program.
#pragma once

#define IDD_LINKUI_LOGIN 100
#define IDD_LINKUI_MAIN 101
#define IDD_LINKUI_COPY 102
#define IDD_LINKUI_RENDER 103
#define IDD_LINKUI_KEY 104

// The log-in dialog.
#define IDC_LOGIN_HOST 1001
#define IDC_LOGIN_SESSION 1002
#define IDC_LOGIN_PASSWORD 1003

// The main window.
#define IDC_CLIENTS 1010
#define IDC_OBJECTS 1011
#define IDC_REFRESH 1012
#define IDC_COPY 1013
#define IDC_REMOVE 1014
#define IDC_KEY_FRAME 1015
#define IDC_RENDER 1016
#define IDC_CANCEL_RENDER 1017
#define IDC_PICTURE 1018
#define IDC_PROGRESS 1019
#define IDC_STATUS 1020
#define IDC_OBJECTS_LABEL 1021

// "Copy to".
#define IDC_COPY_WHAT 1030
#define IDC_COPY_TARGETS 1031

// "Render".
#define IDC_RENDER_CAMERA 1040
#define IDC_RENDER_FRAME 1041
#define IDC_RENDER_WIDTH 1042
#define IDC_RENDER_HEIGHT 1043
#define IDC_RENDER_KIND 1044

// "Set Key Frame".
#define IDC_KEY_WHAT 1050
#define IDC_KEY_FRAME_NUMBER 1051

#define IDI_LINKUI 200
