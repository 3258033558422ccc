// Identifiers of the project archive plug-in's resources.
#pragma once

#define IDS_ARCHIVE_FILTER 1
#define IDS_ARCHIVE_SELECT_FOLDER 2
#define IDS_ARCHIVE_LOADING 3
#define IDS_ARCHIVE_CANT_OPEN 4
#define IDS_ARCHIVE_ARCHIVING_OBJECT 5
#define IDS_ARCHIVE_EXTRACT_FOLDER 6
#define IDS_ARCHIVE_EXTRACTING_MOVIE 8
#define IDS_ARCHIVE_EXTRACTING_OBJECT 9
#define IDS_ARCHIVE_ARCHIVING_MOVIE 10
#define IDS_ARCHIVE_EMPTY_WARNING 11
// An archived file whose name would not stay in the folder.
#define IDS_ARCHIVE_REFUSED_NAME 12
// Why a folder is not emptied for an extraction, and for a folder export.
#define IDS_ARCHIVE_HOLDS_OPEN_PROJECT 13
#define IDS_ARCHIVE_HOLDS_PROJECT 14
#define IDS_ARCHIVE_EXPORT_HOLDS_OPEN_PROJECT 15
#define IDS_ARCHIVE_EXPORT_HOLDS_PROJECT 16
