/*
 * Starts the program under test as a child through posix_spawn: SpawnSettings collects which
 * descriptors become the child's standard input, output and error and resets SIGPIPE, then spawns
 * once. UniqueFd and TempFile own the descriptors and files around it, and every descriptor opened
 * here is close-on-exec, so a child gets only the ones dup2'd onto its standard streams. Child
 * routes standard error into its own TempFile. Its wait() reaps the child and returns the status
 * with that captured text. If wait() was never called, the destructor kills and reaps the child.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace child_process {
namespace {

// For the posix_spawn family, which return the error instead of setting errno.
void check_error(int error, const char* what) {
  // Zero is success; any other value is itself an errno code, thrown with the generic category.
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), what);
  }
}

// The null-terminated array exec wants; points into `strings`.
std::vector<char*> exec_array(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // One slot more than the strings, for the terminating null exec requires.
  pointers.reserve(strings.size() + 1);
  for (std::string& string : strings) {
    // The pointers stay valid only while `strings` lives and is not modified.
    pointers.push_back(string.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The posix_spawn settings that give the child its standard streams and a
// default SIGPIPE.
class SpawnSettings {
 public:
  SpawnSettings() {
    check_error(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
    // A constructor that throws runs no destructor, so the already initialised file actions are
    // destroyed here by hand.
    if (const int error = posix_spawnattr_init(&attributes_); error != 0) {
      posix_spawn_file_actions_destroy(&actions_);
      check_error(error, "posix_spawnattr_init");
    }
  }
  // Both posix objects are destroyed in the destructor; a copy or move would destroy them twice.
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  SpawnSettings(SpawnSettings&&) = delete;
  SpawnSettings& operator=(SpawnSettings&&) = delete;
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  void set_stream(int target, int source) {
    // A negative source closes the target in the child; otherwise dup2 copies the source onto it,
    // and the copy does not carry close-on-exec.
    check_error(source < 0 ? posix_spawn_file_actions_addclose(&actions_, target)
                           : posix_spawn_file_actions_adddup2(&actions_, source, target),
                "posix_spawn_file_actions");
  }

  // An ignored or blocked SIGPIPE survives exec: a program that does not deal
  // with a broken pipe itself would pass for one that does.
  void restore_default_sigpipe() {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    sigset_t nothing;
    sigemptyset(&nothing);
    // The flags set next are what make posix_spawn apply the default set and the empty mask;
    // without them the attributes are ignored.
    check_error(posix_spawnattr_setsigdefault(&attributes_, &sigpipe), "setsigdefault");
    check_error(posix_spawnattr_setsigmask(&attributes_, &nothing), "setsigmask");
    check_error(
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
        "setflags");
  }

  // Takes the vectors by value so that the exec arrays can point into copies that live through the
  // call; command.front() is the path itself, with no PATH search, and must exist.
  pid_t spawn(std::vector<std::string> command, std::vector<std::string> environment) {
    pid_t pid = -1;
    // The temporary arrays from exec_array last until the end of this full expression, which
    // covers the spawn.
    check_error(posix_spawn(&pid, command.front().c_str(), &actions_, &attributes_,
                            exec_array(command).data(), exec_array(environment).data()),
                "posix_spawn");
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

}  // namespace

// Reads errno at the throw, so it must follow the failing call with nothing in between.
void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int check(int result, const char* what) {
  if (result < 0) {
    throw_errno(what);
  }
  return result;
}

UniqueFd::UniqueFd(int fd) : fd_(fd) {}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // On self-move the exchange empties fd_ first, so reset closes nothing and puts the same
  // descriptor back.
  reset(std::exchange(other.fd_, -1));
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

int UniqueFd::get() const { return fd_; }

// Any negative value counts as empty; the result of close is not checked.
void UniqueFd::reset(int fd) {
  if (fd_ >= 0) {
    close(fd_);
  }
  fd_ = fd;
}

// O_CLOEXEC is always added to `flags`, and a failure is reported with the path as its message.
UniqueFd open_file(const char* path, int flags) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open(2) is variadic, no mode is passed
  return UniqueFd(check(open(path, flags | O_CLOEXEC), path));
}

Pipe make_pipe() {
  std::array<int, 2> ends{};
  // Both ends get close-on-exec atomically at creation.
  check(pipe2(ends.data(), O_CLOEXEC), "pipe2");
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Blocks until every write end, in this process and in children, is closed; EINTR is retried, any
// other read error throws.
std::string read_all(int fd) {
  std::string data{};
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count == 0) {
      return data;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw_errno("read");
    }
    data.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

TempFile::TempFile() {
  const char* directory = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  path_ = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
          "/program_test.XXXXXX";
  // mkostemp rewrites the XXXXXX in path_ in place, so path_ ends up holding the real name.
  fd_ = UniqueFd(check(mkostemp(path_.data(), O_CLOEXEC), "mkostemp"));
}

TempFile::~TempFile() { unlink(path_.c_str()); }

int TempFile::fd() const { return fd_.get(); }

const std::string& TempFile::path() const { return path_; }

std::string TempFile::contents() const {
  // Reopens by path, so it reads from the start whatever the child wrote, independent of fd_'s
  // offset.
  const std::ifstream file(path_, std::ios::binary);
  std::ostringstream data;
  data << file.rdbuf();
  return data.str();
}

std::vector<std::string> inherited_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  return environment;
}

testing::AssertionResult exited_cleanly(const Outcome& outcome) {
  const int status = outcome.wait_status;
  // Checked first because WEXITSTATUS means something only after a normal exit.
  if (WIFSIGNALED(status)) {
    return testing::AssertionFailure()
           << "killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
  }
  if (WEXITSTATUS(status) != 0) {
    return testing::AssertionFailure() << "exit status " << WEXITSTATUS(status);
  }
  // Any standard error output fails the check, even with exit status 0.
  if (!outcome.error_output.empty()) {
    return testing::AssertionFailure()
           << "wrote to standard error: " << testing::PrintToString(outcome.error_output);
  }
  return testing::AssertionSuccess();
}

Child::Child(std::vector<std::string> command, std::vector<std::string> environment, int input,
             int output) {
  // error_output_ is a member, built before this body runs, so its descriptor already exists for
  // standard error.
  SpawnSettings settings;
  settings.set_stream(STDIN_FILENO, input);
  settings.set_stream(STDOUT_FILENO, output);
  settings.set_stream(STDERR_FILENO, error_output_.fd());
  settings.restore_default_sigpipe();
  pid_ = settings.spawn(std::move(command), std::move(environment));
}

Child::~Child() {
  // pid_ is positive only between a successful spawn and wait().
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaping prevents a zombie; the status is discarded.
    waitpid(pid_, nullptr, 0);
  }
}

Outcome Child::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      throw_errno("waitpid");
    }
  }
  // Marks the child as reaped so the destructor neither kills nor waits again.
  pid_ = -1;
  return {status, error_output_.contents()};
}

}  // namespace child_process
