// SPDX-License-Identifier: MIT
#include "match.h"

#include "board_patterns.h"
#include "calc.h"
#include "engine.h"
#include "levels.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace {

// Makes repeatable openings, plays them out between two levels, and plays on from them to
// positions with a set number of empties. The rules functions work on the global gintBoard, so a
// local Grid is swapped in under gChooserMutex and the global is put back afterwards, which lets
// games run on several threads. Levels above 0 get the local grid directly and take no lock here.
// Sides are 1 and 2, so 3 - side is the opponent.
std::mutex gChooserMutex;

struct Rng
{
    // Must not be zero: shifting and xoring zero gives zero, and next() would return 0 for ever.
    std::uint64_t state;
    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

Grid StartGrid(std::int16_t pattern)
{
    Grid g {};
    // Everything starts as wall, so the border around squares 1..8 stays one.
    for (auto &column : g)
        column.fill(kWall);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            g[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kEmpty;
    for (const Square &s : PatternOf(pattern).walls)
        g[static_cast<std::size_t>(s.x)][static_cast<std::size_t>(s.y)] = kWall;
    // The discs go in last and so replace any wall the pattern has on these four squares.
    g[4][5] = 1;
    g[5][4] = 1;
    g[5][5] = 2;
    g[4][4] = 2;
    return g;
}

// The rules' own functions, on a private copy swapped into gintBoard under the lock.
struct RulesView
{
    // The mutex is not recursive: while a view lives, its thread must not make another or call
    // Choose at level 0.
    explicit RulesView(Grid &g) : grid(g), lock(gChooserMutex), saved(gintBoard)
    {
        gintBoard = grid;
    }
    // The caller's grid sees the moves only now, not while the view lives. The members are
    // destroyed after this body, so the lock still covers both copies.
    ~RulesView()
    {
        grid = gintBoard;
        gintBoard = saved;
    }
    // Members are initialised in this order; `lock` must stay before `saved` so that gintBoard is
    // copied with the mutex held.
    Grid &grid;
    std::lock_guard<std::mutex> lock;
    Grid saved;
};

// Reads gintBoard, so the caller holds a RulesView. The fixed scan order keeps the random picks in
// MakeOpenings repeatable.
std::vector<std::int16_t> LegalCells(std::int16_t side)
{
    std::vector<std::int16_t> cells;
    for (std::int16_t y = 1; y <= 8; ++y)
        for (std::int16_t x = 1; x <= 8; ++x)
            if (CountReverse(x, y, side, static_cast<std::int16_t>(3 - side)) > 0)
                cells.push_back(CellIndex(x, y));
    return cells;
}

void Play(std::int16_t cell, std::int16_t side)
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    ConvertPos(x, y, cell, 2);
    const std::int16_t other = static_cast<std::int16_t>(3 - side);
    if (CountReverse(x, y, side, other) <= 0)
        throw std::logic_error("an illegal move was chosen");
    PutStoneQuiet(x, y, side, other);
}

int Empties(const Grid &g);

std::int16_t Choose(const Grid &grid, std::int16_t side, int level, int *inexact = nullptr)
{
    if (level > 0) {
        const engine::Choice c = engine::ChooseMove(grid, side, level);
        // Only moves from the level's solving point on are counted; with more empties an inexact
        // score is no sign of a spent budget.
        if (inexact && !c.exact && Empties(grid) <= engine::LevelOptions(level).exactFrom)
            ++*inexact;
        return c.cell;
    }
    std::lock_guard<std::mutex> lock(gChooserMutex);
    const Grid saved = gintBoard;
    gintBoard = grid;
    std::int16_t x = 0;
    std::int16_t y = 0;
    CalcNextMove(x, y, side, static_cast<std::int16_t>(3 - side));
    gintBoard = saved;
    // x still 0 means that no square was chosen, which is reported as cell 0, the pass.
    return x == 0 ? std::int16_t {0} : CellIndex(x, y);
}

int Empties(const Grid &g)
{
    int n = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            n += g[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] == kEmpty;
    return n;
}

} // namespace

