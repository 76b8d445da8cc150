/*
 * Launches the content server as a child process, learns its port from the first line it prints
 * and shuts it down again. Start prepares the data folder, secrets, arguments and environment,
 * forks, and then waits while OutputReader drains the child's pipe on its own thread. The text
 * collected there, guarded by the reader's mutex, serves both the port check and Output(). Stop
 * ends the child before joining the reader, because the reader returns only once the pipe closes
 * or fails.
 */
#include "ContentServerProcess.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

#ifndef VELUNOR_CONTENT_SERVER_BINARY
#error "VELUNOR_CONTENT_SERVER_BINARY must name the velunor-content program"
#endif

namespace velunor_test {
namespace {

std::string RandomSecret() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::string out;
    for (int i = 0; i < 32; ++i) out.push_back(kDigits[device() % 36]);
    return out;
}

// strncmp stops at the end of text, so an entry shorter than the prefix simply compares unequal.
bool StartsWith(const char* text, std::string_view prefix) { return std::strncmp(text, prefix.data(), prefix.size()) == 0; }

}  // namespace

// Drains the child's output on a thread of its own, so the server never blocks on a full
// pipe, and keeps it for Output().
struct ContentServerProcess::OutputReader {
    explicit OutputReader(int fd) : fd(fd), thread([this] { Run(); }) {}
    ~OutputReader() {
        // The join comes before the close because Run reads from fd until it returns; Stop may
        // have joined already, hence the check.
        if (thread.joinable()) thread.join();
        ::close(fd);
    }

    void Run() {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // The lock is taken only after read returns, so Output() is not held up while the
            // child is silent.
            std::lock_guard lock(mutex);
            // Zero is the end of the output; any error other than EINTR is treated the same way.
            if (n <= 0) {
                closed = true;
                changed.notify_all();
                return;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            changed.notify_all();
        }
    }

    // The first line, or empty when the output ended or the time ran out first.
    std::string FirstLine(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        // Waiting on closed too lets a child that dies without printing a line end the wait early
        // instead of using up the timeout.
        changed.wait_for(lock, timeout, [this] { return closed || text.find('\n') != std::string::npos; });
        const auto end = text.find('\n');
        return end == std::string::npos ? std::string() : text.substr(0, end);
    }

    int fd;
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool closed = false;
    // Declared last because members are initialised in this order: Run starts at once and uses all
    // the fields above.
    std::thread thread;
};

ContentServerProcess::ContentServerProcess(ContentServerOptions options) { Start(options); }

