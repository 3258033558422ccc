#include "app/nature/ContentsEditorHandlers.h"

#include "app/AppModule.h"

G_IMPLEMENT_META(ContentsEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(TreeContentsEditorHandler, ContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RenderableObjectContentsEditorHandler, ContentsEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrassEditorHandler, ContentsEditorHandler, &g_hAppModule)
