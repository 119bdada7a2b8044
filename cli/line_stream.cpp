/*
 * Turns a byte stream into one answer per line. convertStream reads blocks and cuts them at line
 * feeds; UnfinishedLine carries a line's start over to the next block, and Answers gathers the
 * results until they are written once per block. A line that fails to convert becomes text and a
 * flag, while a failed read or write throws and ends the run.
 */
#include "line_stream.h"

#include "convert_command.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace mensurio::cli {
namespace {

// Returns 0 only at the end of input, which stops convertStream's loop; the block must not be
// empty, or a read of 0 bytes would look like that end. A read interrupted by a signal is
// repeated.
std::size_t readSome(int fd, std::vector<char> &block)
{
    for (;;) {
        const auto count = ::read(fd, block.data(), block.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "cannot read the input");
    }
}

class Answers
{
public:
    void add(std::string_view line)
    {
        try {
            m_text += convertLine(line).view();
        } catch (const std::invalid_argument &error) {
            m_text += "error: ";
            m_text += error.what();
            m_allConverted = false;
        }
        m_text += '\n';
    }

    void addTooLong(std::string_view start)
    {
        m_text += "error: line longer than " + std::to_string(maxLineBytes)
            + " bytes: " + quoteInput(start) + '\n';
        m_allConverted = false;
    }

    void flushTo(int fd)
    {
        writeAll(fd, m_text);
        m_text.clear();
    }

    // Covers the whole stream: flushTo() clears the text but leaves the flag.
    bool allConverted() const { return m_allConverted; }

private:
    std::string m_text;
    bool m_allConverted = true;
};

// The line being read across blocks, its line feed still to come. Of a line that outgrows
// maxLineBytes only the start is kept, for its error.
class UnfinishedLine
{
public:
    bool empty() const { return m_text.empty() && !m_tooLong; }

    void append(std::string_view piece)
    {
        if (m_tooLong)
            return;
        // Exactly maxLineBytes still fits. Lines lying within one block skip this check, which
        // holds as long as the block (65536 bytes) is smaller than the limit (1048576).
        if (m_text.size() + piece.size() <= maxLineBytes) {
            m_text += piece;
            return;
        }
        m_tooLong = true;
        m_text += piece.substr(0, quotedBytes + 1); // enough for quoteInput() to mark the cut
        // Only ever shortens: the text and the piece together exceeded the limit, so at least 65
        // bytes are there.
        m_text.resize(quotedBytes + 1);
    }

    void answerTo(Answers &answers)
    {
        if (m_tooLong)
            answers.addTooLong(m_text);
        else
            answers.add(m_text);
        m_text.clear();
        m_tooLong = false;
    }

private:
    std::string m_text;
    bool m_tooLong = false;
};

} // namespace

void writeAll(int fd, std::string_view data)
{
    // write() may take only part of the data, so the loop goes on with the rest; after EINTR it
    // retries the same bytes.
    while (!data.empty()) {
        const auto count = ::write(fd, data.data(), data.size());
        if (count >= 0)
            data.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "cannot write the output");
    }
}

bool convertStream(int inputFd, int outputFd)
{
    std::vector<char> block(std::size_t { 1 } << 16);
    UnfinishedLine unfinishedLine;
    Answers answers;
    while (const auto count = readSome(inputFd, block)) {
        std::string_view input(block.data(), count);
        for (auto end = input.find('\n'); end != std::string_view::npos; end = input.find('\n')) {
            if (unfinishedLine.empty()) {
                answers.add(input.substr(0, end)); // within one block: no copy
            } else {
                unfinishedLine.append(input.substr(0, end));
                unfinishedLine.answerTo(answers);
            }
            input.remove_prefix(end + 1);
        }
        // The rest after the last line feed must be copied now, since the next read overwrites the
        // block. An empty rest leaves no unfinished line.
        unfinishedLine.append(input);
        answers.flushTo(outputFd);
    }
    // A last line without a line feed is answered too.
    if (!unfinishedLine.empty())
        unfinishedLine.answerTo(answers);
    answers.flushTo(outputFd);
    return answers.allConverted();
}

} // namespace mensurio::cli
