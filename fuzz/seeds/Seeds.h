// Ids of the seed resource script.
#define IDD_SEED_CLASSIC 100
#define IDD_SEED_EX 101
#define IDC_SEED_COMBO 1001
#define IDC_SEED_LIST 1002
#define IDC_SEED_EDIT 1003
#define IDR_SEED_MENU 200
#define ID_SEED_OPEN 2001
#define ID_SEED_SAVE 2002
#define ID_SEED_DELETE 2003
