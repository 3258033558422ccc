// Resource ids of maxlink60.
#pragma once

// IDD_ numbers name dialog templates and IDC_ numbers their controls; resource script and code
// must agree.
#define IDD_COMM_PANEL 101
#define IDD_ABOUT 123
#define IDD_MAX_BUSY 130
#define IDC_LINK_CONNECT 1031
#define IDC_LINK_CANCEL 1032
#define IDC_LINK_ABOUT 1034
#define IDC_BUSY_TEXT 1100
#define IDC_ABOUT_NAME 1101
#define IDC_ABOUT_VERSION 1102
#define IDC_ABOUT_USE 1103
