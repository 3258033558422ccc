// Control ids of the common dialogs' layouts, for hooks and child templates.
#pragma once

#define chx1 0x0410
#define pshHelp 0x040e
#define stc1 0x0440
#define stc2 0x0441 // "Files of type:" label
#define stc3 0x0442 // "File name:" label
#define stc4 0x0443 // "Look in:" label
#define stc32 0x045f
#define lst1 0x0460
#define lst2 0x0461 // the folder's view, holding the list view (id 1)
#define cmb1 0x0470 // file types
#define cmb2 0x0471 // "Look in" folders
#define edt1 0x0480 // file name
