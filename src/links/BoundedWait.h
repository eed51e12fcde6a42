#pragma once

#include <functional>

namespace qvn {

// Processes events until `done` returns true, `timeoutMs` have passed or the program quits; true
// when done. The objects `done` looks at may be freed by the events handled meanwhile: check
// them there.
bool waitUntil(int timeoutMs, const std::function<bool()>& done);

} // namespace qvn
