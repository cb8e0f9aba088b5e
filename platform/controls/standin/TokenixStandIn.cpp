// Stands in for the USB-key control in an install folder while only registration is needed.
#include "StandInControl.h"

WINLAYER_STAND_IN_CONTROL("Tokenix.StandIn.1", "Tokenix stand-in", 0x141C6D28, 0x17E5, 0x431F, 0x9E, 0xF1, 0x23,
                          0x08, 0x24, 0xE6, 0xBF, 0xCB)
