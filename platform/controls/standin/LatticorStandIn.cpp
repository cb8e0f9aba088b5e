// Stands in for the grid control in an install folder while only registration is needed.
#include "StandInControl.h"

WINLAYER_STAND_IN_CONTROL("Latticor.StandIn.1", "Latticor stand-in", 0x4952A028, 0x2517, 0x41A1, 0x9E, 0xEB, 0x7D,
                          0x85, 0xF1, 0x91, 0x45, 0x7A)
