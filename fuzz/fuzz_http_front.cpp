// The bytes of one connection to the report server, as any client may send them: request
// lines, headers, body framing (lengths, chunks) and several requests in a row, through the
// server's own routes to the service behind them. The service is set up once, over an empty
// archive, an empty users file and no catalogue.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string_view>

#include "core/common/private_directory.h"
#include "server/http_front.h"

namespace {

using namespace vellumark;

class Front {
  public:
    Front()
        : dir_(common::PrivateDirectory::create().value()),
          users_(emptyUsers(dir_.path() / "users")),
          catalogue_(dir_.path()),
          service_(dir_.path(), catalogue_, users_),
          front_(service_, server::ListenOptions{}) {}
    server::HttpFront& front() { return front_; }

  private:
    static server::UsersFile emptyUsers(const std::filesystem::path& path) {
        std::ofstream{path};
        ::chmod(path.c_str(), 0600);
        return server::UsersFile::load(path).value();
    }
    common::PrivateDirectory dir_;
    server::UsersFile users_;
    server::GuardedCatalogue catalogue_;
    server::ReportService service_;
    server::HttpFront front_;
};

server::HttpFront& front() {
    static Front once;
    return once.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view received(reinterpret_cast<const char*>(data), size);
    const std::string answer = front().answer(received);
    // Whatever came in, what goes out is HTTP or nothing.
    if (!answer.empty() && !answer.starts_with("HTTP/1.1 ")) __builtin_trap();
    return 0;
}
