/*
 * Holds the service contract as data. One table lists each operation with its parameters in order,
 * their types and modes, the result type and whether the credentials go in the SOAP header.
 * Request and response builders walk this table to choose and order elements, and parsers use it
 * to know what to read and how to validate it. The helpers derive the SOAPAction, the XML Schema
 * type names and the messages for AbreRelatorio statuses.
 */
#include "core/remote/service_contract.h"

namespace vellumark::remote {

const std::vector<Operation>& operations() {
    using enum ParameterMode;
    using enum ValueType;
    // Built once, on first use, as a function-local static and returned by reference. Entry order
    // is kept, and each operation's parameter order is the order buildCall writes its elements.
    // ExecutaNovaQueryFacil alone sets credentialsInHeader, since none of its parameters is a
    // login; ExecutaQueryFacil, likewise, has no login parameters.
    static const std::vector<Operation> table = {
        {"LogIn",
         {{"Usuario", kString, kIn}, {"Senha", kString, kIn}, {"ConnectionID", kInt, kOut}},
         kString,
         false},
        {"GetRelatorio",
         {{"Usuario", kString, kIn},
          {"Senha", kString, kIn},
          {"ConnectionID", kInt, kIn},
          {"ListaCodRel", kString, kIn},
          {"FullPaths", kString, kInOut}},
         kString,
         false},
        {"GetPagina",
         {{"Usuario", kString, kIn},
          {"Senha", kString, kIn},
          {"ConnectionID", kInt, kIn},
          {"Relatorio", kString, kIn},
          {"PagNum", kInt, kIn},
          {"QtdBytes", kInt, kOut},
          {"Pagina", kString, kOut}},
         kString,
         false},
        {"AbreRelatorio",
         {{"Usuario", kString, kIn},
          {"Senha", kString, kIn},
          {"ConnectionID", kInt, kIn},
          {"FullPath", kString, kIn},
          {"QtdPaginas", kInt, kOut},
          {"StrCampos", kString, kOut},
          {"Rel64", kByte, kOut},
          {"Rel133", kByte, kOut},
          {"CmprBrncs", kByte, kOut}},
         kInt,
         false},
        {"ExecutaQueryFacil",
         {{"comandoSql", kString, kIn}, {"PathDB", kString, kIn}, {"eBDE", kBoolean, kIn}},
         kString,
         false},
        {"ExecutaNovaQueryFacil",
         {{"gridXML", kString, kIn},
          {"fileName", kString, kIn},
          {"usuario", kString, kIn},
          {"mensagem", kString, kInOut},
          {"xmlData", kString, kInOut}},
         kBoolean,
         true},
    };
    return table;
}

const Operation* findOperation(std::string_view name) {
    // A linear, case-sensitive scan over the table; an unknown name gives nullptr, which call and
    // parseRequest turn into errors.
    for (const Operation& op : operations())
        if (op.name == name) return &op;
    return nullptr;
}

std::string soapAction(std::string_view operationName) {
    // For "LogIn" this gives kNamespace, then "#LogIn".
    return std::string(kNamespace) + "#" + std::string(operationName);
}

std::string_view xsdType(ValueType type) {
    switch (type) {
        case ValueType::kString:
            return "xs:string";
        case ValueType::kInt:
            return "xs:int";
        case ValueType::kByte:
            return "xs:unsignedByte";
        case ValueType::kBoolean:
            return "xs:boolean";
    }
    // Reached only for a value outside the four enumerators, which falls back to the string type.
    return "xs:string";
}

std::optional<std::string> statusMessage(std::int32_t status, const std::string& user,
                                         const std::string& fileName) {
    // Zero and any code not listed fall to the default and give nothing, so a caller has no
    // message to show for them.
    switch (status) {
        case kNotAuthorised:
            return "Usuário " + user + " não autorizado a abrir este relatório: " + fileName;
        case kIoFailure:
            return "Falha de I/O " + fileName;
        case kEmptyReport:
            return "Relatório vazio " + fileName;
        case kInvalidDefinition:
            return "DFN inválida " + fileName;
        case kPageIndexSecondKind:
            return "ArqPag 2 " + fileName;
        case kPageIndexFirstKind:
            return "ArqPag 1 " + fileName;
        case kUnexpectedError:
            return "Erro não detectado " + fileName;
        default:
            return std::nullopt;
    }
}

}  // namespace vellumark::remote
