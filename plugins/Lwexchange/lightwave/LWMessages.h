// The messages of the LightWave file layer: their numbers in the
// Lwexchange string table, and the module whose table holds them. The
// layer's code and that table are linked into one binary (the plug-in, or a
// program that builds the layer from its sources with the same resource
// script), so the module is the one that holds this code.
#pragma once

#include "platform/windef.h"

namespace LightWave
{
/// String-table numbers of the file layer's messages.
enum Message : unsigned
{
    /// The five scene-text messages, separated by "|" (see LWSText.h).
    SceneMessages = 5,
    TooManyPoints = 12,
    ObjectHasPatches = 13,
    ObjectHasCurves = 14,
    UnknownPolygons = 15,
    CantOpenFile = 16,
    InvalidFileHeader = 17,
    InvalidFileType = 18,
};

/// Flags of the file layer's message boxes: an error with OK, and an error
/// asking Yes or No.
constexpr unsigned long ErrorOK = 1;
constexpr unsigned long ErrorYesNo = 0x301;
/// The answer Yes of a message box.
constexpr unsigned long AnswerYes = 6;

/// The module whose string table holds the messages.
HINSTANCE MessageModule();
} // namespace LightWave
