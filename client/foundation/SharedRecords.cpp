/*
 * Helpers for the shared records: seat ordering, the area count of a session and the parsing of an
 * area reply.
 */
#include "SharedRecords.h"

#include <cstdlib>

#include "MSXMLDoc.h"

void SortSeatsByPosition(std::list<CSeatInfo>& seats) {
  seats.sort([](const CSeatInfo& a, const CSeatInfo& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
}

int AreaCountOf(const CShowSession& session) {
  // atoi yields 0 for empty or non-numeric text, which becomes 1; "3" stays 3.
  int count = std::atoi(session.field[9].c_str());
  return count < 1 ? 1 : count;
}

bool ParseAreaInfo(CAreaInfo& area, std::string text) {
  CMSXMLDoc doc;
  area = CAreaInfo();
  if (!doc.LoadXML(text)) return false;
  // The position here is the index in area.field, so the order must match the header's.
  const char* const paths[6] = {kAreaNamePath, kAreaKeyPath, kAreaKindPath, kAreaRowsPath, kAreaColumnsPath,
                                kAreaExtraPath};
  for (int i = 0; i < 6; ++i) doc.GetNodeText(paths[i], &area.field[i]);
  return true;
}
