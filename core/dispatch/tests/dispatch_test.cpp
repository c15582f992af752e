// The dispatcher in process: which calls it takes, where bodies run, and how calls are answered.
#include "dispatch/dispatch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "dispatch/command.hpp"

namespace morfanto {
namespace {

using namespace std::chrono_literals;

// Records the one answer a call gets.
struct Recorded {
  // Guards every field below: put writes under it and wait reads under it.
  std::mutex mutex;
  std::condition_variable changed;
  // Counts every reply call, so a second answer would show up as 2.
  int answers = 0;
  // kind is "json", "bytes" or "error"; text holds the serialised value, the raw bytes as
  // characters, or the error text.
  std::string kind, text;
  Json value;
  // The thread that delivered the answer, compared with the test's own thread to tell where the
  // body ran.
  std::thread::id thread;

  void put(std::string k, Json v, std::string t) {
    std::lock_guard lock(mutex);
    ++answers;
    kind = std::move(k);
    value = std::move(v);
    text = std::move(t);
    thread = std::this_thread::get_id();
    changed.notify_all();
  }
  // Waits up to the timeout, 30 s by default, for the first answer; it returns false on timeout,
  // so ASSERT_TRUE fails instead of hanging.
  bool wait(std::chrono::milliseconds timeout = 30s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return answers > 0; });
  }
};

// Forwards each of the three reply forms to a shared Recorded, so the test keeps the record after
// the Answer holding this reply is gone.
class RecordingReply : public Reply {
 public:
  explicit RecordingReply(std::shared_ptr<Recorded> r) : r_(std::move(r)) {}
  // dump() stores the serialised text, which lets tests check key order and how non-finite numbers
  // print.
  void json(const Json& value) override { r_->put("json", value, value.dump()); }
  void bytes(Bytes body) override {
    // The bytes are copied into a string, so {'o','k'} is recorded as "ok".
    r_->put("bytes", Json(), std::string(body.begin(), body.end()));
  }
  void error(const std::string& text) override { r_->put("error", Json(), text); }

 private:
  std::shared_ptr<Recorded> r_;
};

// Builds a call whose answer reaches r; the payload is the given args unchanged.
CommandCall make_call(const std::string& name, Json args, std::shared_ptr<Recorded> r) {
  CommandCall call;
  call.name = name;
  call.payload = std::move(args);
  call.answer = std::make_shared<Answer>(std::make_unique<RecordingReply>(std::move(r)));
  return call;
}

// A table covering each result kind, plus an inline command, a throwing one and a blockable one;
// with release_slow, every "slow" body waits until that promise is set.
CommandTable test_table(std::promise<void>* release_slow = nullptr) {
  std::shared_future<void> slow_gate;
  // share() lets every copy of the lambda, and so every concurrent slow call, wait on the one
  // promise.
  if (release_slow) slow_gate = release_slow->get_future().share();
  return {
      {"echo_text", RunsOn::Dispatcher,
       [](const Args& a) -> CommandResult { return Json(a.text("text")); }},
      {"record", RunsOn::BlockingPool,
       [](const Args&) -> CommandResult {
         // Keys are inserted out of alphabetical order beside NaN and infinity, to check that
         // serialisation keeps insertion order and writes non-finite numbers as null.
         Json r = Json::object();
         r["zeta"] = 1;
         r["alpha"] = std::numeric_limits<double>::quiet_NaN();
         r["mid"] = std::numeric_limits<double>::infinity();
         return r;
       }},
      {"raw", RunsOn::BlockingPool,
       [](const Args&) -> CommandResult {
         return Bytes{'o', 'k'};
       }},
      {"fails", RunsOn::BlockingPool,
       [](const Args&) -> CommandResult { return Error("File non trovato"); }},
      {"throws", RunsOn::BlockingPool,
       [](const Args&) -> CommandResult { throw std::runtime_error("boom"); }},
      {"slow", RunsOn::BlockingPool,
       [slow_gate](const Args&) -> CommandResult {
         // Without a promise the future is invalid and the body returns at once.
         if (slow_gate.valid()) slow_gate.wait();
         return Json("slow done");
       }},
      {"needs", RunsOn::BlockingPool,
       [](const Args& a) -> CommandResult {
         // The three arguments are read in order, so the first missing or mistyped one decides
         // which key the error names.
         a.text("path");
         a.number("width");
         a.texts("args");
         return Json(nullptr);
       }},
  };
}

