// SPDX-License-Identifier: MIT
#include "search.h"

#include "evaluation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace engine {

namespace {

constexpr int kInfinity = 1 << 20;
constexpr int kEvaluationLimit = kWinScore - 100;
// Table entries of exact solves carry this depth; midgame ones their remaining plies.
constexpr std::int8_t kExactDepth = 127;
// Below this many empty squares the solve neither asks the table nor sorts by mobility.
constexpr int kTableFromEmpties = 6;
constexpr int kSortFromEmpties = 6;
// From here on a node first asks the table about its children.
constexpr int kLookAheadFromEmpties = 9;
constexpr int kEvaluateFromEmpties = 64;
// The stability ceiling is worth its fill only with enough empties left and a high alpha.
constexpr int kStabilityFromEmpties = 10;
constexpr int kMinimumStableForCut = 20;
// How often (in nodes) the cancel flag and the budget are looked at.
constexpr std::uint64_t kPollMask = 1023;

struct Entry
{
    Bits own;
    Bits opp;
    int lower;
    int upper;
    std::int8_t depth;
    std::int8_t weight;
    std::int8_t move;
};

struct Move
{
    int square;
    int key;
    Position child;
};

using MoveList = std::array<Move, 64>;

// Highest key first; equal keys keep square order, so the order is a function of the keys.
void SortMoves(MoveList &moves, int count)
{
    for (int i = 1; i < count; ++i) {
        const Move m = moves[static_cast<std::size_t>(i)];
        int j = i;
        for (; j > 0 && moves[static_cast<std::size_t>(j - 1)].key < m.key; --j)
            moves[static_cast<std::size_t>(j)] = moves[static_cast<std::size_t>(j - 1)];
        moves[static_cast<std::size_t>(j)] = m;
    }
}

// The moves with the positions they lead to.
int ListMoves(const Position &p, Bits moves, MoveList &list)
{
    int n = 0;
    for (; moves; moves &= moves - 1) {
        const int square = FirstSquare(moves);
        list[static_cast<std::size_t>(n++)] = {square, 0, p.played(square)};
    }
    return n;
}

constexpr Bits kQuadrants[4]
    = {0x000000000F0F0F0FULL, 0x00000000F0F0F0F0ULL, 0x0F0F0F0F00000000ULL, 0xF0F0F0F000000000ULL};

Bits QuadrantOf(int square)
{
    for (Bits q : kQuadrants)
        if (q & Bit(square))
            return q;
    return 0;
}

class Searcher
{
public:
    Searcher(const Position &root, const SearchOptions &options, const std::atomic<bool> *cancel)
        : m_geometry(root.walls), m_options(options), m_cancel(cancel)
    {
        if (options.tableEntries > 0) {
            const std::size_t size = std::bit_floor(options.tableEntries);
            // Zeroed pages from the system, touched only where entries land: a large table
            // costs nothing up front, so a cancelled search still answers at once. An all-zero
            // entry matches no position (every position has discs).
            m_table.reset(static_cast<Entry *>(std::calloc(size, sizeof(Entry))));
            if (m_table) {
                m_mask = size - 1;
                m_ways = size > 1 ? 2 : 1;
            }
        }
    }

    SearchResult run(const Position &p);

private:
    struct RootAnswer
    {
        int square = -1;
        int score = 0;
    };

    bool poll()
    {
        // The first node looks too: a search cancelled before it starts answers at once.
        if ((++m_nodes & kPollMask) == 1) {
            if (m_cancel && m_cancel->load(std::memory_order_relaxed))
                m_aborted = true;
            if (m_limit && m_nodes > m_limit)
                m_aborted = true;
        }
        return m_aborted;
    }

