// Resource ids of the scene library.
#pragma once

#define IDS_3D_LIBRARY_NAME 20000
#define IDS_3D_CANT_INSERT 20001
