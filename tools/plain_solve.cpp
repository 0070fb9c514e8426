// SPDX-License-Identifier: MIT
#include "plain_solve.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using engine::Bits;
using engine::Count;
using engine::Position;

// Solves a position by negamax: each call scores for the side to move, so a child's result is
// negated and its window swapped. A side without moves passes, and finalScore ends the line when
// neither can move. Only the root call gets bestSquare, which stays untouched if the root has no
// move.
int Solve(const Position &p, int alpha, int beta, std::uint64_t &nodes, int *bestSquare)
{
    ++nodes;
    Bits moves = p.moves();
    if (!moves) {
        if (!p.opponentMoves())
            return p.finalScore();
        return -Solve(p.passed(), -beta, -alpha, nodes, nullptr);
    }
    std::array<std::pair<int, int>, 64> order {}; // (replies, square)
    int n = 0;
    for (; moves; moves &= moves - 1) {
        const int square = engine::FirstSquare(moves);
        order[static_cast<std::size_t>(n++)] = {Count(p.played(square).moves()), square};
    }
    // Fewest replies first, to reach cutoffs sooner; equal counts go by square number, so the
    // order is fixed.
    std::sort(order.begin(), order.begin() + n);
    int best = -1000;
    for (int i = 0; i < n; ++i) {
        const int square = order[static_cast<std::size_t>(i)].second;
        const int v = -Solve(p.played(square), -beta, -std::max(alpha, best), nodes, nullptr);
        if (v > best) {
            best = v;
            if (bestSquare)
                *bestSquare = square;
        }
        if (best >= beta)
            break;
    }
    return best;
}

} // namespace

PlainSolveResult PlainSolve(const Position &p)
{
    PlainSolveResult r;
    r.score = Solve(p, -1000, 1000, r.nodes, &r.square);
    return r;
}
