// Identity of the grid control Latticor: its class, its event interface and the dispatch
// numbers of its events and of its own diagnostic members. The dispatch numbers of the grid,
// its cells and its items are listed in docs/grid-documents.md.
#pragma once

#include "guiddef.h"

// {165A9F98-619E-4664-A0D5-4842904B2DB0}
DEFINE_GUID(CLSID_Latticor, 0x165A9F98, 0x619E, 0x4664, 0xA0, 0xD5, 0x48, 0x42, 0x90, 0x4B, 0x2D, 0xB0);
// {11732795-F599-4D68-BB42-8EF71E48C17D}: the events a host sinks.
DEFINE_GUID(DIID_LatticorEvents, 0x11732795, 0xF599, 0x4D68, 0xBB, 0x42, 0x8E, 0xF7, 0x1E, 0x48, 0xC1, 0x7D);
// {230C42C4-4485-439E-A791-62744C7DD078}: the control's dispatch interface.
DEFINE_GUID(DIID_Latticor, 0x230C42C4, 0x4485, 0x439E, 0xA7, 0x91, 0x62, 0x74, 0x4C, 0x7D, 0xD0, 0x78);

inline constexpr char kLatticorProgId[] = "Latticor.Grid";

// Events: the operator finished a selection with the mouse; the operator clicked an item
// (one argument, the item's dispatch object).
inline constexpr long kLatticorEventSelChange = 1;
inline constexpr long kLatticorEventItemClick = 2;

// Diagnostic members of the grid beyond the ones the client uses.
inline constexpr long kLatticorLastDocumentError = 900;  // get: why the last document did not load
inline constexpr long kLatticorPrintedPages = 901;       // get: pages printed so far
inline constexpr long kLatticorPrintedPageText = 902;    // method (index from 0): what a page printed
inline constexpr long kLatticorBannerText = 903;        // get: the banner's text, empty when none
inline constexpr long kLatticorBannerX = 904;           // get: where the banner is centred
