#pragma once
// For tests: the number of the RunError a call throws, 0 when it throws none.
#include <functional>

#include "run_error.h"

inline int ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& e) {
    return e.Number();
  }
  return 0;
}
