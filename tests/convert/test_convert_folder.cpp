// The outside programs and the folders they write, run as a user runs them
// (in a program folder, from a shell): two different converters at once in
// one processed data folder, links placed where they write, a file-size
// limit, a folder that cannot be written, and where refusals are said.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/qdxinv.h"
#include "support/child.h"
#include "support/ecgrid.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

std::string tool(const std::string& name) { return zvtest::built_tool(name); }

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A started program: its process and the pipes of its standard output and
// standard error.
struct Started {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// The user a test started as root runs a program as, so that a read-only
// folder holds for it (nobody).
constexpr uid_t NOBODY = 65534;

// A test run as root: the folder and all it holds given to nobody, so that
// the programs run as nobody reach them.
void give_to_nobody(const std::string& folder) {
  if (::geteuid() != 0) return;
  for (const auto& e : fs::recursive_directory_iterator(folder)) (void)::lchown(e.path().c_str(), NOBODY, NOBODY);
  (void)::chown(folder.c_str(), NOBODY, NOBODY);
}

// What keeps the user nobody from the given programs and folders when the
// test runs as root ("" when nobody reaches them all, or the test does not
// run as root): the first path nobody cannot enter or run, and the folder on
// its way that is closed to others (a clone under a folder of mode 700, as
// mktemp -d makes, is out of nobody's reach).
std::string out_of_reach_of_nobody(const std::vector<std::string>& paths) {
  if (::geteuid() != 0 || paths.empty()) return "";
  const pid_t pid = ::fork();
  if (pid < 0) return "";
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(0);
    for (std::size_t k = 0; k < paths.size() && k < 100; ++k)
      if (::access(paths[k].c_str(), X_OK) != 0) ::_exit(static_cast<int>(k) + 1);
    ::_exit(0);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  const int k = WIFEXITED(st) ? WEXITSTATUS(st) : 0;
  if (k < 1 || static_cast<std::size_t>(k) > paths.size()) return "";
  const fs::path blocked = fs::absolute(paths[static_cast<std::size_t>(k) - 1]);
  std::string why = "the user nobody cannot reach " + blocked.string();
  fs::path up;
  for (const auto& part : blocked.parent_path()) {
    up /= part;
    struct stat sb {};
    if (::stat(up.c_str(), &sb) != 0) break;
    if (sb.st_uid != NOBODY && (sb.st_mode & S_IXOTH) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(sb.st_mode & 0777));
      why += ": the folder " + up.string() + " (mode " + mode + ") is closed to other users";
      break;
    }
  }
  return why + "; run the tests from a clone other users may enter";
}

// Starts a program in folder (its working folder), without a shell; with
// fsize > 0 no file it writes may grow past fsize bytes (ulimit -f); with
// as_nobody it runs as the user nobody when the test runs as root.
Started start(const std::string& folder, const std::vector<std::string>& argv, rlim_t fsize = 0,
              bool as_nobody = false) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  int po[2], pe[2];
  if (::pipe(po) != 0 || ::pipe(pe) != 0) return {};
  Started s;
  s.pid = ::fork();
  if (s.pid == 0) {
    ::dup2(po[1], 1);
    ::dup2(pe[1], 2);
    ::close(po[0]);
    ::close(pe[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (fsize > 0) {
      rlimit r{fsize, fsize};
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
    if (as_nobody && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
      ::_exit(125);
    ::execv(a[0], a.data());
    ::_exit(127);
  }
  ::close(po[1]);
  ::close(pe[1]);
  s.out = po[0];
  s.err = pe[0];
  return s;
}

// What a started program said and its exit status (-1 when it died by a
// signal or had to be killed after 120 s).
struct Ended {
  int status = -1;
  std::string out, err;
};

Ended finish(Started s) {
  Ended e;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool open_out = s.out >= 0, open_err = s.err >= 0;
  while (open_out || open_err) {
    pollfd p[2] = {{s.out, POLLIN, 0}, {s.err, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(p, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)) || (k == 0 ? !open_out : !open_err)) continue;
      char b[4096];
      const ssize_t n = ::read(p[k].fd, b, sizeof b);
      if (n > 0) {
        (k == 0 ? e.out : e.err).append(b, static_cast<std::size_t>(n));
      } else {
        (k == 0 ? open_out : open_err) = false;
      }
    }
  }
  if (open_out || open_err) ::kill(s.pid, SIGKILL);
  ::close(s.out);
  ::close(s.err);
  int st = 0;
  ::waitpid(s.pid, &st, 0);
  e.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return e;
}

Ended run(const std::string& folder, const std::vector<std::string>& argv, rlim_t fsize = 0, bool as_nobody = false) {
  return finish(start(folder, argv, fsize, as_nobody));
}

// The shared one-field file (TEMP 2M of 2008-02-06 12 UTC on a 16 by 31
// latitude-longitude grid, simple packing of 16 bits) as it is, or with its
// packed values turned end for end: the same run and grid, other values.
std::vector<char> surface_file(bool turned) {
  std::ifstream in(zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2", std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!turned || b.size() != 1188) return b;
  // section 7 starts at byte 187 (5 bytes of length and number), the end
  // mark "7777" closes the message: the 16-bit values swapped end for end
  std::vector<char> v(b.begin() + 192, b.end() - 4);
  for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
    b[192 + k] = v[v.size() - 2 - k - (v.size() % 2)];
    b[193 + k] = v[v.size() - 1 - k - (v.size() % 2)];
  }
  return b;
}

void put_file(const std::string& path, const std::vector<char>& b) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o.write(b.data(), static_cast<std::streamsize>(b.size()));
}

bool have_surface_file() {
  const std::string ext = zvtest::extdata_dir();
  return !ext.empty() && fs::exists(ext + "/grib2/regular_latlon_surface.grib2");
}

// The files below a folder (relative names) with their bytes; links listed
// as "-> target".
std::map<std::string, std::string> tree(const std::string& dir) {
  std::map<std::string, std::string> m;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink(ec))
      m[rel] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec))
      m[rel] = slurp(it->path().string());
  }
  return m;
}

