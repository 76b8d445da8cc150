/*
 * Wraps an httplib server so that routed answers take one path: Dispatch decides whether a fault,
 * the gate or the route's handler supplies the Reply, and Write turns it into an httplib response,
 * either as a plain body or through a provider that reads a file or text in pieces. Bind must come
 * before Run; it also sets the port from which the handlers' origins are built. Stop raises one
 * shared flag that ends both delays and trickled bodies. The fault routes are registered directly
 * with httplib, so they bypass Dispatch, its delays and the gate.
 */
#include "ContentServer.h"

#include "RequestParams.h"
#include "ServerLog.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// Upper bound for one read, and so for the buffer allocated per piece.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr const char* kNotJsonBody =
    "<!DOCTYPE html>\n<html><head><title>Erro</title></head>"
    "<body><h1>Servi&ccedil;o indispon&iacute;vel</h1><p>Tente novamente mais tarde.</p></body></html>\n";

// The body of one answer, read in pieces by the content provider.
class BodySource {
public:
    virtual ~BodySource() = default;
    virtual std::uint64_t Size() const = 0;
    // Bytes copied into `out`, or -1 on a read error.
    virtual long Read(std::uint64_t offset, char* out, std::size_t count) = 0;
};

class TextBody final : public BodySource {
public:
    explicit TextBody(std::string text) : text_(std::move(text)) {}
    std::uint64_t Size() const override { return text_.size(); }
    long Read(std::uint64_t offset, char* out, std::size_t count) override {
        // Past the end there is nothing to copy, and the check keeps the subtraction below from
        // wrapping round.
        if (offset >= text_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(count, text_.size() - offset);
        std::copy_n(text_.data() + offset, n, out);
        return static_cast<long>(n);
    }

private:
    std::string text_;
};

// Owns the descriptor and closes it when the body is destroyed. The size is the caller's figure
// and is not measured here.
class FileBody final : public BodySource {
public:
    FileBody(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileBody() override { ::close(fd_); }
    std::uint64_t Size() const override { return size_; }
    long Read(std::uint64_t offset, char* out, std::size_t count) override {
        while (true) {
            const ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(offset));
            // Only an interrupted read is repeated. A short count is returned as it is, and the
            // next call goes on from its own offset.
            if (n >= 0 || errno != EINTR) return static_cast<long>(n);
        }
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Paths can hold any decoded byte; keep log lines to one line of printable text.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        // "a\nb" is logged as "a?b"; bytes from 0x80 up stay, which keeps UTF-8 letters readable.
        out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
    }
    return out;
}

}  // namespace

ContentServer::ContentServer(ContentServerSettings settings) : settings_(settings) {
    server_.set_payload_max_length(1024 * 1024);
    // An idle kept-alive connection holds a worker, and stopping waits for the workers: a
    // short idle limit lets the server stop at once. Clients simply reconnect.
    server_.set_keep_alive_timeout(1);
    // As web servers do for kept-alive connections: an answer's header and body, written
    // apart, must not wait for the client's delayed acknowledgement (about 40 ms each).
    server_.set_tcp_nodelay(true);
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // Only answers that have no body of their own: httplib's own 404 and 400.
        if (!res.body.empty() || res.content_provider_) return httplib::Server::HandlerResponse::Unhandled;
        const Reply reply = res.status == 404
                                ? Reply::WpError(404, "rest_no_route", "No route was found matching the URL and request method.")
                                : Reply::WpError(res.status, "http_error", "The request could not be handled.");
        // Only the body and type are copied, since res.status already holds the code httplib
        // chose.
        res.set_content(reply.body, reply.contentType);
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Dispatch catches what route handlers throw, so this covers the code outside that try block,
    // such as the gate and the fault routes.
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        const Reply reply = Reply::WpError(500, "internal_server_error", "The server met an error.");
        res.status = 500;
        res.set_content(reply.body, reply.contentType);
    });
    server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // The path only: a query may carry an access token.
        ServerLog::Line(req.method + " " + Printable(req.path) + " " + std::to_string(res.status));
    });
    if (settings_.faults) RegisterFaultRoutes();
}

ContentServer::~ContentServer() { Stop(); }

// One handler object serves all worker threads, so it must bear concurrent calls.
void ContentServer::Get(const std::string& pattern, RouteHandler handler) {
    server_.Get(pattern, [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res, handler);
    });
}

