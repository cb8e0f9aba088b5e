/*
 * Answers the requests for searching records, showing a record's map, checking a choice and
 * storing it. AddAssignService creates the three data objects, has their tables prepared once the
 * database is open, and registers the handlers, which share those objects. A handler turns form
 * fields into criteria or a record, calls AssignData, SaleData or MapData, and builds the XML
 * reply as text. The first load of a query page reuses the cascade replies by cutting them apart
 * with Split.
 */
#include "AssignService.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "AssignData.h"
#include "AssignProtocol.h"
#include "DemoHalls.h"
#include "FormBody.h"
#include "MapData.h"
#include "SaleData.h"
#include "ServiceReplies.h"

namespace standin {
namespace {

constexpr char kReplyMessage[] = "查询成功";
constexpr char kNoRecord[] = "记录不存在";

// The leading space lets calls be strung together straight after an element name. The value is
// escaped but the name is written as it is, so it must be a valid attribute name.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// Escapes its text, so it suits plain messages. Content that is XML already, such as that of
// ResultXml, is put between the two tags directly.
std::string Message(const std::string& text) { return std::string(kMessageOpenTag) + XmlEscape(text) + kMessageCloseTag; }

std::string Pair(const char* element, const char* codeName, const std::string& code, const char* nameName,
                 const std::string& name) {
  return std::string("<") + element + Attr(codeName, code) + Attr(nameName, name) + "/>";
}

// The pieces of a list value: split at kPieceSep, empty ones kept (they are errors).
std::vector<std::string> Pieces(const std::string& list) {
  std::vector<std::string> pieces;
  if (list.empty()) return pieces;
  std::stringstream in(list);
  // getline yields the empty pieces in the middle but not one after a final separator, which the
  // next line adds. With a comma as separator, "3,,5" gives three pieces and "3," gives two, so
  // categories and quantities keep matching positions.
  for (std::string piece; std::getline(in, piece, kPieceSep[0]);) pieces.push_back(piece);
  if (list.back() == kPieceSep[0]) pieces.push_back("");
  return pieces;
}

RecordCriteria CriteriaOf(const Request& request, bool cascade) {
  // Fields of the other page stay empty, and an empty filter matches everything, so one search
  // serves both pages.
  RecordCriteria c;
  c.session = FormValue(request, kFormSession);
  if (cascade) {
    c.area = FormValue(request, kFormArea);
    c.section = FormValue(request, kFormSection);
    c.seatRow = FormValue(request, kFormSeatRow);
    // On the cascade page these three form fields carry the item, buyer and phone, whatever their
    // constants are called.
    c.item = FormValue(request, kFormKind);
    c.buyer = FormValue(request, kFormNumberA);
    c.phone = FormValue(request, kFormQuerySecondText);
  } else {
    c.keyword = FormValue(request, kFormQueryText);
    c.from = FormValue(request, kFormQueryFrom);
    c.to = FormValue(request, kFormQueryTo);
    c.channel = FormValue(request, kFormQueryCode1);
    c.office = FormValue(request, kFormQueryCode2);
  }
  return c;
}

// A result page inside an opened message element: the page count and the number of records,
// then the records with their nine fields.
std::string ResultXml(const RecordPage& page) {
  std::string xml = "<head><title>" + std::to_string(page.pages) + "</title><note>" + std::to_string(page.total) +
                    "</note></head><recs>";
  for (const AssignRecord& r : page.records) {
    // The order is that of kQueryRecordAttrNames, as value i is written under name i; change both
    // together.
    const std::string values[9] = {r.key, r.session, r.buyer, r.phone, r.created, r.amount, r.seat, r.state, r.check};
    xml += "<r";
    for (int i = 0; i < 9; ++i) xml += Attr(kQueryRecordAttrNames[i], values[i]);
    xml += "/>";
  }
  return xml + "</recs>";
}

// A cascade reply cut in two: its message with caption and choices, and its items under a
// caption of their own, which close the message again. A level without a caption of its own is
// given one, as its box shows what the reply names.
struct CascadeParts {
  std::string head, items;
};
CascadeParts Split(const std::string& reply, const char* caption, const char* itemsCaption) {
  size_t items = reply.find("<lst>");
  // Without a prologue's length of text or an item list both parts stay empty, which FirstXml
  // takes as a level to leave out.
  if (reply.size() < kReplyPrologueLength || items == std::string::npos) return {};
  std::string head = reply.substr(kReplyPrologueLength, items - kReplyPrologueLength);
  const std::string empty = "<capt></capt>";
  size_t at = head.find(empty);
  // Replaces an empty caption; one that already has text is kept.
  if (at != std::string::npos) head.replace(at, empty.size(), std::string("<capt>") + caption + "</capt>");
  return {head, kFirstItemsOpen + std::string("<capt>") + itemsCaption + "</capt>" + reply.substr(items)};
}

// The record query's first reply for a stored query: its result page, the channel and area
// lists, the offices of its channel, and on the cascade page the levels it had chosen.
std::string FirstXml(AssignData& data, SaleData& sale, const Request& request, bool cascade) {
  RecordCriteria criteria = CriteriaOf(request, cascade);
  // An unknown session leaves hall null. The reply is still complete, but its area list is empty
  // and no cascade level is added.
  std::optional<DemoSession> session = sale.FindSession(criteria.session);
  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
  std::string xml = std::string(kReplyPrologue) + kMessageOpenTag +
                    ResultXml(data.Search(criteria, std::atoi(FormValue(request, kFormPage).c_str())));
  xml += "<la>";
  // The codes are those stored in the records' channel column, so a choice made here can be sent
  // back as the channel filter.
  static const char* const kChannels[][2] = {{"W", "窗口"}, {"N", "网络"}, {"P", "电话"}};
  for (auto& c : kChannels) xml += Pair("x", kQueryListAttrNames[0][0], c[0], kQueryListAttrNames[0][1], c[1]);
  xml += "</la><lbbb>";
  if (hall) {
    for (const DemoArea& area : hall->areas)
      xml += Pair("x", kQueryListAttrNames[1][0], area.key, kQueryListAttrNames[1][1], area.name);
  }
  xml += "</lbbb>";
  // The keyword page ends here with the second choices for its channel; what follows is for the
  // cascade page.
  if (!cascade) return xml + SecondChoicesReply(criteria.channel) + kMessageCloseTag;

  // The lower levels also depend on this area: a section or row sent without a known area is not
  // restored, though its own code leads to an area through AreaOfCode.
  const DemoArea* area = hall && !criteria.area.empty() ? FindDemoArea(*hall, criteria.area) : nullptr;
  CascadeParts level1 = area ? Split(CascadeAreaReply(area), "区段", "票价") : CascadeParts();
  CascadeParts level2 = area && !criteria.section.empty()
                            ? Split(CascadeSectionReply(AreaOfCode(criteria.section), criteria.section), "排号", "票价")
                            : CascadeParts();
  CascadeParts level3 = area && !criteria.seatRow.empty()
                            ? Split(CascadeRowReply(AreaOfCode(criteria.seatRow), criteria.seatRow), "座位", "座位")
                            : CascadeParts();
  // A level that was not chosen has an empty head and is left out. With an area and a section but
  // no row, levels 1 and 2 are written and the items come from level 2.
  if (!level1.head.empty()) xml += kFirstLevel1Open + level1.head + kFirstLevel1Close;
  if (!level2.head.empty()) xml += kFirstLevel2Open + level2.head + kFirstLevel2Close;
  // The items of the deepest level chosen.
  const std::string& items = !level3.items.empty() ? level3.items : !level2.items.empty() ? level2.items : level1.items;
  if (!items.empty()) xml += kFirstItemsBlockOpen + items + kFirstItemsBlockClose;
  return xml + kMessageCloseTag;
}

// A record of the session the request names, or none.
std::optional<AssignRecord> RecordOf(AssignData& data, const Request& request, bool bySession) {
  // A missing or unknown key gives no record. With bySession the record must also belong to the
  // session in the form; the map asks for that, while the checks and assignments go by the record
  // key alone.
  std::optional<AssignRecord> record = data.Find(FormValue(request, kFormRecord));
  if (record && bySession && record->session != FormValue(request, kFormSession)) return std::nullopt;
  return record;
}

struct Place {
  DemoSession session;
  const DemoHall* hall = nullptr;
  const DemoArea* area = nullptr;
};

std::optional<Place> PlaceOf(SaleData& sale, const AssignRecord& record) {
  std::optional<DemoSession> session = sale.FindSession(record.session);
  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
  const DemoArea* area = hall ? FindDemoArea(*hall, record.area) : nullptr;
  // Testing area is enough, because a missing session or hall leaves it null as well. A returned
  // Place therefore has both pointers set.
  if (!area) return std::nullopt;
  return Place{*session, hall, area};
}

// The assignment map of a record's area: the area record and the caption, then its cells with
// the session's seat states and categories, or for an area sold by quantity one document with
// the quantity legend (the tickets left per category).
std::string MapXml(SaleData& sale, MapData& map, const AssignRecord& record, const Place& place) {
  const DemoArea& area = *place.area;
  std::string caption = std::string(kMapCaptionOpen) + XmlEscape(place.hall->name + " " + area.name + " " + record.buyer) +
                        kMapCaptionClose;
  // An area sold by quantity has no cells to draw. Its legend is a finished reply, so it is cut
  // before the closing tag, given the area record and caption, and closed again to stay one
  // document.
  if (area.kind != kFlagOn) {
    std::string legend = QuantityLegendReply(
        area, [&](const DemoCategory& c) { return map.Available(record.session, area, c.key); });
    size_t end = legend.rfind("</reply>");
    return legend.substr(0, end) + AreaReply(area) + caption + "</reply>";
  }
  // The lambda passed to CellDocument holds this set through a shared pointer, so copying the
  // lambda does not copy the set.
  auto sold = std::make_shared<std::set<std::pair<int, int>>>(sale.SoldSeats(record.session, area.key));
  MapSeats seats = map.Seats(record.session, area);
  // Finds the category for a cell through the code stored with its seat; a cell without an entry,
  // or with an unknown code, gives null. It refers to local variables and must not be kept beyond
  // this call.
  auto categoryOf = [&](int r, int c) -> const DemoCategory* {
    auto seat = seats.find({r, c});
    if (seat == seats.end()) return nullptr;
    // Looks through the whole hall and takes the first match, so a category code has to mean the
    // same in each of its areas.
    for (const DemoArea& a : place.hall->areas)
      for (const DemoCategory& category : a.categories)
        if (category.code == seat->second.category) return &category;
    return nullptr;
  };
  return std::string(kReplyPrologue) + Message(kReplyMessage) + AreaReply(area) + caption +
         CellDocument(area, [sold](int r, int c) { return sold->count({r, c}) > 0; }, true, categoryOf);
}

// The seat status of a session: the legend of its hall's categories, and the values an
// assignment can be made with.
std::string StatusXml(const DemoHall& hall) {
  // The legend covers the hall's areas together, since the request names a session and no area.
  std::vector<const DemoArea*> areas;
  for (const DemoArea& area : hall.areas) areas.push_back(&area);
  std::string xml = LegendReply(areas) + "<pair>";
  for (const AssignValue& v : AssignValues())
    xml += Pair("y", kPairTableBAttrNames[0], v.code, kPairTableBAttrNames[1], v.name);
  return xml + "</pair>";
}

}  // namespace

void AddAssignService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  // The handlers capture these shared pointers by value, which keeps the objects alive after this
  // function has returned.
  auto data = std::make_shared<AssignData>(*db);
  auto sale = std::make_shared<SaleData>(*db);
  auto map = std::make_shared<MapData>(*db);
  server.AfterOpen([data, sale, map](TicketDatabase&, std::string* error) {
    // Runs in this order and stops at the first failure, so error keeps the text of the step that
    // failed. Seat assignments write to sale_seats, a table that AssignData does not create
    // itself.
    return sale->Prepare(SaleData::Today(), error) && map->Prepare(error) && data->Prepare(SaleData::Today(), error);
  });
  // The handlers registered below all pass through this wrapper with the same database.
  auto guarded = [db](Handler handler) { return Guarded(db, std::move(handler)); };

