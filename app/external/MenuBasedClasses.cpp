#include "app/external/MenuBasedClasses.h"

#include "app/AppModule.h"

#include <string>

G_IMPLEMENT_ABSTRACT_META(G3D_MenuBasedClass, GRTTIObject, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Creator, G3D_MenuBasedClass, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Importer, G3D_MenuBasedClass, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(G3D_Exporter, G3D_MenuBasedClass, &g_hAppModule)

G3D_MenuBasedClass::~G3D_MenuBasedClass() = default;

void G3D_MenuBasedClass::menu_name(GString& name) const
{
    name = "Menu Based Object";
}

G3D_Creator::~G3D_Creator() = default;

G3D_Importer::~G3D_Importer() = default;

void G3D_Importer::menu_name(GString& name) const
{
    GString filter;
    file_filter(filter);
    const std::string text = filter.c_str();
    name = text.substr(0, text.find('|')).c_str();
}

G3D_Exporter::~G3D_Exporter() = default;
