// Resource ids of the VSQ exporter.
#pragma once

#define IDD_VSQ_ABOUT 101
#define IDC_VSQ_ABOUT_NAME 1001
#define IDC_VSQ_ABOUT_VERSION 1002
#define IDC_VSQ_ABOUT_CREDITS 1003