TEST(Dispatch, NamesMatchByteForByte) {
  const CommandTable table = test_table();
  // Each variant differs from echo_text only in case, whitespace or length.
  for (const std::string name : {"Echo_text", "echo_text ", " echo_text", "echo", "ECHO_TEXT"}) {
    auto r = std::make_shared<Recorded>();
    // false means the call was not taken and stays unanswered.
    EXPECT_FALSE(dispatch_command_in(table, make_call(name, {{"text", "x"}}, r))) << name;
  }
  auto r = std::make_shared<Recorded>();
  EXPECT_TRUE(dispatch_command_in(table, make_call("echo_text", {{"text", "x"}}, r)));
}

TEST(Dispatch, InlineBodyIsAnsweredBeforeReturnOnTheCallingThread) {
  const CommandTable table = test_table();
  auto r = std::make_shared<Recorded>();
  ASSERT_TRUE(dispatch_command_in(table, make_call("echo_text", {{"text", "ciao"}}, r)));
  // Read without waiting: an inline body must have answered before dispatch returned.
  EXPECT_EQ(r->answers, 1);
  EXPECT_EQ(r->thread, std::this_thread::get_id());
  EXPECT_EQ(r->value, "ciao");
}

TEST(Dispatch, BlockingBodyRunsOffTheCallingThread) {
  const CommandTable table = test_table();
  auto r = std::make_shared<Recorded>();
  ASSERT_TRUE(dispatch_command_in(table, make_call("raw", Json::object(), r)));
  // A pool body answers later, so the test waits for it.
  ASSERT_TRUE(r->wait());
  EXPECT_NE(r->thread, std::this_thread::get_id());
  EXPECT_EQ(r->kind, "bytes");
  EXPECT_EQ(r->text, "ok");
}

TEST(Dispatch, RecordsKeepKeyOrderAndNonFiniteNumbersBecomeNull) {
  const CommandTable table = test_table();
  auto r = std::make_shared<Recorded>();
  dispatch_command_in(table, make_call("record", Json::object(), r));
  ASSERT_TRUE(r->wait());
  EXPECT_EQ(r->text, R"({"zeta":1,"alpha":null,"mid":null})");
}

TEST(Dispatch, ArgumentErrorsNameTheCommandAndTheKey) {
  const CommandTable table = test_table();
  struct Case {
    Json args;
    std::string key;
  };
  // Missing path, path not text, width as text, an args list holding a number, and args as a
  // single text instead of a list.
  const std::vector<Case> cases = {
      {Json::object(), "path"},
      {{{"path", 3}}, "path"},
      {{{"path", "a"}, {"width", "10"}}, "width"},
      {{{"path", "a"}, {"width", 10}, {"args", {"x", 2}}}, "args"},
      {{{"path", "a"}, {"width", 10}, {"args", "x"}}, "args"},
  };
  for (const Case& c : cases) {
    auto r = std::make_shared<Recorded>();
    dispatch_command_in(table, make_call("needs", c.args, r));
    ASSERT_TRUE(r->wait());
    EXPECT_EQ(r->kind, "error") << c.args.dump();
    EXPECT_NE(r->text.find("needs"), std::string::npos) << r->text;
    // The key must appear between backquotes.
    EXPECT_NE(r->text.find("`" + c.key + "`"), std::string::npos) << r->text;
  }
}

TEST(Dispatch, RawBodyWhereArgumentsAreExpectedIsAnArgumentError) {
  const CommandTable table = test_table();
  auto r = std::make_shared<Recorded>();
  CommandCall call = make_call("echo_text", Json(), r);
  // A raw body replaces the JSON arguments, so reading `text` fails with an argument error.
  call.payload = RawBody{{'x'}, {}};
  dispatch_command_in(table, std::move(call));
  // No wait is needed, because echo_text runs inline.
  EXPECT_EQ(r->kind, "error");
  EXPECT_NE(r->text.find("`text`"), std::string::npos) << r->text;
}

