#pragma once
// The web viewer on the service's listener: its pages at "/", "/r/<path>" and "/static/",
// and the JSON API under "/api/" (docs/web-api.md). Thin: sessions, cookies, the CSRF check
// and JSON here; the login, access check, audit, masking, query, find, export and notes are
// the core's and the report service's, shared with the SOAP calls.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/report_service.h"
#include "server/web/open_handles.h"
#include "server/web/web_sessions.h"

namespace vellumark::server::web {

struct WebSettings {
    std::filesystem::path folder;  // the pages; empty: none served, the API still is
    SessionLifetimes lifetimes;
    WallClock clock = [] { return std::chrono::system_clock::now(); };
    std::size_t openReports = 256;  // reports held open at once by this server
};

class WebApi {
  public:
    // The store session holds the work files of the reports the web opens.
    WebApi(ReportService& service, WebSettings settings, store::StoreSession session);

    // Adds the routes; `tls` decides the cookie's Secure flag.
    void attach(httplib::Server& server, bool tls);

  private:
    struct Call;  // web_call.h
    using Handler = void (WebApi::*)(Call&);
    // A route of the API: the session check (and the CSRF check for a state change) comes
    // before the handler, the log line after it.
    void route(httplib::Server& server, const char* method, const std::string& pattern,
               const char* name, Handler handler, bool needsSession);

    void login(Call& call);
    void session(Call& call);
    void logout(Call& call);
    void tree(Call& call);
    void runs(Call& call);
    void open(Call& call);
    void page(Call& call);
    void close(Call& call);
    // report_calls.cpp: search, export and notes of an open report.
    void attachReportCalls(httplib::Server& server, const std::string& handlePattern);
    void find(Call& call);
    void fields(Call& call);
    void query(Call& call);
    void exportPages(Call& call);
    void notes(Call& call);
    void addNote(Call& call);

    // The open report `handle` of the call's session, opened here again on a miss; null
    // after the call was answered with 404.
    std::shared_ptr<OpenHandle> reportOf(Call& call);

    ReportService& service_;
    WebSettings settings_;
    WebSessions sessions_;
    OpenHandles handles_;
    bool tls_ = false;
};

}  // namespace vellumark::server::web
