// Long random play that ends. Clicking at random seldom finishes a game, so
// in each game one colour, drawn at random, plays to win: it fires a square
// of three whenever it holds one and otherwise mostly adds to its own
// squares, while the others click any square they may. About one click in
// five, whoever moves, goes to another colour's square to be refused.
// Alongside the players, the checks that every click of such a game must
// pass, whether the game is played through the rules alone or through the
// board window.
#pragma once

#include "game/rules/rules.h"
#include "tests/rules_fixture.h"
#include "tests/support/ReplaySeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace soak {

// A square's colour and counters read straight from its code, without the
// rules' own helpers, so that the checks do not lean on what they check.
inline rules::Player ownerOf(rules::Code c)
{
    return c == 0 ? rules::Player(0) : static_cast<rules::Player>((c - 1) / 4 + 1);
}

inline int countersOn(rules::Code c)
{
    return c == 0 ? 0 : (c - 1) % 4 + 1;
}

// Empty, or one to three counters of some colour: what may stand on the
// board between clicks.
inline bool isSettled(rules::Code c)
{
    return c == 0 || (c >= 1 && c <= 15 && c % 4 != 0);
}

inline bool isFull(const rules::Cells &board)
{
    for (const rules::Code c : board) {
        if (c == 0)
            return false;
    }
    return true;
}

inline rules::ByPlayer<std::int16_t> countersOnBoard(const rules::Cells &board)
{
    rules::ByPlayer<std::int16_t> totals;
    for (const rules::Code c : board) {
        if (c != 0)
            totals[ownerOf(c)] = static_cast<std::int16_t>(totals[ownerOf(c)] + countersOn(c));
    }
    return totals;
}

class BiasedPlayer {
public:
    BiasedPlayer(std::uint32_t seed, rules::Player numPlayers)
        : m_random(seed)
        , m_strong(static_cast<rules::Player>(std::uniform_int_distribution<int>(1, numPlayers)(m_random)))
    {
    }

    // The square the player to move clicks next. Before the win the mover
    // always has an acceptable square: an empty one while the board fills,
    // and squares of their own once it is full.
    rules::Square choose(const rules::Cells &board, rules::Player turn)
    {
        Squares threes, own, empty, others, allowed;
        for (rules::Square i = 0; i < rules::kSquares; ++i) {
            const rules::Code c = board[std::size_t(i)];
            if (c != 0 && ownerOf(c) != turn) {
                others.add(i);
                continue;
            }
            allowed.add(i);
            if (c == 0)
                empty.add(i);
            else if (countersOn(c) == 3)
                threes.add(i);
            else
                own.add(i);
        }
        if (!others.empty() && chance(kRefusedShare))
            return pick(others);
        if (turn != m_strong)
            return allowed.empty() ? anySquare() : pick(allowed);
        if (!threes.empty())
            return pick(threes);
        if (!own.empty() && (empty.empty() || chance(kOwnShare)))
            return pick(own);
        if (!empty.empty())
            return pick(empty);
        return anySquare();
    }

    rules::Square anySquare()
    {
        return static_cast<rules::Square>(std::uniform_int_distribution<int>(0, rules::kSquares - 1)(m_random));
    }

private:
    static constexpr double kRefusedShare = 0.2;
    static constexpr double kOwnShare = 0.8;

    // A few squares of one kind, without a heap allocation on every click.
    struct Squares {
        std::array<rules::Square, rules::kSquares> at{};
        std::size_t size = 0;
        void add(rules::Square i) { at[size++] = i; }
        bool empty() const { return size == 0; }
    };

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    rules::Square pick(const Squares &squares)
    {
        return squares.at[std::uniform_int_distribution<std::size_t>(0, squares.size - 1)(m_random)];
    }

    std::mt19937 m_random;
    rules::Player m_strong;
};

// What one click may change, read from the rules-level game or from the
// shared game state behind the board window.
struct GameState {
    rules::Cells board{};
    rules::Player turn = 1;
    rules::ByPlayer<bool> isOut{};
    std::int16_t outCount = 0;
    rules::ByPlayer<std::int16_t> totals{};
    bool operator==(const GameState &) const = default;
};

// The board is full and a single player in play is not out.
inline bool isWon(const GameState &state, rules::Player numPlayers)
{
    int inPlay = 0;
    for (rules::Player p = 1; p <= numPlayers; ++p)
        inPlay += state.isOut[p] ? 0 : 1;
    return isFull(state.board) && inPlay == 1;
}

