#pragma once
// The report service's contract: interface, namespace, SOAPAction, the six operations with
// their parameters in order and modes, and the statuses of AbreRelatorio. Client, server and
// WSDL all read these tables, so the three cannot drift apart.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::remote {

inline constexpr std::string_view kInterfaceName = "IVellumarkServer";
inline constexpr std::string_view kNamespace = "urn:VellumarkServerIntf-IVellumarkServer";
inline constexpr std::string_view kServiceName = "IVellumarkServerservice";
inline constexpr std::string_view kPortName = "IVellumarkServerPort";
inline constexpr std::string_view kWsdlPath =
    "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
// Where the SOAP endpoint is served; the WSDL's soap:address names it.
inline constexpr std::string_view kSoapPath =
    "/vellumark/VellumarkServer.exe/soap/IVellumarkServer";

enum class ParameterMode { kIn, kOut, kInOut };  // "const", "out", "var"
enum class ValueType { kString, kInt, kByte, kBoolean };

struct Parameter {
    std::string_view name;
    ValueType type;
    ParameterMode mode;
};

struct Operation {
    std::string_view name;
    std::vector<Parameter> parameters;  // in order
    ValueType result;
    // The operation's parameters name no login, so the caller's user, password and connection
    // number travel in the SOAP header `kCredentialsHeader` (children named as in LogIn).
    bool credentialsInHeader;
};

inline constexpr std::string_view kCredentialsHeader = "Credenciais";
inline constexpr std::array<std::string_view, 3> kCredentialNames = {"Usuario", "Senha",
                                                                     "ConnectionID"};

// The six operations in slot order.
const std::vector<Operation>& operations();
const Operation* findOperation(std::string_view name);

// "urn:VellumarkServerIntf-IVellumarkServer#" + name.
std::string soapAction(std::string_view operationName);
// The XML Schema type name ("xs:string", "xs:int", "xs:unsignedByte", "xs:boolean").
std::string_view xsdType(ValueType type);

// Statuses of AbreRelatorio.
enum AbreRelatorioStatus : std::int32_t {
    kOpened = 0,
    kNotAuthorised = 1,
    kIoFailure = 2,
    kEmptyReport = 3,
    kInvalidDefinition = 4,
    kPageIndexSecondKind = 5,
    kPageIndexFirstKind = 6,
    kUnexpectedError = 99999,
};

// The message for `status` on `fileName` (the last component of the path); nothing for 0
// and for codes outside the table.
std::optional<std::string> statusMessage(std::int32_t status, const std::string& user,
                                         const std::string& fileName);

}  // namespace vellumark::remote
