/*
 * Builds the server's OpenSSL context in order: protocol floor, options and TLS 1.2 suites, then
 * the certificate chain, then the private key, which is checked against the certificate already
 * loaded. Both files are read whole into memory with a size cap and parsed from a memory BIO. Any
 * failure returns an error naming the file and leaves the OpenSSL error queue empty.
 */
#include "server/tls_context.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <string>

#include "core/common/input_file.h"

namespace vellumark::server {
namespace {

using common::ErrorCode;
using common::makeError;

// Far above any certificate chain or key.
constexpr std::size_t kMaxPemBytes = std::size_t{1024} * 1024;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// BIO_new_mem_buf reads straight from `bytes` without copying, so the string must outlive the BIO.
// Callers declare it first so it is destroyed last.
std::unique_ptr<BIO, BioFree> memoryBio(const std::string& bytes) {
    return std::unique_ptr<BIO, BioFree>(
        BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Clears the OpenSSL error queue so a later check on this thread does not see this failure's
// entries.
common::Error invalid(const std::string& what, const std::filesystem::path& path) {
    ERR_clear_error();
    return makeError(ErrorCode::kInvalidArgument, what + ": " + path.string());
}

common::Status useCertificateChain(SSL_CTX* context, const std::filesystem::path& path) {
    auto pem = common::readInputFile(path, kMaxPemBytes);
    if (!pem) {
        return makeError(ErrorCode::kIo, "Certificado não pode ser lido: " + path.string() + " (" +
                                             pem.error().message + ")");
    }
    auto bio = memoryBio(*pem);
    // The first PEM certificate is the server's own. SSL_CTX_use_certificate takes its own
    // reference, so `leaf` still frees ours.
    std::unique_ptr<X509, X509Free> leaf(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!leaf || SSL_CTX_use_certificate(context, leaf.get()) != 1) {
        return invalid("Certificado inválido", path);
    }
    // Every further certificate in the file joins the chain, with add1 taking its own reference.
    // Reading stops at the first block that is not a certificate, including the end of the data.
    for (;;) {
        std::unique_ptr<X509, X509Free> issuer(
            PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!issuer) break;
        if (SSL_CTX_add1_chain_cert(context, issuer.get()) != 1) {
            return invalid("Certificado inválido", path);
        }
    }
    ERR_clear_error();  // the end of the chain reads as an error
    return common::Ok{};
}

common::Status usePrivateKey(SSL_CTX* context, const std::filesystem::path& path) {
    auto pem = common::readInputFile(path, kMaxPemBytes);
    if (!pem) {
        return makeError(ErrorCode::kIo, "Chave não pode ser lida: " + path.string() + " (" +
                                             pem.error().message + ")");
    }
    auto bio = memoryBio(*pem);
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // SSL_CTX_check_private_key compares the key with the certificate loaded before, which is why
    // the chain must be installed first.
    if (!key || SSL_CTX_use_PrivateKey(context, key.get()) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        return invalid("Chave inválida", path);
    }
    return common::Ok{};
}

}  // namespace

common::Result<TlsContext> makeServerTlsContext(const std::filesystem::path& certificate,
                                                const std::filesystem::path& key) {
    TlsContext context(SSL_CTX_new(TLS_server_method()));
    if (!context) return makeError(ErrorCode::kUnavailable, "OpenSSL não iniciou");
    SSL_CTX* c = context.get();
    // No maximum is set, so TLS 1.3 stays available. The cipher list below affects TLS 1.2 only,
    // leaving the TLS 1.3 suites at OpenSSL's defaults.
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_options(
        c, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    if (SSL_CTX_set_cipher_list(c, kTls12Ciphers) != 1) {
        ERR_clear_error();
        return makeError(ErrorCode::kUnavailable, "OpenSSL não aceitou as cifras do servidor");
    }
    // Lets OpenSSL choose DH parameters, which the DHE suites in the list need.
    SSL_CTX_set_dh_auto(c, 1);
    if (auto used = useCertificateChain(c, certificate); !used) return used.error();
    if (auto used = usePrivateKey(c, key); !used) return used.error();
    return context;
}

}  // namespace vellumark::server
