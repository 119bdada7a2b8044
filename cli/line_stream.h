#pragma once

#include <cstddef>
#include <string_view>

namespace mensurio::cli {

// No number, however many digits it is written with, comes near this: a longer line is answered
// with an error that quotes only its start, and is never held whole in memory.
inline constexpr std::size_t maxLineBytes = std::size_t { 1 } << 20;

// Answers every "VALUE FROM TO" line read from inputFd with one line on outputFd: the result, or
// "error: " and the message. Input is read in large blocks, and the answers to all lines read so
// far are written before waiting for more, so a long file streams and an interactive caller
// gets each answer at once. Returns true when every line converted; throws std::system_error
// when reading or writing fails.
bool convertStream(int inputFd, int outputFd);

// Writes all of data, or throws std::system_error ("cannot write the output: ...").
void writeAll(int fd, std::string_view data);

} // namespace mensurio::cli
