#pragma once

#include <functional>

namespace qvn {

// Processes events until `done` returns true or `timeoutMs` have passed; true when done. The
// objects `done` looks at may be freed by the events handled meanwhile: check them there.
bool waitUntil(int timeoutMs, const std::function<bool()>& done);

} // namespace qvn
