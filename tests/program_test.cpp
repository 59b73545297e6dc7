// Runs the built program as a child process, with its standard streams,
// arguments and environment set up by each test, and checks what reaches
// standard output, that standard error stays empty and that it exits 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "strace_writes.hpp"

namespace {

using child_process::check;
using child_process::Child;
using child_process::exited_cleanly;
using child_process::inherited_environment;
using child_process::make_pipe;
using child_process::open_file;
using child_process::Outcome;
using child_process::Pipe;
using child_process::read_all;
using child_process::TempFile;
using child_process::throw_errno;
using child_process::UniqueFd;
using strace_writes::parse_write;
using strace_writes::TracedWrite;

constexpr const char* kProgram = UNICODE_PROGRAM;
constexpr const char* kStrace = "/usr/bin/strace";

// U+0430 and U+2605 in UTF-8; the last line quotes a newline as backslash, n.
constexpr std::string_view kCyrillicLine = "1072 \xD0\xB0 '\xD0\xB0'\n";
constexpr std::string_view kStarLine = "9733 \xE2\x98\x85 '\xE2\x98\x85'\n";
constexpr std::string_view kNewlineLine = "10 '\\n'\n";
static_assert(kCyrillicLine.size() == 13 && kStarLine.size() == 15 && kNewlineLine.size() == 8);
const std::string kExpectedOutput =
    std::string(kCyrillicLine) + std::string(kStarLine) + std::string(kNewlineLine);

std::vector<std::string> program_command(const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{kProgram};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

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