  // Registers the first load and the search for both pages. cascade is captured by value, so a
  // handler keeps the setting of its own round.
  for (bool cascade : {false, true}) {
    server.Handle(cascade ? kQueryFirstLoadCascadePath : kQueryFirstLoadKeywordPath,
                  guarded([data, sale, cascade](const Request& request) {
                    return TextReply(FirstXml(*data, *sale, request, cascade));
                  }));
    server.Handle(cascade ? kCascadeSearchPath : kKeywordSearchPath, guarded([data, cascade](const Request& request) {
                    // Later searches return the result page alone, without the lists of the first
                    // load. A missing page field reads as 0, which Search raises to 1.
                    RecordPage page = data->Search(CriteriaOf(request, cascade), std::atoi(FormValue(request, kFormPage).c_str()));
                    return TextReply(std::string(kReplyPrologue) + kMessageOpenTag + ResultXml(page) + kMessageCloseTag);
                  }));
  }

  server.Handle(kAssignMapPath, guarded([data, sale, map](const Request& request) {
                  // A record of another session is treated like an unknown one and gets the same
                  // message.
                  std::optional<AssignRecord> record = RecordOf(*data, request, true);
                  std::optional<Place> place = record ? PlaceOf(*sale, *record) : std::nullopt;
                  if (!place) return TextReply(std::string(kReplyPrologue) + Message(kNoRecord));
                  return TextReply(MapXml(*sale, *map, *record, *place));
                }));
  server.Handle(kSeatStatusPath, guarded([sale](const Request& request) {
                  std::optional<DemoSession> session = sale->FindSession(FormValue(request, kFormSession));
                  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
                  return hall ? TextReply(StatusXml(*hall)) : TextReply(std::string(kReplyPrologue) + Message("场次不存在"));
                }));

