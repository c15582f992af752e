/*
 * Tells a finished WAV from one cut short by reading at most its first 64 KiB. It then compares
 * the sizes written in the RIFF header and the "data" chunk with the file's length on disk. Open,
 * stat and read failures come back as path errors. Every size mismatch gets one user-facing prefix
 * through incomplete.
 */
#include "converted_audio.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/os_error.hpp"
#include "common/unique_fd.hpp"

namespace morfanto::commands::transcribe {
namespace {

// The header chunks before "data" ("fmt ", ffmpeg's "LIST" of tags) fit well within this.
constexpr std::size_t kHeaderRead = 64 * 1024;

// The low byte comes first: bytes 10 00 01 00 give 0x00010010, that is 65552.
std::uint32_t little_endian_32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

Error incomplete(const std::string& detail) {
  return Error("L'audio convertito per la trascrizione è incompleto: " + detail);
}

}  // namespace

Status check_converted_wav(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) return path_error(path, os_error(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return path_error(path, os_error(errno));
  const auto length = static_cast<std::uint64_t>(info.st_size);
  if (length == 0) return incomplete("il file è vuoto");

  std::array<std::uint8_t, kHeaderRead> head{};
  std::size_t got = 0;
  // read may return fewer bytes than asked, so it loops. EINTR retries, and 0 ends the loop early,
  // leaving got at the length of a file shorter than 64 KiB.
  while (got < head.size()) {
    const ssize_t n = ::read(file.get(), head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return path_error(path, os_error(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return incomplete("manca l'intestazione WAV");
  // The RIFF size counts everything after its first 8 bytes, compared in 32 bits: a 44-byte file
  // must say 36.
  if (little_endian_32(head.data() + 4) != static_cast<std::uint32_t>(length - 8))
    return incomplete("la lunghezza scritta nell'intestazione non è quella del file");

  // Chunks: a four-byte name, a 32-bit size, the body, and a pad byte after an odd size.
  for (std::size_t at = 12; at + 8 <= got;) {
    const std::uint32_t size = little_endian_32(head.data() + at + 4);
    if (std::memcmp(head.data() + at, "data", 4) == 0) {
      // The data size must match everything after its 8-byte header, truncated to 32 bits, or be
      // one less when a pad byte follows an odd size (1001 with 1002 bytes left).
      const std::uint64_t body = length - (at + 8);
      if (size != static_cast<std::uint32_t>(body) && size + std::uint64_t{1} != body)
        return incomplete("la lunghezza dei campioni non è quella del file");
      return Unit{};
    }
    // The next chunk starts after the header, body and pad: "fmt " of size 16 at 12 leads to 36. A
    // data chunk beyond the bytes read counts as missing.
    at += 8 + std::size_t{size} + (size & 1);
  }
  return incomplete("mancano i campioni");
}

}  // namespace morfanto::commands::transcribe
