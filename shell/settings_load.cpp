// PROPERTIESLOAD / PROPERTIESSAVE: the 104 settings lines into and out of
// CFGSET and its neighbours.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "kit/kit.h"
#include "shell/settings.h"
#include "shell/ui.h"

namespace zv {

namespace {

// Used for the messages of POSFIL; the file itself is opened by its resolved path.
constexpr const char* kCfgName = "ZORVCFG.DAT";

// Read one T line into a fixed field (unchanged on a null item).
template <std::size_t N>
int rd_t(TextFile& f, Chars<N>& field) {
  // A failed read returns before the field is touched, so the value it held stands.
  std::string v;
  bool got = false;
  int st = read_free_text(f, v, &got);
  if (st != IO_OK) return st;
  if (got) field = v;
  return IO_OK;
}

// Read line n of the file in its read form.  IO_OK or IO_EOF / IO_ERROR.
int read_setting(TextFile& f, int n, SettingsForm form, int& line98) {
  // The free-text items read from the file themselves and return from the switch; the other items
  // share the single read_line after it. The caller must have placed the file at line n. The
  // numbering here has to agree with settings_lines, or a saved file loads into the wrong fields.
  CfgSetBlock& c = CFGSET;
  if (n == 10 && form == SettingsForm::Dialog) return rd_t(f, PRTCFG.PRTTYP);
  switch (n) {
    case 1: return rd_t(f, c.WAFSDIR);
    case 2: return rd_t(f, c.GRIBDIR);
    case 3: return rd_t(f, c.MOSDIR);
    case 4: return rd_t(f, c.OBSDIR);
    case 5: return rd_t(f, c.PRCDIR);
    case 6: return rd_t(f, PRTCFG.PRTDIR);
    case 8: return rd_t(f, c.CHGTUNIT);
    case 9: return rd_t(f, c.CMAPBASE);
    case 11: return rd_t(f, STNCFG.CSTNIDTYP);
    case 12: return rd_t(f, STNCFG.CTMPUNIT);
    case 13: return rd_t(f, STNCFG.CWSPDUNIT);
    case 14: return rd_t(f, STNCFG.CWNDDSP);
    case 15: return rd_t(f, PANELS.CWINDSPLPNLTYPE);
    case 16: return rd_t(f, PANELS.CWINDSPBANNER);
    case 99: return rd_t(f, CSTGRD.CSTGRDFIL);
    default: break;
  }
  std::string line;
  if (!f.read_line(line)) return IO_EOF;
  if (n == 7) {
    // The whole line: a folder is never cut (a leading blank stays part of it).
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // PRTCFG.BUFDIR is filled from the stored field, so both hold the same folder text.
    c.BUFDIRCFG = line;
    PRTCFG.BUFDIR = c.BUFDIRCFG.view();
  } else if (n == 10) {
    PRTCFG.PRTTYP = pad(line, 4);
  } else if (n == 17) {
    CFGFIL.IFILPAT = read_n1(line);
  } else if (n == 18) {
    IOBSGRD = read_n1(line);
  } else if (n >= 19 && n <= 22) {
    // The lines come in pairs stored in swapped order, and settings_lines writes them with the
    // same table. Changing one table alone would exchange the colours at each save and load.
    static const int col[4] = {1, 0, 3, 2};  // 19 -> column 2, 20 -> 1, 21 -> 4, 22 -> 3
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.IGRDRGB[col[n - 19]]);
  } else if (n >= 23 && n <= 38) {
    int rgb[3];
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), rgb);
    for (int j = 0; j < 3; ++j) c.ICONRGB[j][n - 23] = rgb[j];
  } else if (n >= 39 && n <= 42) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.IMAPRGB[n - 39]);
  } else if (n >= 43 && n <= 45) {
    // A word that is no whole number is stored as 0 and the line still counts as read.
    c.IMAPPAT[n - 43] = read_n1(line);
  } else if (n >= 46 && n <= 53) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.ISTNRGB[n - 46]);
  } else if (n >= 54 && n <= 67) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.ISNDRGB[n - 54]);
  } else if (n >= 68 && n <= 72) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.IHODRGB[n - 68]);
  } else if (n >= 73 && n <= 77) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.IWLYRGB[n - 73]);
  } else if (n >= 78 && n <= 87) {
    c.ISNDSW[n - 78] = read_n1(line);
  } else if (n >= 88 && n <= 93) {
    c.STRMSET[n - 88] = read_r1(line);
  } else if (n == 94) {
    read_rgb(line, "USER/ZORVCFG.DAT LINE " + std::to_string(n), c.ISTSRGB);
  } else if (n == 95) {
    c.ILONPOL = read_n1(line);
  } else if (n == 96 || n == 97) {
    c.IHODSCL[n - 96] = read_n1(line);
  } else if (n == 98) {
    // Handed to the caller instead of being stored, because the shell load and the properties
    // dialog treat it differently.
    line98 = read_n1(line);
  } else if (n >= 100 && n <= 102) {
    c.IWINSIZ[n - 100] = read_n1(line);
  } else if (n == 103) {
    c.IOLDFMT = read_n1(line);
  } else if (n == 104) {
    c.IZORVCONTFLAG = read_n1(line);
  }
  // Bad numbers do not stop the load; for the items read through read_line, only a missing line
  // does.
  return IO_OK;
}

