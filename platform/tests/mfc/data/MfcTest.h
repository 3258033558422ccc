// Ids of the framework tests' resources.
#define IDS_SHARED 50001
#define IDS_EXT_SHARED 50002
#define IDS_A_ONLY 50003
#define IDS_APP_ONLY 50010
#define IDR_SHARED_DATA 400
#define IDR_A_DATA 401
