#pragma once
// Golden pictures: a picture a test made, compared with the one kept in the
// source tree (tests/<folder>/golden/<name>).  ZV_UPDATE_GOLDEN=1 in the
// environment rewrites the kept picture from the new one instead; look at a
// rewritten picture before committing it.
#include <string>

namespace zvtest {

// Compares the picture file made with the golden picture golden_rel
// (relative to the source tree).  A pixel differs when its red, green and
// blue differences add up to more than colour_tol; the pictures match when
// they have the same size and at most max_differ_fraction of the pixels
// differ.  Answers "" on a match, else what is wrong.
std::string match_golden(const std::string& made, const std::string& golden_rel, int colour_tol = 48,
                         double max_differ_fraction = 1.0 / 500.0);

// The same comparison between two pictures made by the test (made and
// reference, both files); "" when they match.
std::string match_pictures(const std::string& made, const std::string& reference, int colour_tol = 48,
                           double max_differ_fraction = 1.0 / 500.0);

}  // namespace zvtest
