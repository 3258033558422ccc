// The camera edit guard: camera pages write into a camera only while no
// view port renders and no incremental-design step walks the scene.
#pragma once

/// False while any world view port renders, else the incremental-design
/// permission. Asked afresh on every call.
bool camera_edit_allowed();

/// The incremental-design permission: cleared (0) while the application
/// walks the scene for a design step, set (1) again afterwards; set at
/// start.
void set_incremental_design_value(int allowed);
bool get_incremental_design_value();
