/*
 * Adds the test build's e2e_ commands in front of the shell's command handler. with_test_commands
 * wraps the application's handler and routes each call whose name starts with e2e_ to
 * handle_test_command. That function dispatches by name to helpers. Some answer at once; others
 * answer later from a thread, a GTK callback or a timeout, through the shared Answer. An unknown
 * e2e_ name falls through to the application, and test_state holds values that other test hooks
 * record.
 */
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dialog_answer.hpp"
#include "dispatch/args.hpp"
#include "pointer_drag.hpp"
#include "procs/procs.hpp"
#include "test_build.hpp"
#include "test_state.hpp"

namespace morfanto::shell::e2e {

// Function-local static: built on first use and shared by every caller for the life of the
// process.
TestState& test_state() {
  static TestState state;
  return state;
}

namespace {

// Two threads send `count` messages each, numbered in the order they were sent; then the call is
// answered from a third thread with the total.
void burst(const Args& args, std::shared_ptr<Answer> answer) {
  const int count = static_cast<int>(args.number("count"));
  std::shared_ptr<Channel> channel = args.channel("onProgress");
  if (!channel) throw ArgumentError("e2e_burst vuole un canale");
  // The worker thread holds its own copies of channel and answer and is detached, so the call
  // returns at once.
  std::thread([count, channel, answer] {
    std::mutex order;
    int next = 0;
    auto send = [&](int thread) {
      for (int i = 0; i < count; ++i) {
        // The lock is taken for each message, so the two threads interleave but every seq is
        // unique and sent in rising order. With count 2, seq runs 0 to 3 and the answer is 4.
        std::lock_guard lock(order);
        channel->send(Json{{"seq", next++}, {"thread", thread}});
      }
    };
    std::thread first(send, 0);
    std::thread second(send, 1);
    first.join();
    second.join();
    answer->json(next);
  }).detach();
}

// Deterministic bytes the test can recompute: byte i is (i*31+7) mod 256. So i=0 gives 7, i=1
// gives 38 and i=9 gives 30.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + 7) & 0xff);
  return bytes;
}

// What arrived as a raw body: its size, a checksum and its headers.
Json describe_raw(const RawBody& raw) {
  std::uint32_t sum = 2166136261u;  // FNV-1a
  for (std::uint8_t byte : raw.body) sum = (sum ^ byte) * 16777619u;
  Json headers = Json::object();
  // A repeated header name keeps only its last value.
  for (const Header& header : raw.headers) headers[header.name] = header.value;
  return Json{{"size", raw.body.size()}, {"fnv1a", sum}, {"headers", headers}};
}

// Feeds scripted drag steps straight to the window's drag handler, with no pointer or X server
// involved, and skips unknown kinds. A missing field makes at() throw, and handle_test_command
// turns that into an error answer.
void drag(const Args& args, MainWindow& main) {
  for (const Json& step : args.value("steps")) {
    const std::string kind = step.at("kind").get<std::string>();
    // All steps belong to one drag, without a context of its own.
    if (kind == "motion")
      main.drag->motion(nullptr, step.at("x").get<int>(), step.at("y").get<int>());
    if (kind == "data") main.drag->data(nullptr, step.at("uris").get<std::vector<std::string>>());
    if (kind == "leave") main.drag->leave(nullptr);
    if (kind == "drop") main.drag->drop(nullptr, step.at("x").get<int>(), step.at("y").get<int>());
  }
}

Json window_facts(MainWindow& main) {
  int width = 0, height = 0, min_width = 0, min_height = 0;
  gtk_window_get_size(main.window, &width, &height);
  // minWidth and minHeight come from the view's size request, not from the window.
  gtk_widget_get_size_request(GTK_WIDGET(main.view), &min_width, &min_height);
  return Json{{"title", gtk_window_get_title(main.window)},
              {"width", width},
              {"height", height},
              {"minWidth", min_width},
              {"minHeight", min_height},
              {"hasIcon", gtk_window_get_icon(main.window) != nullptr},
              {"scale", gtk_widget_get_scale_factor(GTK_WIDGET(main.view))}};
}

// Answers with the text on the window's clipboard, or null when it holds none.
void clipboard_text(std::shared_ptr<Answer> answer) {
  // The text arrives asynchronously. The shared Answer is boxed on the heap so the C callback can
  // carry it, and the unique_ptr frees that box once the callback has run.
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<std::shared_ptr<Answer>> answer(
            static_cast<std::shared_ptr<Answer>*>(data));
        (*answer)->json(text != nullptr ? Json(text) : Json(nullptr));
      },
      new std::shared_ptr<Answer>(std::move(answer)));
}

// Runs a program through the core's process runner on a thread of its own, registered under the
// given id like every command's child, and answers when it ends.
void run_program(const Args& args, std::shared_ptr<Answer> answer) {
  procs::RunRequest request{args.text("id"), args.text("program"), args.texts("args"), {}, {}};
  std::thread([request = std::move(request), answer] {
    procs::RunOutcome outcome = procs::run(request);
    // The id's registration is dropped whether the run succeeded or failed.
    procs::forget(request.id);
    if (!outcome)
      answer->error(outcome.error().message());
    else
      answer->json(nullptr);
  }).detach();
}

// Returns false only for an unknown name, which leaves the call to the application. Any
// std::exception thrown while dispatching becomes an error answer, and the call still counts as
// handled.
bool handle_test_command(CommandCall& call, MainWindow& main) {
  const Args args(call);
  const std::shared_ptr<Answer> answer = call.answer;
  try {
    if (call.name == "e2e_burst") {
      burst(args, answer);
    } else if (call.name == "e2e_bytes") {
      answer->bytes(pattern(static_cast<std::size_t>(args.number("size"))));
    } else if (call.name == "e2e_sink") {
      const RawBody* raw = args.raw_body();
      if (raw == nullptr) throw ArgumentError("e2e_sink vuole un corpo di byte");
      answer->json(describe_raw(*raw));
    } else if (call.name == "e2e_drag") {
      drag(args, main);
      answer->json(nullptr);
    } else if (call.name == "e2e_pointer_drag") {
      std::vector<PointerStep> steps;
      for (const Json& step : args.value("steps"))
        steps.push_back({step.at("x").get<int>(), step.at("y").get<int>()});
      // The answer is sent only when the whole pointer script has finished.
      drag_with_pointer(main, args.texts("uris"), std::move(steps), args.boolean("releaseOnSource"),
                        [answer] { answer->json(nullptr); });
    } else if (call.name == "e2e_dialog") {
      // The whole payload is passed on as the dialog request, and the dialog's facts become the
      // answer.
      answer_file_dialog(std::get<Json>(call.payload),
                         [answer](Json facts) { answer->json(facts); });
    } else if (call.name == "e2e_window") {
      answer->json(window_facts(main));
    } else if (call.name == "e2e_startup") {
      answer->json(Json{{"pageLoadedMs", test_state().page_loaded_ms}});
    } else if (call.name == "e2e_clipboard") {
      clipboard_text(answer);
    } else if (call.name == "e2e_run") {
      run_program(args, answer);
    } else {
      return false;
    }
  } catch (const std::exception& e) {
    answer->error(e.what());
  }
  return true;
}

}  // namespace

CommandHandler with_test_commands(CommandHandler application, MainWindow& main) {
  return [application = std::move(application), &main](CommandCall call) {
    // The prefix test comes first, so the application never sees a test command that was handled.
    if (call.name.starts_with("e2e_") && handle_test_command(call, main)) return true;
    return application(std::move(call));
  };
}

}  // namespace morfanto::shell::e2e
