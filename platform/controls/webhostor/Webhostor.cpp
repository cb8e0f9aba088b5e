// The web host control: registered for the server's pages, never created by the system.
#include "StandInControl.h"

WINLAYER_STAND_IN_CONTROL("Webhostor.WebhostorCtrl.1", "Webhostor Control", 0xA4756330, 0xD080, 0x4EF2, 0xA1, 0x60,
                          0x1D, 0x17, 0x37, 0x10, 0xE5, 0x3E)
