// reveal and open_path in an isolated desktop: a private (or no) session bus, and a stand-in
// default application that records what it was asked to open. Nothing real is launched.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

// A desktop with no file manager and one default application, for folders and text files, that
// writes the path it was given into a marker file.
class IsolatedDesktop {
 public:
  // This builds the tree the environment points at. data/applications holds the desktop entry and
  // config holds mimeapps.list. The empty data and config folders stand in for the system XDG
  // folders, so no installed application or default is found. home is private, and files holds
  // test content.
  IsolatedDesktop() {
    for (const char* folder :
         {"data/applications", "empty-data", "config", "empty-config", "home", "files"})
      std::filesystem::create_directories(scratch_ / folder);
    const std::string opener = scratch_ / "opener";
    // The script writes its first argument to marker.part and then renames it to the marker. The
    // marker therefore appears only complete, and wait_for_opened never reads a half-written path.
    // printf '%s' keeps the path exact, with spaces and without a trailing newline.
    write_file(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker() + ".part' && exec mv '" +
                           marker() + ".part' '" + marker() + "'\n");
    ::chmod(opener.c_str(), 0755);
    // %f hands the program a single local path. The entry declares that it handles directories and
    // plain text.
    write_file(scratch_ / "data/applications/morfanto-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + opener +
                   " %f\nMimeType=inode/directory;text/plain;\n");
    // Placed in XDG_CONFIG_HOME, this makes the opener the default for folders, plain text and
    // application/octet-stream.
    write_file(scratch_ / "config/mimeapps.list",
               "[Default Applications]\ninode/directory=morfanto-test-opener.desktop\n"
               "text/plain=morfanto-test-opener.desktop\n"
               "application/octet-stream=morfanto-test-opener.desktop\n");
  }

  std::string files() const { return scratch_ / "files"; }
  std::string marker() const { return scratch_ / "opened"; }

  // HOME and every XDG variable point into the scratch folder. The bus address is either a test
  // bus or no_bus.
  std::vector<std::string> environment(const std::string& bus_address) const {
    return {"DBUS_SESSION_BUS_ADDRESS=" + bus_address,
            "XDG_DATA_DIRS=" + (scratch_ / "empty-data"),
            "XDG_DATA_HOME=" + (scratch_ / "data"),
            "XDG_CONFIG_HOME=" + (scratch_ / "config"),
            "XDG_CONFIG_DIRS=" + (scratch_ / "empty-config"),
            "HOME=" + (scratch_ / "home"),
            "GIO_USE_VFS=local",
            "DISPLAY=",
            "WAYLAND_DISPLAY="};
  }
  // The socket at this path is never created, so any attempt to reach a session bus fails.
  std::string no_bus() const { return "unix:path=" + (scratch_ / "no-bus"); }

  // The path the default application was started with.
  std::string wait_for_opened() const {
    // This polls every 20 ms for up to 60 s. On timeout it returns a text that no real path
    // equals, so the test's comparison fails and shows that text.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!has_entry(marker())) {
      if (std::chrono::steady_clock::now() > deadline) return "(nothing was opened)";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return read_file(marker());
  }

 private:
  ScratchFolder scratch_;
};

TEST(Openers, OpenPathStartsTheDefaultApplication) {
  IsolatedDesktop desktop;
  write_file(desktop.files() + "/nota con spazio.txt", "testo\n");
  for (const std::string& path : {desktop.files(), desktop.files() + "/nota con spazio.txt"}) {
    SCOPED_TRACE(path);
    // The marker is removed before each path so the previous iteration's result cannot be read
    // again. Each path also gets a fresh driver.
    std::filesystem::remove(desktop.marker());
    DriverClient driver(desktop.environment(desktop.no_bus()));
    // value("ok", Json(1)) yields 1 when ok is absent, so an error answer can never pass as null.
    EXPECT_EQ(driver.call("open_path", {{"path", path}}).value("ok", Json(1)), Json(nullptr));
    EXPECT_EQ(desktop.wait_for_opened(), path);
  }
}

TEST(Openers, RevealWithoutAFileManagerOpensTheContainingFolder) {
  IsolatedDesktop desktop;
  write_file(desktop.files() + "/video.mp4", "");
  DriverClient driver(desktop.environment(desktop.no_bus()));
  EXPECT_EQ(driver.call("reveal", {{"path", desktop.files() + "/video.mp4"}}).value("ok", Json(1)),
            Json(nullptr));
  // The marker must hold the containing folder, not the video's path.
  EXPECT_EQ(desktop.wait_for_opened(), desktop.files());
}

