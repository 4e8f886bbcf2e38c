// The service over HTTPS with a CA and a certificate made for the test: the client verifies
// the server, and refuses it without the CA.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;

class HttpsService : public ServiceFixture {
  protected:
    // A CA, and a key and certificate for "localhost" signed by it.
    void makeCertificates() {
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
        ASSERT_EQ(std::system(("bash -c \"" + script + "\"").c_str()), 0);
    }
};

TEST_F(HttpsService, VerifiedWithTheConfiguredCaAndRefusedWithout) {
    makeCertificates();
    start(db->root() / "server.pem", db->root() / "server.key");

    auto unverified = remote::ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_FALSE(unverified.ok());
    EXPECT_EQ(unverified.error().code, common::ErrorCode::kUnavailable);

    transport.caFile = db->root() / "ca.pem";
    auto client = remote::ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(client.ok()) << client.error().message;
    EXPECT_TRUE(client->endpoint().starts_with("https://localhost:"));
    auto login = client->LogIn(kUser, kPassword);
    ASSERT_TRUE(login.ok()) << login.error().message;
    EXPECT_NE(login->ConnectionID, 0);
}

}  // namespace
}  // namespace vellumark::server::testing
