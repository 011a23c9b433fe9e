#pragma once
// One road from the program's own path texts to files on disk.
//
// The program writes paths the old way ("MACROS\X.CMD", "\Surface\Front",
// upper-case names).  map_path() turns them into forward-slash paths under the
// program folder; resolve() then finds each component case-insensitively.
#include <string>
#include <vector>
#include <string_view>

namespace zv {

// The program folder (the working folder the program runs in).  Defaults to
// the process's current folder; tests point it at a temporary folder.  The
// program never changes the process's working folder: it builds absolute
// paths from this one.
const std::string& program_folder();
void set_program_folder(std::string_view dir);

// Backslashes become slashes, trailing blanks go.  A path starting with "/"
// is absolute.  A drive form ("C:\ZORVANTIX\DATA\X") is mapped into the
// program folder when it names the program's own root folder ("\ZORVANTIX"),
// otherwise refused: the result is empty.  Everything else is relative to the
// program folder.  The result is absolute.
std::string map_path(std::string_view path);

// map_path() and then case-insensitive resolution of every component against
// what exists on disk.  Components that do not exist are kept as written (a
// file about to be created).  Empty when map_path() refused.
std::string resolve(std::string_view path);

// Convenience: resolve(folder + "/" + name).
std::string resolve_in(std::string_view folder, std::string_view name);

// Removes each named file of the program folder, the name found as resolve()
// finds it (the exact name, else the first differently-cased one in sorted
// order), reading the folder once for all of them.  Missing names are skipped.
void remove_program_files(const std::vector<std::string>& names);

// The path with every link resolved: the folders on the way and the last
// component too (a link whose target does not exist yet included); the
// components that do not exist are kept as written.  "" when it cannot be
// worked out.
std::string real_path(const std::string& path);

// True when path, written below folder base, leaves it once the links on its
// way (folders or the file itself) are followed, or when that cannot be
// told.  A path not written below base answers false: where it leads was
// named, not reached through a link.
bool leaves_through_link(const std::string& base, const std::string& path);

// True when path, as written (".." and "." taken lexically, links not
// followed), is base or lies below it.
bool written_below(const std::string& base, const std::string& path);

// When path is a link that leads out of the program folder, the link itself
// is removed (the program's own fixed-name files are then made anew in the
// folder instead of written through it); true when it was removed.
bool drop_link_leading_out(const std::string& path);

bool file_exists(const std::string& path);
bool dir_exists(const std::string& path);

}  // namespace zv
