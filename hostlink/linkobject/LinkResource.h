// The resources of the link object module: its dialog, strings and the
// creation command's bitmap.
#pragma once

#define IDB_COMM_CREATE 101
#define IDD_COMM_OBJECT_PAGE 2263
#define IDC_COMM_CONNECT 1002
#define IDC_COMM_DISCONNECT 1003
#define IDC_COMM_START_UI 1004
#define IDC_COMM_START_SERVER 1005
#define IDC_COMM_STOP_SERVER 1006

#define IDS_COMM_LABEL 1
#define IDS_COMM_FRAME_RANGES 2
#define IDS_COMM_CLIENTS_ATTACHED 3
#define IDS_COMM_ALREADY_EXISTS 4
#define IDS_COMM_CAMERA 5
#define IDS_COMM_CAMERA_TARGET 6
#define IDS_COMM_NAMES 64500