// Names of temporary files (".part", ".tmp") below a folder.
std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& [rel, bytes] : tree(dir))
    if (rel.ends_with(".part") || rel.ends_with(".tmp")) v.push_back(rel);
  return v;
}

// What a converter leaves in the processed data folder of the run: the data
// file, the inventory and the grid-record files, by name.  The inventory's
// conversion number (record 1: one more for each conversion of the run) is
// left out: a second converter adds to the first's file; so are the
// grid-record files' identities (their times and serial numbers).
std::map<std::string, std::string> kept(const zvtest::ProgDir& pd) {
  std::map<std::string, std::string> m;
  for (const auto& [rel, bytes] : tree(pd.at("MODEL")))
    if (rel.find("08020612") != std::string::npos || rel.find("2008-02-06-12") != std::string::npos) {
      m[rel] = bytes;
      if (rel.ends_with(".INV") && bytes.size() >= zv::qdx::INV_RECLEN) {
        auto* r1 = reinterpret_cast<unsigned char*>(m[rel].data());
        zv::qdx::InvFirst first = zv::qdx::decode_inv_first(r1);
        first.generation = 0;
        zv::qdx::encode_inv_first(first, r1);
        // and what each grid-record file was (its time and serial number)
        // when it was written
        for (int r = 2; r <= first.last_header && static_cast<std::size_t>(r) * zv::qdx::INV_RECLEN <= bytes.size(); ++r)
          std::fill_n(r1 + static_cast<std::size_t>(r - 1) * zv::qdx::INV_RECLEN + zv::qdx::inv_layout::ID_MARK_AT,
                      zv::qdx::inv_layout::ID_INODE + 8 - zv::qdx::inv_layout::ID_MARK_AT, 0);
      }
    }
  return m;
}

// Two different converters (NGRB2QDX32 on the GRIB folder, NMOSGRB2QDX32 on
// the MOS GRIB folder) started together on files of the same run and grid
// with other values: both end 0, no temporary file is left, and the files
// kept are the whole of the files of one of them as each writes them alone
// (never a data file of one with the grid records of the other).
TEST(ConvertFolder, TwoDifferentConvertersTogetherKeepTheWholeOfOneRun) {
  if (!have_surface_file()) ZV_SKIP_MISSING() << "the shared GRIB2 file regular_latlon_surface.grib2";
  const std::string grb = tool("NGRB2QDX32"), mos = tool("NMOSGRB2QDX32");
  ASSERT_TRUE(fs::exists(grb) && fs::exists(mos));
  // each alone
  std::map<std::string, std::string> alone[2];
  for (int k = 0; k < 2; ++k) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    put_file(pd.at(k == 0 ? "GRIB/surface.grib2" : "GRIB/MOS/surface.grib2"), surface_file(k == 1));
    const Ended e = run(pd.path(), {k == 0 ? grb : mos});
    ASSERT_EQ(e.status, 0) << e.out << e.err;
    alone[k] = kept(pd);
    ASSERT_TRUE(alone[k].count("08020612.L16")) << e.out;
  }
  ASSERT_NE(alone[0], alone[1]) << "the two files must convert to other values";
  for (int round = 0; round < 3; ++round) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    put_file(pd.at("GRIB/surface.grib2"), surface_file(false));
    put_file(pd.at("GRIB/MOS/surface.grib2"), surface_file(true));
    Started a = start(pd.path(), {grb});
    Started b = start(pd.path(), {mos});
    const Ended ea = finish(a), eb = finish(b);
    EXPECT_EQ(ea.status, 0) << ea.out << ea.err;
    EXPECT_EQ(eb.status, 0) << eb.out << eb.err;
    EXPECT_EQ(temporaries(pd.path()), std::vector<std::string>{});
    const auto now = kept(pd);
    EXPECT_TRUE(now == alone[0] || now == alone[1]) << "round " << round << ": the kept files mix the two runs";
    EXPECT_EQ(slurp(pd.at("GRIB/GRID.DAT")).find(" Z "), slurp(pd.at("GRIB/GRID.DAT")).rfind(" Z "))
        << "the grid letter added twice";
  }
}