// A click is refused when it lands on another colour's counters, and every
// click is refused once the game is won.
inline bool refuses(const GameState &state, rules::Square clicked, rules::Player numPlayers)
{
    const rules::Player owner = ownerOf(state.board[std::size_t(clicked)]);
    return isWon(state, numPlayers) || (owner != 0 && owner != state.turn);
}

inline std::string describe(const GameState &state)
{
    std::string text = boards::drawBoard(state.board) + "turn " + std::to_string(state.turn) + ", out ";
    for (rules::Player p = 1; p <= rules::kColours; ++p)
        text += state.isOut[p] ? 'x' : '-';
    text += ", out count " + std::to_string(state.outCount) + ", totals";
    for (rules::Player p = 1; p <= rules::kColours; ++p)
        text += ' ' + std::to_string(state.totals[p]);
    return text + '\n';
}

// Everything that must hold after a click on `clicked` took the game from
// `before` to `after`.
inline ::testing::AssertionResult checkClick(const GameState &before, const GameState &after, rules::Square clicked,
                                             rules::Player numPlayers)
{
    const auto fault = [&](const std::string &what) {
        return ::testing::AssertionFailure() << what << " after a click on square " << clicked << "\nbefore:\n"
                                             << describe(before) << "after:\n" << describe(after);
    };
    for (int i = 0; i < rules::kSquares; ++i) {
        if (!isSettled(after.board[i]))
            return fault("square " + std::to_string(i) + " holds code " + std::to_string(after.board[i]));
        if (before.board[i] != 0 && after.board[i] == 0)
            return fault("square " + std::to_string(i) + " became empty");
    }
    const rules::ByPlayer<std::int16_t> counters = countersOnBoard(after.board);
    const bool full = isFull(after.board);
    int outInPlay = 0;
    for (rules::Player p = 1; p <= rules::kColours; ++p) {
        const std::string colour(rules::colourName(p));
        if (after.totals[p] != counters[p])
            return fault(colour + " total is " + std::to_string(after.totals[p]) + " with "
                         + std::to_string(counters[p]) + " counters on the board");
        if (before.isOut[p] && !after.isOut[p])
            return fault(colour + " came back in");
        if (after.isOut[p] && !(full && counters[p] == 0))
            return fault(colour + " is out without being cleared off a full board");
        if (p <= numPlayers && after.isOut[p])
            ++outInPlay;
    }
    if (after.outCount != outInPlay)
        return fault("the out count is not the number of players out");
    if (after.turn < 1 || after.turn > numPlayers)
        return fault("turn out of range");
    const bool won = isWon(after, numPlayers);
    if (!won && after.isOut[after.turn])
        return fault("the turn is with a player who is out");

    if (refuses(before, clicked, numPlayers)) {
        if (!(after == before))
            return fault("a refused click changed the game");
        return ::testing::AssertionSuccess();
    }
    const rules::Player mover = before.turn;
    if (ownerOf(after.board[std::size_t(clicked)]) != mover)
        return fault("the clicked square is not the mover's");
    rules::Player expectedTurn = static_cast<rules::Player>(mover % numPlayers + 1);
    if (full && !won) {
        while (after.isOut[expectedTurn])
            expectedTurn = static_cast<rules::Player>(expectedTurn % numPlayers + 1);
    }
    if (after.turn != expectedTurn)
        return fault("the turn went to the wrong player");
    if (won) {
        int notOut = 0;
        for (rules::Player p = 1; p <= rules::kColours; ++p)
            notOut += after.isOut[p] ? 0 : 1;
        if (notOut != 1 || after.isOut[mover])
            return fault("the win leaves other than the mover alone in play");
    }
    return ::testing::AssertionSuccess();
}

// A game that has not ended after this many clicks is stopped and reported.
inline constexpr int kLongGame = 10'000;
// Clicks made after each win, every one of which must be refused.
inline constexpr int kClicksAfterWin = 3;

struct GameRecord {
    int clicks = 0;    // up to and including the winning click
    bool won = false;
    rules::Player winner = 0;
};

