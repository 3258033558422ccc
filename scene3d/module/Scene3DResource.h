// Resource ids of the scene library.
#pragma once

#define IDS_3D_LIBRARY_NAME 20000
#define IDS_3D_CANT_INSERT 20001

// The sky's texts on the information line.
#define IDS_SKY_DRAWING 12074
#define IDS_SKY_ALREADY_EXISTS 12073
#define IDS_MESH_DRAWN 12113
#define IDS_POLYGONS_COLLECTED 12245
// Writing a scene file: the object being written.
#define IDS_WRITING_OBJECT 12246
#define IDS_CLOUDS_DRAWING 12075
#define IDS_SKY_FLAT 12076
#define IDS_SKY_CANT_DRAW 12077
#define IDS_CLOUDS_LAYER_DRAWING 12125
#define IDS_GLOBAL_TEXTURE_CREATING 12239

// The texture filters' texts on the information line.
#define IDS_FILTERING_TEXTURE 12176
#define IDS_TEXTURE_FILTERING_DONE 12236

// The world view port's texts and commands.
#define IDS_WVP_LOAD_BACKGROUND_MAP 12196
#define IDS_WVP_MAP_ASSIGNED 12197
#define IDS_WVP_MAP_CLEARED 12198
#define IDS_WVP_CANT_LOAD_MAP 12199
#define IDS_WVP_SAVE_PICTURE_AS 12200
#define IDS_WVP_NO_DEPTH_BUFFER 12202
#define IDS_WVP_RESOLUTION_MISMATCH 12134
#define ID_WVP_OPTIONS 35045
// Every view port answers it, so the routing finds the active one.
#define ID_WVP_LOCATE 35046
#define ID_WVP_SAVE_PICTURE_AS 35054
#define ID_WVP_CLEAR_BACKGROUND_MAP 35056
#define ID_WVP_UPDATE_BACKGROUND_MAP 35057
#define ID_WVP_SAVE_DEPTH_BUFFER_AS 35059

// The view-port menus: the caption menu of a view-port frame (GProjection)
// and the pane menu of a frame layout (GFrameViewType). Both offer the view
// types; from 35091 to 35094 the same id means different things in the two
// menus, so each meaning has its own name.
#define ID_WVP_VIEW_TOP 35083
#define ID_WVP_VIEW_BOTTOM 35084
#define ID_WVP_VIEW_FRONT 35085
#define ID_WVP_VIEW_BACK 35086
#define ID_WVP_VIEW_LEFT 35087
#define ID_WVP_VIEW_RIGHT 35088
#define ID_WVP_VIEW_PERSPECTIVE 35089
// The caption menu; its camera entries run from ID_CAPTION_FIRST_CAMERA.
#define ID_CAPTION_SHOW_CAPTION 35003
#define ID_CAPTION_DUPLICATE 35091
#define ID_CAPTION_SAVE_PICTURE 35092
#define ID_CAPTION_LOAD_PICTURE 35093
#define ID_CAPTION_CLOSE 35094
#define ID_CAPTION_DISABLED 35097
#define ID_CAPTION_CUSTOMIZE 35098
#define ID_CAPTION_SHOW_GRID 35099
#define ID_CAPTION_SHOW_AXES 35100
#define ID_CAPTION_SHOW_BACKGROUND 35101
#define ID_CAPTION_FIRST_CAMERA 35102
// The pane menu: what a pane of the layout shows.
#define ID_PANE_DUPLICATE 35090
#define ID_PANE_SAVE_PICTURE 35091
#define ID_PANE_LOAD_PICTURE 35092
#define ID_PANE_LIBRARY 35093
#define ID_PANE_EMPTY 35094

// The view-port options dialog.
#define IDD_VIEWPORT_OPTIONS 12025
#define IDC_WVP_DRAW_AXES 12005
#define IDC_WVP_DRAW_GRID 12006
#define IDC_WVP_DRAW_MAP 12007
#define IDC_WVP_DISABLED 12008
#define IDC_WVP_WIDTH 10024
#define IDC_WVP_HEIGHT 10025

// The dialog asking where a dropped object goes.
#define IDD_CONTENTS_DROP 12011
#define IDD_CONTENTS_REPLACE 12013
#define IDS_CANT_GET_CONTENTS 12078
#define IDS_NO_CONTENTS 12079
#define IDC_DROP_ADD_TO_CONTENTS 12002
#define IDC_DROP_NEW_CONTENTS 12004

// Areas: the name of an area of an old record ("Area:" and its contents),
// a chart of zero size, the name of an area covering its whole chart.
#define IDS_AREA_OLD_NAME 12036
#define IDS_AREA_ZERO_CHART 12037
#define IDS_AREA_FULL 12242

// The first area of a mesh made area-editable, its contents and the mesh
// shader.
#define IDS_AREA_MATERIAL_CONTENTS 12230
#define IDS_AREA_EDITOR_SHADER 12231
#define IDS_AREA_FIRST_NAME 12232

// The mesh modifiers' text on the information line.
#define IDS_SMOOTHING_AREA_BOUNDS 12228

// "Select areas to save".
#define IDD_AREAS_TO_SAVE 12227
#define IDC_AREAS_SELECT_ALL 12008
#define IDC_AREAS_LIST 12009
#define IDC_AREAS_UNSELECT_ALL 12010

// Progress texts of heights made from pictures.
#define IDS_PROFILING_DONE_PERCENT 12158
#define IDS_PROFILED 12159
#define IDS_MAKING_SURFACE 12229

// The area map's picture dialogs.
#define IDS_SAVE_AREA_MAP 12033
#define IDS_LOAD_AREA_MAP 12034
#define IDS_CANT_GET_OBJECT 12206
#define IDD_SCENE_OVERWRITE 12250
#define IDC_SCENE_OVERWRITE 12251
#define IDC_SCENE_MERGE 12252
// The select-by-name dialog: its tree and its marking buttons.
#define IDD_SELECT_BY_NAME 12027
#define IDC_SELECT_BY_NAME_TREE 12006
#define IDC_SELECT_BY_NAME_ALL 35077
#define IDC_SELECT_BY_NAME_NONE 35078
#define IDC_SELECT_BY_NAME_INVERT 35080

// Line editing.
#define IDS_LINE_CUT_LINE 12026
#define IDS_LINE_COPY_ASK 12032
