/*
 * Runs the module binary named by TONEWRIGHT_MODULE_PATH as a child process that inherits the
 * test's environment. Its standard output and error go to two files in /tmp, named by the test's
 * process id and a counter, so several instances in one test process never share files. Start must
 * come first. Wait then polls for the exit, Stop signals and waits, and Stdout or Stderr read the
 * files at any time, even while the child runs. The destructor kills and reaps a child that is
 * still running, then deletes both files.
 */
#pragma once
// Runs build/bin/tonewright-module as a child process for the tests, with its standard
// output and error kept in files.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The current environment, passed on to posix_spawn.
extern char **environ;

namespace tw::testing {

class ModuleProcess {
  public:
    ModuleProcess() {
        // Counts instances within the process, so each one gets fresh file names.
        static int serial = 0;
        std::string base = "/tmp/tonewright-module-test-" + std::to_string(getpid()) + "-" +
                           std::to_string(++serial);
        outPath_ = base + ".out";
        errPath_ = base + ".err";
    }
    ~ModuleProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        unlink(outPath_.c_str());
        unlink(errPath_.c_str());
    }

    bool Start(const std::vector<std::string> &args) {
        std::vector<std::string> all{TONEWRIGHT_MODULE_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // argv points into all, which must outlive the posix_spawn call.
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // After a failed spawn pid_ is -1, so Wait, Stop and the destructor leave it alone.
        if (rc != 0)
            pid_ = -1;
        return rc == 0;
    }

    // The exit code, -2 when it ended by a signal, -1 when it was still running after `limit`.
    int Wait(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            // WNOHANG makes this a poll, repeated every 10 ms until limit.
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    bool Running() { return pid_ > 0 && Wait(std::chrono::milliseconds(0)) == -1 && pid_ > 0; }
    // Returns Wait's code after the signal: the child's own exit code if it exits, -2 if the
    // signal ended it.
    int Stop(int signal = SIGTERM) {
        if (pid_ > 0)
            kill(pid_, signal);
        return Wait(std::chrono::seconds(10));
    }

    std::string Stdout() const { return Read(outPath_); }
    std::string Stderr() const { return Read(errPath_); }

  private:
    static std::string Read(const std::string &path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

} // namespace tw::testing
