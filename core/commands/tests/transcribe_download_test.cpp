// The speech-model download against a local HTTP server: progress, the ".part" file and its
// rename, failures, cancellation while the connection stalls, and one download per model.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/transcribe/model_download.hpp"
#include "commands/transcribe/model_transfer.hpp"
#include "local_http_server.hpp"
#include "procs/procs.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {

using namespace commands::transcribe;
namespace {

using test::HttpResponse;
using test::LocalHttpServer;
using namespace std::chrono_literals;

// Collects every message the download sends. The mutex is needed because the download runs on a
// std::async thread while the test reads sent() from its own thread.
class Messages : public Channel {
 public:
  void send(const Json& message) override {
    std::lock_guard lock(mutex_);
    sent_.push_back(message);
  }
  // Returns a copy taken under the lock, so the test can iterate it while the download may still
  // be sending.
  std::vector<Json> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  std::vector<Json> sent_;
};

// Fills size bytes with a pattern that changes with position, so a body that was written out of
// order, shortened or padded does not compare equal to the original.
std::string body_of(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 + i / 251);
  return body;
}

// Bundles a fresh scratch folder, server and message log. The tests build a new one for each case,
// so no file, served path or message carries over from one case to the next.
struct Download {
  test::ScratchFolder folder;
  LocalHttpServer server;
  Messages messages;

  // The base address handed to the download. Each served path below is this path plus
  // "/ggml-<model>.bin".
  std::string base() const { return server.address() + "/resolve/main"; }
  // Where the finished model is expected. The partial file is this path plus ".part".
  std::string model_file(const std::string& model) const {
    return folder / ("ggml-" + model + ".bin");
  }
  // The id names the job. The stop tests pass that same id to procs::kill.
  Result<std::string> run(const std::string& model, const std::string& id) {
    return download_model_into(folder.path(), base(), model, id, messages);
  }
};

// What every failed request adds after the client's text: where to put the file by hand.
std::string by_hand(const Download& d, const std::string& model) {
  // Built from base() and the folder of this Download, so the hint names the same server and
  // folder the test used.
  return ". Scarica a mano il file ggml-" + model + ".bin da " + d.base() + "/ggml-" + model +
         ".bin e mettilo nella cartella " + d.folder.path();
}

// Turns a result into text for comparisons and failure output. A failure gives its error message.
// An unexpected success gives its path in parentheses, so an EXPECT_EQ on error text still fails,
// with a readable value.
std::string error_text_of(const Result<std::string>& result) {
  if (!result) return result.error().message();
  return "(riuscito: " + result.value() + ")";
}

