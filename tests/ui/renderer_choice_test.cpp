// Which renderer draws the window: the command line's, the environment's, or the machine's.

#include "renderer_choice.h"

#include <gtest/gtest.h>

namespace mensurio {
namespace {

// Most checks here are pure: the answer follows from the arguments alone. The last goes through
// the process environment and so has to put back what it changed. A recognised option on the
// command line outranks the environment, which outranks the hardware; a name such as vulkan counts
// as no option at all.
TEST(RendererChoice, TheCommandLineThenTheEnvironmentThenTheMachine)
{
    struct Case
    {
        std::optional<Renderer> asked;
        bool environment;
        bool hardware;
        Renderer chosen;
    };
    const std::vector<Case> cases {
        { std::nullopt, false, false, Renderer::Software }, // no GPU: software
        { std::nullopt, false, true, Renderer::Default },
        { std::nullopt, true, false, Renderer::FromEnvironment },
        { Renderer::Default, true, false, Renderer::Default }, // the option over the rest
        { Renderer::Software, false, true, Renderer::Software },
    };
    // The message prints the two flags as digits: "10" is environment set, no hardware, which fits
    // both the third and the fourth case.
    for (const auto &[asked, environment, hardware, chosen] : cases)
        EXPECT_EQ(chooseRenderer(asked, environment, hardware), chosen) << environment << hardware;

    EXPECT_EQ(rendererAskedFor({ "Mensurio", "--renderer=software" }), Renderer::Software);
    EXPECT_EQ(rendererAskedFor({ "Mensurio", "--renderer=default" }), Renderer::Default);
    EXPECT_EQ(rendererAskedFor({ "Mensurio", "--renderer=vulkan" }), std::nullopt);
    EXPECT_EQ(rendererAskedFor({ "Mensurio" }), std::nullopt);
}

TEST(RendererChoice, AnEmptyBackendVariableIsNoChoice)
{
    const QByteArray before = qgetenv("QT_QUICK_BACKEND");
    // An empty variable and an unset one both read back as an empty array, so whether it was set
    // is kept apart for the restore.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
    qputenv("QT_QUICK_BACKEND", "");
    EXPECT_FALSE(backendInEnvironment());
    qputenv("QT_QUICK_BACKEND", "software");
    EXPECT_TRUE(backendInEnvironment());
    qunsetenv("QT_QUICK_BACKEND");
    EXPECT_FALSE(backendInEnvironment());
    if (wasSet)
        qputenv("QT_QUICK_BACKEND", before);
}

} // namespace
} // namespace mensurio