void ContentServer::Post(const std::string& pattern, RouteHandler handler) {
    server_.Post(pattern, [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res, handler);
    });
}

void ContentServer::Delete(const std::string& pattern, RouteHandler handler) {
    server_.Delete(pattern, [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res, handler);
    });
}

int ContentServer::Bind(const std::string& host, int port) {
    // For port 0 the system picks a free port and httplib returns its number.
    port_ = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
    return port_;
}

bool ContentServer::Run() { return server_.listen_after_bind(); }

void ContentServer::Stop() {
    {
        std::lock_guard lock(pauseMutex_);
        // Set under the mutex, so that a waiter cannot test the flag, miss the notify and then
        // sleep through its full delay.
        stopping_ = true;
    }
    pauseWake_.notify_all();
    // Delays are released first, so the waiting workers are already finishing when the server is
    // told to stop.
    server_.stop();
}

bool ContentServer::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(pauseMutex_);
    // wait_for returns the predicate's value, so a Pause begun after Stop returns false at once
    // instead of waiting.
    return !pauseWake_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void ContentServer::Dispatch(const httplib::Request& req, httplib::Response& res, const RouteHandler& handler) {
    std::optional<FaultRule> fault;
    if (settings_.faults) {
        // Recorded before the delay and the gate, so refused and fault-injected requests appear in
        // the journal too.
        journal_.Record(req);
        fault = faults_.Take(req.method, req.path);
    }
    // The delays add up: latencyMs 100 and a rule's delayMs 250 wait 350 ms. A rule with only a
    // delay then lets the request go on to the gate and the route.
    const int delay = settings_.latencyMs + (fault ? fault->delayMs : 0);
    if (delay > 0 && !Pause(std::chrono::milliseconds(delay))) {
        // The fault is left out, so no cut or trickle applies to this answer.
        Write(Reply::WpError(503, "server_stopping", "The server is stopping."), std::nullopt, res);
        return;
    }
    // The first match wins: an injected body, an injected status, the gate's refusal, then the
    // route. An injected answer therefore skips the gate as well.
    Reply reply;
    if (fault && fault->body) {
        reply.status = fault->status != 0 ? fault->status : 200;
        reply.body = *fault->body;
    } else if (fault && fault->status != 0) {
        // The route does not run, so an injected failure has no side effect.
        reply = Reply::WpError(fault->status, "velunor_injected_fault", "Injected fault.");
    } else if (auto refused = gate_ ? gate_(req) : std::nullopt) {
        reply = std::move(*refused);
    } else {
        // Caught here rather than in httplib's exception handler, so that the 500 answer still
        // goes through Write and takes the fault's shape.
        try {
            reply = handler(req, RequestContext{RequestParams::Origin(req, port_)});
        } catch (const std::exception& e) {
            ServerLog::Line(std::string("error: ") + e.what());
            reply = Reply::WpError(500, "internal_server_error", "The server met an error.");
        } catch (...) {
            reply = Reply::WpError(500, "internal_server_error", "The server met an error.");
        }
    }
    // A range of a file: httplib cuts the body to it, and the answer is 206.
    if (!req.ranges.empty() && reply.status == 200 && !reply.file.empty() && !fault) reply.status = 206;
    Write(std::move(reply), fault, res);
}

