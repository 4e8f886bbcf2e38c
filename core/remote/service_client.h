#pragma once
// The client of the report service: reads the WSDL at the configured address for the
// endpoint (the soap:address of port IVellumarkServerPort), then calls the operations with
// the user, password and connection number of the login. Texts given and returned are UTF-8;
// packed results come back unpacked and converted. The password is kept only in memory and
// never put in a message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/remote/hit_packet.h"
#include "core/remote/http_transport.h"
#include "core/remote/query_grid_text.h"
#include "core/remote/report_opening.h"
#include "core/remote/soap_envelope.h"

namespace vellumark::remote {

struct RunLists {
    std::vector<std::string> displayed;  // "YYYY/MM/DD, HH:NN:SS name ->    12 Pgns"
    std::vector<std::string> paths;      // the same date prefix, then the server path
};

class ServiceClient {
  public:
    // Fetches the WSDL at `wsdlUrl` and takes the endpoint from it. An endpoint that would
    // drop https for http is refused.
    static common::Result<ServiceClient> connect(const std::string& wsdlUrl,
                                                 TransportSettings settings);
    const std::string& endpoint() const { return endpoint_; }

    // LogIn: on success the connection number is kept; the text is the unpacked result
    // (the catalogue, or the server's explanation when ConnectionID is 0).
    struct Login {
        std::int32_t ConnectionID = 0;
        std::string text;
    };
    common::Result<Login> LogIn(const std::string& user, const std::string& password);
    std::int32_t connectionId() const { return connectionId_; }

    // The runs of the catalogue folder `fullPaths` ("SIS\GRUPO\SUB\CODREL\"), each list
    // sorted descending on its own.
    common::Result<RunLists> GetRelatorio(const std::string& codRel, const std::string& fullPaths);
    // The status, and on 0 the report's outputs.
    common::Result<std::pair<std::int32_t, OpenedReport>> AbreRelatorio(const std::string& path);
    common::Result<FetchedPage> GetPagina(const std::string& path, std::int32_t page);
    // Nothing when the server answers false (no easy query for this report).
    common::Result<std::optional<std::vector<RemoteHit>>> ExecutaNovaQueryFacil(
        const std::vector<QueryGridRow>& grid, const std::string& path, const std::string& osUser,
        const std::string& pattern);

    // One operation with `inputs`; a SOAP fault or a transport error is the error.
    common::Result<SoapMessage> call(std::string_view operation, const SoapMessage& inputs) const;

  private:
    ServiceClient(HttpTransport transport, std::string endpoint)
        : transport_(std::move(transport)), endpoint_(std::move(endpoint)) {}
    SoapMessage credentials() const;

    HttpTransport transport_;
    std::string endpoint_;
    std::string user_;
    std::string password_;
    std::int32_t connectionId_ = 0;
};

// The endpoint named by a WSDL document for the service's port, or an error.
common::Result<std::string> endpointFromWsdl(std::string_view wsdl);

}  // namespace vellumark::remote
