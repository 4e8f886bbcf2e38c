// The service over HTTPS with a CA and a certificate made for the test: the client verifies
// the server, and refuses it without the CA.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "core/common/input_file.h"

#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway CA and server certificate in the fixture's database folder, and probes which
// TLS suites the running server accepts; every test calls makeCertificates before start so that
// server.pem, server.key, ca.pem and ca.key exist.
class HttpsService : public ServiceFixture {
  protected:
    // A CA, and a key and certificate for "localhost" signed by it.
    void makeCertificates() {
        // Every file the script makes (ca.key, ca.pem, server.key, server.csr, san.ext,
        // server.pem) lands in this folder, where the tests then look them up by name.
        const fs::path d = db->root();
        std::string script =
            "set -e; cd '" + d.string() +
            "';"
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
            "-subj /CN=TesteCA >/dev/null 2>&1;"
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=localhost >/dev/null 2>&1;"
            "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > san.ext;"
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-out server.pem -days 2 -extfile san.ext >/dev/null 2>&1";
        // The script is wrapped in bash -c, and any non-zero exit from it fails the assertion.
        ASSERT_EQ(std::system(("bash -c \"" + script + "\"").c_str()), 0);
    }

    // Whether `openssl s_client` completes a handshake offering only `suite` (TLS 1.2), or
    // offering TLS 1.3 only when `suite` is empty.
    bool handshakeWith(const std::string& suite) {
        // -tls1_3 alone lets OpenSSL pick any TLS 1.3 suite, while -tls1_2 with -cipher offers
        // just the one named suite. The -CAfile lets the server be verified, and stdin from
        // /dev/null makes s_client quit once the handshake is over.
        std::string command = "openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                              (suite.empty() ? " -tls1_3" : " -tls1_2 -cipher " + suite) +
                              " -CAfile '" + (db->root() / "ca.pem").string() +
                              "' </dev/null >/dev/null 2>&1";
        // An exit status of 0 from s_client is taken to mean the handshake completed.
        return std::system(command.c_str()) == 0;
    }
};

// Runs `work` and waits for it; a FIFO left without a writer would hold it for ever, so on
// time out a writer is opened and closed to let it go, and the run counts as hung.
template <typename Work>
auto withoutHanging(const fs::path& fifo, Work work) -> std::optional<decltype(work())> {
    // The work runs on its own thread, so the wait below can time out while the work is still
    // blocked opening the FIFO.
    auto running = std::async(std::launch::async, work);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        // get() hands back the result, or rethrows whatever the work threw.
        return running.get();
    }
    // A blocked read-open of a FIFO returns once a writer opens it. O_NONBLOCK keeps this open
    // from blocking in turn: with no reader it fails, and then nothing is closed.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    // The work is still joined after the release, so its thread never outlives the locals it
    // captured by reference.
    running.wait();
    return std::nullopt;
}

TEST_F(HttpsService, VerifiedWithTheConfiguredCaAndRefusedWithout) {
    makeCertificates();
    start(db->root() / "server.pem", db->root() / "server.key");

    // No CA is configured yet, so the test-made certificate cannot be verified and the connection
    // is refused as unavailable.
    auto unverified = remote::ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_FALSE(unverified.ok());
    EXPECT_EQ(unverified.error().code, common::ErrorCode::kUnavailable);

    transport.caFile = db->root() / "ca.pem";
    auto client = remote::ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(client.ok()) << client.error().message;
    // The endpoint names localhost, which the certificate matches through its DNS entry.
    EXPECT_TRUE(client->endpoint().starts_with("https://localhost:"));
    auto login = client->LogIn(kUser, kPassword);
    ASSERT_TRUE(login.ok()) << login.error().message;
    EXPECT_NE(login->ConnectionID, 0);
}

