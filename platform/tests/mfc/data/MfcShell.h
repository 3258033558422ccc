// Ids of the resources of the shell, template and MDI tests.
#define IDR_SHELL_MAIN 760
#define IDR_SHELL_SCENE 761
#define IDR_SHELL_OLD 762
#define IDR_SHELL_EMBED 763
#define IDR_SHELL_INPLACE 764
#define IDR_SHELL_PLAIN 765
#define ID_SHELL_SCENE_CMD 33760
#define ID_SHELL_OLD_CMD 33761
#define ID_SHELL_EMBED_CMD 33762
