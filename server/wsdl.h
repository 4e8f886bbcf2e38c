#pragma once
// The service's WSDL 1.1 document, made from the contract tables: types, messages, the
// portType, an RPC binding (literal parts in the interface's namespace) and the service with
// its port, whose soap:address is `endpoint`.
#include <string>

namespace vellumark::server {

std::string buildWsdl(const std::string& endpoint);

}  // namespace vellumark::server
