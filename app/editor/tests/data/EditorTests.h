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
