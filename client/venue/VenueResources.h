// Dialog templates and control numbers of the seat-layout editor and its three dialogs
// (templates are data registered once, before the first window is made from them).
#pragma once

#define IDD_SEAT_LAYOUT 137
#define IDD_SEAT_EDIT 138
#define IDD_SEAT_MOVE 143
#define IDD_SEAT_COPY 144

// The editor (137).
#define IDC_LAYOUT_GRID 1000
#define IDC_EDIT_SEAT 1051
#define IDC_SEND_SEATS 1052
#define IDC_MOVE_SEATS 1053
#define IDC_COPY_SEATS 1054
#define IDC_LAYOUT_RELOAD 1055
#define IDC_ZOOM_IN 1056
#define IDC_ZOOM_OUT 1057
#define IDC_LAYOUT_CLOSE 1058
#define IDC_CAPTION_CHOICE 1089
#define IDC_EDIT_MODE 1090

// The seat edit dialog (138).
#define IDC_SEAT_NUMBER 1049
#define IDC_EDIT_TITLE 1055
#define IDC_LEVEL1_LABEL 1056
#define IDC_LEVEL2_LABEL 1057
#define IDC_SEAT_STATE 1060
#define IDC_LEAF_CHOICE 1061
#define IDC_LEVEL1_CHOICE 1062
#define IDC_LEVEL2_CHOICE 1063
#define IDC_LEAF_LABEL 1073

// The move (143) and copy (144) dialogs.
#define IDC_MOVE_DISTANCE 1049
#define IDC_DIRECTION_UP 1067
#define IDC_DIRECTION_DOWN 1068
#define IDC_DIRECTION_LEFT 1069
#define IDC_DIRECTION_RIGHT 1070
#define IDC_RAISE_NUMBER_B 1071
#define IDC_RAISE_NUMBER_A 1044
#define IDC_COPY_STEP 1072
#define IDC_COPY_INCREMENT 1073
#define IDC_COPY_COUNT 1074

void RegisterVenueResources();
