// SPDX-License-Identifier: MIT
// Matches and solves, run and summed up on standard output for the tools and the benchmark.
#pragma once

// Plays `perPattern` openings of every pattern, each with either level on either colour, on
// `jobs` threads; prints the score and the time per move of each level.
int RunMatch(int levelA, int levelB, int perPattern, int jobs);

// The master's solves of `count` positions with `empties` empty squares; with `check`, each
// against the plain second solver. Non-zero when one differs.
int RunSolves(int empties, int count, bool check, int jobs);
