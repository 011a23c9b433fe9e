// The text editor window (edit_file) and the file replacement it saves
// with: the new text goes to a temporary file beside the old one, which is
// then renamed over it, so a failed save never leaves a half-written file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit/internal.h"

namespace kit {
using detail::set_error;

namespace os {

bool replace_file(const std::string& path, std::string_view contents, bool sync) {
  auto fail = [&](const std::string& why) {
    set_error(kErrFileWrite, path + ": " + why);
    return false;
  };
  if (path.empty()) return fail("no file name");
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = (dir == "/" ? std::string() : dir) + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(std::strerror(errno));
  const std::string tmp(name.data());
  // the new file keeps the old one's permissions; a new file gets those a
  // plain create would give (mkstemp makes it private), and so does one
  // that replaces a link or anything but a plain file (a link to a device
  // would otherwise hand the device's permissions on)
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) {
    ::fchmod(fd, sb.st_mode & 07777);
  } else {
    const mode_t um = ::umask(0);
    ::umask(um);
    ::fchmod(fd, 0666 & ~um);
  }
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(why);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if ((sync && ::fsync(fd) != 0) || ::close(fd) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  // The folder's entry too, so that the rename itself survives a power cut.
  const int dfd = sync ? ::open(dir.c_str(), O_RDONLY | O_DIRECTORY) : -1;
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool replace_file_if_changed(const std::string& path, std::string_view contents) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) &&
      static_cast<std::uintmax_t>(sb.st_size) == contents.size()) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      std::string old(contents.size(), '\0');
      std::size_t got = 0;
      while (got < old.size()) {
        const ssize_t n = ::read(fd, old.data() + got, old.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      ::close(fd);
      if (got == old.size() && std::string_view(old) == contents) return true;
    }
  }
  return replace_file(path, contents, false);
}

}  // namespace os

bool edit_file(std::string_view title, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    set_error(kErrFileOpen, path);
    kit_log("EDITOR: cannot open " + path);
    message_box("File Error", "Cannot open the file\n" + path, MsgButtons::Ok, MsgIcon::Stop);
    set_error(kErrFileOpen, path);  // the message box does not clear it
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  in.close();
  const std::string text = ss.str();
  int save_error = 0;
  auto save = [&](const std::string& contents) {
    if (os::replace_file(path, contents)) return true;
    save_error = kErrFileWrite;
    const std::string why = detail::st().last_error_detail;
    kit_log("EDITOR: cannot save " + why);
    message_box("File Error", "Cannot save the file\n" + why + "\nThe file is unchanged.",
                MsgButtons::Ok, MsgIcon::Stop);
    return false;
  };
  bool saved = backend()->edit_text(title, text, save);
  if (save_error && !saved) set_error(save_error, path);
  return saved;
}

}  // namespace kit
