/*
 * Registers the handlers that answer seat-map, session and query requests. A handler takes form
 * values, finds the hall or area they name through HallOf and RequestedArea, and passes the result
 * to a reply builder whose text it returns. Stored state such as sessions, sold seats and area
 * records comes from one SaleData that the handlers share. Area records, legends and seat maps
 * answer with an empty plain text when the hall or area cannot be found.
 */
#include "VenueService.h"

#include <cstdlib>

#include "DemoHalls.h"
#include "SaleData.h"
#include "SaleProtocol.h"

namespace standin {
namespace {

// The hall comes from the stored session, not from the request itself. Null when the session is
// unknown, so callers check before they dereference.
const DemoHall* HallOf(SaleData& data, const Request& request) {
  std::optional<DemoSession> session = data.FindSession(FormValue(request, kFormSession));
  return session ? FindDemoHall(session->hallKey) : nullptr;
}

// Looks just in the hall of the request's session, so the area key is read relative to that
// session.
const DemoArea* RequestedArea(SaleData& data, const Request& request) {
  const DemoHall* hall = HallOf(data, request);
  return hall ? FindDemoArea(*hall, FormValue(request, kFormArea)) : nullptr;
}

// The sold seats of the requested session's area, as the database holds them.
SoldSeats SoldIn(SaleData& data, const Request& request, const DemoArea& area) {
  // The sold seats are read once, so drawing a map costs a set lookup per seat instead of a query.
  // The returned function shares ownership of the set and can outlive this call; seats sold later
  // do not show in it.
  auto sold = std::make_shared<std::set<std::pair<int, int>>>(data.SoldSeats(FormValue(request, kFormSession), area.key));
  return [sold](int row, int column) { return sold->count({row, column}) > 0; };
}

}  // namespace

void AddVenueService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  // Shared ownership keeps the data alive inside the handlers after this function returns.
  auto data = std::make_shared<SaleData>(*db);
  // The database is not open yet when main calls this, so the tables are prepared in this
  // callback; querying here directly would come too early.
  server.AfterOpen([data](TicketDatabase&, std::string* error) { return data->Prepare(SaleData::Today(), error); });
  // Every handler below is wrapped by this; a new one needs it too in order to get the same login
  // check.
  auto guarded = [db](Handler handler) { return Guarded(db, std::move(handler)); };
  // The catalog and its pages list the sessions on sale.
  server.Handle(kSessionCatalogPath, guarded([data](const Request&) {
                  return TextReply(SessionCatalogReply(data->SessionsInState(kOnSaleState)));
                }));
  // atoi turns a missing or non-numeric page into 0, so the reply builder must cope with 0 as well
  // as with real page numbers.
  server.Handle(kSessionPagePath, guarded([data](const Request& request) {
                  return TextReply(SessionPageReply(data->SessionsInState(kOnSaleState),
                                                    std::atoi(FormValue(request, kFormPage).c_str())));
                }));
  server.Handle(kCodeTablePath, guarded([](const Request&) { return TextReply(CodeTableReply()); }));
  // The hall may be null here and is passed on as it is, beside the session text.
  server.Handle(kQueryRecordsPath, guarded([data](const Request& request) {
                  return TextReply(QueryRecordsReply(FormValue(request, kFormSession), HallOf(*data, request)));
                }));
  server.Handle(kSecondChoicesPath, guarded([](const Request& request) {
                  return TextReply(SecondChoicesReply(FormValue(request, kFormFirst)));
                }));
  // The first cascade step finds its area by session and area key. The next two get just a code,
  // from which AreaOfCode finds the area, so they need no sale data.
  server.Handle(kLevel1Path, guarded([data](const Request& request) {
                  return TextReply(CascadeAreaReply(RequestedArea(*data, request)));
                }));
  server.Handle(kLevel2Path, guarded([](const Request& request) {
                  std::string code = FormValue(request, kFormSection);
                  return TextReply(CascadeSectionReply(AreaOfCode(code), code));
                }));
  server.Handle(kLevel3Path, guarded([](const Request& request) {
                  std::string code = FormValue(request, kFormSeatRow);
                  return TextReply(CascadeRowReply(AreaOfCode(code), code));
                }));
  // The area record as the database holds it; without an area, the session's only area with the
  // session's sale flags.
  server.Handle(kAreaInfoPath, guarded([data](const Request& request) {
                  const DemoHall* hall = HallOf(*data, request);
                  if (!hall) return TextReply("", kTextReplyType);
                  std::string key = FormValue(request, kFormArea);
                  std::vector<SaleArea> areas = data->Areas(hall->key);
                  // Without a key the answer is clear just when the hall has a single stored area;
                  // with two or more it would be a guess.
                  if (key.empty() && areas.size() != 1) return TextReply("", kTextReplyType);
                  for (const SaleArea& stored : areas) {
                    const DemoArea* area = FindDemoArea(*hall, stored.key);
                    // Passes over stored areas that the demo hall does not know, and those other
                    // than the one asked for.
                    if (!area || (!key.empty() && stored.key != key)) continue;
                    // A copy, because the demo area is const and shared. Stored name, kind, rows,
                    // columns and extra replace its own, and the remaining fields stay as the demo
                    // hall defines them.
                    DemoArea shown = *area;
                    shown.name = stored.name;
                    shown.kind = stored.kind;
                    shown.rows = stored.rows;
                    shown.columns = stored.columns;
                    shown.extra = stored.extra;
                    // Sale flags go out just for the request without a key; a named area gets an
                    // empty string in their place.
                    return TextReply(AreaReply(shown, key.empty() ? data->SaleFlagsOf(FormValue(request, kFormSession)) : ""));
                  }
                  return TextReply("", kTextReplyType);
                }));
  // The legend of an area, or of the session's whole hall when no area is named.
  server.Handle(kLegendPath, guarded([data](const Request& request) {
                  const DemoHall* hall = HallOf(*data, request);
                  if (!hall) return TextReply("", kTextReplyType);
                  std::string key = FormValue(request, kFormArea);
                  std::vector<const DemoArea*> areas;
                  // The pointers refer into the hall's own list and are used up within this
                  // request. A key that matches no area leaves the list empty and so gives the
                  // empty reply.
                  for (const DemoArea& area : hall->areas)
                    if (key.empty() || area.key == key) areas.push_back(&area);
                  return areas.empty() ? TextReply("", kTextReplyType) : TextReply(LegendReply(areas));
                }));
  server.Handle(kSeatMapPath, guarded([data](const Request& request) {
                  const DemoHall* hall = HallOf(*data, request);
                  const DemoArea* area = RequestedArea(*data, request);
                  // SoldIn dereferences the area, so it must stay in the branch where both
                  // pointers are known to be set.
                  return hall && area ? TextReply(SeatMapReply(*hall, *area, SoldIn(*data, request, *area)))
                                      : TextReply("", kTextReplyType);
                }));
}

}  // namespace standin
