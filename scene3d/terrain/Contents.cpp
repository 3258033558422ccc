/*
 * Registers run-time type information for Contents and GardenerContents and defines default
 * destructors.
 */
#include "scene3d/terrain/Contents.h"

G_IMPLEMENT_RTTI(Contents, GStreamable)
G_IMPLEMENT_RTTI(GardenerContents, Contents)

Contents::~Contents() = default;

GardenerContents::~GardenerContents() = default;

ContentsList::~ContentsList() = default;
