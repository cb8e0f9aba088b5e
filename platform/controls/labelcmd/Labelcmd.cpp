// The label-printer command control: registered for the server's pages, never created by the system.
#include "StandInControl.h"

WINLAYER_STAND_IN_CONTROL("Labelcmd.LabelcmdCtrl.1", "Labelcmd Control", 0x7FA2EBAB, 0x064C, 0x4E8E, 0x93, 0x79, 0xAB,
                          0xD6, 0x7C, 0xE8, 0x1B, 0x45)
