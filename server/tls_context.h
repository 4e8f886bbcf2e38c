#pragma once
// The server's TLS context: certificate chain and key read as regular files only (a FIFO or a
// device named by mistake must not hang the start), TLS 1.2 with forward-secret AEAD suites
// only, and TLS 1.3.
#include <openssl/ssl.h>

#include <filesystem>
#include <memory>

#include "core/common/result.h"

namespace vellumark::server {

struct TlsContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;

// The TLS 1.2 suites offered: ECDHE or DHE key exchange, AES-GCM or ChaCha20-Poly1305.
inline constexpr const char* kTls12Ciphers =
    "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20:!PSK:!aNULL";

// A context for `certificate` (PEM, the server's certificate first, then its chain) and `key`.
common::Result<TlsContext> makeServerTlsContext(const std::filesystem::path& certificate,
                                                const std::filesystem::path& key);

}  // namespace vellumark::server