TEST(ModelDownload, WritesThePartFileAndRenamesItWhenTheBodyIsWhole) {
  struct Case {
    const char* name;
    std::size_t size;
    bool send_length;
    std::vector<std::string> messages;
  };
  // With a Content-Length, exactly 2,000,000 bytes sends nothing, while 2,000,001 bytes sends one
  // message showing 100%. So a message needs more than 2,000,000 bytes received. Without a length
  // no percentage exists and nothing is sent, but the file must still arrive whole.
  const Case cases[] = {
      {"exactly 2,000,000 bytes: no message", 2'000'000, true, {}},
      {"2,000,001 bytes: one message at the end",
       2'000'001,
       true,
       {"Scarico il modello tiny: 100%"}},
      {"no Content-Length: no message, still complete", 2'500'000, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Download d;
    const std::string body = body_of(c.size);
    HttpResponse response{200, body};
    response.send_length = c.send_length;
    d.server.serve("/resolve/main/ggml-tiny.bin", response);

    const auto result = d.run("tiny", "dl-whole");
    ASSERT_TRUE(result.ok()) << error_text_of(result);
    EXPECT_EQ(result.value(), d.model_file("tiny"));
    EXPECT_EQ(read_file(d.model_file("tiny")), body);
    // The body went into the part file, which was then renamed to the model name, so nothing may
    // remain under the ".part" name.
    EXPECT_FALSE(has_entry(d.model_file("tiny") + ".part"));
    std::vector<std::string> texts;
    for (const Json& m : d.messages.sent()) {
      // Download messages carry a fraction of 0.0, and only the text shows the percentage.
      EXPECT_EQ(m["fraction"], 0.0);
      texts.push_back(m["message"].get<std::string>());
    }
    EXPECT_EQ(texts, c.messages);
  }
}

TEST(ModelDownload, ReportsThePercentageOfTheAnnouncedSizeWhileItArrives) {
  Download d;
  HttpResponse response{200, body_of(5'000'000)};
  // The server sends 2,500,000 of the 5,000,000 bytes and then holds until release(), so the
  // transfer is known to be past the first 2,000,000-byte step before it finishes.
  response.pause_after = 2'500'000;
  d.server.serve("/resolve/main/ggml-base.bin", response);
  // Runs on another thread because the call blocks for as long as the server is paused.
  auto result = std::async(std::launch::async, [&] { return d.run("base", "dl-percent"); });
  ASSERT_TRUE(d.server.wait_for_pause());
  d.server.release();
  ASSERT_TRUE(result.get().ok());

  const std::vector<Json> sent = d.messages.sent();
  ASSERT_GE(sent.size(), 1u);
  ASSERT_LE(sent.size(), 2u);  // one per 2,000,000 bytes at most
  int last = -1;
  for (const Json& m : sent) {
    const std::string text = m["message"].get<std::string>();
    ASSERT_TRUE(text.starts_with("Scarico il modello base: ") && text.ends_with("%")) << text;
    // 25 is the length of "Scarico il modello base: ", so the substring is just the number.
    const int percent = std::stoi(text.substr(25));
    EXPECT_GE(percent, 40);  // more than 2,000,000 of 5,000,000 bytes
    // The percentages must rise strictly from one message to the next.
    EXPECT_GT(percent, last);
    last = percent;
  }
}

TEST(ModelDownload, FollowsRedirects) {
  Download d;
  // The model path answers only with a redirect, and the body comes from the second path.
  d.server.serve("/resolve/main/ggml-small.bin", HttpResponse::redirect_to("/cdn/modello"));
  d.server.serve("/cdn/modello", HttpResponse(200, "pesi"));
  const auto result = d.run("small", "dl-redirect");
  ASSERT_TRUE(result.ok()) << error_text_of(result);
  EXPECT_EQ(read_file(d.model_file("small")), "pesi");
}

TEST(ModelDownload, AFailedRequestLeavesNeitherModelNorPartFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, HttpResponse>> responses;
    std::string error;  // the client's text
  };
  // The announced length is 300,000 bytes but only 100,000 are sent, so the client reports the
  // 200,000 bytes it never got.
  HttpResponse cut_short{200, body_of(100'000)};
  cut_short.content_length = 300'000;
  std::vector<std::pair<std::string, HttpResponse>> endless;
  // Builds a chain of six redirects: the model path to /giro1, /giro1 to /giro2, and so on up to
  // /giro6. That is one more than the limit of 5 named in the expected error.
  for (int i = 0; i < 6; ++i)
    endless.push_back({i == 0 ? "/resolve/main/ggml-m.bin" : "/giro" + std::to_string(i),
                       HttpResponse::redirect_to("/giro" + std::to_string(i + 1))});
  // "error status" serves nothing, so the model path is unknown to the server and the client
  // reports 404.
  const Case cases[] = {
      {"error status", {}, "The requested URL returned error: 404"},
      {"server error",
       {{"/resolve/main/ggml-m.bin", HttpResponse(500, "guasto")}},
       "The requested URL returned error: 500"},
      {"body shorter than its Content-Length",
       {{"/resolve/main/ggml-m.bin", cut_short}},
       "transfer closed with 200000 bytes remaining to read"},
      {"more than 5 redirects", endless, "Maximum (5) redirects followed"},
      // Redirects stay on the web: a local file or another protocol is never fetched.
      {"redirect to a local file",
       {{"/resolve/main/ggml-m.bin", HttpResponse::redirect_to("file:///etc/hostname")}},
       "Protocol \"file\" not supported or disabled in libcurl"},
      {"redirect to ftp",
       {{"/resolve/main/ggml-m.bin", HttpResponse::redirect_to("ftp://127.0.0.1/ggml-m.bin")}},
       "Protocol \"ftp\" not supported or disabled in libcurl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Download d;
    for (const auto& [path, response] : c.responses) d.server.serve(path, response);
    // Left by an earlier download whose write failed: a failed request removes it too.
    test::write_file(d.model_file("m") + ".part", "resti");
    // Every failure text has the fixed prefix, then the client's message, then the by-hand hint,
    // in that order.
    EXPECT_EQ(error_text_of(d.run("m", "dl-fail")),
              "Download del modello non riuscito: " + c.error + by_hand(d, "m"));
    EXPECT_FALSE(has_entry(d.model_file("m")));
    EXPECT_FALSE(has_entry(d.model_file("m") + ".part"));
  }
}

// Only an address whose scheme is http, in any letter case, gets "http,https". The default base
// address, a missing scheme, another scheme and a scheme that merely starts with "http" all get
// "https" alone.
TEST(ModelDownload, OnlyAPlainHttpAddressMayUseHttp) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string(model_base_address) + "/ggml-tiny.bin", "https"},
      {"http://127.0.0.1:8080/resolve/main/ggml-tiny.bin", "http,https"},
      {"HTTP://127.0.0.1:8080/ggml-tiny.bin", "http,https"},
      {"huggingface.co/ggml-tiny.bin", "https"},  // libcurl would guess http
      {"ftp://127.0.0.1/ggml-tiny.bin", "https"},
      {"httpx://127.0.0.1/ggml-tiny.bin", "https"},
  };
  for (const auto& [address, protocols] : cases)
    EXPECT_EQ(allowed_protocols(address), protocols) << address;
}