TEST(Dispatch, BodyErrorIsAnsweredWithExactlyItsText) {
  const CommandTable table = test_table();
  auto r = std::make_shared<Recorded>();
  dispatch_command_in(table, make_call("fails", Json::object(), r));
  ASSERT_TRUE(r->wait());
  EXPECT_EQ(r->kind, "error");
  EXPECT_EQ(r->text, "File non trovato");
}

TEST(Dispatch, InternalFaultRejectsOnlyItsOwnCall) {
  std::promise<void> release;
  const CommandTable table = test_table(&release);
  auto slow = std::make_shared<Recorded>();
  auto faulty = std::make_shared<Recorded>();
  // The slow call holds a pool thread, still unanswered, while the throwing call fails.
  dispatch_command_in(table, make_call("slow", Json::object(), slow));
  dispatch_command_in(table, make_call("throws", Json::object(), faulty));
  ASSERT_TRUE(faulty->wait());
  EXPECT_EQ(faulty->kind, "error");
  EXPECT_NE(faulty->text.find("boom"), std::string::npos);
  EXPECT_NE(faulty->text.find("throws"), std::string::npos);
  // Releasing only after the fault was answered shows that the fault neither waited for the slow
  // call nor ended it.
  release.set_value();
  ASSERT_TRUE(slow->wait());
  EXPECT_EQ(slow->value, "slow done");
}

TEST(Dispatch, LongCallsNeverHoldBackOthers) {
  std::promise<void> release;
  const CommandTable table = test_table(&release);
  // More blocked calls than any fixed pool would have threads.
  std::vector<std::shared_ptr<Recorded>> blocked;
  // 64 calls stay blocked at once, and the quick call below must still be answered before any of
  // them is released.
  for (int i = 0; i < 64; ++i) {
    blocked.push_back(std::make_shared<Recorded>());
    dispatch_command_in(table, make_call("slow", Json::object(), blocked.back()));
  }
  auto quick = std::make_shared<Recorded>();
  dispatch_command_in(table, make_call("raw", Json::object(), quick));
  EXPECT_TRUE(quick->wait());
  release.set_value();
  for (auto& r : blocked) {
    ASSERT_TRUE(r->wait());
    EXPECT_EQ(r->answers, 1);
  }
}

TEST(Answer, AnswersOnceAndACallDroppedUnansweredStillGetsAnError) {
  auto r = std::make_shared<Recorded>();
  {
    Answer answer(std::make_unique<RecordingReply>(r));
    // The first answer wins; the error and the bytes that follow are dropped.
    answer.json(1);
    answer.error("second");
    answer.bytes({});
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_EQ(r->answers, 1);
  EXPECT_EQ(r->kind, "json");

  auto dropped = std::make_shared<Recorded>();
  { Answer answer(std::make_unique<RecordingReply>(dropped)); }
  EXPECT_EQ(dropped->answers, 1);
  EXPECT_EQ(dropped->kind, "error");
}

// A reply that cannot carry the value it is given, as when a text cannot be serialised.
class FailingValueReply : public RecordingReply {
 public:
  using RecordingReply::RecordingReply;
  // Every json reply throws, so only the fallback error can reach the record.
  void json(const Json&) override { throw std::runtime_error("invalid UTF-8"); }
};

TEST(Answer, AReplyThatCannotCarryTheValueStillAnswersWithAnError) {
  auto r = std::make_shared<Recorded>();
  {
    Answer answer(std::make_unique<FailingValueReply>(r));
    // The throwing reply is turned into an error answer that carries the exception's text.
    answer.json("x");
  }
  EXPECT_EQ(r->answers, 1);
  EXPECT_EQ(r->kind, "error");
  EXPECT_NE(r->text.find("invalid UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace morfanto
