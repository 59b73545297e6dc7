// Runs the built program as a child process, with its standard streams,
// arguments and environment set up by each test, and checks what reaches
// standard output, that standard error stays empty and that it exits 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr const char* kProgram = UNICODE_PROGRAM;
constexpr const char* kStrace = "/usr/bin/strace";

// U+0430 and U+2605 in UTF-8; the last line quotes a newline as backslash, n.
constexpr std::string_view kCyrillicLine = "1072 \xD0\xB0 '\xD0\xB0'\n";
constexpr std::string_view kStarLine = "9733 \xE2\x98\x85 '\xE2\x98\x85'\n";
constexpr std::string_view kNewlineLine = "10 '\\n'\n";
static_assert(kCyrillicLine.size() == 13 && kStarLine.size() == 15 && kNewlineLine.size() == 8);
const std::string kExpectedOutput =
    std::string(kCyrillicLine) + std::string(kStarLine) + std::string(kNewlineLine);

// Setting up a child is not what is under test: when it fails, the test stops
// with the reason.
[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int check(int result, const char* what) {
  if (result < 0) {
    throw_errno(what);
  }
  return result;
}

// For the posix_spawn family, which return the error instead of setting errno.
void check_error(int error, const char* what) {
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), what);
  }
}

// Owns a descriptor. An empty one (-1) given to a child as a standard stream
// means that stream is closed in the child.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Every descriptor is close-on-exec, so that a child holds only the ones it is
// given: a pipe whose writer leaked into a child would never reach end-of-file
// nor break.
UniqueFd open_file(const char* path, int flags) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open(2) is variadic, no mode is passed
  return UniqueFd(check(open(path, flags | O_CLOEXEC), path));
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Pipe make_pipe() {
  std::array<int, 2> ends{};
  check(pipe2(ends.data(), O_CLOEXEC), "pipe2");
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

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

class TempFile {
 public:
  TempFile() {
    const char* directory = std::getenv("TMPDIR");
    path_ = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
            "/program_test.XXXXXX";
    fd_ = UniqueFd(check(mkostemp(path_.data(), O_CLOEXEC), "mkostemp"));
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() { unlink(path_.c_str()); }

  [[nodiscard]] int fd() const { return fd_.get(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string contents() const {
    const std::ifstream file(path_, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
  }

 private:
  std::string path_;
  UniqueFd fd_;
};

std::vector<std::string> inherited_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  return environment;
}

std::vector<std::string> program_command(const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{kProgram};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// The null-terminated array exec wants; points into `strings`.
std::vector<char*> exec_array(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& string : strings) {
    pointers.push_back(string.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

struct Outcome {
  int wait_status = 0;
  std::string error_output;
};

testing::AssertionResult exited_cleanly(const Outcome& outcome) {
  const int status = outcome.wait_status;
  if (WIFSIGNALED(status)) {
    return testing::AssertionFailure()
           << "killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
  }
  if (WEXITSTATUS(status) != 0) {
    return testing::AssertionFailure() << "exit status " << WEXITSTATUS(status);
  }
  if (!outcome.error_output.empty()) {
    return testing::AssertionFailure()
           << "wrote to standard error: " << testing::PrintToString(outcome.error_output);
  }
  return testing::AssertionSuccess();
}

// The posix_spawn settings that give the child its standard streams and a
// default SIGPIPE.
class SpawnSettings {
 public:
  SpawnSettings() {
    check_error(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
    if (const int error = posix_spawnattr_init(&attributes_); error != 0) {
      posix_spawn_file_actions_destroy(&actions_);
      check_error(error, "posix_spawnattr_init");
    }
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  SpawnSettings(SpawnSettings&&) = delete;
  SpawnSettings& operator=(SpawnSettings&&) = delete;
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  void set_stream(int target, int source) {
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
    check_error(posix_spawnattr_setsigdefault(&attributes_, &sigpipe), "setsigdefault");
    check_error(posix_spawnattr_setsigmask(&attributes_, &nothing), "setsigmask");
    check_error(
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
        "setflags");
  }

  pid_t spawn(std::vector<std::string> command, std::vector<std::string> environment) {
    pid_t pid = -1;
    check_error(posix_spawn(&pid, command.front().c_str(), &actions_, &attributes_,
                            exec_array(command).data(), exec_array(environment).data()),
                "posix_spawn");
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

// A child with the given standard input and output (-1: closed), its
// standard error captured.
class Child {
 public:
  Child(std::vector<std::string> command, std::vector<std::string> environment, int input,
        int output) {
    SpawnSettings settings;
    settings.set_stream(STDIN_FILENO, input);
    settings.set_stream(STDOUT_FILENO, output);
    settings.set_stream(STDERR_FILENO, error_output_.fd());
    settings.restore_default_sigpipe();
    pid_ = settings.spawn(std::move(command), std::move(environment));
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&&) = delete;
  Child& operator=(Child&&) = delete;
  // A test that stopped early must not leave a child blocked on a full pipe.
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  Outcome wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        throw_errno("waitpid");
      }
    }
    pid_ = -1;
    return {status, error_output_.contents()};
  }

 private:
  TempFile error_output_;
  pid_t pid_ = -1;
};

// How the program is started, besides where its output goes.
struct Invocation {
  std::string name{};
  std::vector<std::string> arguments{};
  std::vector<std::string> environment = inherited_environment();
  bool input_closed = false;
};

void PrintTo(const Invocation& invocation, std::ostream* out) { *out << invocation.name; }

enum class Destination { kRegularFile, kPipe };

const char* destination_name(Destination destination) {
  return destination == Destination::kRegularFile ? "File" : "Pipe";
}

void PrintTo(Destination destination, std::ostream* out) { *out << destination_name(destination); }

class OutputTest : public testing::TestWithParam<std::tuple<Destination, Invocation>> {};

TEST_P(OutputTest, WritesExactlyTheThreeLines) {
  const auto& [destination, invocation] = GetParam();
  const UniqueFd input = invocation.input_closed ? UniqueFd() : open_file("/dev/null", O_RDONLY);
  const auto command = program_command(invocation.arguments);

  std::string output;
  Outcome outcome;
  if (destination == Destination::kRegularFile) {
    const TempFile file;
    Child child(command, invocation.environment, input.get(), file.fd());
    outcome = child.wait();
    output = file.contents();
  } else {
    Pipe pipe = make_pipe();
    Child child(command, invocation.environment, input.get(), pipe.write_end.get());
    pipe.write_end.reset();
    output = read_all(pipe.read_end.get());
    outcome = child.wait();
  }

  EXPECT_EQ(output, kExpectedOutput);
  EXPECT_TRUE(exited_cleanly(outcome));
}

const std::array kInvocations{
    Invocation{.name = "Plain"},
    Invocation{.name = "HelpArgument", .arguments = {"--help"}},
    Invocation{.name = "WordArgument", .arguments = {"x"}},
    Invocation{.name = "EmptyArgument", .arguments = {""}},
    Invocation{.name = "EmptyEnvironment", .environment = {}},
    Invocation{.name = "CLocale", .environment = {"LANG=C"}},
    Invocation{.name = "TurkishLocale", .environment = {"LANG=tr_TR.UTF-8", "LC_ALL=tr_TR.UTF-8"}},
    Invocation{.name = "InputClosed", .input_closed = true},
};

std::string output_test_name(const testing::TestParamInfo<OutputTest::ParamType>& info) {
  const auto& [destination, invocation] = info.param;
  return destination_name(destination) + invocation.name;
}

INSTANTIATE_TEST_SUITE_P(Program, OutputTest,
                         testing::Combine(testing::Values(Destination::kRegularFile,
                                                          Destination::kPipe),
                                          testing::ValuesIn(kInvocations)),
                         output_test_name);

// A standard output that takes nothing: the program still runs to the end,
// exits 0 and says nothing about it.
struct Fault {
  const char* name;
  UniqueFd (*make_output)();
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

std::string fault_name(const testing::TestParamInfo<Fault>& info) { return info.param.name; }

class FaultTest : public testing::TestWithParam<Fault> {};

UniqueFd closed_output() { return {}; }

UniqueFd full_device() { return open_file("/dev/full", O_WRONLY); }

// The read end closes on return.
UniqueFd pipe_without_reader() { return make_pipe().write_end; }

TEST_P(FaultTest, ExitsZeroSilently) {
  const UniqueFd input = open_file("/dev/null", O_RDONLY);
  const UniqueFd output = GetParam().make_output();
  Child child(program_command(), inherited_environment(), input.get(), output.get());
  EXPECT_TRUE(exited_cleanly(child.wait()));
}

INSTANTIATE_TEST_SUITE_P(Program, FaultTest,
                         testing::Values(Fault{"OutputClosed", closed_output},
                                         Fault{"DeviceFull", full_device},
                                         Fault{"ReaderGone", pipe_without_reader}),
                         fault_name);

// Fills a non-blocking pipe until it takes no more; returns how many bytes
// that took.
std::size_t fill(int write_end, char filler) {
  const std::string chunk(65536, filler);
  std::size_t total = 0;
  ssize_t count = 0;
  while ((count = write(write_end, chunk.data(), chunk.size())) > 0) {
    total += static_cast<std::size_t>(count);
  }
  if (errno != EAGAIN) {
    throw_errno("write");
  }
  return total;
}

// Standard output shared with a reader that set it non-blocking and is slow
// to drain it: the program waits for room instead of dropping lines.
TEST(ProgramTest, WaitsForRoomInAFullNonBlockingPipe) {
  const UniqueFd input = open_file("/dev/null", O_RDONLY);
  Pipe pipe = make_pipe();
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl(2) is variadic by definition
  check(fcntl(pipe.write_end.get(), F_SETFL, O_NONBLOCK), "fcntl");
  constexpr char kFiller = '.';
  const std::size_t filled = fill(pipe.write_end.get(), kFiller);

  Child child(program_command(), inherited_environment(), input.get(), pipe.write_end.get());
  pipe.write_end.reset();
  // Long enough for the program to meet the full pipe before anything drains.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string received = read_all(pipe.read_end.get());
  EXPECT_TRUE(exited_cleanly(child.wait()));

  ASSERT_GE(received.size(), filled);
  EXPECT_EQ(received.find_first_not_of(kFiller), filled) << "the filler was overwritten";
  EXPECT_EQ(received.substr(filled), kExpectedOutput);
}

// One write(2) as strace shows it: what was handed over, and what came of it.
struct TracedWrite {
  long fd = 0;
  std::string data{};
  long result = 0;
  std::string error{};  // the errno name when result is -1

  bool operator==(const TracedWrite&) const = default;
};

// On one line and escaped, so that a failure shows which bytes went where.
void PrintTo(const TracedWrite& write, std::ostream* out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  *out << "write(" << write.fd << ", \"";
  for (const char c : write.data) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      *out << "\\n";
    } else if (c == '\\' || c == '"') {
      *out << '\\' << c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      *out << c;
    } else {
      *out << "\\x" << kHexDigits[byte >> 4U] << kHexDigits[byte & 0xfU];
    }
  }
  *out << "\", " << write.data.size() << ") = " << write.result;
  if (!write.error.empty()) {
    *out << ' ' << write.error;
  }
}

// strace -xx shows data as \xHH escapes only.
std::optional<std::string> decode_hex_escapes(std::string_view escaped) {
  std::string data{};
  for (; escaped.size() >= 4 && escaped.starts_with("\\x"); escaped.remove_prefix(4)) {
    unsigned byte = 0;
    if (std::from_chars(escaped.data() + 2, escaped.data() + 4, byte, 16).ptr !=
        escaped.data() + 4) {
      return std::nullopt;
    }
    data.push_back(static_cast<char>(byte));
  }
  return escaped.empty() ? std::optional(data) : std::nullopt;
}

// `[pid  ]write(fd, "\xHH...", count) = result[ ERRNO (message)][ (INJECTED)]`.
// With the data all escapes, the line is words once the punctuation is blanked.
std::optional<TracedWrite> parse_write(std::string line) {
  std::ranges::replace_if(
      line, [](char c) { return c == '(' || c == ')' || c == ',' || c == '"'; }, ' ');
  std::istringstream words(line);
  std::string call;
  words >> call;
  if (!call.empty() && std::isdigit(static_cast<unsigned char>(call.front())) != 0) {
    words >> call;  // that was the pid -f puts first
  }
  TracedWrite write;
  std::string escaped_data;
  std::size_t count = 0;
  std::string equals;
  if (call != "write" || !(words >> write.fd >> escaped_data >> count >> equals >> write.result) ||
      equals != "=") {
    return std::nullopt;
  }
  auto data = decode_hex_escapes(escaped_data);
  if (!data || data->size() != count) {
    return std::nullopt;
  }
  write.data = std::move(*data);
  if (write.result < 0) {
    words >> write.error;
  }
  return write;
}

class ProgramSystemCallTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kStrace, X_OK), 0)
        << kStrace << " is needed to see the program's writes: apt-get install strace";
  }

  // Every write the program makes, its standard output on `output`, with
  // `strace_options` added (faults to inject).
  static std::vector<TracedWrite> traced_writes(int output,
                                                const std::vector<std::string>& strace_options) {
    const TempFile trace;
    const UniqueFd input = open_file("/dev/null", O_RDONLY);
    // -s: no line is cut short in the trace.
    std::vector<std::string> command{kStrace, "-f", "-qq",         "-xx", "-s",
                                     "256",   "-e", "trace=write", "-o",  trace.path()};
    command.insert(command.end(), strace_options.begin(), strace_options.end());
    command.emplace_back(kProgram);
    // LeakSanitizer cannot run under ptrace; without this a sanitized build
    // would fail here and nowhere else.
    Child child(command, {"ASAN_OPTIONS=detect_leaks=0"}, input.get(), output);
    EXPECT_TRUE(exited_cleanly(child.wait()));

    std::vector<TracedWrite> writes;
    std::istringstream lines(trace.contents());
    for (std::string line; std::getline(lines, line);) {
      if (auto write = parse_write(line)) {
        writes.push_back(std::move(*write));
      } else {
        ADD_FAILURE() << "not a write in the trace: " << line;
      }
    }
    return writes;
  }
};

TracedWrite written(std::string_view data) {
  return {.fd = 1, .data = std::string(data), .result = static_cast<long>(data.size())};
}

TracedWrite failed(std::string_view data, const char* error) {
  return {.fd = 1, .data = std::string(data), .result = -1, .error = error};
}

TEST_F(ProgramSystemCallTest, TriesEveryLineOnceWhenTheDeviceIsFull) {
  const UniqueFd output = open_file("/dev/full", O_WRONLY);
  EXPECT_EQ(traced_writes(output.get(), {}),
            (std::vector{failed(kCyrillicLine, "ENOSPC"), failed(kStarLine, "ENOSPC"),
                         failed(kNewlineLine, "ENOSPC")}));
}

// What strace makes of the program's first write, and the writes that follow.
struct FirstWrite {
  const char* name;
  std::vector<std::string> strace_options;
  std::vector<TracedWrite> expected;
};

void PrintTo(const FirstWrite& first_write, std::ostream* out) { *out << first_write.name; }

class FirstWriteTest : public ProgramSystemCallTest,
                       public testing::WithParamInterface<FirstWrite> {};

TEST_P(FirstWriteTest, WritesEveryByteOfEachLineOnce) {
  const TempFile output;
  EXPECT_EQ(traced_writes(output.fd(), GetParam().strace_options), GetParam().expected);
}

std::string first_write_name(const testing::TestParamInfo<FirstWrite>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Program, FirstWriteTest,
    testing::Values(FirstWrite{"Untouched",
                               {},
                               {written(kCyrillicLine), written(kStarLine), written(kNewlineLine)}},
                    FirstWrite{"Short",
                               {"-e", "inject=write:retval=5:when=1"},
                               {{.fd = 1, .data = std::string(kCyrillicLine), .result = 5},
                                written(kCyrillicLine.substr(5)),
                                written(kStarLine),
                                written(kNewlineLine)}},
                    FirstWrite{"Interrupted",
                               {"-e", "inject=write:error=EINTR:when=1"},
                               {failed(kCyrillicLine, "EINTR"), written(kCyrillicLine),
                                written(kStarLine), written(kNewlineLine)}}),
    first_write_name);

}  // namespace
