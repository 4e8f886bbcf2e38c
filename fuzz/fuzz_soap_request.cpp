// Request bodies come from any client of the service.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/remote/soap_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto call = vellumark::remote::parseRequest(body);
    if (call.ok()) {
        // A parsed call always names a known operation and can be answered.
        if (call->operation == nullptr) __builtin_trap();
        (void)vellumark::remote::buildResponse(*call->operation, *call);
    }
    return 0;
}
