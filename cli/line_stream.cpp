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

void writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const auto count = ::write(fd, data.data(), data.size());
        if (count >= 0)
            data.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "cannot write the output");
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

    void flushTo(int fd)
    {
        writeAll(fd, m_text);
        m_text.clear();
    }

    bool allConverted() const { return m_allConverted; }

private:
    std::string m_text;
    bool m_allConverted = true;
};

} // namespace

bool convertStream(int inputFd, int outputFd)
{
    std::vector<char> block(std::size_t { 1 } << 16);
    std::string unfinishedLine; // read up to the end of a block, its line feed still to come
    Answers answers;
    while (const auto count = readSome(inputFd, block)) {
        std::string_view input(block.data(), count);
        for (auto end = input.find('\n'); end != std::string_view::npos; end = input.find('\n')) {
            if (unfinishedLine.empty()) {
                answers.add(input.substr(0, end));
            } else {
                unfinishedLine += input.substr(0, end);
                answers.add(unfinishedLine);
                unfinishedLine.clear();
            }
            input.remove_prefix(end + 1);
        }
        unfinishedLine += input;
        answers.flushTo(outputFd);
    }
    if (!unfinishedLine.empty())
        answers.add(unfinishedLine);
    answers.flushTo(outputFd);
    return answers.allConverted();
}

} // namespace mensurio::cli