TEST_F(HttpsService, TheWebSessionCookieIsSecureUnderTls) {
    makeCertificates();
    web = true;
    start(db->root() / "server.pem", db->root() / "server.key");
    httplib::SSLClient browser("127.0.0.1", port);
    // This client has no CA loaded, so verification would fail before the cookie could be read.
    browser.enable_server_certificate_verification(false);  // only the cookie is looked at
    auto res =
        browser.Post("/api/login",
                     std::string("{\"user\":\"") + kUser + "\",\"password\":\"" + kPassword + "\"}",
                     "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const std::string cookie = res->get_header_value("Set-Cookie");
    // ends_with makes Secure the last attribute, after the ones the cookie also carries without
    // TLS.
    EXPECT_TRUE(cookie.ends_with("; Path=/; HttpOnly; SameSite=Strict; Secure")) << cookie;
}

TEST_F(HttpsService, OnlyForwardSecretSuitesAreOffered) {
    makeCertificates();
    start(db->root() / "server.pem", db->root() / "server.key");
    EXPECT_TRUE(handshakeWith("ECDHE-RSA-AES128-GCM-SHA256"));
    EXPECT_TRUE(handshakeWith("ECDHE-RSA-CHACHA20-POLY1305"));
    EXPECT_TRUE(handshakeWith(""));
    // RSA key exchange, and CBC under ECDHE.
    EXPECT_FALSE(handshakeWith("AES128-GCM-SHA256"));
    // Both CBC suites, with and without ECDHE, are expected to fail the handshake.
    EXPECT_FALSE(handshakeWith("AES256-SHA"));
    EXPECT_FALSE(handshakeWith("ECDHE-RSA-AES128-SHA"));
}

TEST_F(HttpsService, CertificateKeyAndCaFileAreRegularFilesReadWithoutWaiting) {
    makeCertificates();
    const fs::path fifo = db->root() / "fifo.pem";
    // A FIFO stands in for a PEM file: opening it for reading blocks until some writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path cert = db->root() / "server.pem";
    const fs::path key = db->root() / "server.key";
    start(cert, key);

    // The file exists but holds no PEM, so it tests parsing rather than the file-type check.
    std::ofstream(db->root() / "lixo.pem") << "não é PEM\n";
    // Each case holds one bad file and the text its error must contain. ca.key is a real key, but
    // not the one that belongs to server.pem.
    struct Case {
        fs::path certificate;
        fs::path key;
        std::string said;
    } cases[] = {{fifo, key, std::string(common::kNotRegularFileMessage)},
                 {cert, fifo, std::string(common::kNotRegularFileMessage)},
                 {db->root() / "lixo.pem", key, "Certificado inválido"},
                 {cert, db->root() / "ca.key", "Chave inválida"}};
    for (const Case& c : cases) {
        // Each bind runs under withoutHanging, so a server that opens the FIFO ends up as nullopt
        // instead of blocking the test.
        auto bound = withoutHanging(fifo, [&] {
            ListenOptions options;
            options.port = 0;
            options.certificate = c.certificate;
            options.key = c.key;
            // The front is built and dropped inside the lambda, so each case binds a fresh one on
            // a free port.
            HttpFront front(*service, options);
            return front.bind();
        });
        ASSERT_TRUE(bound.has_value()) << "the server hung on " << c.certificate << " " << c.key;
        ASSERT_FALSE(bound->ok());
        EXPECT_NE(bound->error().message.find(c.said), std::string::npos) << bound->error().message;
    }

    transport.caFile = fifo;
    auto client = withoutHanging(fifo, [&] {
        auto connected = remote::ServiceClient::connect(wsdlUrl(), transport);
        // An empty string stands for a successful connect, so the find below fails the expectation
        // in that case.
        return connected ? std::string() : connected.error().message;
    });
    ASSERT_TRUE(client.has_value()) << "the client hung on its CA file";
    EXPECT_NE(client->find(common::kNotRegularFileMessage), std::string::npos) << *client;
}

}  // namespace
}  // namespace vellumark::server::testing
