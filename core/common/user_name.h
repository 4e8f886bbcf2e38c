#pragma once
#include <string>

#include "core/common/result.h"

namespace vellumark::common {

// The login name of the process owner.
Result<std::string> currentUserName();
// The user code every catalogue comparison and stored row uses: the login name in upper case.
Result<std::string> currentUserCode();

}  // namespace vellumark::common
