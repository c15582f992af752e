/*
 * Builds a palette of 2 to 256 colours from packed RGB bytes with a one-dimensional
 * self-organising network, then answers nearest-colour lookups. Network starts its neurons on an
 * evenly spaced grey ramp. learn walks the pixels, and contest picks a winner using a frequency
 * bias that favours neurons that rarely win. The winner and its index neighbours are pulled toward
 * the pixel, with the learning rate and radius shrinking as learning goes on. NeuQuant keeps the
 * rounded table and an index order sorted by green, which index_of uses to cut its search short.
 */
#include "imaging/encode/neuquant.hpp"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace morfanto::native::imaging::encoding {
namespace {

// The network's fixed-point constants, as in Dekker's original.
constexpr int kCycles = 100;       // learning cycles
constexpr int kNetBiasShift = 4;   // colour values carry 4 fraction bits
constexpr int kIntBiasShift = 16;  // frequencies and biases carry 16
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;  // 1/1024
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDecrease = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);
constexpr int kPrimes[] = {499, 491, 487, 503};

class Network {
 public:
  explicit Network(int size) : size_(size), neurons_(size), freq_(size), bias_(size, 0) {
    for (int i = 0; i < size; ++i) {
      // Values carry 4 fraction bits: with 256 neurons, neuron 128 starts at (128 << 12) / 256 =
      // 2048, which is grey 128.
      const int start = (i << (kNetBiasShift + 8)) / size;
      neurons_[i] = {start, start, start};
      // Every neuron starts with an equal share of the frequency scale, 65536 / size.
      freq_[i] = kIntBias / size;
    }
  }

  void learn(const std::vector<std::uint8_t>& rgb) {
    const std::size_t count = rgb.size() / 3;
    const int alpha_decrease = 30;  // 30 + (sampling factor - 1) / 3
    // The rates are reduced about 100 times over the run, once every count / 100 samples, or after
    // every sample when there are fewer than 100 pixels.
    const std::size_t delta = std::max<std::size_t>(1, count / kCycles);
    int alpha = kInitAlpha;
    // The radius carries 6 fraction bits: 256 neurons give 32 * 64 = 2048, a reach of 32 on each
    // side. Fewer than 8 neurons give 0 and so no neighbour updates.
    int radius = (size_ >> 3) * kRadiusBias;
    std::vector<long long> radpower(static_cast<std::size_t>(size_ >> 3) + 1, 0);
    int rad = 0;
    const auto set_radius = [&] {
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      for (int j = 0; j < rad; ++j) {
        // The weight falls quadratically from alpha * 256 at distance 0 toward 0 at distance rad.
        // The radius only shrinks, so rad never exceeds size / 8 and radpower is large enough.
        radpower[j] = static_cast<long long>(alpha) *
                      (((static_cast<long long>(rad) * rad - j * j) * kRadBias) / (rad * rad));
      }
    };
    set_radius();
    std::size_t step = kPrimes[3];
    // The first of these primes that does not divide count is coprime to it, so stepping by it
    // modulo count visits each pixel once. For example, 998 pixels skip 499 and step by 491.
    for (int prime : kPrimes) {
      if (count % prime != 0) {
        step = prime;
        break;
      }
    }
    std::size_t position = 0;
    for (std::size_t i = 0; i < count;) {
      const std::uint8_t* pixel = &rgb[position * 3];
      const int r = pixel[0] << kNetBiasShift, g = pixel[1] << kNetBiasShift,
                b = pixel[2] << kNetBiasShift;
      const int winner = contest(r, g, b);
      alter_single(alpha, winner, r, g, b);
      if (rad > 0) alter_neighbours(radpower, rad, winner, r, g, b);
      position = (position + step) % count;
      ++i;
      if (i % delta == 0) {
        // Each reduction takes 1/30 off both the learning rate and the radius, then recomputes the
        // neighbour weights.
        alpha -= alpha / alpha_decrease;
        radius -= radius / kRadiusDecrease;
        set_radius();
      }
    }
  }

