// The waterfall plug-in's module handle: its meta-classes and string table
// name it.
//
// The particle engine in `psys/` (`PSysT` over the record `WF2Particle` with foam and a ring of 25
// trace positions, or `ZivaParticle`, flakes that turn by their spin and brake by their face;
// `ParticleArrayT`, one block per array, growth checked against a budget of 2^31 bytes, a refused
// growth leaving the array empty at frame 2147483647; `BCObject`, the collision interface; exact
// linear drag, each step split at the first crossing, bounce, slide, foam, absorption, dead records
// removed at the end of a frame; progress counts in 64 bits).
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hCataractModule;

/// The module's string id, or fallback when its table lacks it.
GString CataractText(unsigned id, const char* fallback);
