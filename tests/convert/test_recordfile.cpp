// The grid-record file writer: records of any size appended in any pieces
// give a file of exactly those bytes, written straight to the disk where
// the file system takes direct writes and through the file cache where it
// does not (tmpfs before Linux 6.6 refuses them; later ones take them); a
// write past the file-size limit is reported, not lost silently.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "support/missing.h"
#include <string>
#include <vector>

#include "convert/recordfile.h"
#include "support/progdir.h"

namespace fs = std::filesystem;
using zv::gribconv::RecordFile;

namespace {

std::vector<unsigned char> record_pattern(std::size_t n, std::uint32_t seed) {
  std::vector<unsigned char> b(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : b) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<unsigned char>(x >> 24);
  }
  return b;
}

std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the pieces (sizes) through a RecordFile at path; the bytes meant.
std::vector<unsigned char> write_record_pieces(const std::string& path, const std::vector<std::size_t>& sizes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << path;
  RecordFile f(fd);
  std::vector<unsigned char> all;
  std::uint32_t seed = 1;
  for (std::size_t n : sizes) {
    const auto b = record_pattern(n, seed++);
    EXPECT_TRUE(f.write(b.data(), b.size())) << n;
    all.insert(all.end(), b.begin(), b.end());
  }
  EXPECT_TRUE(f.close());
  return all;
}

// Record sizes as the converter writes them (a 1440 x 721 field of 4-byte
// values, a 93 x 65 one), pieces across and on the buffer's and the
// blocks' edges, and none at all.
const std::vector<std::vector<std::size_t>> kRecordCases = {
    {},
    {1},
    {4096},
    {4095, 1, 4097},
    {1440u * 721u * 4u, 1440u * 721u * 4u, 1440u * 721u * 4u},
    {93u * 65u * 4u, 93u * 65u * 4u, 7, 1u << 20, (1u << 20) - 1, (1u << 20) + 1, 3},
    {(1u << 20) * 3},
};

TEST(RecordFile, TheFileHoldsExactlyTheBytesWritten) {
  zvtest::ProgDir pd;
  int k = 0;
  for (const auto& sizes : kRecordCases) {
    const std::string path = pd.at("case" + std::to_string(k++) + ".GRD");
    const auto want = write_record_pieces(path, sizes);
    EXPECT_EQ(fs::file_size(path), want.size()) << path;
    EXPECT_TRUE(file_bytes(path) == want) << path;
  }
}

TEST(RecordFile, AFileSystemInMemoryGetsTheSameBytes) {
  if (!fs::is_directory("/dev/shm")) ZV_SKIP_MISSING() << "no /dev/shm";
  const std::string dir = "/dev/shm/zv_recordfile_" + std::to_string(::getpid());
  fs::create_directories(dir);
  int k = 0;
  for (const auto& sizes : kRecordCases) {
    const std::string path = dir + "/case" + std::to_string(k++) + ".GRD";
    const auto want = write_record_pieces(path, sizes);
    EXPECT_TRUE(file_bytes(path) == want) << path;
  }
  fs::remove_all(dir);
}

// Past the file-size limit (a full disk behaves alike) a write or the close
// fails with the reason in errno; the bytes before the limit are there.
TEST(RecordFile, AWritePastTheLimitIsReported) {
  zvtest::ProgDir pd;
  const std::string path = pd.at("limited.GRD");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit r{3u << 20, 3u << 20};
    ::setrlimit(RLIMIT_FSIZE, &r);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) ::_exit(2);
    RecordFile f(fd);
    const auto b = record_pattern(1440u * 721u * 4u, 9);
    bool ok = f.write(b.data(), b.size());
    ok = f.close() && ok;
    ::_exit(!ok && errno == EFBIG ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << "the write past the limit was not reported as EFBIG";
  const auto got = file_bytes(path);
  const auto want = record_pattern(1440u * 721u * 4u, 9);
  ASSERT_LE(got.size(), std::size_t{3u << 20});
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
}

}  // namespace
