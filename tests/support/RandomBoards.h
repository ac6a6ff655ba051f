// Random boards for cascade tests, and what a settled cascade must look like.
// A board holds any mix of settled codes with one critical square of the
// mover's colour; how many of the mover's threes lie around varies from
// board to board, so that long chains come up as well as short ones.
#pragma once

#include "game/rules/rules.h"
#include "tests/rules_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace boards {

inline bool holdsCountersOf(rules::Code c, rules::Player p)
{
    return c >= rules::oneCounter(p) && c <= rules::oneCounter(p) + 2;
}

// What every cascade must leave behind: nothing critical, no square emptied,
// and every square it touched holding one to three counters of the mover.
inline ::testing::AssertionResult settledFor(const rules::Cells &before, const rules::Cells &after,
                                             rules::Player mover)
{
    for (int i = 0; i < rules::kSquares; ++i) {
        const char *fault = nullptr;
        if (rules::isCritical(after[i]))
            fault = "is still critical";
        else if (before[i] != 0 && after[i] == 0)
            fault = "became empty";
        else if (after[i] != before[i] && !holdsCountersOf(after[i], mover))
            fault = "changed to something other than the mover's counters";
        if (fault) {
            return ::testing::AssertionFailure()
                   << "square " << i << ' ' << fault << " (mover " << mover << ")\nbefore:\n"
                   << drawBoard(before) << "after:\n" << drawBoard(after);
        }
    }
    return ::testing::AssertionSuccess();
}

// Boards from nearly empty of the mover's threes to nearly full of them, so
// the long chains that test settling come up as well as the short ones.
inline rules::Cells randomBoard(std::mt19937 &random, rules::Player mover)
{
    static constexpr rules::Code kSettledCodes[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
    std::uniform_int_distribution<int> anyCode(0, std::size(kSettledCodes) - 1);
    const double threes = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    std::bernoulli_distribution isThree(threes);
    rules::Cells board;
    for (rules::Code &c : board)
        c = isThree(random) ? static_cast<rules::Code>(rules::oneCounter(mover) + 2) : kSettledCodes[anyCode(random)];
    board[std::uniform_int_distribution<int>(0, rules::kSquares - 1)(random)] = rules::criticalCode(mover);
    return board;
}

} // namespace boards
