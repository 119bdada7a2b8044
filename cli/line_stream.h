#pragma once

namespace mensurio::cli {

// Answers every "VALUE FROM TO" line read from inputFd with one line on outputFd: the result, or
// "error: " and the message. Input is read in large blocks, and the answers to all lines read so
// far are written before waiting for more, so a long file streams and an interactive caller
// gets each answer at once. Returns true when every line converted; throws std::system_error
// when reading or writing fails.
bool convertStream(int inputFd, int outputFd);

} // namespace mensurio::cli
