// The code-mark control: registered for the server's pages, never created by the system.
#include "StandInControl.h"

WINLAYER_STAND_IN_CONTROL("Quadmark.QuadmarkCtrl.1", "Quadmark Control", 0x2EBD279A, 0xED3F, 0x4340, 0xAB, 0xD4, 0x21,
                          0x8F, 0x87, 0x7F, 0x78, 0xF2)
