// The meta-class of the test cell, apart from any test so that every test
// program built of some of these sources has it.
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include "scene3d/module/Scene3DMeta.h"

G_IMPLEMENT_META(celltest::StepCell, Cell, &g_h3DModule)
