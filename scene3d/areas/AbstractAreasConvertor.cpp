/*
 * Ties the abstract convertor's metaclass to the scene module; nothing is converted here.
 */
#include "scene3d/areas/AbstractAreasConvertor.h"

#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_ABSTRACT_META(AbstractAreasConvertor, ExternalObjectModifier, &g_h3DModule)

AbstractAreasConvertor::~AbstractAreasConvertor() = default;