TEST(Openers, MissingPathsAnswerNullAndOnlyANulIsRefused) {
  IsolatedDesktop desktop;
  DriverClient driver(desktop.environment(desktop.no_bus()));
  for (const char* command : {"reveal", "open_path"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(
        driver.call(command, {{"path", desktop.files() + "/missing.txt"}}).value("ok", Json(1)),
        Json(nullptr));
    // The string is built with an explicit length of 3 because a C string would end at the NUL.
    EXPECT_EQ(error_of(driver.call(command, {{"path", std::string("a\0b", 3)}})),
              "file name contained an unexpected NUL byte");
  }
}

// org.freedesktop.FileManager1 on a private bus, recording ShowItems.
class FakeFileManager {
 public:
  // The object owns a private GMainContext, pushed as thread default while the connection is set
  // up. The connection's dispatch is bound to that context, so calls are served only inside
  // wait_for_show_items.
  explicit FakeFileManager(const std::string& address) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    // This authenticates as a client and registers with the bus as a message bus connection. On
    // failure the connection stays null, the name is never requested, and ready reports false.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ != nullptr) {
      node_ = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
          "<arg type='as' name='URIs' direction='in'/>"
          "<arg type='s' name='StartupId' direction='in'/></method></interface></node>",
          nullptr);
      // The table is static so it outlives the registration. Only method calls are handled.
      static const GDBusInterfaceVTable vtable = {&FakeFileManager::on_call, nullptr, nullptr, {}};
      g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                        node_->interfaces[0], &vtable, this, nullptr, nullptr);
      // The call is synchronous, so the name is settled before the test goes on and starts the
      // driver.
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply != nullptr) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        owns_name_ = result == 1;  // primary owner
        g_variant_unref(reply);
      }
    } else {
      g_error_free(error);
    }
    g_main_context_pop_thread_default(context_);
  }

  ~FakeFileManager() {
    if (connection_ != nullptr) {
      // The connection is closed before its last reference is dropped, and the node info and the
      // context are released after it.
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    if (node_ != nullptr) g_dbus_node_info_unref(node_);
    g_main_context_unref(context_);
  }

  bool ready() const { return owns_name_; }

  // Serves calls until ShowItems arrives; answers its URIs.
  std::vector<std::string> wait_for_show_items() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A 50 ms timeout wakes the blocking iteration regularly, so the deadline is checked even if
    // no call ever arrives.
    GSource* tick = g_timeout_source_new(50);
    g_source_set_callback(
        tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(tick, context_);
    while (!called_ && std::chrono::steady_clock::now() < deadline)
      g_main_context_iteration(context_, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
    // On timeout this is an empty vector, which fails the test's comparison.
    return uris_;
  }
  const std::string& startup_id() const { return startup_id_; }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self_pointer) {
    auto* self = static_cast<FakeFileManager*>(self_pointer);
    if (g_strcmp0(method, "ShowItems") == 0) {
      GVariantIter* uris = nullptr;
      const gchar* startup_id = nullptr;
      // &s borrows from parameters, so the strings are copied into std::string before the callback
      // returns.
      g_variant_get(parameters, "(as&s)", &uris, &startup_id);
      const gchar* uri = nullptr;
      while (g_variant_iter_next(uris, "&s", &uri)) self->uris_.push_back(uri);
      g_variant_iter_free(uris);
      self->startup_id_ = startup_id;
      self->called_ = true;
    }
    // Every method call gets an empty reply, ShowItems or not, so the caller is never left
    // waiting.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  bool owns_name_ = false;
  bool called_ = false;
  std::vector<std::string> uris_;
  std::string startup_id_;
};

TEST(Openers, RevealAsksTheFileManagerToShowTheItem) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  const std::string address = g_test_dbus_get_bus_address(bus);
  {
    IsolatedDesktop desktop;
    FakeFileManager file_manager(address);
    ASSERT_TRUE(file_manager.ready());
    // The spaces and the two-byte UTF-8 sequence in this name test the escaping. They must arrive
    // as %20 and %C2%B0 in the file URI.
    const std::string path = desktop.files() + "/brano n\xC2\xB0 1.wav";
    write_file(path, "");
    DriverClient driver(desktop.environment(address));
    EXPECT_EQ(driver.call("reveal", {{"path", path}}).value("ok", Json(1)), Json(nullptr));
    EXPECT_EQ(file_manager.wait_for_show_items(),
              std::vector<std::string>{"file://" + desktop.files() + "/brano%20n%C2%B0%201.wav"});
    // The driver must pass an empty startup id.
    EXPECT_EQ(file_manager.startup_id(), "");
  }
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace
}  // namespace morfanto::test
