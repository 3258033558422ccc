// Resource ids of the MEL module.
#pragma once

#define IDS_MEL_WRITE_FAILED 1
#define IDS_MEL_BAD_PROCEDURE 2
