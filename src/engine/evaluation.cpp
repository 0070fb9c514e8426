// SPDX-License-Identifier: MIT
#include "evaluation.h"

namespace engine {

namespace {

Bits Around(Bits b)
{
    Bits a = 0;
    for (int d = 0; d < kDirections; ++d)
        a |= Shift(b, d);
    return a;
}

} // namespace

Geometry::Geometry(Bits walls) : playable(~walls)
{
    for (int d = 0; d < kDirections; ++d)
        blocked[d] = playable & ~Shift(playable, d ^ 1);
    anchors = playable;
    for (int axis = 0; axis < kDirections; axis += 2)
        anchors &= blocked[axis] | blocked[axis + 1];
    for (Bits a = anchors; a; a &= a - 1) {
        const Bits anchor = Bit(FirstSquare(a));
        Neighbours n {anchor, 0, 0};
        for (int d = 0; d < 4; ++d)
            n.edge |= Shift(anchor, d);
        for (int d = 4; d < kDirections; ++d)
            n.diagonal |= Shift(anchor, d);
        n.edge &= playable & ~anchors;
        n.diagonal &= playable & ~anchors;
        if (n.edge | n.diagonal)
            neighbours[static_cast<std::size_t>(neighbourCount++)] = n;
    }
}

Bits StableDiscs(const Geometry &g, Bits own, Bits occupied)
{
    // reach[d]: occupied squares from which every square on to the wall in direction d is
    // occupied too. A disc on a line full from wall to wall cannot be reversed along it.
    std::array<Bits, kDirections> reach {};
    for (int d = 0; d < kDirections; ++d) {
        Bits r = occupied & g.blocked[d];
        for (int i = 0; i < 7; ++i)
            r |= occupied & Shift(r, d ^ 1);
        reach[d] = r;
    }
    // Grow from nothing: a disc is stable when on each line it is full, or one neighbour is a
    // wall or a stable disc of its own side.
    Bits stable = 0;
    for (;;) {
        Bits next = own;
        for (int axis = 0; axis < kDirections; axis += 2) {
            next &= (reach[axis] & reach[axis + 1]) | g.blocked[axis] | g.blocked[axis + 1]
                | Shift(stable, axis) | Shift(stable, axis + 1);
        }
        if (next == stable)
            return stable;
        stable = next;
    }
}

int Evaluate(const Geometry &g, const Position &p)
{
    const Bits empty = p.empty();
    const int empties = Count(empty);
    const Bits occupied = p.own | p.opp;

    const int mobility = Count(Moves(p.own, p.opp, empty)) - Count(Moves(p.opp, p.own, empty));
    // Empty squares next to the other side's discs are where our moves will come from.
    const int potential = Count(Around(p.opp) & empty) - Count(Around(p.own) & empty);
    const int anchors = Count(p.own & g.anchors) - Count(p.opp & g.anchors);

    int diagonal = 0;
    int edge = 0;
    for (int i = 0; i < g.neighbourCount; ++i) {
        const Geometry::Neighbours &n = g.neighbours[static_cast<std::size_t>(i)];
        if (!(empty & n.anchor))
            continue;
        diagonal += Count(p.opp & n.diagonal) - Count(p.own & n.diagonal);
        edge += Count(p.opp & n.edge) - Count(p.own & n.edge);
    }

    int stable = 0;
    // Without a disc on an anchor hardly anything is stable: not worth the fill.
    if (occupied & g.anchors)
        stable = Count(StableDiscs(g, p.own, occupied)) - Count(StableDiscs(g, p.opp, occupied));

    const int discs = Count(p.own) - Count(p.opp);
    // Early on mobility is what counts; towards the end the discs themselves.
    const int late = empties < 20 ? 20 - empties : 0;
    int score = mobility * (80 - late) + potential * 30 + anchors * 800 + diagonal * 300
        + edge * 100 + stable * (120 + 5 * late) + discs * (late * 4);
    // The side that can make the last move of the board gains from it.
    if (empties < 20)
        score += (empties & 1) ? 60 : -60;
    return score;
}

} // namespace engine
