/*
 * Builds the library's decoding errors, each as a single message, and later recognises two kinds
 * of them by the prefix of that message.
 */
#include "imaging/decode/errors.hpp"

#include <string>
#include <utility>

#include "common/text.hpp"

namespace morfanto::native::imaging::decode {
namespace {

// is_damaged_data and is_unreadable_file compare messages against these prefixes, so changing
// either text changes what those predicates recognise.
constexpr std::string_view kDecodingError = "Format error decoding ";
constexpr std::string_view kUnreadable = "Impossibile leggere ";

}  // namespace

Error unreadable_file_error(std::string_view path, Error cause) {
  return std::move(cause).context(std::string(kUnreadable) + utf8_lossy(path));
}

bool is_unreadable_file(const Error& error) { return error.message().starts_with(kUnreadable); }

Error undetermined_format_error() { return Error("The image format could not be determined"); }

Error unsupported_format_error(ImageFormat format) {
  return Error("The image format " + std::string(format_name(format)) + " is not supported");
}

Error decoding_error(ImageFormat format, std::string_view detail) {
  return Error(std::string(kDecodingError) + std::string(format_name(format)) + ": " +
               std::string(detail));
}

Error unsupported_variant_error(ImageFormat format, std::string_view detail) {
  return Error("Unsupported " + std::string(format_name(format)) +
               " variant: " + std::string(detail));
}

// Of the messages built here, only decoding_error's start with kDecodingError;
// unsupported_variant_error's begin with "Unsupported ", so a variant error never counts as
// damage.
bool is_damaged_data(const Error& error) { return error.message().starts_with(kDecodingError); }

}  // namespace morfanto::native::imaging::decode
