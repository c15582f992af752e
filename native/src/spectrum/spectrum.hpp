// The long-term average power spectrum of one audio stream, for finding where a recording's high
// frequencies stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace morfanto::native::spectrum {

// Decodes at most the first 600 seconds of the file's audio (the stream `stream_index` when
// given) to mono 32-bit float with the ffmpeg at `ffmpeg`, and returns spectrum_of(samples, 8192,
// 400). ffmpeg runs as a child of this call and never outlives it.
Result<std::vector<double>> average_spectrum(const std::string& ffmpeg, const std::string& input,
                                             std::optional<std::uint32_t> stream_index);

// n / 2 values: the average power in decibels of each frequency bin over up to `max_frames`
// Hann-windowed frames of `n` samples (n at least 2) spread evenly over the samples; silent frames
// are left out, and a bin that no frame reached is −200.
std::vector<double> spectrum_of(std::span<const float> samples, std::size_t n,
                                std::size_t max_frames);

}  // namespace morfanto::native::spectrum
