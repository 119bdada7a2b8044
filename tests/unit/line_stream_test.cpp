/*
 * Runs convertStream on the descriptors of temporary files and compares the whole output with the
 * expected text. runStream ties the helpers together: fileWith prepares the input, and contentsOf
 * collects the answers once the conversion has returned. The boolean result is checked beside the
 * output, since a refused line makes it false without stopping the lines after it.
 */
#include "line_stream.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mensurio::cli {
namespace {

struct FileCloser
{
    // Closing is also the cleanup, as a file from std::tmpfile is deleted when it is closed.
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

TemporaryFile fileWith(const std::string &text)
{
    TemporaryFile file(std::tmpfile());
    std::fwrite(text.data(), 1, text.size(), file.get());
    // The reader uses the descriptor and does not see stdio's buffer, so the text must be flushed
    // first. The rewind then puts the offset, which the descriptor shares, back at the start.
    std::fflush(file.get());
    std::rewind(file.get());
    return file;
}

std::string contentsOf(std::FILE *file)
{
    std::rewind(file);
    std::string text;
    std::array<char, 4096> block {};
    while (const auto count = std::fread(block.data(), 1, block.size(), file))
        text.append(block.data(), count);
    return text;
}

struct StreamResult
{
    bool allConverted;
    std::string output;
};

StreamResult runStream(const std::string &input)
{
    const auto in = fileWith(input);
    const TemporaryFile out(std::tmpfile());
    // fileno only lends the descriptors: both files must stay open until the output has been read.
    const bool allConverted = convertStream(fileno(in.get()), fileno(out.get()));
    return { allConverted, contentsOf(out.get()) };
}

TEST(LineStream, AnswersEachLineInOrder)
{
    // The empty line gets an answer of its own, and the last line is answered though no newline
    // ends it.
    const auto result = runStream("1 km m\n3 mm cm\n1 kg m\n\n2 g mg");
    EXPECT_FALSE(result.allConverted);
    EXPECT_EQ(result.output,
              "1000\n"
              "0.30000000000000004\n"
              "error: Invalid units for mass conversion.\n"
              "error: expected VALUE FROM TO, got \"\"\n"
              "2000\n");
}

TEST(LineStream, JoinsLinesThatCrossReadBlocks)
{
    // Lines of varying length, far more than one read block, so that many lines are split.
    std::string input;
    std::string expected;
    for (int i = 0; i < 20'000; ++i) {
        input += std::to_string(i) + " kg g\r\n";
        // Zero is written apart because appending "000" would give "0000"; 7 gives "7000". The
        // "\r" before each newline must not become part of the unit.
        expected += (i == 0 ? "0" : std::to_string(i) + "000") + "\n";
    }
    const auto result = runStream(input);
    EXPECT_TRUE(result.allConverted);
    EXPECT_EQ(result.output, expected);
}

// A line up to the limit is read like any other; a longer one, even across many blocks, is
// answered by a short error and the lines after it go on.
TEST(LineStream, ALineBeyondTheLimitIsRefusedAndReadingGoesOn)
{
    // "1 km m" is 6 bytes, so this line is exactly maxLineBytes long without its newline, and the
    // next one is a single byte longer.
    const std::string longest = std::string(maxLineBytes - 6, ' ') + "1 km m";
    const std::string tooLong = std::string(maxLineBytes - 5, ' ') + "1 km m";
    const auto result = runStream(longest + "\n" + tooLong + "\n2 m cm\n" + tooLong);
    EXPECT_FALSE(result.allConverted);
    // Only the first 64 bytes of the line are quoted, all of them padding here. The same refusal
    // is expected for the last line, which has no newline.
    const std::string refusal
        = "error: line longer than 1048576 bytes: \"" + std::string(64, ' ') + "\"...\n";
    EXPECT_EQ(result.output, "1000\n" + refusal + "200\n" + refusal);
}

TEST(LineStream, EmptyInputGivesNoAnswers)
{
    const auto result = runStream("");
    EXPECT_TRUE(result.allConverted);
    EXPECT_EQ(result.output, "");
}

} // namespace
} // namespace mensurio::cli