ContentServerProcess::~ContentServerProcess() {
    // The server must be gone before its folder is removed, or it could still be writing there.
    Stop();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

std::string ContentServerProcess::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string ContentServerProcess::LegacyApiUrl() const { return BaseUrl() + "/legacy/"; }

std::string ContentServerProcess::Output() const {
    if (!output_) return {};
    std::lock_guard lock(output_->mutex);
    return output_->text;
}

void ContentServerProcess::Start(const ContentServerOptions& options) {
    const std::filesystem::path binary = options.binary.empty() ? VELUNOR_CONTENT_SERVER_BINARY : options.binary;
    std::error_code ec;
    if (options.dataDir.empty()) {
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "velunor-content-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a temporary data folder: " + std::string(std::strerror(errno));
            return;
        }
        dataDir_ = pattern;
        ownsDataDir_ = true;
    } else {
        dataDir_ = options.dataDir;
    }
    serviceUser_ = options.serviceUser.empty() ? "velunor-app" : options.serviceUser;
    servicePassword_ = options.servicePassword;
    instagramToken_ = options.instagramToken;
    if (options.secretsFromEnvironment) {
        if (servicePassword_.empty()) servicePassword_ = RandomSecret();
        if (instagramToken_.empty()) instagramToken_ = RandomSecret();
    }

    // Port 0 leaves the choice to the server, which is why the port has to be read back from its
    // output.
    std::vector<std::string> args{binary.string(), "--port", "0", "--data", dataDir_.string()};
    if (options.faults) args.emplace_back("--faults");
    if (!options.serviceUser.empty()) args.insert(args.end(), {"--service-user", options.serviceUser});
    if (options.tokenTtlSeconds >= 0) args.insert(args.end(), {"--token-ttl", std::to_string(options.tokenTtlSeconds)});
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());

    // The test's own environment, less any secrets it happens to carry, plus ours.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // The "=" in each prefix keeps variables with merely longer names. Both secrets are
        // dropped even when none are passed on, so an inherited value cannot reach the server.
        if (StartsWith(*e, "VELUNOR_SERVICE_PASSWORD=") || StartsWith(*e, "VELUNOR_INSTAGRAM_TOKEN=")) continue;
        env.emplace_back(*e);
    }
    if (options.secretsFromEnvironment) {
        env.push_back("VELUNOR_SERVICE_PASSWORD=" + servicePassword_);
        env.push_back("VELUNOR_INSTAGRAM_TOKEN=" + instagramToken_);
    }
    // argv and envp point into the strings of args and env, which must not change from here until
    // execve. They are built before the fork because the child must not allocate memory.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC closes both ends on exec, but the copies made by dup2 do not inherit it, so the
    // server keeps only its standard output and error.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe: " + std::string(std::strerror(errno));
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "cannot fork: " + std::string(std::strerror(errno));
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    if (pid == 0) {
        // Only async-signal-safe calls here. A test that dies takes the server with it
        // (the signal follows the thread that forked, which is the test's own).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // id reveals that.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. The message goes into the pipe, is not a number, and so
        // ends up in Error() through the port check.
        static constexpr char kMessage[] = "cannot start velunor-content\n";
        [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end is closed by now; left open, it would keep the reader from ever
    // seeing the end of the output.
    pid_ = pid;
    output_ = std::make_unique<OutputReader>(pipeFds[0]);

    const std::string line = output_->FirstLine(std::chrono::milliseconds(options.startTimeoutMs));
    char* end = nullptr;
    const long port = std::strtol(line.c_str(), &end, 10);
    // The whole line must be a number from 1 to 65535: "8080" passes, while "8080 ready" fails
    // because end stops at the space.
    if (line.empty() || end == line.c_str() || *end != '\0' || port <= 0 || port > 65535) {
        // Stopping first joins the reader, so the error message carries the complete output.
        Stop();
        error_ = "velunor-content (" + binary.string() + ") did not report its port; it printed:\n" + Output();
        return;
    }
    port_ = static_cast<int>(port);
    if (!options.secretsFromEnvironment) {
        // Unless the test named them, the server made its own: read them back.
        auto readFirstLine = [](const std::filesystem::path& file, std::string& out) {
            FILE* f = std::fopen(file.c_str(), "r");
            if (f == nullptr) return;
            char buffer[512] = {};
            if (std::fgets(buffer, sizeof buffer, f) != nullptr) {
                out = buffer;
                while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            }
            std::fclose(f);
        };
        // A missing file leaves the string empty and does not fail the start.
        if (servicePassword_.empty()) readFirstLine(dataDir_ / "service-password", servicePassword_);
        if (instagramToken_.empty()) readFirstLine(dataDir_ / "instagram-token", instagramToken_);
    }
}

bool ContentServerProcess::Stop() {
    // pid_ is reset below, so a second call, such as the destructor's after an explicit Stop, ends
    // here.
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGTERM);
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 5 ms for up
    // to 5 seconds.
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool clean = done == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Still 0 means the deadline passed: the child is killed, and the blocking wait reaps it.
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        clean = false;
    }
    pid_ = -1;
    port_ = -1;
    // After this join the text is final; output_ itself is kept, so Output() still works on a
    // stopped server.
    if (output_ && output_->thread.joinable()) output_->thread.join();
    // A sanitizer report from the server is a failure of the test that ran it, even when
    // the test itself passed: nothing else would read it.
    const std::string out = Output();
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        if (out.find(mark) != std::string::npos) {
            std::fprintf(stderr, "velunor-content wrote a sanitizer report:\n%s\n", out.c_str());
            std::abort();
        }
    }
    return clean;
}

}  // namespace velunor_test
