/*
 * Checks a model name before it becomes part of an address and a file name: length first, then
 * characters, emptiness and a leading dot.
 */
#include <algorithm>

#include "model_download.hpp"

namespace morfanto::commands::transcribe {

Status check_model_name(std::string_view model) {
  // Checked first, so that the error never echoes an endless name.
  if (model.size() > kMaxModelNameLength)
    return Error("Nome del modello troppo lungo: al massimo " +
                 std::to_string(kMaxModelNameLength) + " caratteri");
  const bool plain = std::all_of(model.begin(), model.end(), [](char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '.' || c == '_' || c == '-';
  });
  // all_of is true for an empty range, hence the explicit empty check.
  if (!plain || model.empty() || model.front() == '.')
    return Error("Nome del modello non valido: " + std::string(model));
  return Unit{};
}

}  // namespace morfanto::commands::transcribe
