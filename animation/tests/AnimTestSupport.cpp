/*
 * Defines the single count of live CountedKey objects, starting at zero.
 */
#include "animation/tests/AnimTestSupport.h"

int animtest::CountedKey::alive = 0;
