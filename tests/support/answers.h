#pragma once
// The answers of the reference tools (the eccodes tools) kept for the whole
// build: a tool whose answer depends only on its arguments and the bytes of
// the files it reads gives the same answer to every test process and shard
// that asks the same question, so it is run once per build and its answer
// (exit status, standard output, the files it writes) is taken from the
// build's store after that.
//
// The question is the tool (its file, size and time), its arguments with
// every argument naming an existing file replaced by the hash of that
// file's bytes, and the files it writes named by their place in the
// arguments only (so a question asked from another folder is the same).
// An answer is written into a folder of its own under a temporary name and
// renamed into place, so that shards asking at once never see half of one;
// only answers with exit status 0 are kept (a failure is asked again).
// ZV_TOOL_ANSWERS names the store (default: tool-answers in the build
// folder of the test program); ZV_TOOL_ANSWERS=off runs every tool.
#include <cstddef>
#include <string>
#include <vector>

#include "support/child.h"

namespace zvtest {

// Runs argv as run_tool does (how.out_file receives its standard output;
// how.err_file, when set and not the same file, is left empty on an answer
// taken from the store), or takes its answer from the store.  outputs: the
// places in argv of the files the tool writes.
int answered_tool(const std::vector<std::string>& argv, const ToolRun& how,
                  const std::vector<std::size_t>& outputs = {});

// The store's folder ("" when it is off).
std::string answer_store();

// How many answers this process took from the store and how many it asked
// the tools for (for the measurements in docs/TESTING.md).
struct AnswerCounts {
  long taken = 0, asked = 0;
};
AnswerCounts answer_counts();

}  // namespace zvtest
