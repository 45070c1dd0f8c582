// SPDX-License-Identifier: MIT
#pragma once

#include <span>

// One case of the Oracle conformance table: a statement and what Oracle answers.
struct ConformanceCase
{
    const char *name;
    const char *sql;
    const char *expected;
};

std::span<const ConformanceCase> conformanceCases();