  std::vector<Rgb> table() const {
    std::vector<Rgb> out(size_);
    for (int i = 0; i < size_; ++i) {
      for (int c = 0; c < 3; ++c) {
        // Rounds off the 4 fraction bits: 2056 becomes (2056 + 8) >> 4 = 129.
        const int v = (neurons_[i][c] + (1 << (kNetBiasShift - 1))) >> kNetBiasShift;
        out[i][c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
      }
    }
    return out;
  }

 private:
  // Finds the closest neuron, updates the frequencies and biases, and returns the neuron whose
  // biased distance is the smallest.
  int contest(int r, int g, int b) {
    int best_distance = 0x7FFFFFFF, best_biased_distance = 0x7FFFFFFF;
    int best = -1, best_biased = -1;
    for (int i = 0; i < size_; ++i) {
      const auto& n = neurons_[i];
      // Manhattan distance on the 4-bit fixed-point scale.
      const int distance = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b);
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
      }
      // bias carries 16 fraction bits, and shifting by 12 brings it onto the colour scale, so a
      // neuron that has rarely won looks nearer.
      const int biased = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
      if (biased < best_biased_distance) {
        best_biased_distance = biased;
        best_biased = i;
      }
      // Every neuron's frequency decays by 1/1024 while its bias grows by that amount scaled up.
      // The nearest neuron then gains kBeta of frequency and loses kBetaGamma of bias, which
      // handicaps neurons that keep winning.
      const int beta_freq = freq_[i] >> kBetaShift;
      freq_[i] -= beta_freq;
      bias_[i] += beta_freq << kGammaShift;
    }
    freq_[best] += kBeta;
    bias_[best] -= kBetaGamma;
    // The biased winner, not the nearest neuron, is the one that learns.
    return best_biased;
  }

  void alter_single(int alpha, int i, int r, int g, int b) {
    auto& n = neurons_[i];
    // Moves each channel by alpha / 1024 of the gap: alpha 512, value 100 and target 200 give 150.
    // The initial alpha of 1024 jumps straight to the pixel.
    n[0] -= static_cast<int>(static_cast<long long>(alpha) * (n[0] - r) / kInitAlpha);
    n[1] -= static_cast<int>(static_cast<long long>(alpha) * (n[1] - g) / kInitAlpha);
    n[2] -= static_cast<int>(static_cast<long long>(alpha) * (n[2] - b) / kInitAlpha);
  }

  void alter_neighbours(const std::vector<long long>& radpower, int rad, int i, int r, int g,
                        int b) {
    // low and high are exclusive bounds, which keeps updates within indices 0..size - 1 and within
    // rad of the winner.
    const int low = std::max(i - rad, -1);
    const int high = std::min(i + rad, size_);
    int up = i + 1, down = i - 1, m = 1;
    while (up < high || down > low) {
      // Dividing weights of alpha * 256 scale by 1 << 18 matches alter_single's alpha / 1024 at
      // distance 0, and the weight tapers further out. Neighbours above and below at the same
      // distance get the same weight.
      const long long a = radpower[m++];
      const auto move = [&](std::array<int, 3>& n) {
        n[0] -= static_cast<int>(a * (n[0] - r) / kAlphaRadBias);
        n[1] -= static_cast<int>(a * (n[1] - g) / kAlphaRadBias);
        n[2] -= static_cast<int>(a * (n[2] - b) / kAlphaRadBias);
      };
      if (up < high) move(neurons_[up++]);
      if (down > low) move(neurons_[down--]);
    }
  }

  int size_;
  std::vector<std::array<int, 3>> neurons_;
  std::vector<int> freq_;
  std::vector<int> bias_;
};

}  // namespace

NeuQuant::NeuQuant(const std::vector<std::uint8_t>& rgb, int colours) {
  // Fewer than 3 bytes leave the untrained grey ramp as the palette.
  Network network(std::clamp(colours, 2, 256));
  if (rgb.size() >= 3) network.learn(rgb);
  table_ = network.table();
  by_green_.resize(table_.size());
  std::iota(by_green_.begin(), by_green_.end(), 0);
  // The sort is stable, so entries with equal green stay in index order.
  std::stable_sort(by_green_.begin(), by_green_.end(),
                   [&](std::uint8_t x, std::uint8_t y) { return table_[x][1] < table_[y][1]; });
  std::size_t k = 0;
  // green_start_[g] is the first position in by_green_ whose green is at least g.
  // green_start_[256] equals the table size, so every green value has a starting point.
  for (int green = 0; green <= 256; ++green) {
    while (k < by_green_.size() && table_[by_green_[k]][1] < green) ++k;
    green_start_[green] = static_cast<int>(k);
  }
}

std::uint8_t NeuQuant::index_of(const Rgb& colour) const {
  const int count = static_cast<int>(by_green_.size());
  int best_distance = 1 << 30;
  int best = 0;
  const auto consider = [&](int k) {
    const Rgb& entry = table_[by_green_[k]];
    const int distance = std::abs(entry[0] - colour[0]) + std::abs(entry[1] - colour[1]) +
                         std::abs(entry[2] - colour[2]);
    // Ties go to the lowest palette index, so the result does not depend on the order of the walk.
    if (distance < best_distance || (distance == best_distance && by_green_[k] < best)) {
      best_distance = distance;
      best = by_green_[k];
    }
  };
  // Walk outwards from the colour's green value; once the green difference alone reaches the
  // best distance, nothing further on that side can be nearer.
  const int start = green_start_[colour[1]];
  // The upward walk starts at the first entry whose green is at least the colour's green, and the
  // downward walk starts just below it.
  for (int k = start; k < count && table_[by_green_[k]][1] - colour[1] <= best_distance; ++k) {
    consider(k);
  }
  for (int k = start - 1; k >= 0 && colour[1] - table_[by_green_[k]][1] <= best_distance; --k) {
    consider(k);
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace morfanto::native::imaging::encoding
