#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace child_process {

// Setting up a child is not what is under test: when it fails, the test stops
// with the reason.
[[noreturn]] void throw_errno(const char* what);

// For the calls that return -1 and set errno; passes any other result on.
int check(int result, const char* what);

// Owns a descriptor. An empty one (-1) given to a child as a standard stream
// means that stream is closed in the child.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd);
  UniqueFd(UniqueFd&& other) noexcept;
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  [[nodiscard]] int get() const;
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Every descriptor is close-on-exec, so that a child holds only the ones it is
// given: a pipe whose writer leaked into a child would never reach end-of-file
// nor break.
UniqueFd open_file(const char* path, int flags);

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Pipe make_pipe();

// Until end-of-file: all a child wrote, once every writer has closed.
std::string read_all(int fd);

// A regular file under $TMPDIR (or /tmp), removed with the object. Unlike a
// pipe, it never holds up a child that writes more than anyone reads.
class TempFile {
 public:
  TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  [[nodiscard]] int fd() const;
  [[nodiscard]] const std::string& path() const;
  [[nodiscard]] std::string contents() const;

 private:
  std::string path_;
  UniqueFd fd_;
};

// This process's environment, for a child that should see the same.
std::vector<std::string> inherited_environment();

struct Outcome {
  int wait_status = 0;
  std::string error_output;
};

// Exited by itself with status 0 and wrote nothing to standard error; a
// failure says which of these it was not.
testing::AssertionResult exited_cleanly(const Outcome& outcome);

// A child with the given standard input and output (-1: closed), its
// standard error captured and SIGPIPE at its default.
class Child {
 public:
  Child(std::vector<std::string> command, std::vector<std::string> environment, int input,
        int output);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&&) = delete;
  Child& operator=(Child&&) = delete;
  // A test that stopped early must not leave a child blocked on a full pipe.
  ~Child();

  Outcome wait();

 private:
  TempFile error_output_;
  pid_t pid_ = -1;
};

}  // namespace child_process
