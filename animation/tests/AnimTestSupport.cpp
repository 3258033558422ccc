#include "AnimTestSupport.h"

int animtest::CountedKey::alive = 0;