// Links placed where a converter writes (at the names its temporary files
// had, at its output names, at the lock of the processed data folder) to
// files outside the program folder: the outside files keep their bytes, the
// outputs are files of the folder, no temporary file is left.  A link at
// the run's folder of grid records makes the converter refuse the run's
// files, naming the link.
TEST(ConvertFolder, LinksWhereTheConvertersWriteAreNeverWrittenThrough) {
  if (!have_surface_file()) ZV_SKIP_MISSING() << "the shared GRIB2 file regular_latlon_surface.grib2";
  const std::string grb = tool("NGRB2QDX32");
  for (int round = 0; round < 3; ++round) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    zvtest::Beside outside(pd, ".outside");
    fs::create_directories(outside.path());
    put_file(pd.at("GRIB/surface.grib2"), surface_file(false));
    const std::vector<std::string> names = {"08020612.L16", "08020612.L16.part",
                                            "MODEL/2008-02-06-12/L16.INV", "MODEL/2008-02-06-12/L16.INV.part",
                                            ".WRITE.LCK", "../GRIB/GRID.DAT.part"};
    fs::create_directories(pd.at("MODEL/MODEL/2008-02-06-12"));
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string target = outside.path() + "/f" + std::to_string(k);
      std::ofstream(target) << "OUTSIDE " << k << "\n";
      fs::create_symlink(target, pd.at("MODEL/" + names[k]));
    }
    const Ended e = run(pd.path(), {grb});
    EXPECT_EQ(e.status, 0) << e.out << e.err;
    for (std::size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(slurp(outside.path() + "/f" + std::to_string(k)), "OUTSIDE " + std::to_string(k) + "\n") << names[k];
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pd.at("MODEL/08020612.L16"))));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pd.at("MODEL/MODEL/2008-02-06-12/L16.INV"))));
    EXPECT_EQ(temporaries(pd.path()), std::vector<std::string>{});
    EXPECT_EQ(temporaries(outside.path()), std::vector<std::string>{});
    // the run's folder a link out of the processed data folder
    fs::remove_all(pd.at("MODEL/MODEL/2008-02-06-12"));
    fs::create_directories(outside.path() + "/run");
    fs::create_symlink(outside.path() + "/run", pd.at("MODEL/MODEL/2008-02-06-12"));
    fs::remove(pd.at("MODEL/08020612.L16"));
    const Ended l = run(pd.path(), {grb});
    EXPECT_EQ(l.status, 1) << l.out << l.err;
    // said once, on standard error (and in the log)
    EXPECT_EQ(l.out.find("A LINK, NOT A FOLDER"), std::string::npos) << l.out;
    EXPECT_NE(l.err.find("A LINK, NOT A FOLDER (the run's files are kept in folders of the processed data folder: "
                         "remove the link and convert again)"),
              std::string::npos)
        << l.err;
    EXPECT_EQ(l.out.find("written to"), std::string::npos) << l.out;
    EXPECT_TRUE(fs::is_empty(outside.path() + "/run"));
    EXPECT_FALSE(fs::exists(pd.at("MODEL/08020612.L16")));
    // the folder of the runs' folders a link: nothing made through it
    fs::remove(pd.at("MODEL/MODEL/2008-02-06-12"));
    fs::remove_all(pd.at("MODEL/MODEL"));
    fs::create_symlink(outside.path() + "/run", pd.at("MODEL/MODEL"));
    const Ended m = run(pd.path(), {grb});
    EXPECT_EQ(m.status, 1) << m.out << m.err;
    EXPECT_NE(m.err.find("A LINK, NOT A FOLDER"), std::string::npos) << m.err;
    EXPECT_TRUE(fs::is_empty(outside.path() + "/run"));
  }
}

