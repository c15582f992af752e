// State the test build's hooks share.
#pragma once

#include "config/app_context.hpp"

namespace morfanto::shell::e2e {

struct TestState {
  config::Identity identity;
  double page_loaded_ms = -1;  // from process start to the page's first load
};

TestState& test_state();

}  // namespace morfanto::shell::e2e
