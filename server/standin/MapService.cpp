/*
 * Answers the requests of the two seat maps: loading them, assigning categories and price levels,
 * summarising and exporting an area, and showing the price level page. Loads, lists and the page
 * resolve session and area to a Place, then build the reply as text. MapData supplies the seats
 * with their codes, SaleData the sold positions, and the two are joined on row and column. Assign
 * requests skip Place and leave the checking of session, code and seats to MapData. The handlers
 * share one MapData and one SaleData, both prepared when the database opens.
 */
#include "MapService.h"

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "FormBody.h"
#include "MapData.h"
#include "MapProtocol.h"
#include "SaleData.h"
#include "ServiceReplies.h"
#include "StandInTexts.h"

namespace standin {

// The string_view compares the characters at compile time; two bare arrays would be compared by
// address.
static_assert(std::string_view(kServerBasePath) == map_protocol_detail::kStandInBase,
              "the action texts are checked against the server's base path");

namespace {

constexpr char kHtmlType[] = "text/html; charset=UTF-8";
// A cell's colour attribute tells just sold from free. The category or level colour travels in the
// style attribute instead.
constexpr char kSoldColour[] = "#B0B0B0";
constexpr char kFreeColour[] = "#F4F4F4";

// The leading space lets attributes be appended one after another. The value is escaped but the
// name is not, so names have to be fixed constants.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// The tags are written as they are and the text between them is escaped.
std::string Element(const char* open, const std::string& text, const char* close) { return open + XmlEscape(text) + close; }

// The session and area a request names, with the hall; empty when either is unknown.
struct Place {
  // The session is a copy, while hall and area are pointers this struct does not own. field[0] of
  // the session is the key that MapData and SaleData are asked with.
  DemoSession session;
  const DemoHall* hall = nullptr;
  const DemoArea* area = nullptr;
};

// Each lookup runs only if the one before it succeeded, so a non-null area proves the session and
// hall too. A returned Place therefore has no null pointers, and the builders below use them
// without a test.
std::optional<Place> PlaceOf(SaleData& sale, const std::string& sessionKey, const std::string& areaKey) {
  std::optional<DemoSession> session = sale.FindSession(sessionKey);
  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
  const DemoArea* area = hall ? FindDemoArea(*hall, areaKey) : nullptr;
  if (!area) return std::nullopt;
  return Place{*session, hall, area};
}

// The seat keys of a list: pieces after kPieceSep, empty ones left out.
std::vector<std::string> SeatKeys(const std::string& list) {
  std::vector<std::string> keys;
  // The stream splits at a single character, so just the first one of kPieceSep counts.
  std::stringstream in(list);
  for (std::string key; std::getline(in, key, kPieceSep[0]);)
    if (!key.empty()) keys.push_back(key);
  return keys;
}

std::string Message(const std::string& text) { return std::string(kMessageOpenTag) + XmlEscape(text) + kMessageCloseTag; }

// What both map replies start with: the message, the session's titles, the size, the area's
// name and the caption.
std::string MapHead(const Place& place) {
  // Rows and columns give the size of the grid, not the number of seats: positions without a seat
  // are part of the size but get no cell later.
  const DemoSession& s = place.session;
  return Message(kMapMsgLoaded) + Element(kMapTitle1Open, s.field[1], kMapTitle1Close) +
         Element(kMapTitle2Open, s.field[2], kMapTitle2Close) +
         Element(kMapTitle4Open, s.field[4] + " " + s.field[5], kMapTitle4Close) +
         Element(kMapRowsOpen, std::to_string(place.area->rows), kMapRowsClose) +
         Element(kMapColsOpen, std::to_string(place.area->columns), kMapColsClose) +
         Element(kMapAreaOpen, place.area->name, kMapAreaClose) +
         Element(kMapCaptionOpen, place.hall->name + " " + place.area->name, kMapCaptionClose);
}

// One seat cell: the seat attributes, with fields 6, 7 and 9 given by the window.
std::string Cell(const DemoArea& area, int r, int c, bool sold, const std::string& style, const std::string& name,
                 const std::string& price, const std::string& key, const std::string& extra) {
  // The caption shows the seat number, which SeatNumberOf works out from the position, while row
  // and col keep the place in the grid. Code that locates a cell should use row and col.
  std::string number = std::to_string(SeatNumberOf(area, r, c));
  std::string xml = "<cell row=\"" + std::to_string(r) + "\" col=\"" + std::to_string(c) + "\"";
  xml += Attr("colour", sold ? kSoldColour : kFreeColour) + Attr("caption", number) + Attr(kCellAttrKind, kFlagOn);
  if (!style.empty()) xml += Attr("style", style);
  // The order must match kSeatAttrNames, since the loop below pairs the two by index. Moving a
  // value here without moving its name would send it under the wrong attribute.
  const std::string values[10] = {SeatKeyOf(area, r, c), area.name, RowTextOf(r), number + "号", area.extra,
                                  number, name, price, sold ? kFlagOn : kFlagOff, key};
  for (int i = 0; i < 10; ++i) xml += Attr(kSeatAttrNames[i], values[i]);
  // extra is added without escaping, so callers build it with Attr, which also gives it the
  // leading space.
  return xml + extra + "/>";
}

// key has to equal what Cell receives as its key for the same entry, so that a legend row can be
// matched to its seats. That is the category's name on the session map and the level's code on the
// level map.
std::string LegendRow(const std::string& code, const std::string& key, const std::string& price, const std::string& name,
                      const std::string& colour) {
  return std::string("<t") + Attr(kLegendAttrCode, code) + Attr(kLegendAttrKey, key) + Attr(kLegendAttrPrice, price) +
         Attr(kLegendAttrName, name) + Attr(kLegendAttrColour, colour) + "/>";
}

// The session seat map: seats coloured by their state, captions by their category; the legend
// holds the hall's categories, keyed by name (what the seats' price-area attribute holds here).
std::string SessionMapReply(MapData& map, SaleData& sale, const Place& place) {
  std::vector<MapCategory> categories = map.Categories(place.hall->key);
  std::string xml = MapHead(place) + kMapDocOpen + "<cells>";
  // An area of another kind still gets the head and the legend, with an empty cell list.
  if (place.area->kind == kFlagOn) {
    std::set<std::pair<int, int>> sold = sale.SoldSeats(place.session.field[0], place.area->key);
    for (const auto& [at, seat] : map.Seats(place.session.field[0], *place.area)) {
      // This points into categories, which stays unchanged while the cells are built. It remains
      // null for a cleared seat, which then has no style and empty name, price and key, though its
      // category attribute is still written.
      const MapCategory* category = nullptr;
      for (const MapCategory& c : categories)
        if (c.code == seat.category) category = &c;
      std::string style = category ? kCategoryStyleHead + category->colour + kCategoryStyleTail : std::string();
      xml += Cell(*place.area, at.first, at.second, sold.count(at) > 0, style, category ? category->name : "",
                  category ? category->price : "", category ? category->name : "", Attr(kCategoryAttr, seat.category));
    }
  }
  xml += std::string("</cells>") + kMapDocClose + kMapLegendStart + kLegendBlockStart;
  for (const MapCategory& c : categories) xml += LegendRow(c.code, c.name, c.price, c.name, c.colour);
  // The codes block stays empty here; the level map uses it to send the notes of the levels.
  return xml + kLegendBlockEnd + "<codes></codes>";
}

std::string LevelItem(const MapLevel& level) { return level.name + kLevelItemSep1 + level.price + kLevelItemSep2; }

// The price-level map: captions in their level's colour, data texts ending with the level's item.
std::string LevelMapReply(MapData& map, SaleData& sale, const Place& place) {
  std::vector<MapLevel> levels = map.Levels(place.hall->key);
  std::string xml = MapHead(place) + kMapDocOpen + "<cells>";
  if (place.area->kind == kFlagOn) {
    std::set<std::pair<int, int>> sold = sale.SoldSeats(place.session.field[0], place.area->key);
    for (const auto& [at, seat] : map.Seats(place.session.field[0], *place.area)) {
      const MapLevel* level = nullptr;
      for (const MapLevel& l : levels)
        if (l.code == seat.level) level = &l;
      // The label joins the row text and the seat number. In the data attribute it comes before
      // kLevelDataSep and the level's item, and a seat without a matching level ends at the
      // separator.
      std::string label = RowTextOf(at.first) + std::to_string(SeatNumberOf(*place.area, at.first, at.second)) + "号";
      std::string style = level ? kLevelStyleHead + level->colour + kLevelStyleTail : std::string();
      xml += Cell(*place.area, at.first, at.second, sold.count(at) > 0, style, level ? level->name : "",
                  level ? level->price : "", seat.level, Attr("data", label + kLevelDataSep + (level ? LevelItem(*level) : "")));
    }
  }
  xml += std::string("</cells>") + kMapDocClose + kMapLegendStart + kLegendBlockStart;
  for (const MapLevel& l : levels) xml += LegendRow(l.code, l.code, l.price, l.name, l.colour);
  xml += std::string(kLegendBlockEnd) + "<codes>";
  // Each level's code is paired with its note, not its name, which the legend rows above already
  // carry.
  for (const MapLevel& l : levels) xml += "<c" + Attr(kPairAttrCode, l.code) + Attr(kPairAttrName, l.note) + "/>";
  return xml + "</codes>";
}

std::string SummaryXml(MapData& map, SaleData& sale, const Place& place) {
  // Sold seats are read from the sales and not from the map tables, so the counts follow the
  // current orders.
  std::set<std::pair<int, int>> sold = sale.SoldSeats(place.session.field[0], place.area->key);
  MapSeats seats = map.Seats(place.session.field[0], *place.area);
  std::string xml = "<summary>";
  // Goes through the area's seats once per category. With 40 seats in a category and 5 of them in
  // sold, it writes the counts 40 and 5; a category without seats in this area gets no entry.
  auto row = [&](const std::string& code, const std::string& name, const std::string& colour) {
    size_t count = 0, soldCount = 0;
    for (const auto& [at, seat] : seats) {
      if (seat.category != code) continue;
      ++count;
      // A set's count is 0 or 1, so this adds one for a sold seat.
      soldCount += sold.count(at);
    }
    if (count == 0) return;
    xml += "<s" + Attr(kPairAttrCode, code) + Attr(kPairAttrName, name) + Attr(kSummaryAttr3, std::to_string(count)) +
           Attr(kSummaryAttr4, std::to_string(soldCount)) + Attr(kLegendAttrColour, colour) + "/>";
  };
  for (const MapCategory& c : map.Categories(place.hall->key)) row(c.code, c.name, c.colour);
  // The empty code gathers the seats whose category was cleared.
  row("", kUncategorisedName, "");
  return xml + "</summary>";
}

std::string ExportXml(MapData& map, SaleData& sale, const Place& place) {
  std::set<std::pair<int, int>> sold = sale.SoldSeats(place.session.field[0], place.area->key);
  std::vector<MapCategory> categories = map.Categories(place.hall->key);
  std::string xml = "<export>";
  for (const auto& [at, seat] : map.Seats(place.session.field[0], *place.area)) {
    std::string name;
    for (const MapCategory& c : categories)
      if (c.code == seat.category) name = c.name;
    // The third value is the grid column and the fourth the seat number, as the two can differ.
    // The order must match kExportAttrNames.
    const std::string values[6] = {place.area->name, RowTextOf(at.first), std::to_string(at.second),
                                   std::to_string(SeatNumberOf(*place.area, at.first, at.second)) + "号", name,
                                   sold.count(at) ? kSeatSoldText : kSeatFreeText};
    xml += "<e";
    for (int i = 0; i < 6; ++i) xml += Attr(kExportAttrNames[i], values[i]);
    xml += "/>";
  }
  return xml + "</export>";
}

// format has to hold exactly one conversion, for a size_t. snprintf cuts a text longer than 127
// bytes instead of overrunning the buffer.
std::string Counted(const char* format, size_t count) {
  char text[128];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

std::string PageEscape(const std::string& text) { return XmlEscape(text); }

// The page of an area sold by quantity: its categories with the tickets left and the level each
// price falls in.
Reply LevelPage(MapData& map, const Place& place) {
  std::vector<MapLevel> levels = map.Levels(place.hall->key);
  std::string rows;
  for (const DemoCategory& c : place.area->categories) {
    std::string level;
    // Same rule as NearestLevel in MapData.cpp, worked out from the price because areas sold by
    // quantity have no seat rows holding a level. A tie goes to the earlier level: in H02 a price
    // of 135 is 15 away from both 150 and 120, so the 150 level is shown.
    long best = -1;
    for (const MapLevel& l : levels) {
      long distance = std::labs(std::atol(l.price.c_str()) - std::atol(c.price.c_str()));
      if (best < 0 || distance < best) best = distance, level = LevelItem(l);
    }
    // Available also creates the stock rows of the session when they do not exist yet, so showing
    // this page can write to the database.
    rows += "<tr><td>" + PageEscape(c.name) + "</td><td>" + PageEscape(c.price) + "</td><td>" +
            std::to_string(map.Available(place.session.field[0], *place.area, c.key)) + "</td><td>" + PageEscape(level) +
            "</td></tr>";
  }
  std::string title = "票价等级 - " + place.hall->name + " " + place.area->name;
  Reply reply;
  reply.contentType = kHtmlType;
  reply.body = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>" + PageEscape(title) +
               "</title></head><body><h3>" + PageEscape(title) + "</h3><p>" + PageEscape(place.session.field[1] + " " +
               place.session.field[4] + " " + place.session.field[5]) +
               "</p><table border=\"1\"><tr><th>票价</th><th>价格</th><th>余票</th><th>票价等级</th></tr>" + rows +
               "</table></body></html>";
  return reply;
}

Reply PageRefused(int status, const std::string& text) {
  Reply reply;
  reply.status = status;
  reply.contentType = kHtmlType;
  reply.body = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>" + PageEscape(text) + "</title></head><body><p>" +
               PageEscape(text) + "</p></body></html>";
  return reply;
}

}  // namespace

void AddMapService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  // The handlers capture these shared pointers by value, which keeps both objects alive after this
  // function returns. The database is held by plain pointer and must outlive the handlers.
  auto map = std::make_shared<MapData>(*db);
  auto sale = std::make_shared<SaleData>(*db);
  // The sale data is prepared first, because MapData finds a session's hall in sale_sessions, a
  // table it does not make itself. If that fails, the map tables are not attempted.
  server.AfterOpen([map, sale](TicketDatabase&, std::string* error) {
    return sale->Prepare(SaleData::Today(), error) && map->Prepare(error);
  });
  auto guarded = [db](Handler handler) { return Guarded(db, std::move(handler)); };

