// Quality scales: the 1..100 quality of the output formats and the AVIF mapping onto the AV1
// quantiser.
#pragma once

namespace morfanto::native::imaging::encoding {

// The quality held to 1..100: 0 counts as 1, anything above 100 as 100.
int hold_quality(int quality);

// The AVIF quality for a held quality q: max(1, 0.75 q with its fraction cut off), in 32-bit
// float; 1..75.
int avif_quality(int quality);

// The AV1 quantiser index (0..255) that an AVIF quality asks for.
int av1_quantiser_index(int avif_quality);

// libaom's quantizer (0..63) whose index lies nearest to `index`; a tie takes the finer one.
int aom_quantizer_for_index(int index);

// The AV1 quantiser index libaom uses for a quantizer of 0..63.
int aom_index_of_quantizer(int quantizer);

}  // namespace morfanto::native::imaging::encoding
