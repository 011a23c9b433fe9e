#pragma once
// The per-column loops of the grid kernels on every processor: the rows of
// a grid are cut into blocks, a few threads (and the calling thread) take
// blocks in turn, each thread with its own worker (its own sounding block,
// work arrays and table scopes).  The threads start and end inside one call
// and touch neither the window toolkit nor any global block but their own
// thread's; the run log lines a block writes are kept and written by the
// calling thread in block order, and the calling thread reports progress
// as blocks finish.  A grid column's value does not depend on the thread
// that computed it, so the result is that of one thread, bit for bit.
#include <cstddef>
#include <functional>

namespace zv {

// Threads the kernels run on: the set count, else the processors this
// process may run on (at least 1).
int column_thread_count();
// Sets the count (0: the processors of the process again).
void set_column_thread_count(int n);

// A worker computes the columns of rows [j0, j1).
using RowWorker = std::function<void(int j0, int j1)>;
// Makes a thread's worker; called on that thread before its first block.
using MakeRowWorker = std::function<RowWorker()>;

// Runs the rows 0..ny-1 of a grid of nx columns per row through workers
// made by make.  done(columns) is called on the calling thread as blocks
// finish, with the count of columns finished so far (in row order).
void run_row_blocks(int ny, int nx, const MakeRowWorker& make, const std::function<void(std::size_t)>& done);

}  // namespace zv
