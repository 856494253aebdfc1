// The check every fuzz target makes: unlike assert it survives NDEBUG, so a
// broken property ends the run in the optimised builds the fuzzers use.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ORNA_FUZZ_CHECK(cond)                                                       \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
