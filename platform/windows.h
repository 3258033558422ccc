// The whole platform layer in one include, as <windows.h> would be.
#pragma once

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "platform/globalmem.h"
#include "platform/kernel.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/mmio.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/userdefs.h"
#include "platform/version.h"
#include "platform/vfw.h"
#include "platform/windef.h"
#include "platform/windows_ui.h"
