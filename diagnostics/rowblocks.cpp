#include "diagnostics/rowblocks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/logcapture.h"
#include "common/runlog.h"
#include "common/sharp95.h"

namespace zv {

namespace {

int g_thread_count = 0;

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The blocks of one call and what became of them.
struct Blocks {
  enum State : int { pending = 0, done = 1, failed = 2 };
  int ny = 0, nx = 0, rows = 1, count = 0;
  std::atomic<int> next{0};
  std::vector<std::atomic<int>> state;
  std::vector<std::string> logs;
  std::mutex m;
  std::condition_variable cv;

  Blocks(int ny_, int nx_, int threads) : ny(ny_), nx(nx_) {
    // About eight blocks per thread so that the threads end together.
    const int want = std::max(1, threads * 8);
    rows = std::max(1, (ny + want - 1) / want);
    count = (ny + rows - 1) / rows;
    state = std::vector<std::atomic<int>>(static_cast<std::size_t>(count));
    logs.resize(static_cast<std::size_t>(count));
  }
  int first_row(int b) const { return b * rows; }
  int end_row(int b) const { return std::min(ny, (b + 1) * rows); }

  // Takes blocks until none is left, with the worker of this thread.
  void work(const RowWorker& w) {
    for (int b = next.fetch_add(1); b < count; b = next.fetch_add(1)) {
      int st = done;
      try {
        const LogCapture capture(logs[static_cast<std::size_t>(b)]);
        w(first_row(b), end_row(b));
      } catch (...) {
        st = failed;
      }
      {
        const std::lock_guard<std::mutex> lock(m);
        state[static_cast<std::size_t>(b)].store(st);
      }
      cv.notify_all();
    }
  }
};

}  // namespace

int column_thread_count() { return g_thread_count > 0 ? g_thread_count : processors(); }
void set_column_thread_count(int n) { g_thread_count = std::max(0, n); }

void run_row_blocks(int ny, int nx, const MakeRowWorker& make, const std::function<void(std::size_t)>& done) {
  if (ny < 1 || nx < 1) return;
  const int threads = std::min(column_thread_count(), ny);
  Blocks blocks(ny, nx, threads);
  // The workers start from the caller's sounding block, as one thread would.
  const auto start = std::make_unique<Sharp95Block>(SHARP95_STRUCT);
  std::vector<std::thread> pool;
  // Every thread is joined on every way out; a way out by an exception first
  // lets the threads take no further block.
  struct Joiner {
    std::vector<std::thread>& pool;
    Blocks& blocks;
    ~Joiner() {
      blocks.next.store(blocks.count);
      for (std::thread& t : pool)
        if (t.joinable()) t.join();
    }
  } joiner{pool, blocks};
  for (int t = 1; t < threads && t < blocks.count; ++t) {
    try {
      pool.emplace_back([&blocks, &make, &start] {
        try {
          SHARP95_STRUCT = *start;
          const RowWorker w = make();
          blocks.work(w);
        } catch (...) {
          // A thread without a worker leaves its blocks to the others.
        }
      });
    } catch (const std::exception&) {
      break;  // fewer threads
    }
  }
  // The calling thread works too, and between its blocks writes the logs
  // and reports the finished blocks in order.
  std::size_t finished = 0;
  int flushed = 0;
  std::vector<int> redo;
  auto flush = [&] {
    while (flushed < blocks.count) {
      const int st = blocks.state[static_cast<std::size_t>(flushed)].load();
      if (st == Blocks::pending) break;
      if (st == Blocks::failed) {
        redo.push_back(flushed);
      } else {
        logtext(blocks.logs[static_cast<std::size_t>(flushed)]);
        finished += static_cast<std::size_t>(blocks.end_row(flushed) - blocks.first_row(flushed)) *
                    static_cast<std::size_t>(nx);
        done(finished);
      }
      std::string().swap(blocks.logs[static_cast<std::size_t>(flushed)]);
      ++flushed;
    }
  };
  const RowWorker mine = make();
  for (int b = blocks.next.fetch_add(1); b < blocks.count; b = blocks.next.fetch_add(1)) {
    {
      const LogCapture capture(blocks.logs[static_cast<std::size_t>(b)]);
      mine(blocks.first_row(b), blocks.end_row(b));
    }
    {
      const std::lock_guard<std::mutex> lock(blocks.m);
      blocks.state[static_cast<std::size_t>(b)].store(Blocks::done);
    }
    flush();
  }
  {
    std::unique_lock<std::mutex> lock(blocks.m);
    while (flushed < blocks.count) {
      blocks.cv.wait(lock, [&] { return blocks.state[static_cast<std::size_t>(flushed)].load() != Blocks::pending; });
      lock.unlock();
      flush();
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  // Blocks a worker could not finish, here, in order.
  for (int b : redo) {
    mine(blocks.first_row(b), blocks.end_row(b));
    finished += static_cast<std::size_t>(blocks.end_row(b) - blocks.first_row(b)) * static_cast<std::size_t>(nx);
    done(finished);
  }
}

}  // namespace zv
