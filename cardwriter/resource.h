// Resource and timer ids of the card writer.
#pragma once

#define IDD_CARD_WRITER 4000
#define IDC_STATUS_TEXT 4000
#define IDC_REREAD 4001
#define IDC_REWRITE 4002
#define IDC_READBACK 4003

// Timers of the card-writer dialog.
#define IDT_REPLY_TIMEOUT 3    // from the first reply byte
#define IDT_COMMAND_TIMEOUT 4  // from the command, for the whole reply
