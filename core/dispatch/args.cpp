/*
 * Decodes a call's named arguments: each accessor goes through find, which throws unless the
 * payload is a JSON object, then require, which throws when the key is absent, then a type check.
 * Every failure throws ArgumentError with a text naming the command and key, built by fail from an
 * expected-versus-found phrase. The optional accessors treat an absent key and null alike. channel
 * resolves its value through the call's open_channel.
 */
#include "args.hpp"

namespace morfanto {
namespace {

// For example, text("path") given 5 fails with "atteso un testo, trovato un numero".
std::string expected(const char* what, const Json& value) {
  return std::string("atteso ") + what + ", trovato " + json_type_name(value);
}

// Only a number the JSON reader kept as unsigned was written without fraction, exponent and sign.
bool is_u32(const Json& value) {
  // The bound keeps 4294967296 and above out, so the cast to 32 bits in u32 never wraps.
  return value.is_number_unsigned() && value.get<std::uint64_t>() <= 4294967295u;
}

// Names the number found, since every number has the same type name.
std::string expected_u32(const char* what, const Json& value) {
  // Given 3.5, the text ends "trovato 3.5" rather than "trovato un numero".
  if (value.is_number()) return std::string("atteso ") + what + ", trovato " + value.dump();
  return expected(what, value);
}

}  // namespace

const char* json_type_name(const Json& value) {
  // The default branch covers the integer, unsigned and floating number kinds alike.
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "un booleano";
    case Json::value_t::string:
      return "un testo";
    case Json::value_t::array:
      return "una lista";
    case Json::value_t::object:
      return "un oggetto";
    case Json::value_t::binary:
      return "dati binari";
    case Json::value_t::discarded:
      return "nulla";
    default:
      return "un numero";
  }
}

std::string command_not_found_text(const std::string& name) {
  return "Comando " + name + " non trovato";
}

// Always throws, so callers may go on after a failed check as if it had passed.
void Args::fail(const char* key, const std::string& message) const {
  throw ArgumentError("Argomento `" + std::string(key) + "` del comando " + call_.name +
                      " non valido: " + message);
}

const Json* Args::find(const char* key) const {
  const Json* object = std::get_if<Json>(&call_.payload);
  // fail throws, so the dereference below is only reached with a JSON payload.
  if (object == nullptr) fail(key, "la chiamata porta dati grezzi invece di argomenti JSON");
  if (!object->is_object()) fail(key, "gli argomenti non sono un oggetto JSON");
  const auto it = object->find(key);
  // Null instead of a throw, so the optional accessors can tell an absent key from a wrong one.
  return it == object->end() ? nullptr : &*it;
}

const Json& Args::require(const char* key) const {
  const Json* value = find(key);
  if (value == nullptr)
    throw ArgumentError("Il comando " + call_.name + " manca dell'argomento `" + std::string(key) +
                        "`");
  return *value;
}

const Json& Args::value(const char* key) const { return require(key); }

std::string Args::text(const char* key) const {
  const Json& value = require(key);
  if (!value.is_string()) fail(key, expected("un testo", value));
  return value.get<std::string>();
}

double Args::number(const char* key) const {
  const Json& value = require(key);
  if (!value.is_number()) fail(key, expected("un numero", value));
  return value.get<double>();
}

bool Args::boolean(const char* key) const {
  const Json& value = require(key);
  if (!value.is_boolean()) fail(key, expected("un booleano", value));
  return value.get<bool>();
}

std::vector<std::string> Args::texts(const char* key) const {
  const Json& value = require(key);
  if (!value.is_array()) fail(key, expected("una lista di testi", value));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    // One wrong element fails the whole list, and the text adds "nella lista" to say where.
    if (!item.is_string()) fail(key, expected("una lista di testi", item) + " nella lista");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> Args::optional_text(const char* key) const {
  const Json* value = find(key);
  // An absent key and an explicit null both give nothing; only another type fails.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) fail(key, expected("un testo o null", *value));
  return value->get<std::string>();
}

std::optional<double> Args::optional_number(const char* key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number()) fail(key, expected("un numero o null", *value));
  return value->get<double>();
}

std::uint32_t Args::u32(const char* key) const {
  const Json& value = require(key);
  if (!is_u32(value)) fail(key, expected_u32("un intero da 0 a 4294967295", value));
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::optional<std::uint32_t> Args::optional_u32(const char* key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!is_u32(*value)) fail(key, expected_u32("un intero da 0 a 4294967295 o null", *value));
  return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

std::shared_ptr<Channel> Args::channel(const char* key) const {
  const Json& value = require(key);
  // A call without an open_channel function makes every channel argument fail.
  std::shared_ptr<Channel> channel = call_.open_channel ? call_.open_channel(value) : nullptr;
  if (!channel) fail(key, "non è un canale aperto dall'interfaccia");
  return channel;
}

const RawBody* Args::raw_body() const { return std::get_if<RawBody>(&call_.payload); }

}  // namespace morfanto
