// The configuration is built on a thread of its own with a large stack; failures are reported.
#include "app_config.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace morfanto {
namespace {

// The calling thread's stack size, read through pthread_getattr_np. It gives 0 when the attributes
// cannot be read, which fails an at-least-8-MiB check rather than passing it.
std::size_t current_stack_size() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

// The real build must give the product name, exactly one window labelled "main", and an
// /index.html asset.
TEST(AppConfig, BuildsTheCompiledInConfiguration) {
  BuiltConfig built = build_app_config();
  // On failure, the message of the Error is printed with the assertion.
  ASSERT_TRUE(built.ok()) << built.error().message();
  const config::AppContext& context = built.value();
  EXPECT_EQ(context.identity.product_name, "Morfanto");
  ASSERT_EQ(context.windows.size(), 1u);
  EXPECT_EQ(context.windows[0].label, "main");
  EXPECT_NE(context.assets.find("/index.html"), nullptr);
}

TEST(AppConfig, BuildRunsOnAnotherThreadWithAtLeast8MiBOfStack) {
  const pthread_t caller = pthread_self();
  bool other_thread = false;
  std::size_t stack_size = 0;
  // The lambda writes the captured locals on the other thread; they are read only after
  // build_on_config_thread has joined it.
  BuiltConfig built = build_on_config_thread([&] {
    // pthread_t is opaque, so threads are compared with pthread_equal rather than ==.
    other_thread = !pthread_equal(pthread_self(), caller);
    stack_size = current_stack_size();
    return run::inner(config::embedded_files());
  });
  ASSERT_TRUE(built.ok());
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack_size, 8u * 1024 * 1024);
}

// A std::exception's text must survive into the Error, along with the Morfanto prefix.
TEST(AppConfig, AThrowingBuildIsReportedAsAFailure) {
  BuiltConfig built = build_on_config_thread(
      []() -> config::AppContext { throw std::runtime_error("icona illeggibile"); });
  ASSERT_TRUE(!built.ok());
  const std::string& message = built.error().message();
  EXPECT_NE(message.find("icona illeggibile"), std::string::npos) << message;
  EXPECT_NE(message.find("Morfanto"), std::string::npos) << message;

  // A throw that is not a std::exception reaches the catch-all and still gives a non-empty
  // message.
  built = build_on_config_thread([]() -> config::AppContext { throw 42; });
  ASSERT_TRUE(!built.ok());
  EXPECT_FALSE(built.error().message().empty());
}

}  // namespace
}  // namespace morfanto