  // The pre-check answers whether what the pane would give is still free.
  server.Handle(kAssignCheckSeatsPath, guarded([data](const Request& request) {
                  std::optional<AssignRecord> record = RecordOf(*data, request, false);
                  // The checks and assignments answer with the bare message element, without the
                  // prologue that the map and the queries put first.
                  if (!record) return TextReply(Message(kNoRecord));
                  std::string why;
                  // The reason in why is not sent: the pre-check has two answers, ask or refuse.
                  // It reserves nothing, and AssignSeats runs the same check again before it
                  // stores.
                  bool free = data->CheckSeats(*record, Pieces(FormValue(request, kFormIds)), &why);
                  return TextReply(Message(free ? kCheckAnswerAsk : kCheckAnswerRefused));
                }));
  server.Handle(kAssignCheckQuantitiesPath, guarded([data](const Request& request) {
                  std::optional<AssignRecord> record = RecordOf(*data, request, false);
                  if (!record) return TextReply(Message(kNoRecord));
                  std::string why;
                  // Zeros are refused here but accepted by the assignment: quantities of 0 and 3
                  // fail this check, yet AssignQuantities stores the 3 and skips the 0.
                  bool free = data->CheckQuantities(*record, Pieces(FormValue(request, kFormCategories)),
                                                    Pieces(FormValue(request, kFormAssignQuantities)), false, &why);
                  return TextReply(Message(free ? kCheckAnswerAsk : kCheckAnswerRefused));
                }));
  server.Handle(kAssignSeatsPath, guarded([data](const Request& request) {
                  std::optional<AssignRecord> record = RecordOf(*data, request, false);
                  if (!record) return TextReply(Message(kNoRecord));
                  std::string message;
                  // The result is not tested because message is filled in on success and on
                  // failure alike, and it is the whole answer.
                  data->AssignSeats(*record, Pieces(FormValue(request, kFormIds)), FormValue(request, kFormAssignValue),
                                    &message);
                  return TextReply(Message(message));
                }));
  server.Handle(kAssignQuantitiesPath, guarded([data](const Request& request) {
                  std::optional<AssignRecord> record = RecordOf(*data, request, false);
                  if (!record) return TextReply(Message(kNoRecord));
                  std::string message;
                  // Categories and quantities arrive as two separate lists matched by position;
                  // Pieces keeps empty entries, so a gap is refused and does not shift the later
                  // ones.
                  data->AssignQuantities(*record, Pieces(FormValue(request, kFormCategories)),
                                         Pieces(FormValue(request, kFormAssignQuantities)), FormValue(request, kFormAssignValue),
                                         &message);
                  return TextReply(Message(message));
                }));
}

}  // namespace standin