  // Makes one handler for both maps, with the choice fixed at registration. The loads read the
  // session from kFormSession, whereas the assign and list requests below read it from
  // kFormSessionRef.
  auto mapLoad = [map, sale](bool levels) {
    return [map, sale, levels](const Request& request) {
      std::optional<Place> place = PlaceOf(*sale, FormValue(request, kFormSession), FormValue(request, kFormArea));
      if (!place) return TextReply(Message(kMapMsgNoArea));
      return TextReply(levels ? LevelMapReply(*map, *sale, *place) : SessionMapReply(*map, *sale, *place));
    };
  };
  server.Handle(kSeatMapLoadPath, guarded(mapLoad(false)));
  server.Handle(kPriceMapLoadPath, guarded(mapLoad(true)));

  server.Handle(kCategoryAssignPath, guarded([map](const Request& request) {
                  // The presence of the field counts, not its value. If a category is sent along
                  // with it, clearing wins.
                  bool clear = request.form.count(kFormClear) > 0;
                  std::string code = clear ? std::string() : FormValue(request, kFormCategory);
                  std::string session = FormValue(request, kFormSessionRef);
                  std::vector<std::string> seats = SeatKeys(FormValue(request, kFormIds));
                  std::string why;
                  // A request that names no category and does not say it clears changes nothing.
                  if (!clear && code.empty()) return TextReply(Message("没有指定票价类别"));
                  if (!map->SetCategory(session, seats, code, &why)) return TextReply(Message(why));
                  // SetCategory has accepted the session and code by now, so this lookup just
                  // fetches the colour to send back. After clearing there is no colour and
                  // kNullText is sent.
                  std::optional<MapCategory> category = clear ? std::nullopt : map->Category(map->HallOf(session), code);
                  std::string value = category ? category->colour : std::string(kNullText);
                  return TextReply(Message(Counted(clear ? kMapMsgClearedFormat : kMapMsgAssignedFormat, seats.size())) +
                                   kValueOpenTag + XmlEscape(value) + kValueCloseTag);
                }));
  server.Handle(kPriceLevelAssignPath, guarded([map](const Request& request) {
                  std::vector<std::string> seats = SeatKeys(FormValue(request, kFormIds));
                  std::string why;
                  // Levels have no clearing request: an empty or absent level code is refused by
                  // SetLevel with its own message.
                  if (!map->SetLevel(FormValue(request, kFormSessionRef), seats, FormValue(request, kFormPriceLevel), &why))
                    return TextReply(Message(why));
                  return TextReply(Message(Counted(kMapMsgAssignedFormat, seats.size())));
                }));