// Under a file-size limit (ulimit -f) the converters are not killed by the
// signal: each says it cannot write, removes its temporary files, keeps no
// data file and ends 1.
TEST(ConvertFolder, FileSizeLimitIsSaidAndLeavesNoTemporaryFile) {
  if (!have_surface_file()) ZV_SKIP_MISSING() << "the shared GRIB2 file regular_latlon_surface.grib2";
  for (const char* name : {"NGRB2QDX32", "NMOSGRB2QDX32"}) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    put_file(pd.at(std::string(name) == "NGRB2QDX32" ? "GRIB/surface.grib2" : "GRIB/MOS/surface.grib2"),
             surface_file(false));
    // a grid record of the 16 by 31 grid is 1984 bytes: the five geometry
    // grids make a grid-record file past 4096 bytes
    const Ended e = run(pd.path(), {tool(name)}, 4096);
    EXPECT_EQ(e.status, 1) << name << e.out << e.err;
    EXPECT_NE(e.err.find("CANNOT WRITE"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(std::strerror(EFBIG)), std::string::npos) << e.err;
    EXPECT_EQ(temporaries(pd.path()), std::vector<std::string>{}) << name;
    EXPECT_FALSE(fs::exists(pd.at("MODEL/08020612.L16"))) << name;
    // on standard error, with what to do; no field called written, the
    // file said not written
    EXPECT_NE(e.err.find("CANNOT WRITE"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("the file-size limit of the session, ulimit -f, is below the file's size"), std::string::npos)
        << e.err;
    EXPECT_NE(e.err.find("08020612.L16: NOT WRITTEN"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("NOTHING WRITTEN"), std::string::npos) << e.err;
    EXPECT_EQ(e.out.find("written to"), std::string::npos) << e.out;
    EXPECT_EQ(e.out.find("fields written ("), std::string::npos) << e.out;
  }
}

// A folder that cannot be written (the processed data folder, then the
// program folder) ends the converters with status 4 and the reason on
// standard error, never the status of another run at work (3), and nothing
// is written.  A test run as root runs the programs as nobody (root writes
// a read-only folder); the programs must be within its reach.
TEST(ConvertFolder, ReadOnlyFoldersEndFour) {
  if (!have_surface_file()) ZV_SKIP_MISSING() << "the shared GRIB2 file regular_latlon_surface.grib2";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  put_file(pd.at("GRIB/surface.grib2"), surface_file(false));
  fs::create_directories(pd.at("MODEL"));
  give_to_nobody(pd.path());
  if (const std::string why = out_of_reach_of_nobody(
          {pd.path(), tool("NGRB2QDX32"), tool("OBS2QDX"), tool("NMOSGRB2QDX32"), tool("FETCHWX")});
      !why.empty())
    ZV_SKIP_MISSING() << why;
  const struct {
    const char* folder;
    std::vector<std::string> argv;
    const char* says;
  } rows[] = {
      {"MODEL", {tool("NGRB2QDX32")}, "PROCESSED DATA FOLDER"},
      {"MODEL", {tool("OBS2QDX"), "D01", "S12"}, "the processed data folder"},
      {".", {tool("NMOSGRB2QDX32")}, "THE PROGRAM FOLDER CANNOT BE WRITTEN"},
      {".", {tool("FETCHWX"), "NONE.DAT"}, "THE PROGRAM FOLDER CANNOT BE WRITTEN"},
  };
  for (const auto& r : rows) {
    const auto before = tree(pd.path());
    ::chmod(pd.at(r.folder).c_str(), 0555);
    const Ended e = run(pd.path(), r.argv, 0, true);
    ::chmod(pd.at(r.folder).c_str(), 0755);
    // plain skip: a system where root cannot become nobody, nothing missing
    if (e.status == 125) GTEST_SKIP() << "root cannot become nobody here";
    EXPECT_EQ(e.status, 4) << e.out << e.err;
    EXPECT_NE(e.err.find(r.says), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("CANNOT BE WRITTEN") + e.err.find("cannot be written"), 2 * std::string::npos) << e.err;
    // nothing changed but the program's own log and lock
    const std::string own = fs::path(r.argv[0]).filename().string();
    const auto after = tree(pd.path());
    std::vector<std::string> changed;
    for (const auto& [rel, bytes] : after)
      if (rel != own + ".LOG" && rel != own + ".LCK" && (!before.count(rel) || before.at(rel) != bytes))
        changed.push_back(rel);
    for (const auto& [rel, bytes] : before)
      if (!after.count(rel)) changed.push_back(rel);
    EXPECT_EQ(changed, std::vector<std::string>{}) << own;
  }
}

// A tool of the eccodes package on PATH.
bool have_tool(const std::string& name) { return zvtest::on_path(name); }

std::string eccodes_sample(const char* name) { return zvtest::ec::sample(name); }

// Runs an eccodes tool on the rules or keys given; its messages in why.
bool eccodes(const std::vector<std::string>& argv, const std::string& work, std::string& why) {
  const Ended e = run(work, argv);
  why = e.out + e.err;
  return e.status == 0;
}

// A GRIB2 file made by grib_filter from eccodes' GRIB2 sample (TEMP at the
// surface on a 16 by 31 latitude-longitude grid) with the rules given, the
// values varying from point to point; "" when it cannot be made.
std::string filtered_file(const std::string& work, const std::string& rules, std::string& why) {
  const std::string sample = eccodes_sample("GRIB2.tmpl");
  if (sample.empty() || !have_tool("grib_filter")) return {};
  std::string values = "set values = {";
  for (int k = 0; k < 16 * 31; ++k) values += (k ? "," : "") + std::to_string(250.0 + (k % 37) * 0.75);
  values += "};\n";
  fs::create_directories(work);
  std::ofstream(work + "/made.rules") << values << rules;
  const std::string out = work + "/made.grib2";
  fs::remove(out);
  if (!eccodes({"/usr/bin/env", "grib_filter", "-o", out, work + "/made.rules", sample}, work, why) || !fs::exists(out))
    return {};
  return out;
}

std::vector<char> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A converter killed (SIGKILL) while it holds the lock of the processed data
// folder, putting a run's files in place (one GRIB2 file of 30 run times: 30
// data files put in place one after another): the next writer of the folder
// (the converter again, then the observation converter) removes every
// temporary file it left, says so in its log, and ends 0; no temporary file
// is left.  The kill is tried until one caught the converter holding the
// lock with temporary files still there.
TEST(ConvertFolder, AConverterKilledHoldingTheLockLeavesNothingToTheNextWriter) {
  zvtest::ProgDir scratch;
  std::string why;
  std::string rules;
  for (int d = 1; d <= 30; ++d) {
    char b[64];
    std::snprintf(b, sizeof b, "set dataDate=202611%02d;\nwrite;\n", d);
    rules += b;
  }
  const std::string made = filtered_file(scratch.at("work"), rules, why);
  if (made.empty()) ZV_SKIP_MISSING() << "the eccodes tools and samples " << why;
  const std::string metar = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
  const bool obs = !zvtest::extdata_dir().empty() && fs::exists(metar);
  const std::string grb = tool("NGRB2QDX32");
  int caught = 0;
  for (int round = 0; round < 60 && caught < (obs ? 2 : 1); ++round) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    put_file(pd.at("GRIB/runs.grib2"), bytes_of(made));
    fs::create_directories(pd.at("MODEL"));
    const int fd = ::open(pd.at("MODEL/.WRITE.LCK").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    Started s = start(pd.path(), {grb});
    // once it writes its grid-record files (past its first short hold of
    // the lock, for the grid table), the lock is watched without a pause:
    // taken by the converter, it is killed
    bool held = false, ended = false;
    int st = 0;
    while (!ended && !fs::exists(pd.at("MODEL/MODEL"))) ended = ::waitpid(s.pid, &st, WNOHANG) == s.pid;
    while (!ended && !held) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::kill(s.pid, SIGKILL);
        held = true;
      } else {
        ::flock(fd, LOCK_UN);
        ended = ::waitpid(s.pid, &st, WNOHANG) == s.pid;
      }
    }
    ::close(fd);
    if (ended) {
      ::close(s.out);
      ::close(s.err);
      continue;
    }
    finish(s);
    const std::vector<std::string> left = temporaries(pd.path());
    if (!held || left.empty()) continue;
    ++caught;
    // the next writer: the converter, then the observation converter
    const bool next_obs = caught == 2;
    if (next_obs) fs::copy_file(metar, pd.at("OBS/metar_20190701_1200.txt"));
    const Ended e = next_obs ? run(pd.path(), {tool("OBS2QDX"), "D01", "S12", "N211"}) : run(pd.path(), {grb});
    SCOPED_TRACE(next_obs ? "OBS2QDX after the kill" : "NGRB2QDX32 after the kill");
    EXPECT_EQ(e.status, 0) << e.out << e.err;
    EXPECT_EQ(temporaries(pd.path()), std::vector<std::string>{}) << e.out;
    const std::string log = pd.read_text(next_obs ? "OBS2QDX.LOG" : "NGRB2QDX32.LOG");
    for (const std::string& t : left)
      EXPECT_NE(log.find(fs::path(t).filename().string()), std::string::npos) << t << "\n" << log;
    EXPECT_NE(log.find(next_obs ? "a temporary file of a writer no longer running"
                                : "A TEMPORARY FILE OF A WRITER NO LONGER RUNNING"),
              std::string::npos)
        << log;
    // a data file of the run, whole: the converter's own files in place
    if (!next_obs) {
      EXPECT_TRUE(fs::exists(pd.at("MODEL/26110112.L16"))) << e.out;
    }
  }
  EXPECT_GE(caught, 1) << "no kill caught the converter holding the lock with its temporary files";
}

