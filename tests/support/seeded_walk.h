#pragma once

// A random walk that can be walked again: its seed is printed, MENSURIO_WALK_SEED walks a given
// one, and the last steps before a disagreement are told with it.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace mensurio::testing {

class SeededWalk
{
public:
    explicit SeededWalk(std::uint64_t seed) : m_seed(seed), m_random(seed) { }

    // A seed of this run's own, or the one MENSURIO_WALK_SEED names.
    static std::uint64_t freshSeed()
    {
        if (const char *given = std::getenv("MENSURIO_WALK_SEED"))
            return std::strtoull(given, nullptr, 0);
        return (std::uint64_t(std::random_device {}()) << 32) | std::random_device {}();
    }

    std::uint64_t seed() const { return m_seed; }
    int step() const { return m_step; }

    // A number from 0 to count - 1.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }
    // An index into weights, each as likely as its weight.
    int weighted(const std::vector<int> &weights)
    {
        return std::discrete_distribution<int>(weights.begin(), weights.end())(m_random);
    }

    // Notes what the next step does, for the account of a disagreement.
    void take(std::string action)
    {
        ++m_step;
        m_trail.push_back(std::to_string(m_step) + ": " + std::move(action));
        if (m_trail.size() > trailLength)
            m_trail.pop_front();
    }
    // The seed and the steps that led here.
    std::string account() const
    {
        std::ostringstream out;
        out << "walk with MENSURIO_WALK_SEED=" << m_seed << ", the last steps:\n";
        for (const auto &line : m_trail)
            out << "  " << line << '\n';
        return out.str();
    }

private:
    static constexpr std::size_t trailLength = 12;

    std::uint64_t m_seed;
    std::mt19937_64 m_random;
    int m_step = 0;
    std::deque<std::string> m_trail;
};

// A seed a walk takes in every run, and what it once found; the one named "fresh" is new in
// each run (or the one MENSURIO_WALK_SEED gives), and is printed so that it can be walked again.
struct WalkSeed
{
    std::string name;
    std::uint64_t seed = 0;
    int steps = 0;

    friend void PrintTo(const WalkSeed &walkSeed, std::ostream *out) { *out << walkSeed.name; }
};

// The kept seeds, then a fresh one of freshSteps; only the given one when MENSURIO_WALK_SEED is
// set.
inline std::vector<WalkSeed> walkSeeds(std::vector<WalkSeed> kept, int freshSteps)
{
    const WalkSeed fresh { "fresh", SeededWalk::freshSeed(), freshSteps };
    if (std::getenv("MENSURIO_WALK_SEED") != nullptr)
        return { fresh };
    kept.push_back(fresh);
    return kept;
}

// The test's name part for a seed, so that a test keeps its name from one run to the next.
inline std::string walkSeedName(const ::testing::TestParamInfo<WalkSeed> &info)
{
    return info.param.name;
}

} // namespace mensurio::testing
