// Boards for tests, written and printed as five text rows of ten cell codes
// so that a test reads like the board it sets up, and a failed comparison
// shows two boards rather than two lists of fifty numbers. "." stands for an
// empty square; any other token is a cell code in decimal.
#pragma once

#include "game/rules/rules.h"

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace boards {

// Throws std::invalid_argument on a board that is not five rows of ten
// tokens, so a mistyped board fails its test instead of quietly shifting.
inline rules::Cells boardFromRows(std::initializer_list<std::string_view> rows)
{
    if (rows.size() != std::size_t(rules::kRows))
        throw std::invalid_argument("a board needs " + std::to_string(rules::kRows) + " rows");
    rules::Cells board{};
    std::size_t square = 0;
    for (const std::string_view row : rows) {
        std::istringstream tokens{std::string(row)};
        std::string token;
        int inRow = 0;
        while (tokens >> token) {
            if (++inRow > rules::kColumns)
                throw std::invalid_argument("too many squares in row: " + std::string(row));
            std::size_t used = 0;
            const int code = token == "." ? 0 : std::stoi(token, &used);
            if (token != "." && used != token.size())
                throw std::invalid_argument("not a cell code: " + token);
            board[square++] = static_cast<rules::Code>(code);
        }
        if (inRow != rules::kColumns)
            throw std::invalid_argument("too few squares in row: " + std::string(row));
    }
    return board;
}

// The same layout boardFromRows reads, one line per row, codes right-aligned.
inline std::string drawBoard(const rules::Cells &board)
{
    std::string text;
    for (int i = 0; i < rules::kSquares; ++i) {
        const std::string cell = board[i] == 0 ? "." : std::to_string(board[i]);
        text += std::string(cell.size() < 3 ? 3 - cell.size() : 1, ' ') + cell;
        if (i % rules::kColumns == rules::kColumns - 1)
            text += '\n';
    }
    return text;
}

} // namespace boards
