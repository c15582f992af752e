#include "main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace morfanto::shell {
namespace {

// One turn of the default main loop, without waiting.
void one_turn() { g_main_context_iteration(nullptr, FALSE); }

TEST(PostToMain, RunsWhatFourThreadsPostedInTheirOrderAsOneBatch) {
  constexpr int threads = 4;
  constexpr int per_thread = 1000;
  std::vector<std::pair<int, int>> ran;  // (thread, sequence); touched on this thread only
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t)
    posters.emplace_back([t, &ran] {
      for (int i = 0; i < per_thread; ++i) post_to_main([t, i, &ran] { ran.emplace_back(t, i); });
    });
  for (std::thread& poster : posters) poster.join();
  EXPECT_TRUE(ran.empty());

  one_turn();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(threads * per_thread));
  std::vector<int> next(threads, 0);
  for (const auto& [thread, sequence] : ran) EXPECT_EQ(sequence, next[thread]++);
}

// GTK redraws at this priority; while a page animates on a slow machine one is ready on every turn.
constexpr int redraw_priority = G_PRIORITY_HIGH_IDLE + 20;

TEST(PostToMain, RunsWhileARedrawIsReadyOnEveryTurn) {
  int redraws = 0;
  const guint redraw = g_idle_add_full(
      redraw_priority,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return G_SOURCE_CONTINUE;
      },
      &redraws, nullptr);
  bool answered = false;
  post_to_main([&answered] { answered = true; });

  one_turn();
  EXPECT_TRUE(answered);
  one_turn();
  EXPECT_GT(redraws, 0);  // and the redraw still gets its turns
  g_source_remove(redraw);
}

TEST(PostToMain, DefersWhatATaskPostsToALaterTurn) {
  std::vector<char> ran;
  post_to_main([&ran] {
    ran.push_back('a');
    post_to_main([&ran] { ran.push_back('c'); });
  });
  post_to_main([&ran] { ran.push_back('b'); });

  one_turn();
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b'}));
  one_turn();
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b', 'c'}));
}

}  // namespace
}  // namespace morfanto::shell
