// Averaging frame spectra; the transforms run over the process-wide pool.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <stdexcept>

#include "parallel/thread_pool.hpp"
#include "spectrum/frame_source.hpp"
#include "spectrum/spectrum.hpp"

namespace morfanto::native::spectrum {
namespace {

// Mean square per sample below which a frame counts as silent: a steady amplitude of 3e-5 gives
// 9e-10, so such a frame is neither summed nor counted.
constexpr double kSilence = 1e-9;
// Added to each averaged power before the logarithm, so a bin with no power gives 10·log10(1e-20)
// = −200 dB instead of minus infinity.
constexpr double kFloor = 1e-20;
// Frames per parallel piece, and also the divisor that turns a range's first frame into its piece
// index.
constexpr std::size_t kFramesPerPiece = 8;

// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex& planner_mutex() {
  // Built once, on first use; every Plan constructor and destructor locks it.
  static std::mutex mutex;
  return mutex;
}

struct FftwFree {
  void operator()(void* memory) const { fftw_free(memory); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

template <typename T>
FftwBuffer<T> fftw_buffer(std::size_t count) {
  auto* memory = static_cast<T*>(fftw_malloc(sizeof(T) * count));
  if (memory == nullptr) throw std::bad_alloc();
  return FftwBuffer<T>(memory);
}

// A real-to-complex plan of size n, made once per call and destroyed with it.
class Plan {
 public:
  // The buffers only give the planner the sizes and alignment and are freed when the constructor
  // returns; run supplies the arrays actually transformed.
  explicit Plan(std::size_t n) {
    auto in = fftw_buffer<double>(n);
    auto out = fftw_buffer<fftw_complex>(n / 2 + 1);
    std::lock_guard lock(planner_mutex());
    plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
    if (plan_ == nullptr) throw std::runtime_error("FFTW could not plan the transform");
  }
  // Destroying a plan also goes through the planner, so it takes the same lock.
  ~Plan() {
    std::lock_guard lock(planner_mutex());
    fftw_destroy_plan(plan_);
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  // Buffers from fftw_malloc share the alignment the plan was made for.
  void run(double* in, fftw_complex* out) const { fftw_execute_dft_r2c(plan_, in, out); }

 private:
  fftw_plan plan_ = nullptr;
};

// Symmetric Hann window, zero at both ends and 1 in the middle: n = 5 gives 0, 0.5, 1, 0.5, 0. It
// needs n of at least 2, which average_power_db ensures before calling it.
std::vector<double> hann_window(std::size_t n) {
  std::vector<double> window(n);
  const double denominator = static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / denominator);
  }
  return window;
}

}  // namespace

std::vector<double> average_power_db(const FrameSource& source, std::size_t n,
                                     std::size_t max_frames) {
  const std::size_t half = n / 2;
  const std::size_t length = source.samples;
  // For example, n = 8192 and 100000 samples give (100000 − 8192) / 8192 = 11 frames; n below 2,
  // or no more samples than n, gives none.
  const std::size_t frames = n < 2 || length <= n ? 0 : std::min((length - n) / n, max_frames);
  std::vector<double> power(half, 0.0);
  std::size_t used = 0;

  if (frames > 0) {
    const Plan plan(n);
    const std::vector<double> window = hann_window(n);
    // With those 11 frames, step is 91808 / 11 ≈ 8346.2, so the last frame starts at 83461 and
    // ends at 91653, inside the samples.
    const double step = static_cast<double>(length - n) / static_cast<double>(frames);
    // Each piece of consecutive frames sums its own powers in frame order, and the pieces are
    // added in order afterwards: the pieces are fixed, so the result does not depend on which
    // thread took which piece.
    const std::size_t pieces = (frames + kFramesPerPiece - 1) / kFramesPerPiece;
    std::vector<std::vector<double>> sums(pieces);
    std::vector<std::size_t> counts(pieces, 0);

    // first / kFramesPerPiece names the piece, so each range must begin at a multiple of the
    // grain. Every piece owns its buffers; only the plan, the window and the source are shared.
    parallel::for_ranges(frames, kFramesPerPiece, [&](std::size_t first, std::size_t last) {
      const std::size_t piece = first / kFramesPerPiece;
      std::vector<double> sum(half, 0.0);
      std::vector<float> samples(n);
      auto in = fftw_buffer<double>(n);
      auto out = fftw_buffer<fftw_complex>(half + 1);
      for (std::size_t k = first; k < last; ++k) {
        const auto start = static_cast<std::size_t>(step * static_cast<double>(k));
        source.copy(start, n, samples.data());
        // Energy is measured on the raw samples, before windowing.
        double energy = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
          const double x = samples[i];
          energy += x * x;
          in[i] = window[i] * x;
        }
        if (energy / static_cast<double>(n) < kSilence) continue;
        plan.run(in.get(), out.get());
        for (std::size_t j = 0; j < half; ++j)
          sum[j] += out[j][0] * out[j][0] + out[j][1] * out[j][1];
        ++counts[piece];
      }
      sums[piece] = std::move(sum);
    });

    for (std::size_t piece = 0; piece < pieces; ++piece) {
      // A piece whose frames were all silent adds nothing.
      if (counts[piece] == 0) continue;
      for (std::size_t j = 0; j < half; ++j) power[j] += sums[piece][j];
      used += counts[piece];
    }
  }

  // With no frame used the divisor is 1, power stays all zero and every bin comes out at −200.
  const double divisor = static_cast<double>(std::max<std::size_t>(used, 1));
  std::vector<double> decibels(half);
  for (std::size_t j = 0; j < half; ++j)
    decibels[j] = 10.0 * std::log10(power[j] / divisor + kFloor);
  return decibels;
}

std::vector<double> spectrum_of(std::span<const float> samples, std::size_t n,
                                std::size_t max_frames) {
  FrameSource source;
  source.samples = samples.size();
  // The span is captured by value but still points at the caller's samples, which need only last
  // through this call.
  source.copy = [samples](std::size_t start, std::size_t count, float* out) {
    std::copy_n(samples.data() + start, count, out);
  };
  return average_power_db(source, n, max_frames);
}

}  // namespace morfanto::native::spectrum
