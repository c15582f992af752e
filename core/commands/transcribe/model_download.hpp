// Speech models: one file "ggml-<model>.bin" per model in the data folder's "modelli", downloaded
// on first use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "dispatch/call.hpp"
#include "dispatch/command.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::transcribe {

// Where whisper.cpp's models are published; a model's address is this, "/ggml-", the name, ".bin".
inline constexpr std::string_view model_base_address =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main";

// whisper.cpp's names are under 32 characters ("large-v3-turbo-q5_0"); the cap leaves room.
inline constexpr std::size_t kMaxModelNameLength = 64;

// A model name becomes part of an address and of a file name: at most kMaxModelNameLength ASCII
// letters, digits, ".", "_" and "-", not starting with ".". The error says which rule failed.
Status check_model_name(std::string_view model);

// The path of the model's file, downloading it from the built-in address when it is missing.
// Sends download progress on the channel; stops with "Annullato" when the job is cancelled.
Result<std::string> download_model(const std::string& model, const procs::JobId& id,
                                   Channel& progress);

// The same in a given folder from a given base address (download_model passes the data folder's
// "modelli" and the built-in address). One download per model file at a time: a second caller
// waits for the first and then uses its file, or downloads itself if that one failed.
Result<std::string> download_model_into(const std::string& folder, std::string_view base_address,
                                        const std::string& model, const procs::JobId& id,
                                        Channel& progress);

}  // namespace morfanto::commands::transcribe