  // As with mapLoad, the flag picks the reply at registration, so both lists share one lookup and
  // one refusal.
  auto list = [map, sale](bool exportList) {
    return [map, sale, exportList](const Request& request) {
      std::optional<Place> place = PlaceOf(*sale, FormValue(request, kFormSessionRef), FormValue(request, kFormArea));
      if (!place) return TextReply(Message(kMapMsgNoArea));
      return TextReply(exportList ? ExportXml(*map, *sale, *place) : SummaryXml(*map, *sale, *place));
    };
  };
  server.Handle(kSummaryPath, guarded(list(false)));
  server.Handle(kExportListPath, guarded(list(true)));

  server.HandlePage(kPriceLevelPage, [db, map, sale](const Request& request) {
    // This page is not wrapped by guarded, so it checks the login itself, before any lookup. An
    // empty cookie is refused without asking the database. Refusals are HTML pages with status 403
    // or 404, not text messages.
    if (request.sessionCookie.empty() || !db->SessionLogin(request.sessionCookie)) return PageRefused(403, "会话已失效，请重新登录。");
    std::optional<Place> place = PlaceOf(*sale, FormValue(request, kFormSession), FormValue(request, kFormArea));
    if (!place) return PageRefused(404, kMapMsgNoArea);
    return LevelPage(*map, *place);
  });
}

}  // namespace standin
