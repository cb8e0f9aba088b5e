/*
 * Answers the session picker, area picker and sale screen by turning the sale tables and the demo
 * halls into the XML pieces the client reads. AddSaleService has the tables prepared once the
 * database is open, then registers handlers that share one SaleData and one MapData through shared
 * pointers. A search goes from form fields to SessionCriteria to a page of rows; the area, price
 * and seat replies look up the session first and go on from its hall. Except for the picture
 * download, handlers are wrapped by Guarded.
 */
#include "SaleService.h"

#include <cstdlib>
#include <memory>

#include "CheckoutService.h"
#include "DemoHalls.h"
#include "FormBody.h"
#include "MapData.h"
#include "SaleData.h"
#include "SaleProtocol.h"
#include "ServiceReplies.h"

namespace standin {
namespace {

// The message text of the stand-in's replies.
constexpr char kReplyMessage[] = "查询成功";
constexpr char kPictureNotFound[] = "no such picture";

// The leading space lets callers append attributes straight after an element name or after one
// another.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// The list name becomes the element around the codes and is written without escaping, so it must
// be a plain element name. An empty list still gives that element, with nothing in it.
std::string Pairs(const char* list, const std::vector<DemoCode>& codes) {
  std::string xml = std::string("<") + list + ">";
  for (const DemoCode& c : codes) xml += std::string("<x") + Attr(kPairAttrCode, c.code) + Attr(kPairAttrName, c.name) + "/>";
  return xml + "</" + list + ">";
}

// The first reply and the later searches both read their filters here, so the two filter alike.
// The texts are passed on unchecked.
SessionCriteria CriteriaOf(const Request& request) {
  SessionCriteria c;
  c.from = FormValue(request, kFormPickFrom);
  c.to = FormValue(request, kFormPickTo);
  c.genre = FormValue(request, kFormPickLevel1);
  c.show = FormValue(request, kFormPickLevel2);
  c.hall = FormValue(request, kFormPickLevel3);
  c.state = FormValue(request, kFormPickKind);
  c.keyword = FormValue(request, kFormPickKeyword);
  return c;
}

// The session page of a search: header 1 the page count, header 2 the number of sessions.
std::string PageXml(const SessionPage& page) {
  return std::string(kReplyPrologue) + "<head><title>" + std::to_string(page.pages) + "</title><note>" +
         std::to_string(page.total) + "</note></head>" + SessionRows(page.sessions);
}

// The picker's first reply: the first page, the first level and kind lists as catalog tables,
// and the second and third level lists for the remembered choices as code tables.
std::string InitXml(SaleData& data, const Request& request) {
  SessionCriteria criteria = CriteriaOf(request);
  // The first reply shows page 1 whatever page the request names, with the request's filters
  // applied.
  std::string xml = PageXml(data.Search(criteria, 1, kPickPageSize));
  std::vector<DemoCode> genres = data.Genres();
  std::string tables = "<tA>";
  for (const DemoCode& g : genres) tables += "<t" + Attr(kPairAttrCode, g.code) + Attr(kPairAttrName, g.name) + "/>";
  tables += "</tA><tabB>";
  for (const DemoCode& s : data.States()) tables += "<t" + Attr(kPairAttrCode, s.code) + Attr(kPairAttrName, s.name) + "/>";
  // The third table stays empty: the lists that depend on an earlier choice follow as code lists c
  // and d.
  tables += "</tabB><tC></tC>";
  return xml + tables + Pairs("c", data.Shows(criteria.genre)) + Pairs("d", data.HallsOf(criteria.show));
}

// The areas of the session's hall as clickable items of a grid document.
std::string AreaListXml(SaleData& data, const DemoSession& session) {
  std::string picture = data.PictureNameOf(session.hallKey);
  std::string xml = std::string(kMessageOpenTag) + kReplyMessage + kMessageCloseTag;
  xml += kPictureNameOpen + XmlEscape(picture.empty() ? std::string(kNoPictureName) : picture) + kPictureNameClose;
  xml += kSaleFlagsOpen + XmlEscape(data.SaleFlagsOf(session.field[0])) + kSaleFlagsClose;
  xml += std::string(kMapDocOpen) + "<items>";
  // Positions and sizes refer to the hall picture named above, so the two must be taken from the
  // same hall.
  for (const SaleArea& a : data.Areas(session.hallKey)) {
    xml += "<item" + Attr("x", std::to_string(a.x)) + Attr("y", std::to_string(a.y)) + Attr("w", std::to_string(a.width)) +
           Attr("h", std::to_string(a.height)) + Attr("text", a.name) + Attr("size", "16") + Attr("bold", "1") +
           Attr(kItemAttrAreaKey, a.key) + Attr(kSeatAttrNames[1], a.name) + Attr(kItemAttrKind, a.kind) +
           Attr(kItemAttrRows, std::to_string(a.rows)) + Attr(kItemAttrColumns, std::to_string(a.columns)) +
           Attr(kItemAttrExtra, a.extra) + "/>";
  }
  return xml + "</items>" + kMapDocClose;
}

// A name the picture folder may hold: no folder part, no parent, no drive.
bool IsBareName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the zero byte in the set; without it the string would end after
  // the colon. For example, a/b.png is refused for its slash, while a..png passes, because only
  // the whole names . and .. are barred.
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

void AddSaleService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  // SaleData keeps only the pointer and asks for the handle on each call, so it can be built here,
  // before the tables are prepared.
  auto data = std::make_shared<SaleData>(*db);
  // Seat categories and the quantities left come from the seat-map tables.
  auto map = std::make_shared<MapData>(*db);
  // The && stops at the first failure, so the map tables are prepared only once the sale tables
  // are in place.
  server.AfterOpen([data, map](TicketDatabase&, std::string* error) {
    return data->Prepare(SaleData::Today(), error) && map->Prepare(error);
  });
  auto guarded = [db](Handler handler) { return Guarded(db, std::move(handler)); };