TEST(ModelDownload, AModelThatIsPresentIsUsedWithoutARequest) {
  Download d;
  test::write_file(d.model_file("tiny"), "già qui");
  const auto result = d.run("tiny", "dl-present");
  ASSERT_TRUE(result.ok());
  // A non-empty file at the model path counts as present: the server sees no request and no
  // progress is sent.
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-tiny.bin"), 0);
  EXPECT_TRUE(d.messages.sent().empty());
}

// An empty file is no model (a copy that failed): it is replaced by a download, which is kept
// only once whole.
TEST(ModelDownload, AnEmptyModelFileIsDownloadedAgain) {
  Download d;
  test::write_file(d.model_file("tiny"), "");
  d.server.serve("/resolve/main/ggml-tiny.bin", HttpResponse(200, "pesi"));
  const auto result = d.run("tiny", "dl-empty");
  ASSERT_TRUE(result.ok()) << error_text_of(result);
  // Exactly one request is expected: the empty file is replaced, not kept.
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-tiny.bin"), 1);
  EXPECT_EQ(read_file(d.model_file("tiny")), "pesi");
}

TEST(ModelDownload, AnEmptyBodyIsNoModel) {
  Download d;
  // A 200 answer with an empty body fails with its own text instead of the client's.
  d.server.serve("/resolve/main/ggml-tiny.bin", HttpResponse(200, ""));
  EXPECT_EQ(
      error_text_of(d.run("tiny", "dl-nothing")),
      "Download del modello non riuscito: il server ha inviato un file vuoto" + by_hand(d, "tiny"));
  EXPECT_FALSE(has_entry(d.model_file("tiny")));
  EXPECT_FALSE(has_entry(d.model_file("tiny") + ".part"));
}

TEST(ModelDownload, ANameThatIsNotAPlainFileNameFailsBeforeAnyRequest) {
  Download d;
  // Dot names, separators, spaces, URL characters, a non-ASCII letter and a backslash are all
  // rejected, and the name itself is quoted in the error.
  for (const std::string model : {"", ".", "..", ".nascosto", "../../fuori", "a/b", "a b",
                                  "tiny?x=1", "tiny#", "tiny%2f", "modèllo", "a\\b"}) {
    EXPECT_EQ(error_text_of(d.run(model, "dl-name")), "Nome del modello non valido: " + model);
    // check_model_name must reject the same names the download rejects.
    EXPECT_FALSE(check_model_name(model).ok()) << model;
  }
  const std::string too_long = "Nome del modello troppo lungo: al massimo 64 caratteri";
  // 70 slashes gets the length error, not the invalid-name error, so length is checked before the
  // characters are.
  for (const std::string& model :
       {std::string(65, 'a'), std::string(5000, 'a'), std::string(70, '/')})
    EXPECT_EQ(error_text_of(d.run(model, "dl-name")), too_long) << model.size();
  // Dots, dashes, underscores, capitals and exactly 64 characters are all accepted.
  for (const std::string& model :
       std::vector<std::string>{"tiny", "tiny.en", "large-v3", "medium_q5.1", "X",
                                "large-v3-turbo-q5_0", std::string(64, 'a')})
    EXPECT_TRUE(check_model_name(model).ok()) << model;
  // No rejected name may leave a file or folder behind.
  EXPECT_TRUE(std::filesystem::is_empty(d.folder.path()));
  // "ggml-.bin" is the path the empty name would have requested.
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-.bin"), 0);
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-" + std::string(5000, 'a') + ".bin"), 0);
}