// Plays one game from its first click to the win and a few clicks beyond,
// checking every click. `read` returns the game's state, `click` clicks a
// square, and `extra` adds the checks of its own level (pictures, captions,
// the message window), given the states around the click.
template <class Read, class Click, class Extra>
::testing::AssertionResult playWholeGame(BiasedPlayer &player, rules::Player numPlayers, Read read, Click click,
                                         Extra extra, GameRecord &record)
{
    GameState before = read();
    int afterWin = 0;
    for (int n = 1; n <= kLongGame + kClicksAfterWin; ++n) {
        const bool wasWon = isWon(before, numPlayers);
        if (wasWon && afterWin == kClicksAfterWin)
            return ::testing::AssertionSuccess();
        if (!wasWon && n > kLongGame)
            break;
        const rules::Square square = wasWon ? player.anySquare() : player.choose(before.board, before.turn);
        click(square);
        const GameState after = read();
        if (::testing::AssertionResult r = checkClick(before, after, square, numPlayers); !r)
            return r << "(click " << n << ")";
        if (::testing::AssertionResult r = extra(before, after, square); !r)
            return r << " after a click on square " << square << " (click " << n << ")\n" << describe(after);
        if (wasWon) {
            ++afterWin;
        } else {
            record.clicks = n;
            record.won = isWon(after, numPlayers);
            for (rules::Player p = 1; record.won && p <= numPlayers; ++p) {
                if (!after.isOut[p])
                    record.winner = p;
            }
        }
        before = after;
    }
    return ::testing::AssertionSuccess();
}

// The seed of game `game` for `players` players. The rules level and the
// window level keep apart by `level`, so that they play different games.
inline std::uint32_t gameSeed(int level, int players, int game)
{
    return static_cast<std::uint32_t>(level * 10'000'000 + players * 1'000'000 + game);
}

// KASKORN_SEED replays the one game of that seed, printed by a failure.
inline bool replaySeed(std::uint32_t &seed)
{
    const std::optional<std::uint32_t> given = seeds::given();
    if (given)
        seed = *given;
    return given.has_value();
}

// A game that never reached its win is reported with its seed and left out
// of the figures; the soak goes on with the next game.
inline bool reportUnfinished(const GameRecord &record, std::uint32_t seed, rules::Player players)
{
    if (record.won)
        return false;
    std::cout << "game of " << players << " players still running after " << kLongGame
              << " clicks; stopped (" << seeds::replayCommand(seed) << " replays it)\n";
    ::testing::Test::RecordProperty("longGameSeed", std::to_string(seed));
    return true;
}

// Median and longest game, in clicks to the win, and who won.
struct PlayStatistics {
    std::vector<int> clicks;
    rules::ByPlayer<int> wins;

    void add(const GameRecord &record)
    {
        clicks.push_back(record.clicks);
        ++wins[record.winner];
    }

    int median()
    {
        if (clicks.empty())
            return 0;
        std::nth_element(clicks.begin(), clicks.begin() + std::ptrdiff_t(clicks.size() / 2), clicks.end());
        return clicks[clicks.size() / 2];
    }
    int longest() const { return clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end()); }

    // Records the median and the longest game as test properties and prints
    // the summary line.
    void report(rules::Player players)
    {
        ::testing::Test::RecordProperty("medianClicks", median());
        ::testing::Test::RecordProperty("longestGame", longest());
        std::cout << summary(players) << '\n';
    }

    std::string summary(rules::Player players)
    {
        std::string text = std::to_string(clicks.size()) + " games of " + std::to_string(players)
                           + " players: median " + std::to_string(median()) + " clicks, longest "
                           + std::to_string(longest()) + "; wins";
        for (rules::Player p = 1; p <= players; ++p)
            text += ' ' + std::string(rules::colourName(p)) + ' ' + std::to_string(wins[p]);
        return text;
    }
};

// The sanitizer build plays games several times slower; it plays a quarter
// of them so that the suite stays quick, and the plain build plays them all.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kScale = 4;
#else
inline constexpr int kScale = 1;
#endif

// A block of whole games that runs as one test, so that CTest runs the
// blocks side by side.
struct Shard {
    rules::Player players;
    int firstGame;
    int games;
};

// How CTest lists a block: its players and games.
inline void PrintTo(const Shard &shard, std::ostream *out)
{
    *out << shard.players << " players, games " << shard.firstGame << " to " << shard.firstGame + shard.games - 1;
}

// Two blocks of `gamesPerBlock` games for each of 2, 3 and 4 players.
inline std::vector<Shard> shards(int gamesPerBlock)
{
    std::vector<Shard> blocks;
    for (rules::Player players = 2; players <= 4; ++players) {
        blocks.push_back({players, 0, gamesPerBlock});
        blocks.push_back({players, gamesPerBlock, gamesPerBlock});
    }
    return blocks;
}

inline std::string shardName(const ::testing::TestParamInfo<Shard> &info)
{
    return std::to_string(info.param.players) + "Players_Games" + std::to_string(info.param.firstGame) + "To"
           + std::to_string(info.param.firstGame + info.param.games - 1);
}

} // namespace soak
