// One variable replays every seeded test: KASKORN_SEED, set to the seed that
// a failure printed, makes a seeded test play that seed instead of its own.
// A failure prints the command that does it, for the test that failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace seeds {

inline constexpr char kVariable[] = "KASKORN_SEED";

// The seed KASKORN_SEED gives, if it is set.
inline std::optional<std::uint32_t> given()
{
    const char *text = std::getenv(kVariable);
    if (!text)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

inline std::uint32_t givenOr(std::uint32_t fallback)
{
    return given().value_or(fallback);
}

// "KASKORN_SEED=<seed> ctest --test-dir <build> -R '^<test>( |$)'", for the
// test that is running. CTest names each test as GoogleTest lists it, a
// parameterised one followed by a blank and its parameter.
inline std::string replayCommand(std::uint32_t seed)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string();
    return std::string(kVariable) + '=' + std::to_string(seed) + " ctest --test-dir " + KASKORN_BUILD_DIR + " -R '^"
           + name + "( |$)'";
}

} // namespace seeds
