// Resources of the editor tests' plug-in.
#pragma once

/// A menu that only the plug-in has, with Copy in a sub-menu.
#define IDR_EDITOR_PLUGIN_MENU 30200
