// The two replies of the ticket print dialog's print-data request: the grid-mode job (a ticket
// template document and thirteen values with two lists) and the device-mode reply (thirty
// templates and values with one list). Each record is parsed once, right after it is made.
#pragma once

#include <list>
#include <string>

class CPrintJobReply {
 public:
  CPrintJobReply() = default;
  ~CPrintJobReply() = default;

  // False without the template's markers (the closing one after the opening one) or when the
  // values do not load as XML; the template stays set in the second case.
  bool Parse(std::string body);

  std::string field[13];
  std::list<std::string> list1;  // from field 10: one entry per ticket
  std::list<std::string> list2;  // from field 12: the server's codes
  std::string templateDocument;
};

class CDevicePrintReply {
 public:
  CDevicePrintReply() = default;
  ~CDevicePrintReply() = default;

  // False when the body does not load as XML (every field stays empty).
  bool Parse(std::string body);

  std::string field[30];
  std::list<std::string> list;  // from field 29
};

// Appends the entries of a list text to the list: each entry is followed by kItemListSeparator;
// a text left after the last separator is an entry too, so no entry is lost when the server
// leaves the last separator out.
void SplitPrintList(const std::string& text, std::list<std::string>* list);