// Turns the settings just read into the values other code works with. It needs CFGSET filled
// first, and can run again at a later load because it rebuilds its results from the settings.
void derive_settings(int line98) {
  CfgSetBlock& c = CFGSET;
  for (int j = 0; j < 3; ++j) {
    CFGFIL.ILGRMIN[j] = c.IGRDRGB[1][j];
    CFGFIL.ILGRMAX[j] = c.IGRDRGB[0][j];
    CFGFIL.IFGRMIN[j] = c.IGRDRGB[3][j];
    CFGFIL.IFGRMAX[j] = c.IGRDRGB[2][j];
  }
  PRTSET.CPRTOPT = "P";
  // Any unit text other than FEET turns the flag off.
  LFEET = c.CHGTUNIT == "FEET";
  std::string mf = std::string(MAPDEF.CMAPFIL.sub(1, 7)) + std::string(c.CMAPBASE.trimmed()) + ".MAP";
  MAPDEF.CMAPFIL = upper(mf);
  MAPDEF.CMAPNAM = c.CMAPBASE.view();
  // After this exactly one of the two flags is true.
  MAPFLG.LHIRES = !(MAPDEF.CMAPFIL == "MAPFIL\\OTHER.MAP");
  MAPFLG.LSTDMAP = MAPDEF.CMAPFIL == "MAPFIL\\OTHER.MAP";
  // n is the length of the folder and so also the index just behind its last character. An empty
  // setting becomes "C:", n becomes 2, and the backslash goes to index 2, giving "C:\". A folder
  // that ends in a backslash stays as it is.
  std::size_t n = c.PRCDIR.trimmed().size();
  if (n < 2) {
    c.PRCDIR = "C:";
    n = 2;
  }
  // A folder that already fills the whole field has no room for the backslash.
  if (c.PRCDIR[n - 1] != '\\' && n < c.PRCDIR.size()) c.PRCDIR[n] = '\\';
  // Taken after the backslash is added, so a file name can be appended to it directly.
  DATDIR = std::string(rtrim(c.PRCDIR.view()));
  // Values other than 1 and 2, such as the 0 of an unreadable word, leave LWPOS as it was.
  if (c.ILONPOL == 2) LWPOS = true;
  else if (c.ILONPOL == 1) LWPOS = false;
  CSTGRD.LCSTGRD = line98 == 1;
}

}  // namespace