  Handler init = guarded([data](const Request& request) { return TextReply(InitXml(*data, request)); });
  Handler query = guarded([data](const Request& request) {
    // A text that does not begin with a number becomes 0 here, so what a page below 1 gives is
    // decided in Search.
    int page = std::atoi(FormValue(request, kFormPickPage).c_str());
    return TextReply(PageXml(data->Search(CriteriaOf(request), page, kPickPageSize)));
  });
  Handler level2 = guarded([data](const Request& request) {
    return TextReply(Pairs("c", data->Shows(FormValue(request, kFormLevelCode))));
  });
  Handler level3 = guarded([data](const Request& request) {
    return TextReply(Pairs("d", data->HallsOf(FormValue(request, kFormLevelCode))));
  });
  // The sale and assign addresses share one handler, so a change to a reply reaches both.
  for (const char* path : {kPickInitPathSale, kPickInitPathAssign}) server.Handle(path, init);
  for (const char* path : {kPickPathSale, kPickPathAssign}) server.Handle(path, query);
  for (const char* path : {kPickLevel2PathSale, kPickLevel2PathAssign}) server.Handle(path, level2);
  for (const char* path : {kPickLevel3PathSale, kPickLevel3PathAssign}) server.Handle(path, level3);

  Handler areas = guarded([data](const Request& request) {
    std::optional<DemoSession> session = data->FindSession(FormValue(request, kFormSession));
    // An unknown session is answered with an empty text instead of an XML document without items.
    return session ? TextReply(AreaListXml(*data, *session)) : TextReply("", kTextReplyType);
  });
  for (const char* path : {kAreaListPathSale, kAreaListPathMap}) server.Handle(path, areas);