// Values no forecast can hold, in files eccodes makes: each message is
// refused by name on standard error, nothing is written and the converter
// ends 1.  A grid the program would refuse is never written: the converter
// makes the program's own check on the grid description it would write.
TEST(ConvertFolder, ValuesNoForecastCanHoldAreRefusedByName) {
  zvtest::ProgDir scratch;
  std::string why;
  if (filtered_file(scratch.at("probe"), "write;\n", why).empty())
    ZV_SKIP_MISSING() << "the eccodes tools and samples " << why;
  const struct {
    const char* form;
    const char* rules;  // grib_filter rules before the write ("" for the polar sample)
    const char* says;
  } rows[] = {
      {"30 February", "set year=2026;\nset month=2;\nset day=30;\nwrite;\n",
       "reference time 2026-02-30 12 UTC is not a time of the calendar"},
      {"29 February of a common year", "set year=2025;\nset month=2;\nset day=29;\nwrite;\n",
       "reference time 2025-02-29 12 UTC is not a time of the calendar"},
      {"year 1900", "set year=1900;\nwrite;\n", "reference time 1900-03-23 12 UTC: its year cannot be named"},
      {"year 2051", "set year=2051;\nwrite;\n", "reference time 2051-03-23 12 UTC: its year cannot be named"},
      {"odd rows offset (scanning mode 0x48)", "set scanningMode=72;\nwrite;\n",
       "scanning mode 0x48 (odd rows offset by half a mesh) not placed"},
      {"even rows offset (0x44)", "set scanningMode=68;\nwrite;\n",
       "scanning mode 0x44 (even rows offset by half a mesh) not placed"},
      {"points offset along the columns (0x42)", "set scanningMode=66;\nwrite;\n",
       "scanning mode 0x42 (points offset by half a mesh along the columns) not placed"},
      {"shorter offset rows (0x41)", "set scanningMode=65;\nwrite;\n",
       "scanning mode 0x41 (rows of offset points one point shorter) not placed"},
      {"earth shape 255 on a latitude-longitude grid", "set shapeOfTheEarth=255;\nwrite;\n",
       "earth shape 255 (missing: the message does not say which Earth its coordinates are on) not placed"},
      {"hour 10000", "set forecastTime=10000;\nwrite;\n",
       "forecast hour 10000 cannot be named (the data files hold hours 0 to 9999)"},
      {"a polar grid wider than the earth", "", "points the program would refuse: GRID EXTENT LARGER THAN THE EARTH"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.form);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    std::string made;
    if (r.rules[0] != '\0') {
      made = filtered_file(pd.at("work"), r.rules, why);
    } else {
      const std::string polar = eccodes_sample("polar_stereographic_sfc_grib2.tmpl");
      made = pd.at("work/polar.grib2");
      fs::create_directories(pd.at("work"));
      if (polar.empty() || !eccodes({"/usr/bin/env", "grib_set", "-s", "DxInMetres=4000000,DyInMetres=4000000", polar,
                                     made},
                                    pd.path(), why))
        made.clear();
    }
    ASSERT_FALSE(made.empty()) << why;
    put_file(pd.at("GRIB/case.grib2"), bytes_of(made));
    const Ended e = run(pd.path(), {tool("NGRB2QDX32")});
    EXPECT_EQ(e.status, 1) << e.out << e.err;
    EXPECT_NE(e.err.find(r.says), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("NOTHING WRITTEN"), std::string::npos) << e.err;
    EXPECT_EQ(e.out.find(" written to "), std::string::npos) << e.out;
    for (const auto& [rel, b] : tree(pd.at("MODEL")))
      EXPECT_FALSE(rel.ends_with(".L16") || rel.ends_with(".P16") || rel.ends_with(".GRD")) << rel;
  }
}