TEST(ModelDownload, StopEndsAStalledTransferAndDeletesThePartFile) {
  Download d;
  HttpResponse stalled{200, body_of(4'000'000)};
  // The server sends 1,000,000 of the 4,000,000 bytes and then keeps the connection open without
  // sending more.
  stalled.pause_after = 1'000'000;
  d.server.serve("/resolve/main/ggml-tiny.bin", stalled);
  auto result = std::async(std::launch::async, [&] { return d.run("tiny", "dl-stall"); });
  ASSERT_TRUE(d.server.wait_for_pause());
  // Once the part file holds everything sent, no byte arrives any more: only the check made while
  // the transfer waits can see the stop.
  const std::string part = d.model_file("tiny") + ".part";
  // Polls for up to 600 × 50 ms, which is 30 s, until the part file holds all 1,000,000 bytes, so
  // the stop lands while nothing is arriving.
  for (int i = 0; i < 600 && !(has_entry(part) && std::filesystem::file_size(part) == 1'000'000);
       ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(std::filesystem::file_size(part), 1'000'000u);
  // Stops the job by its id. The download must notice this even though its connection is idle.
  procs::kill("dl-stall");
  ASSERT_EQ(result.wait_for(60s), std::future_status::ready) << "the download ignored stop";
  EXPECT_EQ(error_text_of(result.get()), "Annullato");
  procs::forget("dl-stall");
  EXPECT_FALSE(has_entry(d.model_file("tiny")));
  EXPECT_FALSE(has_entry(d.model_file("tiny") + ".part"));
}

TEST(ModelDownload, AnIdCancelledBeforehandMakesNoRequest) {
  Download d;
  d.server.serve("/resolve/main/ggml-tiny.bin", HttpResponse(200, "pesi"));
  // The id is stopped before the run starts, so the download returns "Annullato" and never
  // contacts the server.
  procs::kill("dl-before");
  EXPECT_EQ(error_text_of(d.run("tiny", "dl-before")), "Annullato");
  procs::forget("dl-before");
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-tiny.bin"), 0);
}

TEST(ModelDownload, TwoJobsNeedingOneMissingModelShareOneDownload) {
  Download d;
  const std::string body = body_of(3'000'000);
  HttpResponse slow{200, body};
  slow.pause_after = 1'500'000;
  d.server.serve("/resolve/main/ggml-small.bin", slow);

  // The first job reaches the pause and holds the model's download open before the second job
  // starts.
  auto first = std::async(std::launch::async, [&] { return d.run("small", "dl-first"); });
  ASSERT_TRUE(d.server.wait_for_pause());
  auto second = std::async(std::launch::async, [&] { return d.run("small", "dl-second"); });
  // The second job waits for the first download rather than starting its own.
  EXPECT_EQ(second.wait_for(300ms), std::future_status::timeout);
  d.server.release();

  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a.ok()) << error_text_of(a);
  ASSERT_TRUE(b.ok()) << error_text_of(b);
  EXPECT_EQ(b.value(), d.model_file("small"));
  // Both jobs got the model from one request.
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-small.bin"), 1);
  EXPECT_EQ(read_file(d.model_file("small")), body);
}

TEST(ModelDownload, AJobWaitingForAnotherDownloadCanBeStopped) {
  Download d;
  HttpResponse slow{200, body_of(2'000'000)};
  // The pause after 1,000 bytes keeps the owner's download open for as long as the test needs.
  slow.pause_after = 1'000;
  d.server.serve("/resolve/main/ggml-small.bin", slow);

  auto first = std::async(std::launch::async, [&] { return d.run("small", "dl-owner"); });
  ASSERT_TRUE(d.server.wait_for_pause());
  auto waiting = std::async(std::launch::async, [&] { return d.run("small", "dl-waiter"); });
  // Stopping the waiting job must end only its wait and leave the owner's download running.
  procs::kill("dl-waiter");
  ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(error_text_of(waiting.get()), "Annullato");
  procs::forget("dl-waiter");

  d.server.release();
  EXPECT_TRUE(first.get().ok());
  // The stopped waiter made no request of its own.
  EXPECT_EQ(d.server.requests("/resolve/main/ggml-small.bin"), 1);
}

TEST(ModelDownload, AfterAFailedDownloadTheWaitingJobTriesItself) {
  Download d;
  HttpResponse broken{200, body_of(50'000)};
  // 50,000 of 80,000 announced bytes, so once released the first download fails with bytes
  // remaining to read.
  broken.content_length = 80'000;
  broken.pause_after = 1'000;
  d.server.serve("/resolve/main/ggml-base.bin", broken);

  auto first = std::async(std::launch::async, [&] { return d.run("base", "dl-broken"); });
  ASSERT_TRUE(d.server.wait_for_pause());
  auto second = std::async(std::launch::async, [&] { return d.run("base", "dl-retry"); });
  std::this_thread::sleep_for(100ms);  // lets the second job reach the wait, usually
  // Swaps in a good body while the first download is paused, so the second job's own request
  // succeeds.
  d.server.serve("/resolve/main/ggml-base.bin", HttpResponse(200, "pesi buoni"));
  d.server.release();

  EXPECT_NE(error_text_of(first.get()).find("remaining to read"), std::string::npos);
  ASSERT_TRUE(second.get().ok());
  EXPECT_EQ(read_file(d.model_file("base")), "pesi buoni");
}

}  // namespace
}  // namespace morfanto::test
