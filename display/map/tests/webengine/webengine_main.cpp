// The web engine tests' main: the tiles' URL scheme must be registered before the application
// object exists, which the tests make on first use.
#include <gtest/gtest.h>

#include "map/scheme/tile_scheme.h"

int main(int argc, char** argv) {
  TileScheme::Register();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
