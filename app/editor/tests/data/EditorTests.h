// Resources of the editor framework's tests and of its display program.
#pragma once

// A page with one control of every kind a snapshot knows.
#define IDD_TEST_CONTROL_KINDS 30100
#define IDC_TEST_EDIT 30101
#define IDC_TEST_COMBO 30102
#define IDC_TEST_COLOR 30103
#define IDC_TEST_CHECK 30104
#define IDC_TEST_RADIO_A1 30105
#define IDC_TEST_RADIO_A2 30106
#define IDC_TEST_RADIO_A3 30107
#define IDC_TEST_RADIO_B1 30108
#define IDC_TEST_RADIO_B2 30109
#define IDC_TEST_LIST 30110
#define IDC_TEST_SLIDER 30111
#define IDC_TEST_TREE 30112
#define IDC_TEST_STATIC 30113
#define IDC_TEST_GRADIENT 30114

// A page with three numeric edits.
#define IDD_TEST_NUMBERS 30120
#define IDC_TEST_NUMBER1 30121
#define IDC_TEST_NUMBER2 30122
#define IDC_TEST_NUMBER3 30123

// A page with a control of every undoable kind.
#define IDD_TEST_FIELDS 30130
#define IDC_FIELD_NUMBER1 30131
#define IDC_FIELD_NUMBER2 30132
#define IDC_FIELD_NUMBER3 30133
#define IDC_FIELD_CHECK 30134
#define IDC_FIELD_RADIO1 30135
#define IDC_FIELD_RADIO2 30136
#define IDC_FIELD_RADIO3 30137
#define IDC_FIELD_COLOR 30138
#define IDC_FIELD_COMBO 30139
#define IDC_FIELD_SLIDER 30140
#define IDC_FIELD_LIST 30141
#define IDC_FIELD_CHECKLIST 30142
#define IDC_FIELD_PATH 30143