  // Pictures go to anyone (the picker sends no cookie), by bare name only.
  server.Handle(std::string(kPictureDownloadPath) + "(.+)", [data](const Request& request) {
    // The name is what follows the last occurrence of the download path. sizeof counts the closing
    // zero of the constant, hence the - 1, and it works only while the constant is an array, not a
    // pointer.
    std::string name = request.path.substr(request.path.rfind(kPictureDownloadPath) + sizeof(kPictureDownloadPath) - 1);
    std::optional<std::string> bytes = IsBareName(name) ? data->Picture(name) : std::nullopt;
    // A refused name and a missing picture get the same answer.
    if (!bytes) return TextReply(kPictureNotFound, kTextReplyType, 404);
    Reply picture = TextReply(*bytes, "image/png");
    picture.asStored = true;  // bytes, not text: no code page applies
    return picture;
  });

  ServerClock* clock = &server.Clock();
  // What is left of each category: the checkout's holds and reservations take their share.
  server.Handle(kPriceListPath, guarded([data, map, db, clock](const Request& request) {
                  // Each look-up runs only if the one before succeeded, so the single test of area
                  // covers an unknown session, hall and area. It also makes the use of session
                  // below valid.
                  std::optional<DemoSession> session = data->FindSession(FormValue(request, kFormSession));
                  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
                  const DemoArea* area = hall ? FindDemoArea(*hall, FormValue(request, kFormArea)) : nullptr;
                  if (!area) return TextReply("", kTextReplyType);
                  std::string key = session->field[0];
                  // Read once, so that the holds of all categories are judged at the same moment.
                  long long now = clock->Now();
                  return TextReply(QuantityLegendReply(*area, [&](const DemoCategory& c) {
                    return QuantityLeft(db->Handle(), key, area->key, c.key, map->Available(key, *area, c.key), now);
                  }));
                }));
  // The seat map: the caption and the cell document with the session's seat states.
  server.Handle(kSaleSeatMapPath, guarded([data, map, db, clock](const Request& request) {
                  std::string key = FormValue(request, kFormSession);
                  std::optional<DemoSession> session = data->FindSession(key);
                  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
                  const DemoArea* area = hall ? FindDemoArea(*hall, FormValue(request, kFormArea)) : nullptr;
                  if (!area) return TextReply("", kTextReplyType);
                  std::string xml = std::string(kMessageOpenTag) + kReplyMessage + kMessageCloseTag + kMapCaptionOpen +
                                    XmlEscape(hall->name + " " + area->name) + kMapCaptionClose;
                  // Only an area of this kind has a seat map; for others the reply ends after the
                  // caption.
                  if (area->kind == kFlagOn) {
                    // Shared so that the predicate handed to CellDocument can be copied without
                    // copying the set of seats.
                    auto sold = std::make_shared<std::set<std::pair<int, int>>>(data->SoldSeats(key, area->key));
                    // Seats held in a checkout or reserved are taken too.
                    for (const auto& seat : CheckoutTakenSeats(db->Handle(), key, area->key, clock->Now())) sold->insert(seat);
                    // Each seat with the category the session seat map gave it.
                    MapSeats seats = map->Seats(key, *area);
                    // Gives null for a seat without an entry or with an unknown category code. It
                    // refers to seats and hall by reference, so it may be used only within this
                    // block.
                    auto categoryOf = [&](int r, int c) -> const DemoCategory* {
                      auto seat = seats.find({r, c});
                      if (seat == seats.end()) return nullptr;
                      // Searches the whole hall, not just this area, because the code on a seat is
                      // not tied here to the area's own categories; the first match wins.
                      for (const DemoArea& a : hall->areas)
                        for (const DemoCategory& category : a.categories)
                          if (category.code == seat->second.category) return &category;
                      return nullptr;
                    };
                    xml += CellDocument(*area, [sold](int r, int c) { return sold->count({r, c}) > 0; }, true, categoryOf);
                  }
                  return TextReply(xml);
                }));
}

}  // namespace standin
