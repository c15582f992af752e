/*
 * Gives raw bodies a case-insensitive header lookup, and makes Answer let only one answer through
 * to a shell's Reply. Every answer goes through take, which moves the reply out under the mutex,
 * so only the first caller gets it and later answers find null and do nothing. Failures while
 * sending a value become an error answer.
 */
#include "call.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

#include "common/ascii.hpp"

namespace morfanto {

std::optional<std::string> RawBody::header(std::string_view name) const {
  const auto same = [&](const Header& h) { return equals_ignoring_ascii_case(h.name, name); };
  // With duplicate names, the first matching header wins.
  const auto it = std::find_if(headers.begin(), headers.end(), same);
  if (it == headers.end()) return std::nullopt;
  return it->value;
}

Answer::~Answer() {
  if (auto reply = take()) reply->error("Il comando è terminato senza una risposta");
}

std::unique_ptr<Reply> Answer::take() {
  std::lock_guard lock(mutex_);
  return std::move(reply_);
}

bool Answer::answered() const {
  std::lock_guard lock(mutex_);
  // A call counts as answered as soon as the reply is taken, even while the reply is still being
  // sent.
  return reply_ == nullptr;
}

namespace {
// A reply that fails to carry a value (it cannot be serialised, say) still answers the call.
template <typename Deliver>
void deliver_or_fail(Reply& reply, Deliver&& deliver) {
  try {
    deliver();
  } catch (const std::exception& e) {
    // The exception's text follows a fixed prefix, so the page still gets an error answer with the
    // cause.
    reply.error(std::string("Impossibile inviare la risposta: ") + e.what());
  }
}
}  // namespace

void Answer::json(const Json& value) {
  if (auto reply = take()) deliver_or_fail(*reply, [&] { reply->json(value); });
}

void Answer::bytes(Bytes body) {
  if (auto reply = take()) deliver_or_fail(*reply, [&] { reply->bytes(std::move(body)); });
}

void Answer::error(const std::string& text) {
  if (auto reply = take()) reply->error(text);
}

}  // namespace morfanto
