// The resources of the Maya plug-in.
#pragma once

#define IDR_MEL_SCRIPT 103
