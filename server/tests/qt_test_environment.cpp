// Sockets, timers and processes want an application object; gtest_main makes none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace {

struct QtEnvironment : ::testing::Environment {
  void SetUp() override {
    static int argc = 1;
    static char name[] = "server_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }  // before Qt's own statics go
  std::unique_ptr<QCoreApplication> app;
};

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
