// The library's one export.
#include "CardWriterDialog.h"
#include "TrackScrambler.h"

// Writes the card made from `data` (at least 18 decimal digits, nothing else) and returns TRUE
// only when the operator accepted it after it was read back intact.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI WriteTrack(const char* data) {
  // The card is made from the first 18 digits: with fewer, or with other characters, nothing
  // would be written that the caller meant, so nothing is sent at all.
  if (!IsCardData(data)) return FALSE;
  CardWriterDialog dialog(data);
  return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
