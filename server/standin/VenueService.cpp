#include "VenueService.h"

#include <cstdlib>

#include "DemoHalls.h"
#include "VenueProtocol.h"

namespace standin {
namespace {

std::string FormValue(const Request& request, const char* key) {
  auto it = request.form.find(key);
  return it == request.form.end() ? std::string() : it->second;
}

Reply Text(const std::string& body, const char* type = "text/xml; charset=UTF-8") {
  Reply reply;
  reply.body = body;
  reply.contentType = type;
  return reply;
}

const DemoArea* RequestedArea(const Request& request) {
  const DemoHall* hall = HallOfSession(FormValue(request, kFormSession));
  return hall ? FindDemoArea(*hall, FormValue(request, kFormArea)) : nullptr;
}

}  // namespace

void AddVenueService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  // Wraps a handler so that only requests of a logged-in operator reach it.
  auto guarded = [db](std::function<Reply(const Request&)> handler) {
    return [db, handler](const Request& request) {
      if (request.sessionCookie.empty() || !db->SessionLogin(request.sessionCookie)) {
        return Text(kNotLoggedInText, "text/plain; charset=UTF-8");
      }
      return handler(request);
    };
  };
  server.Handle(kSessionCatalogPath, guarded([](const Request&) { return Text(SessionCatalogReply()); }));
  server.Handle(kSessionPagePath, guarded([](const Request& request) {
                  return Text(SessionPageReply(std::atoi(FormValue(request, kFormPage).c_str())));
                }));
  server.Handle(kCodeTablePath, guarded([](const Request&) { return Text(CodeTableReply()); }));
  server.Handle(kQueryRecordsPath, guarded([](const Request& request) {
                  return Text(QueryRecordsReply(FormValue(request, kFormSession)));
                }));
  server.Handle(kSecondChoicesPath, guarded([](const Request& request) {
                  return Text(SecondChoicesReply(FormValue(request, kFormFirst)));
                }));
  server.Handle(kLevel1Path, guarded([](const Request& request) { return Text(CascadeAreaReply(RequestedArea(request))); }));
  server.Handle(kLevel2Path, guarded([](const Request& request) {
                  std::string code = FormValue(request, kFormSection);
                  return Text(CascadeSectionReply(AreaOfCode(code), code));
                }));
  server.Handle(kLevel3Path, guarded([](const Request& request) {
                  std::string code = FormValue(request, kFormSeatRow);
                  return Text(CascadeRowReply(AreaOfCode(code), code));
                }));
  auto withArea = [](std::string (*build)(const DemoArea&)) {
    return [build](const Request& request) {
      const DemoArea* area = RequestedArea(request);
      return area ? Text(build(*area)) : Text("", "text/plain; charset=UTF-8");
    };
  };
  server.Handle(kAreaInfoPath, guarded(withArea(&AreaReply)));
  server.Handle(kLegendPath, guarded(withArea(&LegendReply)));
  server.Handle(kSummaryPath, guarded(withArea(&SummaryReply)));
  server.Handle(kExportPath, guarded(withArea(&ExportReply)));
  server.Handle(kSeatMapPath, guarded([](const Request& request) {
                  const DemoHall* hall = HallOfSession(FormValue(request, kFormSession));
                  const DemoArea* area = RequestedArea(request);
                  return hall && area ? Text(SeatMapReply(*hall, *area)) : Text("", "text/plain; charset=UTF-8");
                }));
}

}  // namespace standin