// A JPEG 2000 message whose code stream does not decode (its image size
// changed in the stream's header) is named on standard error in words,
// never by a decoder's error number.
TEST(ConvertFolder, AJpeg2000MessageThatDoesNotDecodeIsSaidInWords) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::string why;
  const std::string made = filtered_file(pd.at("work"), "set packingType=\"grid_jpeg\";\nwrite;\n", why);
  if (made.empty()) ZV_SKIP_MISSING() << "the eccodes tools and samples " << why;
  std::vector<char> b = bytes_of(made);
  // the code stream's SIZ marker (FF51): Lsiz, Rsiz, then the image width
  std::size_t siz = 0;
  for (std::size_t k = 0; k + 1 < b.size(); ++k)
    if (static_cast<unsigned char>(b[k]) == 0xff && static_cast<unsigned char>(b[k + 1]) == 0x51) {
      siz = k;
      break;
    }
  ASSERT_GT(siz, 0u) << "no JPEG 2000 code stream in the message";
  b[siz + 9] = static_cast<char>(static_cast<unsigned char>(b[siz + 9]) + 3);  // the width's low byte
  put_file(pd.at("GRIB/jpeg.grib2"), b);
  const Ended e = run(pd.path(), {tool("NGRB2QDX32")});
  EXPECT_EQ(e.status, 1) << e.out << e.err;
  EXPECT_NE(e.err.find("section 7 (data) does not unpack: JPEG 2000 image holds"), std::string::npos) << e.err;
  EXPECT_EQ(e.err.find("jerr"), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("NOTHING WRITTEN"), std::string::npos) << e.err;
}