std::vector<Opening> MakeOpenings(std::int16_t pattern, int count)
{
    std::vector<Opening> openings;
    Rng rng {0x5EEDULL * static_cast<std::uint64_t>(pattern) + 0x9E3779B97F4A7C15ULL};
    // The cap of 100 attempts per wanted opening ends the search on a pattern with too few
    // different positions, so the list can come out shorter than `count`.
    for (int attempt = 0; static_cast<int>(openings.size()) < count && attempt < count * 100;
         ++attempt) {
        Opening o {pattern, StartGrid(pattern), 1};
        // The remainder is 0 to 4, so a remainder of 3 gives 7 plies.
        const int plies = 4 + static_cast<int>(rng.next() % 5);
        bool ok = true;
        for (int ply = 0; ply < plies && ok; ++ply) {
            RulesView view(o.grid);
            std::vector<std::int16_t> cells = LegalCells(o.side);
            // A side without a move passes and the other one moves in the same ply. If neither can
            // move, the game is over and the attempt is dropped.
            if (cells.empty()) {
                o.side = static_cast<std::int16_t>(3 - o.side);
                cells = LegalCells(o.side);
            }
            if (cells.empty()) {
                ok = false;
                break;
            }
            Play(cells[rng.next() % cells.size()], o.side);
            o.side = static_cast<std::int16_t>(3 - o.side);
        }
        if (!ok)
            continue;
        {
            RulesView view(o.grid);
            if (LegalCells(o.side).empty())
                continue;
        }
        // Different move orders can lead to the same board, so board and side to move are
        // compared, not the moves.
        const bool seen = std::any_of(openings.begin(), openings.end(),
            [&](const Opening &e) { return e.grid == o.grid && e.side == o.side; });
        if (!seen)
            openings.push_back(o);
    }
    return openings;
}

GameRecord PlayGame(const Opening &opening, int redLevel, int whiteLevel)
{
    GameRecord record;
    record.redLevel = redLevel;
    record.whiteLevel = whiteLevel;
    Grid grid = opening.grid;
    std::int16_t side = opening.side;
    for (;;) {
        {
            // This view must end with its block, because Choose may lock the same mutex below.
            RulesView view(grid);
            const std::int16_t state = CheckGameState(side, static_cast<std::int16_t>(3 - side));
            if (state < 0)
                break;
            if (state == 0)
                side = static_cast<std::int16_t>(3 - side);
        }
        // At level 0 the measured time includes waiting for gChooserMutex, so parallel games
        // lengthen it.
        const auto start = std::chrono::steady_clock::now();
        const std::int16_t cell
            = Choose(grid, side, side == 1 ? redLevel : whiteLevel, &record.inexactSolves);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (side == 1 ? record.redTimes : record.whiteTimes).push_back(seconds);
        RulesView view(grid);
        Play(cell, side);
        side = static_cast<std::int16_t>(3 - side);
    }
    for (int x = 1; x <= 8; ++x) {
        for (int y = 1; y <= 8; ++y) {
            const int v = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            record.redMinusWhite += v == 1 ? 1 : v == 2 ? -1 : 0;
        }
    }
    return record;
}

std::vector<Opening> MakeSolvePositions(int empties, int count)
{
    std::vector<Opening> positions;
    // Rounded up: if there were 5 patterns, 12 positions would ask for 3 from each. Three times as
    // many openings are made because some are dropped below.
    const int perPattern = (count + kPatternCount - 1) / kPatternCount;
    for (std::int16_t pattern = 1; pattern <= kPatternCount; ++pattern) {
        for (const Opening &start : MakeOpenings(pattern, perPattern * 3)) {
            // The second limit is cumulative, so a later pattern can make up what an earlier one
            // fell short.
            if (static_cast<int>(positions.size()) >= count
                || static_cast<int>(positions.size()) >= perPattern * pattern)
                break;
            Opening o = start;
            bool over = false;
            while (!over && Empties(o.grid) > empties) {
                {
                    RulesView view(o.grid);
                    const std::int16_t state
                        = CheckGameState(o.side, static_cast<std::int16_t>(3 - o.side));
                    if (state < 0) {
                        over = true;
                        break;
                    }
                    if (state == 0)
                        o.side = static_cast<std::int16_t>(3 - o.side);
                }
                const std::int16_t cell = Choose(o.grid, o.side, 2);
                RulesView view(o.grid);
                Play(cell, o.side);
                o.side = static_cast<std::int16_t>(3 - o.side);
            }
            // Each move fills one square, so the loop stops exactly at `empties`. An opening that
            // had fewer to begin with skips the loop and is dropped here.
            if (over || Empties(o.grid) != empties)
                continue;
            RulesView view(o.grid);
            if (!LegalCells(o.side).empty())
                positions.push_back(o);
        }
    }
    return positions;
}
