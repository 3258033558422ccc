#include "PatternaHandlers.h"

StrechSCoordinateHandler::~StrechSCoordinateHandler() = default;
