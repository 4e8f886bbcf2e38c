#pragma once
// Slows down repeated failed logins of one user or from one address: after three failures
// each further attempt waits twice as long as the one before, up to a few seconds. A
// success clears the user's and the address's count.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace vellumark::server {

class LoginThrottle {
  public:
    // How long this attempt must wait before its password is checked.
    std::chrono::milliseconds delayFor(const std::string& user, const std::string& address) const;
    void failed(const std::string& user, const std::string& address);
    void succeeded(const std::string& user, const std::string& address);

  private:
    mutable std::mutex mutex_;
    std::map<std::string, int> failures_;
};

}  // namespace vellumark::server