    // Two entries a bucket: the first kept for the deeper search, the second for the latest.
    Entry *bucket(const Position &p)
    {
        if (!m_table)
            return nullptr;
        std::uint64_t h = p.own * 0x9E3779B97F4A7C15ULL
            ^ (p.opp + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        return &m_table[h & m_mask & ~std::size_t {1}];
    }

    Entry *find(Entry *b, const Position &p) const
    {
        if (!b)
            return nullptr;
        for (int i = 0; i < m_ways; ++i)
            if (b[i].own == p.own && b[i].opp == p.opp)
                return &b[i];
        return nullptr;
    }

    // weight: how much work the entry saves (plies or empties), for the choice of slot.
    void store(Entry *b, Entry *found, const Position &p, int depth, int weight, int best,
        int alpha, int beta, int move) const
    {
        if (!b)
            return;
        Entry *e = found ? found : (m_ways == 1 || weight >= b[0].weight ? &b[0] : &b[1]);
        e->own = p.own;
        e->opp = p.opp;
        e->depth = static_cast<std::int8_t>(depth);
        e->weight = static_cast<std::int8_t>(weight);
        e->move = static_cast<std::int8_t>(move);
        e->lower = best > alpha ? best : -kInfinity;
        e->upper = best < beta ? best : kInfinity;
    }

    // A stored bound that settles the window, if any.
    static bool cutoff(const Entry *e, int depth, int alpha, int beta, int &value)
    {
        if (!e || e->depth != depth)
            return false;
        if (e->lower >= beta) {
            value = e->lower;
            return true;
        }
        if (e->upper <= alpha) {
            value = e->upper;
            return true;
        }
        if (e->lower == e->upper) {
            value = e->lower;
            return true;
        }
        return false;
    }

    static int tableMove(const Entry *e) { return e ? e->move : -1; }

    int staticKey(int square) const
    {
        const Bits b = Bit(square);
        if (b & m_geometry.anchors)
            return 3;
        for (int i = 0; i < m_geometry.neighbourCount; ++i) {
            const auto &n = m_geometry.neighbours[static_cast<std::size_t>(i)];
            if (b & n.diagonal)
                return -2;
            if (b & n.edge)
                return -1;
        }
        return 0;
    }

    void orderMidgame(MoveList &list, int n, int depth, int first)
    {
        if (!m_options.ordering)
            return;
        for (int i = 0; i < n; ++i) {
            Move &m = list[static_cast<std::size_t>(i)];
            if (m.square == first)
                m.key = kInfinity;
            else if (depth >= 3)
                m.key = -Evaluate(m_geometry, m.child);
            else
                m.key = staticKey(m.square);
        }
        SortMoves(list, n);
    }

    void orderSolve(const Position &p, MoveList &list, int n, int empties, int first)
    {
        if (!m_options.ordering)
            return;
        const Bits empty = p.empty();
        for (int i = 0; i < n; ++i) {
            Move &m = list[static_cast<std::size_t>(i)];
            if (m.square == first) {
                m.key = kInfinity;
            } else if (empties >= kSortFromEmpties) {
                // Fastest first: the reply that leaves the other side fewest moves.
                const Position &child = m.child;
                const Bits replies = child.moves();
                m.key = -16 * Count(replies) - 8 * Count(replies & m_geometry.anchors)
                    + 4 * staticKey(m.square) - Count(child.own & ~m_geometry.playable);
                if (empties >= kEvaluateFromEmpties)
                    m.key -= Evaluate(m_geometry, child) / 16;
            } else {
                // Parity: a move into a region with an odd number of empties first.
                m.key = Count(empty & QuadrantOf(m.square)) & 1;
            }
        }
        SortMoves(list, n);
    }

    int midgameTerminal(const Position &p) const
    {
        const int d = p.finalScore();
        return d > 0 ? kWinScore + d : d < 0 ? -kWinScore + d : 0;
    }

    int midgame(const Position &p, int depth, int alpha, int beta);
    int solve(const Position &p, int alpha, int beta);
    int solveFew(const Position &p, int alpha, int beta, bool passed);
    template<typename Child>
    RootAnswer root(MoveList &list, int n, Child child);

    Geometry m_geometry;
    SearchOptions m_options;
    const std::atomic<bool> *m_cancel;
    struct Free
    {
        void operator()(Entry *e) const { std::free(e); }
    };
    std::unique_ptr<Entry[], Free> m_table;
    std::size_t m_mask = 0;
    int m_ways = 1;
    std::uint64_t m_nodes = 0;
    std::uint64_t m_limit = 0; // 0: none
    bool m_aborted = false;
};

int Searcher::midgame(const Position &p, int depth, int alpha, int beta)
{
    if (poll())
        return 0;
    if (depth == 0)
        return std::clamp(Evaluate(m_geometry, p), -kEvaluationLimit, kEvaluationLimit);
    const Bits moves = p.moves();
    if (!moves) {
        if (!p.opponentMoves())
            return midgameTerminal(p);
        return -midgame(p.passed(), depth, -beta, -alpha);
    }
    Entry *b = bucket(p);
    Entry *e = find(b, p);
    int value = 0;
    if (cutoff(e, depth, alpha, beta, value))
        return value;
    MoveList list;
    const int n = ListMoves(p, moves, list);
    orderMidgame(list, n, depth, tableMove(e));

    const int alphaIn = alpha;
    int best = -kInfinity;
    int bestMove = -1;
    for (int i = 0; i < n; ++i) {
        const Position &child = list[static_cast<std::size_t>(i)].child;
        int v;
        if (i == 0) {
            v = -midgame(child, depth - 1, -beta, -alpha);
        } else {
            v = -midgame(child, depth - 1, -alpha - 1, -alpha);
            if (v > alpha && v < beta)
                v = -midgame(child, depth - 1, -beta, -alpha);
        }
        if (m_aborted)
            return 0;
        if (v > best) {
            best = v;
            bestMove = list[static_cast<std::size_t>(i)].square;
            if (v > alpha)
                alpha = v;
            if (alpha >= beta)
                break;
        }
    }
    store(b, e, p, depth, depth, best, alphaIn, beta, bestMove);
    return best;
}

// The last empty square: whoever can play it does, and the game is over.
int LastSquareScore(const Position &p)
{
    const Bits empty = p.empty();
    const int square = FirstSquare(empty);
    const int discs = Count(p.own) - Count(p.opp);
    if (const Bits f = Flips(square, p.own, p.opp))
        return discs + 2 * Count(f) + 1;
    if (const Bits f = Flips(square, p.opp, p.own))
        return discs - 2 * Count(f) - 1;
    return discs;
}

// The last few empties: no move list, no table; the squares of regions with an odd number of
// empties first. `passed`: the other side has just passed.
int Searcher::solveFew(const Position &p, int alpha, int beta, bool passed)
{
    if (poll())
        return 0;
    const Bits empty = p.empty();
    if (Count(empty) == 1 && !passed)
        return LastSquareScore(p);
    Bits odd = 0;
    for (Bits q : kQuadrants)
        if (Count(empty & q) & 1)
            odd |= q;
    int best = -kInfinity;
    for (Bits squares : {empty & odd, empty & ~odd}) {
        for (; squares; squares &= squares - 1) {
            const int square = FirstSquare(squares);
            const Bits f = Flips(square, p.own, p.opp);
            if (!f)
                continue;
            const Position child {p.opp & ~f, p.own | f | Bit(square), p.walls};
            const int v = -solveFew(child, -beta, -alpha, false);
            if (v > best) {
                best = v;
                if (v > alpha)
                    alpha = v;
                if (alpha >= beta)
                    return best;
            }
        }
    }
    if (best == -kInfinity) {
        if (passed)
            return p.finalScore();
        return -solveFew(p.passed(), -beta, -alpha, true);
    }
    return best;
}

int Searcher::solve(const Position &p, int alpha, int beta)
{
    const int empties = p.empties();
    if (empties < kSortFromEmpties)
        return solveFew(p, alpha, beta, false);
    if (poll())
        return 0;
    const Bits moves = p.moves();
    if (!moves) {
        if (!p.opponentMoves())
            return p.finalScore();
        return -solve(p.passed(), -beta, -alpha);
    }
    if (empties >= kStabilityFromEmpties) {
        // Stable discs stay: the other side's cap what this side can reach, this side's own
        // set a floor under it.
        const int squares = Count(m_geometry.playable);
        if (alpha >= squares - 2 * kMinimumStableForCut) {
            const int ceiling = squares - 2 * Count(StableDiscs(m_geometry, p.opp, p.own | p.opp));
            if (ceiling <= alpha)
                return ceiling;
        }
        if (beta <= 2 * kMinimumStableForCut - squares) {
            const int floor = 2 * Count(StableDiscs(m_geometry, p.own, p.own | p.opp)) - squares;
            if (floor >= beta)
                return floor;
        }
    }
    Entry *b = empties >= kTableFromEmpties ? bucket(p) : nullptr;
    Entry *e = find(b, p);
    int value = 0;
    if (cutoff(e, kExactDepth, alpha, beta, value))
        return value;
    MoveList list;
    const int n = ListMoves(p, moves, list);
    if (empties >= kLookAheadFromEmpties) {
        // A child the table already shows bad enough for the other side settles this node.
        for (int i = 0; i < n; ++i) {
            const Position &child = list[static_cast<std::size_t>(i)].child;
            const Entry *c = find(bucket(child), child);
            if (c && c->depth == kExactDepth && -c->upper >= beta)
                return -c->upper;
        }
    }
    orderSolve(p, list, n, empties, tableMove(e));

    const int alphaIn = alpha;
    int best = -kInfinity;
    int bestMove = -1;
    for (int i = 0; i < n; ++i) {
        const Position &child = list[static_cast<std::size_t>(i)].child;
        int v;
        if (i == 0) {
            v = -solve(child, -beta, -alpha);
        } else {
            v = -solve(child, -alpha - 1, -alpha);
            if (v > alpha && v < beta)
                v = -solve(child, -beta, -alpha);
        }
        if (m_aborted)
            return 0;
        if (v > best) {
            best = v;
            bestMove = list[static_cast<std::size_t>(i)].square;
            if (v > alpha)
                alpha = v;
            if (alpha >= beta)
                break;
        }
    }
    store(b, e, p, kExactDepth, empties, best, alphaIn, beta, bestMove);
    return best;
}

// The best move and its exact value; among equal values the lowest square. A move after the
// best so far is only asked whether it beats it (or, if its square is lower, whether it ties).
template<typename Child>
Searcher::RootAnswer Searcher::root(MoveList &list, int n, Child child)
{
    RootAnswer best;
    for (int i = 0; i < n; ++i) {
        const int square = list[static_cast<std::size_t>(i)].square;
        const Position &next = list[static_cast<std::size_t>(i)].child;
        int v;
        if (best.square < 0) {
            v = -child(next, -kInfinity, kInfinity);
        } else {
            const int a = square < best.square ? best.score - 1 : best.score;
            v = -child(next, -a - 1, -a);
            if (v > a && !m_aborted)
                v = -child(next, -kInfinity, -a);
        }
        if (m_aborted)
            return best;
        if (best.square < 0 || v > best.score || (v == best.score && square < best.square))
            best = {square, v};
    }
    return best;
}

SearchResult Searcher::run(const Position &p)
{
    SearchResult result;
    const Bits moves = p.moves();
    if (!moves) {
        if (!p.opponentMoves()) {
            result.score = p.finalScore();
            result.exact = true;
            return result;
        }
        // A pass: the score is the other side's answer, seen from here.
        SearchResult reply = Searcher(p.passed(), m_options, m_cancel).run(p.passed());
        result.score = -reply.score;
        result.exact = reply.exact;
        result.depth = reply.depth;
        result.nodes = reply.nodes;
        return result;
    }

    MoveList list;
    const int n = ListMoves(p, moves, list);
    const int empties = p.empties();
    const bool exact = empties <= m_options.exactFrom;
    // Before any answer is finished, the first move in order stands.
    orderMidgame(list, n, 3, -1);
    result.square = list[0].square;

    // Midgame iterations: the answer when the solve is not due, and the order (and the
    // fallback) for the solve when it is.
    const int lastDepth = exact ? std::min(m_options.depth, 4) : m_options.depth;
    m_limit = m_options.nodeBudget;
    for (int depth = 1; depth <= lastDepth; ++depth) {
        const RootAnswer a = root(list, n,
            [&](const Position &c, int lo, int hi) { return midgame(c, depth - 1, lo, hi); });
        if (m_aborted)
            break;
        result.square = a.square;
        result.score = a.score;
        result.depth = depth;
        if (m_options.ordering)
            orderMidgame(list, n, 3, a.square);
    }
    if (exact && !m_aborted) {
        m_limit = m_options.solveBudget ? m_nodes + m_options.solveBudget : 0;
        const RootAnswer a
            = root(list, n, [&](const Position &c, int lo, int hi) { return solve(c, lo, hi); });
        if (!m_aborted) {
            result.square = a.square;
            result.score = a.score;
            result.exact = true;
        }
    }
    result.nodes = m_nodes;
    return result;
}

} // namespace

SearchResult Search(
    const Position &p, const SearchOptions &options, const std::atomic<bool> *cancel)
{
    return Searcher(p, options, cancel).run(p);
}

} // namespace engine