// A settings file is text: a file with no visible character, or with bytes
// that no text holds (NUL and the other control characters except tab, CR,
// LF and a DOS end-of-file mark), is no settings file at all.
bool settings_file_is_text(const std::string& path) {
  // Binary mode lets the carriage returns and the end-of-file mark reach the test below unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bool visible = false;
  char buf[4096];
  // The last block is usually short: read() then fails but gcount() still tells how many bytes
  // arrived, and the following read yields none.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // Unsigned, so that bytes from 0x80 up, such as accented letters in a folder name, are not
      // negative and mistaken for control characters.
      const unsigned char c = static_cast<unsigned char>(buf[i]);
      if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1A) return false;
      if (c == 0x7F) return false;
      if (c > 0x20) visible = true;
    }
  }
  // False for an empty file and for one of blanks and line ends alone.
  return visible;
}

// Reads the items in line order, so everything before the stopping line is already stored when it
// returns.
int read_settings_lines(TextFile& f, SettingsForm form, int& line98, bool* ended) {
  int n = 1;
  if (ended) *ended = false;
  for (; n <= NCFGLINES; ++n) {
    // Finding each line from the start of the file keeps the items apart: a free-text read that
    // runs on past a blank line cannot shift the items after it. A full load skips 5356 lines for
    // this.
    if (POSFIL(kCfgName, f, n) != 0) {
      if (ended) *ended = true;
      break;
    }
    const int st = read_setting(f, n, form, line98);
    if (st != IO_OK) {
      // A file of 50 lines gets here at n = 51: POSFIL can skip 50 lines, but the read finds the
      // end. The answer is then 50 with *ended true.
      if (ended) *ended = st == IO_EOF;
      break;
    }
  }
  // n is the line that failed, or 105 after a full run, so n - 1 is the number of lines read.
  return n - 1;
}

// Says on standard error (once for each text: the load runs at every pass
// of the main loop) that the settings file was not read whole: the settings
// from the first line not read on keep their defaults.
static void say_settings_cut(int lines, bool ended) {
  // Holds the last text only, so a message that differs from it is printed again.
  static std::string said;
  const std::string first = std::to_string(lines + 1), last = std::to_string(NCFGLINES);
  const std::string span = lines + 1 == NCFGLINES ? "line " + last : "lines " + first + " to " + last;
  const std::string what = ended ? "is cut short: " + span + (lines + 1 == NCFGLINES ? " is" : " are") + " missing"
                                 : "cannot be read at line " + first;
  const std::string text = "settings file USER/ZORVCFG.DAT " + what + " (" + std::to_string(lines) + " of " + last +
                           " lines read); the settings of " + span + " keep their defaults" +
                           (lines < 5 ? std::string("; the data folder of line 5 is among them: it has no default, so a "
                                                    "data file is not found by its name alone")
                                      : std::string());
  if (text == said) return;
  said = text;
  std::fprintf(stderr, "zorvantix: %s\n", text.c_str());
  std::fflush(stderr);
}

void PROPERTIESLOAD(int& status) { status = PROPERTIESLOAD(); }

