// mensurio-convert: the converter's arithmetic and number text, for shells and scripts.

#include "convert_command.h"
#include "line_stream.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Printed as it stands, to standard output for --help and to standard error for a wrong number of
// arguments. It repeats facts held elsewhere: the 1048576 bytes are maxLineBytes, and the units
// also stand in convertQuantity's message, so they have to change together.
constexpr std::string_view usage = R"(Usage: mensurio-convert VALUE FROM TO
       mensurio-convert < LINES
       mensurio-convert --help | --version

Converts VALUE, given in the unit FROM, into the unit TO and prints the result as the
Mensurio app shows it: the shortest digits that read back as the same double, in decimal
notation from 0.000001 up to below 1e+21 and in exponent notation beyond (1e-7, 1e+24).

Units:  mass    g kg mg cg
        length  m km mm cm

VALUE is a decimal number such as 12, 0.5, 5. or 1.5e-7, or Infinity, with an optional
leading "-" or "+". FROM and TO must be units of one category; the category is FROM's (TO's
when FROM is unknown), so "1 kg m" fails with "Invalid units for mass conversion.".

With no arguments, reads lines "VALUE FROM TO" from standard input and writes one line for
each: the result, or "error: " followed by the message. Each answer is written as soon as
its line has been read. A line longer than 1 MiB (1048576 bytes) is answered with an error
that quotes its start, and reading goes on with the next line.

Exit status: 0 when every conversion succeeded, 1 when one failed (the message goes to
standard error, or to its "error: " line), 2 for a usage error or when input or output fails.
)";

// The answer is complete before anything is written, so a failed conversion leaves standard output
// empty. The write stays outside the try block: its std::system_error passes on to main() and
// gives status 2, not 1.
int convertArguments(std::string_view value, std::string_view from, std::string_view to)
{
    std::string answer;
    try {
        answer = mensurio::cli::convertQuantity(value, from, to).toString() + '\n';
    } catch (const std::invalid_argument &error) {
        std::cerr << "mensurio-convert: " << error.what() << '\n';
        return 1;
    }
    mensurio::cli::writeAll(STDOUT_FILENO, answer);
    return 0;
}

// Chooses by the number of arguments: none reads lines, one is an option, three are a conversion,
// and two or more than three get the usage text and status 2.
int run(const std::vector<std::string_view> &arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        mensurio::cli::writeAll(STDOUT_FILENO, usage);
        return 0;
    }
    if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-v")) {
        // The literals are joined at compile time, so MENSURIO_VERSION must be defined as a quoted
        // string.
        mensurio::cli::writeAll(STDOUT_FILENO, "mensurio-convert " MENSURIO_VERSION "\n");
        return 0;
    }
    // A lone argument is an option; values come in threes.
    if (arguments.size() == 1) {
        // A lone value such as 12 ends here as well.
        std::cerr << "mensurio-convert: unknown option '" << arguments[0]
                  << "'. Try 'mensurio-convert --help'.\n";
        return 2;
    }
    if (arguments.empty())
        return mensurio::cli::convertStream(STDIN_FILENO, STDOUT_FILENO) ? 0 : 1;
    if (arguments.size() == 3)
        return convertArguments(arguments[0], arguments[1], arguments[2]);
    std::cerr << usage;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        // The range skips the program's name; with no arguments it is empty, which leads to the
        // line stream. The views point into argv, which lasts for the whole run.
        return run({ argv + 1, argv + argc });
    } catch (const std::system_error &error) { // reading or writing failed
        std::cerr << "mensurio-convert: " << error.what() << '\n';
        return 2;
    }
}
