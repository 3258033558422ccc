// The application framework without windows: strings, geometry, run-time
// classes, exceptions, files and archives, synchronisation, command
// targets, modules, threads and the application object.
#pragma once

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxgeometry.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxmt.h"
#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstring.h"