// Opens and checks the file, reads its lines, then the fill colours, and derives the working
// values last. Status 1 returns before CFGSET is changed. A file that is cut short is reported but
// does not set a status: the load goes on with the lines it got.
int PROPERTIESLOAD() {
  if (g_trace) logline("PROPERTIESLOAD Start ");
  int status = 0;
  // Cleared first, so both map flags are false whenever the load ends before derive_settings.
  MAPFLG.LHIRES = false;
  MAPFLG.LSTDMAP = false;
  TextFile f;
  const std::string cfg = resolve("USER\\ZORVCFG.DAT");
  if (f.open(cfg, OpenStatus::Old) != IO_OK) {
    ui_message("Unable to open ZORVCFG.DAT file", "Error", 3);
    logline("Unable to open ZORVCFG.DAT file");
    record_failure("settings file USER/ZORVCFG.DAT not opened");
    return 1;
  }
  // An empty or damaged file is reported like a missing one: its bytes would
  // otherwise become settings (folders, the panel layout, window sizes).
  if (!settings_file_is_text(cfg)) {
    f.close();
    ui_message("ZORVCFG.DAT file is empty or is not a settings file", "Error", 3);
    logline("ZORVCFG.DAT file is empty or is not a settings file");
    record_failure("settings file USER/ZORVCFG.DAT is empty or is not a settings file");
    return 1;
  }
  int line98 = 0;
  bool ended = false;
  const int lines = read_settings_lines(f, SettingsForm::Shell, line98, &ended);
  f.close();
  if (lines < NCFGLINES) {
    // A cut or damaged file: the settings after the last line read keep
    // their presets (the data folder among them), so what fails later is
    // traced back to this file.
    const std::string why = "settings file USER/ZORVCFG.DAT is damaged: " + std::to_string(lines) + " of " +
                            std::to_string(NCFGLINES) + " lines read" +
                            (lines < 5 ? " (the data folder of line 5 is not read)" : "");
    ui_message("ZORVCFG.DAT file is damaged: " + std::to_string(lines) + " of " + std::to_string(NCFGLINES) +
                   " lines read",
               "Error", 3);
    logline(why);
    record_failure(why);
    say_settings_cut(lines, ended);
  }
  if (!read_fill_colours()) {
    ui_message("Unable to open ZORVCONTFILLDEF.DAT file", "Error", 3);
    logline("Unable to open ZORVCONTFILLDEF.DAT file");
    record_failure("fill colour settings file USER/ZORVCONTFILLDEF.DAT not opened");
    // The settings lines are already in CFGSET here, but the values of derive_settings are not
    // renewed.
    status = 2;
  } else {
    derive_settings(line98);
  }
  if (g_trace) logline("PROPERTIESLOAD End " + std::to_string(CFGSET.IWINSIZ[0]));
  return status;
}