// The program itself started in a program folder it cannot write says that
// the folder cannot be written, not that another run is at work there.
TEST(ConvertFolder, TheProgramInAReadOnlyFolderSaysItCannotBeWritten) {
  const std::string prog = zvtest::built_program();
  ASSERT_FALSE(prog.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::remove(pd.at("ZORVANTIX.LCK"));
  give_to_nobody(pd.path());
  if (const std::string why = out_of_reach_of_nobody({pd.path(), prog}); !why.empty()) ZV_SKIP_MISSING() << why;
  ::setenv("ZV_KIT_HEADLESS", "1", 1);
  ::chmod(pd.path().c_str(), 0555);
  const Ended e = run(pd.path(), {prog, "HGHT 500"}, 0, true);
  ::chmod(pd.path().c_str(), 0755);
  ::unsetenv("ZV_KIT_HEADLESS");
  // plain skip: a system where root cannot become nobody, nothing missing
  if (e.status == 125) GTEST_SKIP() << "root cannot become nobody here";
  EXPECT_EQ(e.status, 3) << e.err;
  EXPECT_NE(e.err.find("cannot be written"), std::string::npos) << e.err;
  EXPECT_EQ(e.err.find("in use by another run"), std::string::npos) << e.err;
  EXPECT_EQ(e.err.find("a program folder of its own"), std::string::npos) << e.err;
}

// A grid-record file of the data file replaced by one that is not its own
// (the file of another hour copied over it, one of another grid, one cut
// short by an interrupted copy): the program refuses the field, naming the
// grid file, on standard error with status 3; the file's own grid file reads.
TEST(ConvertFolder, AGridFileNotOfItsDataFileIsRefusedByName) {
  const std::string prog = zvtest::built_program();
  ASSERT_FALSE(prog.empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::string why;
  const std::string made =
      filtered_file(pd.at("work"), "set forecastTime=0;\nwrite;\nset forecastTime=6;\nwrite;\n", why);
  if (made.empty()) ZV_SKIP_MISSING() << "the eccodes tools and samples " << why;
  put_file(pd.at("GRIB/hours.grib2"), bytes_of(made));
  const Ended c = run(pd.path(), {tool("NGRB2QDX32")});
  ASSERT_EQ(c.status, 0) << c.out << c.err;
  const std::string run_dir = pd.at("MODEL/MODEL/2007-03-23-12/");
  const std::vector<char> own = bytes_of(run_dir + "L16F000.GRD"), later = bytes_of(run_dir + "L16F006.GRD");
  ASSERT_EQ(own.size(), 6u * 16 * 31 * 4);  // the five geometry grids and TEMP
  const struct {
    const char* form;
    const char* file;  // the grid file replaced
    std::vector<char> bytes;
    const char* line;  // the command line
    const char* says;
  } rows[] = {
      {"its own", "L16F000.GRD", own, "DUMP TEMP SFC", ""},
      {"the grid file of hour 6", "L16F000.GRD", later, "DUMP TEMP SFC",
       "GRID FILE L16F000.GRD IS NOT THE ONE OF THIS DATA FILE AT HOUR 0: IT HOLDS 1984 BYTES, 6 FIELDS OF 496 VALUES "
       "MAKE 11904"},
      {"a grid file of a 10 by 10 grid", "L16F000.GRD", std::vector<char>(6 * 100 * 4, 0), "DUMP TEMP SFC",
       "GRID FILE L16F000.GRD IS NOT THE ONE OF THIS DATA FILE AT HOUR 0: IT HOLDS 2400 BYTES"},
      {"cut short", "L16F000.GRD", std::vector<char>(own.begin(), own.begin() + static_cast<long>(own.size() / 2)),
       "DUMP TEMP SFC", "GRID FILE L16F000.GRD IS NOT THE ONE OF THIS DATA FILE AT HOUR 0: IT HOLDS 5952 BYTES"},
      {"hour 6 read at hour 6, the file of hour 0 over it", "L16F006.GRD", own, "DUMP TEMP SFC F006",
       "GRID FILE L16F006.GRD IS NOT THE ONE OF THIS DATA FILE AT HOUR 6: IT HOLDS 11904 BYTES, 1 FIELDS OF 496 "
       "VALUES MAKE 1984"},
  };
  ::setenv("ZV_KIT_HEADLESS", "1", 1);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.form);
    put_file(run_dir + "L16F000.GRD", own);
    put_file(run_dir + "L16F006.GRD", later);
    put_file(run_dir + r.file, r.bytes);
    const Ended e = run(pd.path(), {prog, "07032312.L16", r.line});
    if (r.says[0] == '\0') {
      EXPECT_EQ(e.status, 0) << e.err;
      continue;
    }
    EXPECT_EQ(e.status, 3) << e.err;
    EXPECT_NE(e.err.find(r.says), std::string::npos) << e.err;
  }
  ::unsetenv("ZV_KIT_HEADLESS");
}

