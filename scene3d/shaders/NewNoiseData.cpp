#include "scene3d/shaders/NewNoiseData.h"

NewNoiseData::~NewNoiseData() = default;

NewNoiseData2D::~NewNoiseData2D() = default;
