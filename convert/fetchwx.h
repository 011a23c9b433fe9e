#pragma once
// The downloader's selection files and the pieces of FETCHWX that need no
// network: reading a selection file, expanding its address and name
// templates for a run time, and the names a download may be written under.
//
// A selection file (GRIB/USER/<selection>.DAT) is text, one keyword a line,
// '#' starting a comment:
//
//   FOLDER GRIB            where the files go: WAFS, GRIB, MOS or OBS, the
//                          download folders of the settings (USER/ZORVCFG.DAT
//                          lines 1 to 4); GRIB when not given
//   RUN 6 4                runs come every 6 hours and are whole 4 hours
//                          after their time: the newest such run (UTC) is
//                          fetched (1 0 for hourly observations); 6 0 when
//                          not given
//   HOURS 0 48 6           forecast hours first, last, step for {FFF}/{FF}
//   RETRIES 3              attempts per file (1 to 10), 3 when not given
//   WAIT 10                seconds between attempts (0 to 600), 10 when not
//                          given
//   MAXSIZE 2048           the largest file in MB (1 to 100000): a larger
//                          one is given up, 2048 when not given
//   MAXTIME 3600           the longest time for one file in seconds (10 to
//                          86400), 3600 when not given
//   MINRATE 1000 60        a file arriving slower than 1000 bytes a second
//                          for 60 seconds is given up (1 to 10000000 bytes
//                          a second, 5 to 3600 seconds); 1000 60 when not
//                          given
//   GET address name       one file: the address (http or https) and the name
//                          it is saved under in the folder
//
// The defaults suit model files: a global 0.25-degree file of every field
// is about 500 MB, so 2 GB leaves room for the largest while an endless
// answer stops there; an hour carries 500 MB at 140 kB a second; and a
// server that sends under 1 kB a second for a minute would need days for
// such a file.
//
// A selection expands to at most 5000 downloads (GET lines times forecast
// hours); a larger one is refused before anything is fetched.
// Templates: {YYYY} {YY} {MM} {DD} {HH} are the run's year, month, day and
// hour; {FFF} and {FF} the forecast hour in three and two digits.  A GET
// line with a forecast-hour placeholder is repeated for every hour of HOURS.
// The environment's FETCHWX_TIME=YYYYMMDDHH fetches that run instead of the
// newest one (an older run, or a test's fixed time).
#include <ctime>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace zv::fetch {

struct Get {
  std::string url;   // template
  std::string name;  // template
  int line = 0;
};

struct Selection {
  std::string folder = "GRIB";
  int run_every = 6, run_delay = 0;
  int hour_first = 0, hour_last = 0, hour_step = 1;
  bool hours_given = false;
  int retries = 3, wait_s = 10;
  int max_mb = 2048, max_time_s = 3600, min_rate = 1000, min_rate_s = 60;
  std::vector<Get> gets;
};

inline constexpr long long kMaxDownloads = 5000;

struct Download {
  std::string url, name;
};

// Reads a selection file; "" or the first fault with its line number.
std::string read_selection(std::istream& in, Selection& s);

struct RunTime {
  int yr = 0, mo = 0, da = 0, hr = 0;
};

// The newest run whole at the UTC time now: runs every `every` hours, whole
// `delay` hours after their time.
RunTime newest_run(std::time_t now, int every, int delay);

// YYYYMMDDHH; false when it is not a real time.
bool parse_run(const std::string& s, RunTime& r);

// Whether name is a name the template tmpl gives at some run time and
// forecast hour ({YYYY} four digits, {YY} {MM} {DD} {HH} two, {FF} two or
// more, {FFF} three or more).
bool name_fits(std::string_view tmpl, std::string_view name);

// The downloads a selection asks for at run r; "" or what is wrong.
std::string downloads(const Selection& s, const RunTime& r, std::vector<Download>& out);

}  // namespace zv::fetch
