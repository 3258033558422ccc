// Reading link descriptions, as the host links that render from them and
// place their items by them do: a parameter by name, the value in force at
// a frame, the equality of two values, the host item a description names,
// and the key rule with which the links store a value at a frame. Every
// failure is a comm::ESceneException with its fixed text.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"

#include <cstdint>
#include <string>

namespace hostlink
{
/// Throws "<name> :: Parameter not found" when the block lacks it; names
/// are compared exactly.
const comm::SceneObjectParam& ParameterByName(const comm::SceneObjectParamBlock& block,
                                              const std::string& name);

/// The key at the frame, else the last key before it, else the first key
/// (frames of 0 and less take the first key): a value holds until the next
/// key. Throws "Invalid frame index" for a parameter without keys.
const comm::MultiValue& ValueAtFrame(const comm::SceneObjectParam& param, std::int32_t frame);

/// The same type (0 to 9) and the same contents: numbers exactly, matrices
/// and vectors element by element, arrays of one length element by element.
bool ValuesEqual(const comm::MultiValue& a, const comm::MultiValue& b);

/// The host item's name in a description name: the rest after
/// "[<uid>] " (at most 255 characters), else the whole name.
std::string LinkItemName(const std::string& name, const std::string& uid);

/// Stores `value` at `frame` only where it changes what holds there: with
/// a key at the frame, the first key takes the value, a later one only
/// when the value differs from the key before it; without one, a key is
/// added when no key lies before the frame or the value differs from the
/// last key before it.
void SetKeyIfChanged(comm::SceneObjectParam& param, std::int32_t frame,
                     const comm::MultiValue& value);
} // namespace hostlink
