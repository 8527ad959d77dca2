/*
 * Checks that an error built from a number alone reports that number together with its fixed text.
 */
#include "run_error.h"

#include <gtest/gtest.h>

namespace {

TEST(RunError, EveryNumberOfTheProgramsCarriesItsDescription) {
  const struct {
    int number;
    const char* description;
  } cases[] = {
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {9, "Subscript out of range"},
      {13, "Type mismatch"},
      {53, "File not found"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) {
    const RunError error(c.number);
    EXPECT_EQ(error.Number(), c.number);
    // The number is printed on failure because all the cases share this assertion.
    EXPECT_EQ(error.Description(), c.description) << c.number;
  }
}

}  // namespace