void ContentServer::Write(Reply reply, const std::optional<FaultRule>& fault, httplib::Response& res) {
    if (fault && (fault->notJson || fault->body)) {
        // A fault's own body wins over the stock page. Clearing the file matters, because a file
        // name left in the reply would take precedence over the text below.
        reply.body = fault->body ? *fault->body : kNotJsonBody;
        reply.file.clear();
        reply.contentType = "text/html; charset=UTF-8";
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);

    // A cutAfter of 0 counts as shaping, as it ends the body before its first byte; a negative
    // value means no cut.
    const bool shaped = fault && (fault->cutAfter >= 0 || fault->trickleBps > 0 || fault->framing != "length");
    if (reply.file.empty() && !shaped) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    // Shared because the provider lambdas outlive this call: httplib runs them when it sends the
    // body, and the last copy to go destroys the source.
    std::shared_ptr<BodySource> source;
    if (!reply.file.empty()) {
        // Opened here and not in the provider, while the status can still change: a file that
        // cannot be opened answers 404 instead of the 200 or 206 set above.
        const int fd = ::open(reply.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const Reply missing = Reply::WpError(404, "not_found", "File not found.");
            res.status = 404;
            res.set_content(missing.body, missing.contentType);
            return;
        }
        source = std::make_shared<FileBody>(fd, reply.fileSize);
    } else {
        source = std::make_shared<TextBody>(std::move(reply.body));
    }
    const std::int64_t cutAfter = fault ? fault->cutAfter : -1;
    const std::int64_t bps = fault ? fault->trickleBps : 0;
    const std::uint64_t total = source->Size();
    // A trickle sends a piece every 50 ms; otherwise pieces are as large as is sensible.
    const std::size_t piece = bps > 0 ? static_cast<std::size_t>(std::clamp<std::int64_t>(bps / 20, 1, kPieceBytes))
                                      : kPieceBytes;
    // One piece at `offset`: false ends the body there (cut, read error or stop).
    auto piece_at = [this, source, cutAfter, bps, piece, total](std::size_t offset, std::size_t length,
                                                                httplib::DataSink& sink) {
        // A cut at or beyond the end changes nothing. With cutAfter 100 and a total of 250, the
        // first piece is trimmed to 100 bytes and the body ends there.
        const bool cutting = cutAfter >= 0 && static_cast<std::uint64_t>(cutAfter) < total;
        if (cutting && offset >= static_cast<std::uint64_t>(cutAfter)) return false;
        std::size_t want = std::min(piece, length);
        if (cutting) want = std::min<std::size_t>(want, static_cast<std::size_t>(cutAfter) - offset);
        std::vector<char> buffer(want);
        const long got = source->Read(offset, buffer.data(), want);
        // Zero ends the body too: when a file is shorter than its stated size, returning true
        // without progress would make httplib ask for the same offset again and again.
        if (got <= 0) return false;
        if (!sink.write(buffer.data(), static_cast<std::size_t>(got))) return false;
        if (bps > 0 && !Pause(std::chrono::milliseconds(got * 1000 / bps))) return false;
        // Returning false makes httplib drop the connection with the body unfinished.
        return !(cutting && offset + static_cast<std::size_t>(got) >= static_cast<std::uint64_t>(cutAfter));
    };
    const std::string framing = fault ? fault->framing : "length";
    if (framing == "length") {
        // The full total is announced even when a cut is due, so the client can see that bytes are
        // missing.
        res.set_content_provider(total, reply.contentType, piece_at);
        return;
    }
    // Without a length the body's end is the last piece (chunked) or the closed connection.
    auto unframed = [piece_at, total](std::size_t offset, httplib::DataSink& sink) {
        // httplib keeps calling until done() is signalled. An empty body gets here on the first
        // call, as offset 0 already equals the total.
        if (offset >= total) {
            sink.done();
            return true;
        }
        return piece_at(offset, static_cast<std::size_t>(total - offset), sink);
    };
    if (framing == "chunked") res.set_chunked_content_provider(reply.contentType, unframed);
    else res.set_content_provider(reply.contentType, unframed);
}

void ContentServer::RegisterFaultRoutes() {
    server_.Post("/__faults", [this](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        auto rule = FaultInjector::ParseRule(req.body, error);
        // Built before the rule is moved into the injector below, because it still reads the route
        // and times.
        const Reply reply = rule ? Reply::Json(201, json::object{{"route", rule->route}, {"times", rule->times}})
                                 : Reply::PlainError(400, error);
        if (rule) faults_.Add(std::move(*rule));
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    });
    server_.Delete("/__faults", [this](const httplib::Request&, httplib::Response& res) {
        const std::size_t cleared = faults_.Clear();
        const Reply reply = Reply::Json(200, json::object{{"cleared", cleared}});
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    });
    // Reading the journal adds no entry to it, since this route does not pass through Dispatch.
    server_.Get("/__requests", [this](const httplib::Request&, httplib::Response& res) {
        const Reply reply = Reply::Json(200, journal_.Entries());
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    });
    server_.Delete("/__requests", [this](const httplib::Request&, httplib::Response& res) {
        const Reply reply = Reply::Json(200, json::object{{"cleared", journal_.Clear()}});
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    });
}

}  // namespace contentserver