// The downloader and the observation converter say a refusal on standard
// error, nothing of it on standard output.
TEST(ConvertFolder, RefusalsAreSaidOnStandardError) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const struct {
    std::vector<std::string> argv;
    const char* says;
  } rows[] = {
      {{tool("OBS2QDX")}, "the day is missing"},
      {{tool("OBS2QDX"), "D05", "S12", "X1"}, "option 'X1' is not understood"},
      {{tool("FETCHWX"), "../ELSEWHERE.DAT"}, "is not the name of a selection file"},
      {{tool("FETCHWX"), "NONE.DAT"}, "cannot read the selection file"},
  };
  for (const auto& r : rows) {
    const Ended e = run(pd.path(), r.argv);
    EXPECT_EQ(e.status, 2) << r.argv.back();
    EXPECT_NE(e.err.find(r.says), std::string::npos) << e.err;
    EXPECT_EQ(e.out.find(r.says), std::string::npos) << e.out;
  }
}

// The lines of a text that hold every one of the words.
std::vector<std::string> lines_with(const std::string& text, std::initializer_list<const char*> words) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    bool all = true;
    for (const char* w : words) all = all && l.find(w) != std::string::npos;
    if (all) v.push_back(l);
  }
  return v;
}

// Values no weather can have, in reports otherwise well formed (a
// temperature of 99 C at Minot, a wind from 999 degrees at Fargo): each is
// named in the log with its station and left out of the analysis.
TEST(ConvertFolder, ObservationValuesOutOfRangeAreNamedWithTheirStation) {
  const std::string metar = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
  if (zvtest::extdata_dir().empty() || !fs::exists(metar)) ZV_SKIP_MISSING() << "no shared observations";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::copy_file(metar, pd.at("OBS/metar_20190701_1200.txt"));
  pd.write_text("OBS/later.txt",
                "KMOT 011159Z 22004KT 10SM CLR 99/13 A3005 RMK AO2 SLP172\n"
                "KFAR 011159Z 99910KT 10SM CLR 19/16 A2998 RMK AO2 SLP148\n");
  const Ended e = run(pd.path(), {tool("OBS2QDX"), "D01", "S12", "N211"});
  EXPECT_EQ(e.status, 0) << e.out << e.err;
  const std::string log = pd.read_text("OBS2QDX.LOG");
  EXPECT_EQ(lines_with(log, {"KMOT", "out of range", "99", "temperature"}).size(), 1u) << log;
  EXPECT_EQ(lines_with(log, {"KFAR", "out of range", "999", "wind"}).size(), 1u) << log;
  // the stations' other reports unnamed
  EXPECT_EQ(lines_with(log, {"KGFK"}).size(), 0u) << log;
}

}  // namespace
