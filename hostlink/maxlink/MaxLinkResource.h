// Resource ids of the application's side of the 3ds Max link.
#pragma once

#define IDS_MAX_PERCENT_DONE 2
#define IDS_MAX_LIGHTS_EXPORT 3

#define IDD_MAX_LIGHTS_EXPORT 111
#define IDC_MAX_EXPORT_LIST 1021
#define IDC_MAX_EXPORT_CHECK 1022
#define IDC_MAX_SAVE_TO_FILE 1024
#define IDC_MAX_SHADOW_BIAS 1025
