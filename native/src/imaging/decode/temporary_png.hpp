// The conversion fallback's temporary PNG, made by this process and removed when done.
#pragma once

#include <string>

#include "common/result.hpp"

namespace morfanto::native::imaging::decode {

class TemporaryPng {
 public:
  // Creates "morfanto-sips-<pid>-<unique>.png" exclusively, readable only by the user, in
  // `folder`.
  static Result<TemporaryPng> create(const std::string& folder);

  TemporaryPng(TemporaryPng&& other) noexcept;
  TemporaryPng& operator=(TemporaryPng&&) = delete;
  TemporaryPng(const TemporaryPng&) = delete;
  ~TemporaryPng();

  const std::string& path() const { return path_; }

 private:
  explicit TemporaryPng(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// TMPDIR when set, else "/tmp".
std::string temporary_folder();

}  // namespace morfanto::native::imaging::decode
