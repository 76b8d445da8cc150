#pragma once
// ContentServer server({.faults = options.faults});
// BlogApi(demo).Register(server);
// int port = server.Bind("127.0.0.1", 0);
// server.Run();  // until Stop() from another thread
//
// The HTTP side: routes, error answers in the blog's shape, request log lines, and the
// fault injection that tests switch on with --faults. Every answer passes through
// Dispatch, so a fault can shape any route's answer the same way.
#include "FaultInjector.h"
#include "RequestJournal.h"
#include "Router.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <optional>

#include <httplib.h>

namespace contentserver {

struct ContentServerSettings {
    bool faults = false;
    int latencyMs = 0;  // added before every answer, as a distant server would
};

// Runs before every route; an answer refuses the request in its place.
using RequestGate = std::function<std::optional<Reply>(const httplib::Request&)>;

class ContentServer : public Router {
public:
    explicit ContentServer(ContentServerSettings settings);
    ~ContentServer() override;

    void Get(const std::string& pattern, RouteHandler handler) override;
    void Post(const std::string& pattern, RouteHandler handler) override;
    void Delete(const std::string& pattern, RouteHandler handler) override;

    void SetGate(RequestGate gate) { gate_ = std::move(gate); }

    // The port bound (the chosen one when `port` is 0), or -1.
    int Bind(const std::string& host, int port);
    bool Run();
    // Safe from any thread; wakes delayed and trickling answers so they end at once.
    void Stop();

private:
    void Dispatch(const httplib::Request& req, httplib::Response& res, const RouteHandler& handler);
    void Write(Reply reply, const std::optional<FaultRule>& fault, httplib::Response& res);
    void RegisterFaultRoutes();
    // False when the server is stopping.
    bool Pause(std::chrono::milliseconds duration);

    ContentServerSettings settings_;
    httplib::Server server_;
    FaultInjector faults_;
    RequestJournal journal_;
    RequestGate gate_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
};

}  // namespace contentserver