// The counterpart of read_setting: each line is written in a form that its read form accepts. The
// text items leave the switch with continue, which goes on to the next line and passes by the
// numeric ranges below.
void settings_lines(std::string out[NCFGLINES], SettingsForm form, int line98) {
  const bool dialog = form == SettingsForm::Dialog;
  const CfgSetBlock& c = CFGSET;
  for (int n = 1; n <= NCFGLINES; ++n) {
    std::string& s = out[n - 1];
    switch (n) {
      case 1: s = wr_text_q(c.WAFSDIR.view(), true); continue;
      case 2: s = wr_text_q(c.GRIBDIR.view(), true); continue;
      case 3: s = wr_text_q(c.MOSDIR.view(), true); continue;
      case 4: s = wr_text_q(c.OBSDIR.view(), true); continue;
      case 5: s = wr_text_q(c.PRCDIR.view(), true); continue;
      case 6: s = wr_text_q(PRTCFG.PRTDIR.view(), true); continue;
      // Written without quotes because the reader takes this line whole, and quotes would become
      // part of the folder.
      case 7: s = wr_text_l(c.BUFDIRCFG.view()); continue;
      case 8: s = wr_text_q(c.CHGTUNIT.view(), false); continue;
      case 9: s = wr_text_q(c.CMAPBASE.view(), false); continue;
      case 10: s = wr_text(PRTCFG.PRTTYP.view()); continue;
      case 11: s = wr_text_q(STNCFG.CSTNIDTYP.view(), false); continue;
      case 12: s = wr_text_q(STNCFG.CTMPUNIT.view(), false); continue;
      case 13: s = wr_text_q(STNCFG.CWSPDUNIT.view(), false); continue;
      case 14: s = wr_text_q(STNCFG.CWNDDSP.view(), false); continue;
      case 15: s = wr_text_q(PANELS.CWINDSPLPNLTYPE.view(), false); continue;
      case 16: s = wr_text_q(PANELS.CWINDSPBANNER.view(), false); continue;
      case 17: s = wr_int(CFGFIL.IFILPAT, 5); continue;
      case 18: s = wr_int(IOBSGRD, 5); continue;
      // The shell form writes 0 whatever line98 holds, so a load after such a save leaves LCSTGRD
      // false.
      case 98: s = wr_int(dialog ? line98 : 0, 5); continue;
      case 99: s = wr_text_q(CSTGRD.CSTGRDFIL.view(), dialog); continue;
      default: break;
    }
    if (n >= 19 && n <= 22) {
      static const int col[4] = {1, 0, 3, 2};
      // Each component has 4 columns, so values up to 255 keep a blank in front and the reader can
      // split them.
      s = wr_3i4(c.IGRDRGB[col[n - 19]]);
    } else if (n >= 23 && n <= 38) {
      int rgb[3] = {c.ICONRGB[0][n - 23], c.ICONRGB[1][n - 23], c.ICONRGB[2][n - 23]};
      s = wr_3i4(rgb);
    } else if (n >= 39 && n <= 42) {
      s = wr_3i4(c.IMAPRGB[n - 39]);
    } else if (n >= 43 && n <= 45) {
      s = wr_int(c.IMAPPAT[n - 43], 1);
    } else if (n >= 46 && n <= 53) {
      s = wr_3i4(c.ISTNRGB[n - 46]);
    } else if (n >= 54 && n <= 67) {
      s = wr_3i4(c.ISNDRGB[n - 54]);
    } else if (n >= 68 && n <= 72) {
      s = wr_3i4(c.IHODRGB[n - 68]);
    } else if (n >= 73 && n <= 77) {
      s = wr_3i4(c.IWLYRGB[n - 73]);
    } else if (n >= 78 && n <= 87) {
      s = wr_int(c.ISNDSW[n - 78], 1);
    } else if (n >= 88 && n <= 93) {
      // Four decimals are kept, so a finer value comes back rounded after a save and load.
      s = wr_f104(c.STRMSET[n - 88]);
    } else if (n == 94) {
      s = wr_3i4(c.ISTSRGB);
    } else if (n == 95) {
      s = wr_int(c.ILONPOL, 1);
    } else if (n == 96) {
      s = wr_int(c.IHODSCL[0], 1);
    } else if (n == 97) {
      s = wr_int(c.IHODSCL[1], 5);
    } else if (n == 100) {
      s = wr_int(c.IWINSIZ[0], 1);
    } else if (n == 101 || n == 102) {
      s = wr_int(c.IWINSIZ[n - 100], 6);
    } else if (n == 103) {
      s = wr_int(c.IOLDFMT, 1);
    } else if (n == 104) {
      s = wr_int(c.IZORVCONTFLAG, 1);
    }
  }
}

void PROPERTIESSAVE(int& status) { status = PROPERTIESSAVE(); }

int write_settings_file(const std::string lines[NCFGLINES]) {
  const std::string path = resolve("USER\\ZORVCFG.DAT");
  // A save replaces an existing file and does not create a missing one.
  if (!file_exists(path)) {
    ui_message("Unable to open ZORVCFG.DAT file", "Error", 3);
    logline("Unable to open ZORVCFG.DAT file");
    record_failure("settings file USER/ZORVCFG.DAT not opened");
    return 1;
  }
  // The whole text is built in memory first, so the replacement is handed over in one piece.
  std::string text;
  for (int n = 0; n < NCFGLINES; ++n) text += lines[n] + "\r\n";
  // Written beside the old file, flushed to the disk and renamed over it.
  if (!kit::os::replace_file(path, text)) {
    ui_message("Unable to write to ZORVCFG.DAT file", "Error", 3);
    logline("Unable to write to ZORVCFG.DAT file");
    return 3;
  }
  return 0;
}

// Writes the settings as they stand in memory, in the shell form, and passes on the status of the
// write.
int PROPERTIESSAVE() {
  if (g_trace) logline("PROPERTIESSAVE Start");
  std::string lines[NCFGLINES];
  settings_lines(lines);
  const int status = write_settings_file(lines);
  if (g_trace) logline("PROPERTIESSAVE End");
  return status;
}

}  // namespace zv
