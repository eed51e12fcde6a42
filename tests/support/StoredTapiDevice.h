#pragma once

namespace qvn::test {

// Stores the settings of a program that starts on the first simulated TAPI line, with its data
// folder made and no first-start window, for tests that start the real program.
void storeTapiDevice();

} // namespace qvn::test
