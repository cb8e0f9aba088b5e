// Texts the buyer records, the person search and the stand-in server must agree on: the codes of
// a buyer's two-valued field, the person search's path, tag and body, the XML names of its reply,
// and how a buyer's fields are escaped inside the texts an order carries. The server includes this
// header too. Shapes: docs/protocol.md.
#pragma once

#include <cstddef>
#include <string>

#include "SaleProtocol.h"

#include "CheckoutProtocol.h"

// Field 1 of a buyer: whether the buyer is a citizen (check box 1042 of the buyer form), and the
// text that stands before a code of the buyer texts for each value.
inline constexpr char kBuyerCodeA[] = "CN";
inline constexpr char kBuyerCodeB[] = "FO";
inline constexpr char kBuyerCodeTextA[] = "CN-";
inline constexpr char kBuyerCodeTextB[] = "FO-";
inline constexpr size_t kBuyerCodeTextLength = 3;
inline constexpr int kBuyerFieldCount = 19;

// ---------------------------------------------------------------------------------------------
// The person search: the four filters (name, identity number, card number, phone) and the page
// (1 is the first), each text form-encoded.
inline constexpr char kTagBuyerSearch[] = "buyer";
inline constexpr char kBuyerSearchPath[] = "/sale/buyer-search.do";
inline constexpr char kFormBuyerName[] = "name";
inline constexpr char kFormBuyerIdentity[] = "idno";
inline constexpr char kFormBuyerNumber[] = "cardno";
inline constexpr char kFormBuyerPhone[] = "mobile";
inline constexpr char kFormBuyerPage[] = "page";
inline constexpr char kBuyerSearchFormat[] = "name=%s&idno=%s&cardno=%s&mobile=%s&page=%d";

// The reply: <persons><pages/><rows/><list><contact .../>...</list></persons> after the prologue.
inline constexpr char kBuyerTotalPagesPath[] = "/persons/pages";
inline constexpr char kBuyerTotalRowsPath[] = "/persons/rows";
inline constexpr char kBuyerListPath[] = "/persons/list";
inline constexpr char kBuyerElementName[] = "contact";
// The attributes of a person, for buyer fields 0, 1, 2, 3, 10, 13, 4, 5, 8, 14, 15, 16, 17, 18.
inline constexpr int kBuyerAttrCount = 14;
inline constexpr int kBuyerAttrFields[kBuyerAttrCount] = {0, 1, 2, 3, 10, 13, 4, 5, 8, 14, 15, 16, 17, 18};
inline constexpr const char* kBuyerAttrNames[kBuyerAttrCount] = {"name",   "citizen", "cardno", "mobile", "isnew",
                                                                "addr",   "doctype", "idno",   "btype",  "gender",
                                                                "email",  "level",   "since",  "note"};

// ---------------------------------------------------------------------------------------------
// Inside a buyer text (CBuyerInfo::Format, FormatShort, CBuyerList::Join) every field is escaped:
// '%' and the separators become %XX, so a name that holds them is one field still. The whole text
// is then form-encoded as one body value; the server splits it and unescapes each field.
inline std::string EscapeBuyerField(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == kFieldSep[0] || c == kRecordSep[0]) {
      unsigned char b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string UnescapeBuyerField(const std::string& text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace buyer_protocol_detail {
using venue_protocol_detail::Contains;
using venue_protocol_detail::Length;
constexpr bool HoldsNoSeparator(const char* text) {
  for (size_t i = 0; text[i]; ++i)
    if (text[i] == kFieldSep[0] || text[i] == kRecordSep[0] || text[i] == '%') return false;
  return true;
}
}  // namespace buyer_protocol_detail

static_assert(buyer_protocol_detail::Length(kBuyerCodeA) == 2 && buyer_protocol_detail::Length(kBuyerCodeB) == 2);
static_assert(buyer_protocol_detail::Length(kBuyerCodeTextA) == kBuyerCodeTextLength &&
              buyer_protocol_detail::Length(kBuyerCodeTextB) == kBuyerCodeTextLength);
static_assert(buyer_protocol_detail::HoldsNoSeparator(kBuyerCodeTextA) &&
              buyer_protocol_detail::HoldsNoSeparator(kBuyerCodeTextB));
static_assert(buyer_protocol_detail::Length(kBuyerElementName) == 7);
static_assert(buyer_protocol_detail::Length(kTagBuyerSearch) == 5);
static_assert(buyer_protocol_detail::Contains(kBuyerSearchPath, kTagBuyerSearch));
static_assert(sale_protocol_detail::FormatJoins(kBuyerSearchFormat,
                                                {kFormBuyerName, kFormBuyerIdentity, kFormBuyerNumber, kFormBuyerPhone},
                                                kFormBuyerPage));
static_assert(kFieldSep[1] == '\0' && kRecordSep[1] == '\0', "the separators are one character each");
