#include "model_download.hpp"

namespace morfanto::commands::transcribe {

bool is_valid_model_name(std::string_view model) {
  if (model.empty() || model.front() == '.') return false;
  for (const char c : model) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace morfanto::commands::transcribe
